// Stock allocation: fills a slot that has only a date and a target total with goods from
// what is in stock on that date, favouring what was bought more. It picks how many items
// the invoice holds (never more than the run allows), shares the target among them, turns
// each share into a quantity in the item's steps, and then fits the invoice to its target:
// first by quantity, a step at a time (or by another item while lines are allowed), until
// the target lies between the lines at cost and at cost plus twice the profit set; then
// by the lines' values, to the paisa. Every line keeps a price between those two. When the
// items picked cannot come to the target, the slot is tried afresh from each item in stock.
// A line may come from several godowns (and batches), one invoice line each, within the
// lines the run allows. A slot that cannot be met so is left out with a note naming the
// item and what it lacked. A slot with fixed lines (an item list) is priced line by line
// instead; what its godowns cannot give waits for a later slot.
#include "gensales/planner.h"

#include "core/books.h"
#include "core/gst.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/typed_values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace gensales {

namespace {

double down_to(double x, double step) { return step * std::floor(x / step + 1e-9); }
double up_to(double x, double step) { return step * std::ceil(x / step - 1e-9); }
double round3(double q) { return std::round(q * 1000.0) / 1000.0; }
std::string qty_text(double q) { return std::fabs(q) < 1e-9 ? std::string("0") : fmt_qty(q); }

// The running figures of one slot.
struct Fill {
    SalesPlanner& p;
    const SaleSlot& slot;
    double target = 0; // rupees, tax included
    double got = 0;    // rupees with tax, the lines at their amounts
    bool interstate = false;
    std::vector<InvLine> lines{};
    std::vector<Candidate> of{}; // the candidate of each line

    bool neg() const { return p.settings.neg; }
    // What each godown (or batch) of an item may give, the fullest first; read once a slot.
    mutable std::map<int64_t, std::vector<double>> gives{};
    const std::vector<double>& gives_of(const Candidate& c) const
    {
        auto it = gives.find(c.item);
        if (it != gives.end()) return it->second;
        std::vector<Source> from;
        p.take_from(*c.stock, c.step, std::numeric_limits<double>::max(), from);
        std::vector<double>& out = gives[c.item];
        for (const Source& src : from) out.push_back(src.avail);
        return out;
    }
    // The invoice lines a line of this quantity becomes: one per godown (or batch) it needs.
    int width(const Candidate& c, double qty) const
    {
        if (neg() || qty <= c.first + 1e-9) return 1;
        int n = 0;
        double got = 0;
        for (double a : gives_of(c)) {
            if (got >= qty - 1e-9) break;
            got += a;
            ++n;
        }
        return std::max(n, 1);
    }
    // The invoice lines of every line but those of the item.
    int width_besides(int64_t item) const
    {
        int n = 0;
        for (size_t i = 0; i < lines.size(); ++i)
            if (of[i].item != item) n += width(of[i], lines[i].qty);
        return n;
    }
    // Whether the invoice may hold one more line.
    bool room() const { return width_besides(0) < p.settings.lmax; }
};

double gst_factor(const Candidate& c) { return 1.0 + c.gst / 100.0; }

// The most a line of the candidate may hold: its largest quantity and, unless negative
// stock is allowed, what its godowns can give in the invoice lines the others leave.
double most_qty(const Fill& f, const Candidate& c)
{
    double q = std::numeric_limits<double>::max();
    if (c.stock->limits.max > 0) q = down_to(c.stock->limits.max, c.step);
    if (!f.neg()) {
        const int k = f.p.settings.lmax - f.width_besides(c.item);
        double can = k >= c.places ? c.avail : k == 1 ? c.first : 0.0;
        if (k > 1 && k < c.places) {
            const std::vector<double>& gives = f.gives_of(c);
            for (int i = 0; i < k && i < static_cast<int>(gives.size()); ++i) can += gives[static_cast<size_t>(i)];
        }
        if (k < 1) can = 0;
        q = std::min({q, down_to(c.avail, c.step), down_to(can, c.step)});
    }
    return q;
}

double least_qty(const Candidate& c)
{
    return c.stock->limits.min > 0 ? std::max(c.step, up_to(c.stock->limits.min, c.step)) : c.step;
}

void push_line(Fill& f, const Candidate& c, double q, int64_t amount)
{
    InvLine line;
    line.item = c.item;
    line.godown = c.godown;
    line.batch = c.batch;
    line.qty = q;
    line.amount = amount;
    f.got += gst_factor(c) * static_cast<double>(amount) / 100.0;
    f.lines.push_back(std::move(line));
    f.of.push_back(c);
}

bool add_stock_line(Fill& f, const Candidate& c, double value)
{
    const double g = gst_factor(c);
    const ItemLimits& lim = c.stock->limits;
    auto limit = [&](double q) { return std::min(q, most_qty(f, c)); };
    double q = limit(down_to(value / (g * c.rate), c.step));
    if (lim.min <= 0) {
        if (q <= 0) return false;
    } else if (lim.min > q) {
        q = limit(up_to(lim.min, c.step));
        if ((f.target - f.got) + 0.005 < g * c.rate * q || q <= 0) return false;
    }
    double amount = c.rate * q;
    if (f.p.settings.txro) amount = std::floor(amount);
    if (amount <= 0) return false;
    push_line(f, c, q, rupees_to_paise(amount));
    return true;
}

// The unit price of a line, rupees.
double unit_price(const InvLine& l) { return static_cast<double>(l.amount) / 100.0 / l.qty; }

// The invoice total (paise) of lines with these amounts, tax worked out as the books do.
int64_t total_of(const Fill& f, const std::vector<InvLine>& lines)
{
    return build_sale_voucher(f.p.settings, f.slot.date, f.slot.party, lines, f.interstate, f.p.books, 0)
        .entries[0]
        .amount;
}

// Values of the line (paise) its band allows; with taxable values in whole rupees, every
// line but the last keeps to whole rupees.
struct Band {
    int64_t low = 0;
    int64_t high = 0;
    int64_t unit = 1; // the smallest change
};

Band band_of(const Fill& f, size_t i)
{
    const Candidate& c = f.of[i];
    const double q = f.lines[i].qty;
    Band b;
    b.low = static_cast<int64_t>(std::ceil(c.lowest * q * 100.0 - 1e-6));
    b.high = static_cast<int64_t>(std::floor(c.highest * q * 100.0 + 1e-6));
    b.low = std::max<int64_t>(b.low, 1);
    b.high = std::max(b.high, b.low); // a band narrower than a paisa keeps its lowest value
    if (f.p.settings.txro && i + 1 < f.lines.size() && (b.low + 99) / 100 * 100 <= b.high / 100 * 100) {
        b.unit = 100;
        b.low = (b.low + 99) / 100 * 100;
        b.high = b.high / 100 * 100;
    }
    return b;
}

// The range of invoice totals (rupees, tax included) the lines' quantities allow.
std::pair<double, double> reach(const Fill& f)
{
    double low = 0, high = 0;
    for (size_t i = 0; i < f.lines.size(); ++i) {
        const Band b = band_of(f, i);
        const double g = gst_factor(f.of[i]);
        low += g * static_cast<double>(b.low) / 100.0;
        high += g * static_cast<double>(b.high) / 100.0;
    }
    return {low, high};
}

// The lines' value at their candidates' rates, rupees with tax.
double at_rates(const Fill& f)
{
    double v = 0;
    for (size_t i = 0; i < f.lines.size(); ++i) v += gst_factor(f.of[i]) * f.of[i].rate * f.lines[i].qty;
    return v;
}

// Moves quantities (and, while lines are allowed, adds items from the pool) until the
// target lies within the range the lines' bands reach. False when that cannot be done.
bool fit_quantities(Fill& f, std::vector<size_t>& pool)
{
    const std::vector<Candidate>& all = f.p.candidates;
    const double t = f.target;
    for (int round = 0; round < 60; ++round) {
        const auto [low, high] = reach(f);
        if (!f.lines.empty() && low <= t + 0.005 && t <= high + 0.005) return true;
        const double gap = t - at_rates(f);
        if (f.lines.empty() || t > high) {
            // More goods: the line whose steps come nearest the gap without passing it at cost.
            size_t best = f.lines.size();
            double best_steps = 0, best_miss = 0;
            for (size_t i = 0; i < f.lines.size(); ++i) {
                const Candidate& c = f.of[i];
                const double g = gst_factor(c);
                const double room = (most_qty(f, c) - f.lines[i].qty) / c.step;
                if (room < 1 - 1e-9) continue;
                const double step_low = g * c.lowest * c.step;
                double n = std::max(1.0, std::floor(std::max(gap, 0.0) / (g * c.rate * c.step) + 1e-9));
                n = std::min(n, std::floor(room + 1e-9));
                n = std::min(n, std::floor((t - low) / step_low + 1e-9));
                if (n < 1) continue;
                const double miss = std::fabs(gap - n * g * c.rate * c.step);
                if (best == f.lines.size() || miss < best_miss) {
                    best = i;
                    best_steps = n;
                    best_miss = miss;
                }
            }
            if (best < f.lines.size()) {
                InvLine& l = f.lines[best];
                l.qty = round3(l.qty + best_steps * f.of[best].step);
                l.amount = rupees_to_paise(f.of[best].rate * l.qty);
                continue;
            }
            // Another item, while the invoice may hold one more: the first in the pool that
            // fits between its cost and its highest price.
            bool added = false;
            for (size_t k = 0; f.room() && k < pool.size() && !added; ++k) {
                const Candidate& c = all[pool[k]];
                const double g = gst_factor(c);
                const double left = t - low;
                double q = std::max(least_qty(c), down_to(std::max(gap, 0.0) / (g * c.rate), c.step));
                q = std::min(q, most_qty(f, c));
                if (q < least_qty(c) - 1e-9) continue;
                if (g * c.lowest * q > left + 1e-9) q = down_to(left / (g * c.lowest), c.step);
                if (q < least_qty(c) - 1e-9 || q <= 0) continue;
                push_line(f, c, q, rupees_to_paise(c.rate * q));
                pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(k));
                added = true;
            }
            if (!added) {
                // No step and no other item fits: the cheapest line gives way to the others
                // (two dearer steps may meet what three cheap ones pass).
                if (f.lines.size() < 2) return false;
                size_t drop = 0;
                for (size_t i = 1; i < f.lines.size(); ++i)
                    if (f.of[i].lowest * f.of[i].step * gst_factor(f.of[i]) <
                        f.of[drop].lowest * f.of[drop].step * gst_factor(f.of[drop]))
                        drop = i;
                f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(drop));
                f.of.erase(f.of.begin() + static_cast<std::ptrdiff_t>(drop));
            }
        } else {
            // Fewer goods: the line whose steps come nearest the excess without falling
            // short at the highest prices; a line may go when others remain.
            size_t best = f.lines.size();
            double best_steps = 0, best_miss = 0;
            for (size_t i = 0; i < f.lines.size(); ++i) {
                const Candidate& c = f.of[i];
                const double g = gst_factor(c);
                const double q = f.lines[i].qty;
                double room = (q - least_qty(c)) / c.step;
                if (f.lines.size() > 1) room = std::max(room, q / c.step);
                if (room < 1 - 1e-9) continue;
                const double step_high = g * c.highest * c.step;
                double n = std::max(1.0, std::floor(-gap / (g * c.rate * c.step) + 1e-9));
                n = std::min(n, std::floor(room + 1e-9));
                n = std::min(n, std::floor((high - t) / step_high + 1e-9));
                if (n < 1) continue;
                // A line cut below its least quantity goes whole.
                const double left = q - n * c.step;
                if (left > 1e-9 && left < least_qty(c) - 1e-9) continue;
                const double miss = std::fabs(-gap - n * g * c.rate * c.step);
                if (best == f.lines.size() || miss < best_miss) {
                    best = i;
                    best_steps = n;
                    best_miss = miss;
                }
            }
            if (best == f.lines.size()) return false;
            InvLine& l = f.lines[best];
            l.qty = round3(l.qty - best_steps * f.of[best].step);
            if (l.qty <= 1e-9) {
                f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(best));
                f.of.erase(f.of.begin() + static_cast<std::ptrdiff_t>(best));
            } else {
                l.amount = rupees_to_paise(f.of[best].rate * l.qty);
            }
        }
    }
    return false;
}

// Sets the lines' values within their bands so that the invoice comes to the slot's
// amount; returns what is left over (paise, the slot less the invoice), 0 when it is met.
int64_t fit_values(Fill& f)
{
    const int64_t target = f.slot.amount;
    const size_t n = f.lines.size();
    std::vector<Band> bands(n);
    for (size_t i = 0; i < n; ++i) {
        bands[i] = band_of(f, i);
        InvLine& l = f.lines[i];
        l.amount = std::clamp(l.amount / bands[i].unit * bands[i].unit, bands[i].low, bands[i].high);
    }
    std::vector<InvLine> best = f.lines;
    int64_t best_gap = target - total_of(f, f.lines);
    int64_t gap = best_gap;
    for (int round = 0; round < 40 && gap != 0; ++round) {
        const int dir = gap > 0 ? 1 : -1;
        auto room = [&](size_t i) {
            return dir > 0 ? bands[i].high - f.lines[i].amount : f.lines[i].amount - bands[i].low;
        };
        bool moved = false;
        if (round < 4) {
            // Shared over the lines by the room each has.
            int64_t all_room = 0;
            for (size_t i = 0; i < n; ++i) all_room += room(i);
            if (all_room > 0) {
                double left = static_cast<double>(gap);
                for (size_t i = 0; i < n; ++i) {
                    const double share = static_cast<double>(gap) * static_cast<double>(room(i)) /
                                         static_cast<double>(all_room);
                    const double g = gst_factor(f.of[i]);
                    int64_t d = static_cast<int64_t>(std::round((i + 1 < n ? share : left) / g / 100.0 *
                                                                static_cast<double>(100 / bands[i].unit))) *
                                bands[i].unit;
                    d = dir > 0 ? std::min(d, room(i)) : std::max(d, -room(i));
                    if (d == 0) continue;
                    f.lines[i].amount += d;
                    left -= static_cast<double>(d) * g;
                    moved = true;
                }
            }
        }
        if (!moved) {
            // A paisa or two at a time, each line in turn, so lines of other rates are tried.
            for (size_t k = 0; k < n && !moved; ++k) {
                const size_t i = (n - 1 + static_cast<size_t>(round) + k) % n;
                if (bands[i].unit != 1 || room(i) <= 0) continue;
                int64_t d = static_cast<int64_t>(std::round(static_cast<double>(gap) / gst_factor(f.of[i])));
                if (d == 0) d = dir;
                d = dir > 0 ? std::min(d, room(i)) : std::max(d, -room(i));
                f.lines[i].amount += d;
                moved = true;
            }
        }
        if (!moved) break;
        gap = target - total_of(f, f.lines);
        if (std::llabs(gap) < std::llabs(best_gap)) {
            best = f.lines;
            best_gap = gap;
        }
    }
    f.lines = std::move(best);
    return best_gap;
}

// Shares each line that its fullest godown (or batch) cannot give alone over the others,
// fullest first, the amount in proportion; true when a line was shared.
bool spread_lines(Fill& f)
{
    if (f.neg()) return false;
    bool shared = false;
    std::vector<InvLine> lines;
    std::vector<Candidate> of;
    std::vector<Source> from;
    for (size_t i = 0; i < f.lines.size(); ++i) {
        const InvLine& l = f.lines[i];
        const Candidate& c = f.of[i];
        if (l.qty <= c.first + 1e-9) {
            // The fullest godown (or batch) gives it alone.
            lines.push_back(l);
            lines.back().godown = c.godown;
            lines.back().batch = c.batch;
            of.push_back(c);
            continue;
        }
        f.p.take_from(*c.stock, c.step, l.qty, from);
        if (from.size() > 1) shared = true;
        if (from.empty()) from.push_back(Source{.godown = c.godown, .batch = c.batch, .avail = l.qty});
        int64_t left = l.amount;
        for (size_t k = 0; k < from.size(); ++k) {
            InvLine part = l;
            part.godown = from[k].godown;
            part.batch = from[k].batch;
            part.qty = round3(from[k].avail);
            part.amount = k + 1 < from.size()
                              ? static_cast<int64_t>(std::round(static_cast<double>(l.amount) * part.qty / l.qty))
                              : left;
            left -= part.amount;
            Candidate at = c;
            at.godown = part.godown;
            at.batch = part.batch;
            lines.push_back(std::move(part));
            of.push_back(std::move(at));
        }
    }
    f.lines = std::move(lines);
    f.of = std::move(of);
    return shared;
}

std::string item_name(const Books& b, int64_t item)
{
    const Item* rec = b.item_by_id(item);
    return rec ? rec->name : std::string("?");
}

// Why no goods in stock come to the slot's amount, naming the items: too little stock in
// all, or, for the item most bought, the nearest quantities on either side of the amount.
std::string why_not_met(SalesPlanner& p, const SaleSlot& slot, double target, const std::vector<size_t>& cands)
{
    const Fill f{p, slot, target};
    const std::vector<Candidate>& all = f.p.candidates;
    const double t = f.target;
    // The most each item's stock comes to at its highest price, the most first.
    std::vector<std::pair<double, size_t>> most;
    for (size_t i : cands) {
        const Candidate& c = all[i];
        const double q = f.neg() ? std::numeric_limits<double>::max() : most_qty(f, c);
        most.emplace_back(gst_factor(c) * c.highest * q, i);
    }
    std::stable_sort(most.begin(), most.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const size_t lines = std::min(most.size(), static_cast<size_t>(std::max(f.p.settings.lmax, 1)));
    double reach_all = 0;
    for (size_t k = 0; k < lines; ++k) reach_all += most[k].first;
    if (reach_all + 0.005 < t) {
        std::string out = "not enough stock:";
        for (size_t k = 0; k < lines; ++k) {
            const Candidate& c = all[most[k].second];
            out += (k ? ", " : " ") + item_name(f.p.books, c.item) + " " + qty_text(most_qty(f, c)) + " (" +
                   fmt_amount(rupees_to_paise(most[k].first), true) + " at most)";
        }
        return out;
    }
    size_t lead = cands.front();
    for (size_t i : cands)
        if (all[i].weight > all[lead].weight) lead = i;
    const Candidate& c = all[lead];
    const double g = gst_factor(c);
    const double below = down_to(t / (g * c.highest), c.step);
    const double above = below + c.step;
    const double held = f.neg() ? std::numeric_limits<double>::max() : most_qty(f, c);
    std::string out = item_name(f.p.books, c.item);
    if (above > held + 1e-9) {
        out += ": only " + qty_text(held) + " in stock, " + fmt_amount(rupees_to_paise(g * c.highest * held), true) +
               " at most";
    } else {
        if (below > 0)
            out += " x " + qty_text(below) + " comes to " +
                   fmt_amount(rupees_to_paise(g * c.highest * below), true) + " at most and";
        out += " x " + qty_text(above) + (below > 0 ? " to " : " comes to ") +
               fmt_amount(rupees_to_paise(g * c.lowest * above), true) + " at least";
    }
    out += lines > 1 ? ", and no mix of the items in stock comes between within " + fmt_int(f.p.settings.lmax) +
                           " item(s)"
                     : ", and no other item in stock comes between";
    return out;
}

}

bool allocate_stock(SalesPlanner& p, const SaleSlot& slot)
{
    const GenSettings& s = p.settings;
    const double target = static_cast<double>(slot.amount) / 100.0;

    // A. Candidates, as places in the planner's item order.
    p.refresh_candidates(slot.date);
    const std::vector<Candidate>& all = p.candidates;
    std::vector<size_t> cands;
    cands.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        if (p.usable[i]) cands.push_back(i);
    if (cands.empty()) {
        p.notes += fmt_date(slot.date) + ": no stock to sell (" + fmt_amount(slot.amount, true) + " not made)\n";
        return false;
    }

    // B. Affordable items.
    std::vector<size_t> pool;
    pool.reserve(cands.size());
    for (size_t i : cands)
        if (all[i].gross_step <= target) pool.push_back(i);
    if (pool.empty()) pool = cands;

    // C. Number of lines.
    const uint32_t u = p.draw();
    size_t k = static_cast<size_t>(s.lmin) +
               u % (static_cast<uint32_t>(s.lmax - s.lmin) + 1u);
    k = std::min(k, pool.size());

    // D. Picking.
    std::vector<Candidate> picked;
    for (size_t n = 0; n < k; ++n) {
        double w = 0;
        for (size_t i : pool) w += all[i].weight;
        double r = p.uniform();
        if (r >= 1.0) r = 0.9999999999999999;
        double x = r * w;
        size_t take = pool.size() - 1;
        for (size_t i = 0; i < pool.size(); ++i) {
            x -= all[pool[i]].weight;
            if (x <= 0) {
                take = i;
                break;
            }
        }
        picked.push_back(all[pool[take]]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(take));
    }

    // E. Shares.
    std::vector<double> shares;
    for (size_t i = 0; i < picked.size(); ++i) shares.push_back(0.5 + std::min(p.uniform(), 1.0));

    // F. First pass.
    Fill f{p, slot, target};
    const Ledger* who = p.books.ledger_by_id(slot.party);
    f.interstate = who ? is_interstate(p.books, slot.party, slot.date) : false;
    for (size_t i = 0; i < picked.size(); ++i) {
        double rest = 0;
        for (size_t j = i; j < picked.size(); ++j) rest += shares[j];
        if (!add_stock_line(f, picked[i], (f.target - f.got) * shares[i] / rest)) pool.push_back(picked[i].order);
    }

    // G. Top-up of the lines made, cheapest first.
    {
        std::vector<size_t> order(f.lines.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return unit_price(f.lines[a]) < unit_price(f.lines[b]); });
        for (size_t i : order) {
            InvLine& l = f.lines[i];
            const Candidate& c = f.of[i];
            const double unit = unit_price(l) * c.step;
            const double g = gst_factor(c);
            if (unit * g <= 0) continue;
            double extra = std::floor((f.target - f.got) / (unit * g) + 1e-9);
            extra = std::min(extra, std::floor((most_qty(f, c) - l.qty) / c.step + 1e-9));
            if (extra < 1) continue;
            l.qty = round3(l.qty + c.step * extra);
            const int64_t growth = static_cast<int64_t>(std::round(unit * extra * 100.0));
            l.amount += growth;
            f.got += g * static_cast<double>(growth) / 100.0;
        }
    }

    // H. More items, while the invoice may hold more.
    for (int tries = 0; tries < 8 && f.room() && f.target - f.got > std::max(0.01 * f.target, 1.0) && !pool.empty();
         ++tries) {
        const size_t i = p.draw() % pool.size();
        const size_t c = pool[i];
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
        add_stock_line(f, all[c], f.target - f.got);
    }

    // I. Nothing made yet: the picked items, cheapest first, then the rest of the pool.
    if (f.lines.empty()) {
        std::vector<size_t> order;
        for (const Candidate& c : picked) order.push_back(c.order);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return gst_factor(all[a]) * all[a].rate < gst_factor(all[b]) * all[b].rate;
        });
        for (size_t i : pool)
            if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
        pool = order;
    }

    // J. Quantities until the target is within reach at the lines' prices. When the items
    // picked cannot come to it (a step too coarse for the lines allowed), the slot is tried
    // afresh from each item in stock, the most bought first.
    if (!fit_quantities(f, pool)) {
        std::vector<size_t> leads = cands;
        std::stable_sort(leads.begin(), leads.end(), [&](size_t a, size_t b) { return all[a].weight > all[b].weight; });
        bool met = false;
        for (size_t k = 0; k < leads.size() && k < 24 && !met; ++k) {
            Fill trial{p, slot, target};
            trial.interstate = f.interstate;
            std::vector<size_t> rest = leads;
            std::rotate(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(k), rest.end());
            if (!fit_quantities(trial, rest)) continue;
            f.lines = std::move(trial.lines);
            f.of = std::move(trial.of);
            f.got = trial.got;
            pool = std::move(rest);
            met = true;
        }
        if (!met) {
            p.notes += fmt_date(slot.date) + ": " + fmt_amount(slot.amount, true) + " not made - " +
                       why_not_met(p, slot, target, cands) + "\n";
            return false;
        }
    }

    // K. Values to the paisa; with rounding on, the round-off takes less than a rupee. An
    // amount that no values reach (tax rounds in steps) may be met with one more item.
    const bool rounding = s.round && s.roundl != 0;
    int64_t left = fit_values(f);
    for (int more = 0; more < 2 && left != 0 && !(rounding && std::llabs(left) < 100) && f.room(); ++more) {
        std::vector<size_t> others;
        for (size_t i : pool) {
            bool other_rate = true;
            for (const Candidate& c : f.of) other_rate = other_rate && c.gst != all[i].gst;
            if (other_rate) others.push_back(i);
        }
        if (others.empty()) break;
        Fill trial = f;
        const Candidate& c = all[others.front()];
        if (least_qty(c) > most_qty(trial, c) + 1e-9) break;
        push_line(trial, c, least_qty(c), rupees_to_paise(c.rate * least_qty(c)));
        std::vector<size_t> rest = pool;
        std::erase(rest, others.front());
        if (!fit_quantities(trial, rest)) break;
        const int64_t trial_left = fit_values(trial);
        if (std::llabs(trial_left) >= std::llabs(left)) break;
        f.lines = std::move(trial.lines);
        f.of = std::move(trial.of);
        pool = std::move(rest);
        left = trial_left;
    }
    // A line that one godown (or batch) cannot give alone is shared over the others.
    if (spread_lines(f)) left = fit_values(f);
    if (left != 0 && !(rounding && std::llabs(left) < 100)) {
        p.notes += fmt_date(slot.date) + ": " + fmt_amount(slot.amount, true) +
                   " cannot be met at prices from cost to cost + twice the profit - not made\n";
        return false;
    }

    // L. Rates to the paisa, and the cost of the goods.
    double cost = 0;
    for (size_t i = 0; i < f.lines.size(); ++i) {
        InvLine& l = f.lines[i];
        l.rate = l.qty > 0 ? std::round(static_cast<double>(l.amount) / 100.0 / l.qty * 100.0) / 100.0 : 0.0;
        cost += l.qty * f.of[i].cost;
    }

    return p.finish_sale(slot.date, slot.party, f.lines, slot.amount, cost, slot.receipt);
}

bool SalesPlanner::fill_listed_slot(const SaleSlot& slot)
{
    const auto here = static_cast<size_t>(next);
    // The slot's lines, with what earlier slots could not place: into a line of the same
    // item, or as a line of its own once no later slot holds the item.
    std::vector<SlotLine> wanted = slot.lines;
    for (size_t k = 0; k < listed.size() && m_carrying > 0; ++k) {
        Listed& l = listed[k];
        if (l.carried <= 0) continue;
        auto same = std::find_if(wanted.begin(), wanted.end(), [&](const SlotLine& w) { return w.item == l.item; });
        if (same == wanted.end() && l.last_slot > here) continue;
        if (same == wanted.end()) same = wanted.insert(wanted.end(), SlotLine{.item = l.item});
        same->qty = round3(same->qty + l.carried);
        same->value += l.carried_value;
        l.carried = 0;
        l.carried_value = 0;
        --m_carrying;
    }
    auto carry = [&](int64_t item, double qty, int64_t value) {
        auto at = m_listed_at.find(item);
        if (at == m_listed_at.end()) return;
        Listed& l = listed[at->second];
        if (l.carried <= 0 && qty > 0) ++m_carrying;
        l.carried = round3(l.carried + qty);
        l.carried_value += value;
    };

    std::vector<InvLine> lines;
    double cost = 0;
    std::vector<Source> from;
    for (const SlotLine& sl : wanted) {
        ItemStock& st = stock_of(sl.item);
        st.advance_to(slot.date);
        stock_changed(st);
        double qty = sl.qty;
        int64_t value = sl.value;
        // The godowns (and batches) that give the line by the rule every basis keeps.
        const double step = qty_step(sl.item);
        const double can = take_from(st, step, qty, from);
        if (qty > can + 1e-9) {
            // The rest waits for a later slot; what no slot places is said at the end.
            const int64_t sold = qty > 0 ? static_cast<int64_t>(std::round(static_cast<double>(value) * can / qty)) : 0;
            carry(sl.item, qty - can, value - sold);
            value = sold;
            qty = can;
            if (qty <= 0) continue;
        }
        int64_t value_left = value;
        for (size_t k = 0; k < from.size(); ++k) {
            const double q = round3(from[k].avail);
            const int64_t v =
                k + 1 < from.size() && qty > 0
                    ? static_cast<int64_t>(std::round(static_cast<double>(value) * q / qty))
                    : value_left;
            value_left -= v;
            InvLine line;
            line.item = sl.item;
            line.godown = from[k].godown;
            if (st.has_batches) line.batch = from[k].batch.empty() ? std::string("Primary") : from[k].batch;
            line.qty = q;
            line.rate = q > 0 ? std::round(static_cast<double>(v) / 100.0 / q * 100.0) / 100.0 : 0.0;
            line.amount = v;
            cost += q * st.cost_rate();
            lines.push_back(std::move(line));
        }
    }
    if (lines.empty()) return false;
    if (!finish_sale(slot.date, slot.party, lines, 0, cost, 0)) {
        // A refused invoice's goods wait for the later slots too.
        for (const InvLine& l : lines) carry(l.item, l.qty, l.amount);
        return false;
    }
    for (const InvLine& l : lines)
        if (auto at = m_listed_at.find(l.item); at != m_listed_at.end()) listed[at->second].placed += l.qty;
    return true;
}

}
