// The item-wise list plan: each line (an item, or an HSN code whose items are picked by
// what was bought) is split into pieces per item, every piece is cut into randomly sized
// portions in the item's quantity steps, and the portions are shuffled and dealt out over
// the invoices and the working days; a portion whose item is not yet in stock on an
// invoice's date (bought later in the period) waits for the first invoice that has it.
#include "gensales/planner.h"

#include "core/books.h"
#include "core/gst.h"
#include "util/text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace gensales {

namespace {

struct Piece {
    int64_t item = 0;
    double qty = 0;
    int64_t value = 0;
    double step0 = 1;
};

struct Portion {
    int64_t item = 0;
    double qty = 0;
    int64_t value = 0;
};

int64_t round_paise(double v) { return static_cast<int64_t>(std::round(v)); }

}

void SalesPlanner::plan_item_list(const std::vector<int32_t>& days)
{
    const GenSettings& s = settings;
    if (s.list.empty()) throw std::runtime_error("List the items (or HSN) with their quantity and value");

    std::vector<Piece> pieces;
    int n = 0;
    for (const SaleListRow& row : s.list) {
        ++n;
        if (row.qty <= 0 || row.value < 1) {
            notes += "Line " + std::to_string(n) + ": quantity and value are needed\n";
            continue;
        }
        std::vector<int64_t> cands;
        if (row.item != 0) {
            cands.push_back(row.item);
        } else {
            const std::string code = trim(row.hsn);
            for (const Item& it : books.items)
                if (trim(item_hsn(it, s.from)) == code && (row.unit == 0 || it.unit == row.unit))
                    cands.push_back(it.id);
        }
        if (cands.empty()) {
            notes += "Line " + std::to_string(n) + ": no stock item with HSN " + row.hsn +
                     (row.unit != 0 ? " in that unit" : "") + "\n";
            continue;
        }
        std::vector<double> weights;
        double w_sum = 0;
        for (int64_t id : cands) {
            // Weighed by what was bought up to the period's end, on a copy: the picture
            // itself stays at the period's start, for the slots to move forward date by date.
            ItemStock at_end = stock_of(id);
            at_end.advance_to(s.to);
            const double w = at_end.bought > 0 ? at_end.bought : at_end.opening > 0 ? at_end.opening : 1.0;
            weights.push_back(w);
            w_sum += w;
        }
        const double s0 = qty_step(cands.front());
        double q_left = row.qty;
        int64_t v_left = row.value;
        for (size_t i = 0; i < cands.size(); ++i) {
            double q = 0;
            int64_t v = 0;
            if (i + 1 < cands.size()) {
                q = round_to_step(cands[i], row.qty * weights[i] / w_sum);
                if (q <= 0) continue;
                v = round_paise(static_cast<double>(row.value) * q / row.qty);
                q_left -= q;
                v_left -= v;
            } else {
                if (q_left <= 0) continue;
                q = q_left;
                v = v_left;
            }
            if (row.with_tax) v = round_paise(static_cast<double>(v) / (1.0 + gst_rate(cands[i], s.from) / 100.0));
            pieces.push_back({cands[i], q, v, s0});
        }
    }
    if (pieces.empty()) {
        const size_t lf = notes.find('\n');
        throw std::runtime_error("Nothing to sell: " + (notes.empty() ? std::string("the list is empty")
                                                                       : notes.substr(0, lf)));
    }

    // Invoices and their lines.
    int64_t invoices = 0;
    if (s.ninv > 0) {
        invoices = s.ninv;
    } else {
        const int lo = s.pdmin >= 1 ? s.pdmin : s.day_floor >= 1 ? s.day_floor : 1;
        const int hi = std::max(s.pdmax, lo);
        for (size_t d = 0; d < days.size(); ++d) invoices += between(lo, hi);
    }
    std::vector<int> counts;
    int64_t total_lines = 0;
    for (int64_t i = 0; i < invoices; ++i) {
        counts.push_back(between(s.lmin, s.lmax));
        total_lines += counts.back();
    }
    const auto piece_count = static_cast<int64_t>(pieces.size());
    if (total_lines < piece_count) {
        notes += "More items than invoice lines: some invoices hold more items\n";
        total_lines = piece_count;
    }

    // Parts per piece: by value, each at least one step.
    std::vector<int64_t> parts(pieces.size(), 1);
    std::vector<int64_t> steps_in(pieces.size(), 0);
    std::vector<std::pair<double, size_t>> fractions;
    double v_sum = 0;
    for (const Piece& pc : pieces) v_sum += static_cast<double>(pc.value);
    if (v_sum < 1) v_sum = 1;
    int64_t parts_sum = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& pc = pieces[i];
        steps_in[i] = static_cast<int64_t>(std::floor(pc.qty / pc.step0 + 1e-9));
        const double x = static_cast<double>(pc.value) * static_cast<double>(total_lines - piece_count) / v_sum;
        const double whole = std::floor(x);
        if (steps_in[i] > 1) parts[i] += std::min(static_cast<int64_t>(whole), steps_in[i] - 1);
        fractions.emplace_back(x - whole, i);
        parts_sum += parts[i];
    }
    std::stable_sort(fractions.begin(), fractions.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    for (int64_t visit = 0; parts_sum < total_lines && visit < 4 * piece_count; ++visit) {
        const size_t i = fractions[static_cast<size_t>(visit % piece_count)].second;
        if (parts[i] < std::max<int64_t>(steps_in[i], 1)) {
            ++parts[i];
            ++parts_sum;
        }
    }

    // Portions.
    std::vector<Portion> portions;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& pc = pieces[i];
        const int64_t k = parts[i];
        std::vector<double> weights;
        double w2 = 0;
        for (int64_t j = 0; j < k; ++j) {
            const double u = uniform();
            weights.push_back(u >= 1.0 ? 1.5 : 0.5 + u);
            w2 += weights.back();
        }
        double q_left = pc.qty;
        int64_t v_left = pc.value;
        const double step = qty_step(pc.item);
        for (int64_t j = 1; j <= k; ++j) {
            if (j < k) {
                double q = step * std::floor(pc.qty * weights[static_cast<size_t>(j - 1)] / w2 / step + 1e-9);
                q = std::max(q, pc.step0);
                if (q_left - q < static_cast<double>(k - j) * pc.step0 - 1e-9) {
                    q = step * std::floor((q_left - static_cast<double>(k - j) * pc.step0) / step + 1e-9);
                    if (q <= 0) continue;
                }
                int64_t v = round_paise(static_cast<double>(pc.value) * q / pc.qty);
                if (s.txro) v = (v + 50) / 100 * 100;
                q_left -= q;
                v_left -= v;
                portions.push_back({pc.item, std::round(q * 1000.0) / 1000.0, v});
            } else if (q_left > 0) {
                portions.push_back({pc.item, std::round(q_left * 1000.0) / 1000.0, v_left});
            }
        }
    }

    // Fisher-Yates from the planner's generator.
    for (size_t i = portions.size(); i > 1; --i) {
        const size_t j = draw() % i;
        std::swap(portions[i - 1], portions[j]);
    }

    slots.clear();
    listed.clear();
    m_listed_at.clear();
    for (const Piece& pc : pieces) {
        auto [at, added] = m_listed_at.emplace(pc.item, listed.size());
        if (added) listed.push_back(Listed{.item = pc.item});
        listed[at->second].asked += pc.qty;
    }
    if (invoices == 0 || portions.empty()) return;

    // The invoices' dates, and for every listed item how much of it may be sold by each of
    // them (never less on a later date), so that an item that arrives within the period is
    // dealt over the days it is in stock.
    const auto d_count = static_cast<uint64_t>(days.size());
    const auto n_inv = static_cast<size_t>(invoices);
    std::vector<int32_t> dates(n_inv);
    for (size_t i = 0; i < n_inv; ++i) dates[i] = days[static_cast<uint64_t>(i) * d_count / n_inv];
    std::map<int64_t, std::vector<double>> room;
    std::map<int64_t, double> used;
    if (!s.neg)
        for (const Listed& l : listed) {
            // Only an item short of its quantity on the first invoice's date; worked out
            // once a date.
            ItemStock copy = stock_of(l.item);
            const double step = qty_step(l.item);
            copy.advance_to(dates[0]);
            double can = can_sell(copy, step);
            if (can >= l.asked - 1e-9) continue;
            std::vector<double>& r = room[l.item];
            r.resize(n_inv);
            for (size_t i = 0; i < n_inv; ++i) {
                if (i > 0 && dates[i] != dates[i - 1]) {
                    copy.advance_to(dates[i]);
                    can = std::max(can, can_sell(copy, step));
                }
                r[i] = can;
            }
        }
    // A portion waits for a later invoice while its item is short on this one's date but
    // will have it later; one that never fits goes where it falls.
    auto fits = [&](const Portion& po, size_t i) {
        const auto short_of = room.find(po.item);
        if (short_of == room.end()) return true;
        const std::vector<double>& r = short_of->second;
        const double after = used[po.item] + po.qty;
        return after <= r[i] + 1e-9 || after > r.back() + 1e-9;
    };
    std::vector<size_t> waiting;
    size_t at = 0;
    for (size_t i = 0; i < n_inv && (at < portions.size() || !waiting.empty()); ++i) {
        SaleSlot slot;
        slot.date = dates[i];
        slot.party = s.party;
        const bool last = i + 1 == n_inv;
        const size_t take = last ? portions.size() + waiting.size() : static_cast<size_t>(counts[i]);
        size_t taken = 0;
        auto place = [&](const Portion& po) {
            used[po.item] += po.qty;
            ++taken;
            auto same = std::find_if(slot.lines.begin(), slot.lines.end(),
                                     [&](const SlotLine& l) { return l.item == po.item; });
            if (same != slot.lines.end()) {
                same->qty += po.qty;
                same->value += po.value;
            } else {
                slot.lines.push_back({po.item, po.qty, po.value});
            }
        };
        for (auto w = waiting.begin(); w != waiting.end() && taken < take;) {
            if (last || fits(portions[*w], i)) {
                place(portions[*w]);
                w = waiting.erase(w);
            } else {
                ++w;
            }
        }
        while (taken < take && at < portions.size()) {
            const Portion& po = portions[at++];
            if (last || fits(po, i))
                place(po);
            else
                waiting.push_back(at - 1);
        }
        if (slot.lines.empty()) continue;
        for (const SlotLine& l : slot.lines) listed[m_listed_at[l.item]].last_slot = slots.size();
        slots.push_back(std::move(slot));
    }
}

}
