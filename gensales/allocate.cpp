// Stock allocation: fills a slot that has only a date and a target total with goods from
// what is in stock on that date, favouring what was bought more. It picks how many items
// the invoice holds, shares the target among them, turns each share into a quantity in
// the item's steps, tops the invoice up until its total, tax included, meets the target,
// prices the lines and hands them to finish_sale. A slot with fixed lines (an item list)
// is priced line by line instead.
#include "gensales/planner.h"

#include "core/books.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/typed_values.h"

#include <algorithm>
#include <cmath>

namespace gensales {

namespace {

double down_to(double x, double step) { return step * std::floor(x / step + 1e-9); }
double up_to(double x, double step) { return step * std::ceil(x / step - 1e-9); }
double round3(double q) { return std::round(q * 1000.0) / 1000.0; }
std::string qty_text(double q) { return std::fabs(q) < 1e-9 ? std::string("0") : fmt_qty(q); }

// The running figures of one slot.
struct Fill {
    SalesPlanner& p;
    double target = 0; // T, rupees
    double got = 0;    // A, rupees with tax
    double cost = 0;   // rupees
    std::vector<InvLine> lines{};
    std::vector<Candidate> of{}; // the candidate of each line

    bool neg() const { return p.settings.neg; }
};

bool add_stock_line(Fill& f, const Candidate& c, double value)
{
    const double g = 1.0 + c.gst / 100.0;
    const ItemLimits& lim = c.stock->limits;
    auto limit = [&](double q) {
        if (lim.max > 0) q = std::min(q, down_to(lim.max, c.step));
        if (!f.neg()) q = std::min(q, down_to(c.avail, c.step));
        return q;
    };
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
    InvLine line;
    line.item = c.item;
    line.godown = f.p.first_godown();
    line.batch = c.batch;
    line.qty = q;
    line.amount = rupees_to_paise(amount);
    f.got += g * static_cast<double>(line.amount) / 100.0;
    f.cost += q * c.cost;
    f.lines.push_back(std::move(line));
    f.of.push_back(c);
    return true;
}

// The unit price of a line, rupees.
double unit_price(const InvLine& l) { return static_cast<double>(l.amount) / 100.0 / l.qty; }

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
    if (pool.empty()) pool = std::move(cands);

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
    Fill f{p, target};
    for (size_t i = 0; i < picked.size(); ++i) {
        double rest = 0;
        for (size_t j = i; j < picked.size(); ++j) rest += shares[j];
        if (!add_stock_line(f, picked[i], (f.target - f.got) * shares[i] / rest)) pool.push_back(picked[i].order);
    }

    // G. Top-up, cheapest first.
    {
        std::vector<size_t> order(f.lines.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return unit_price(f.lines[a]) < unit_price(f.lines[b]); });
        for (size_t i : order) {
            InvLine& l = f.lines[i];
            const Candidate& c = f.of[i];
            const double unit = unit_price(l) * c.step;
            const double g = 1.0 + c.gst / 100.0;
            if (unit * g <= 0) continue;
            double extra = std::floor((f.target - f.got) / (unit * g) + 1e-9);
            if (c.stock->limits.max > 0)
                extra = std::min(extra, std::floor((c.stock->limits.max - l.qty) / c.step + 1e-9));
            if (!s.neg) extra = std::min(extra, std::floor((c.avail - l.qty) / c.step + 1e-9));
            if (extra < 1) continue;
            f.cost += c.cost * c.step * extra;
            l.qty = round3(l.qty + c.step * extra);
            const int64_t growth = static_cast<int64_t>(std::round(unit * extra * 100.0));
            l.amount += growth;
            f.got += g * static_cast<double>(growth) / 100.0;
        }
    }

    // H. More items.
    for (int tries = 0; tries < 8 && f.target - f.got > std::max(0.01 * f.target, 1.0) && !pool.empty(); ++tries) {
        const size_t i = p.draw() % pool.size();
        const size_t c = pool[i];
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
        add_stock_line(f, all[c], f.target - f.got);
    }

    // I. One step of the cheapest picked item when nothing else fits.
    if (f.lines.empty() && !picked.empty()) {
        const Candidate* cheap = &picked.front();
        for (const Candidate& c : picked)
            if ((1.0 + c.gst / 100.0) * c.rate < (1.0 + cheap->gst / 100.0) * cheap->rate) cheap = &c;
        if (s.neg || cheap->step <= cheap->avail) {
            InvLine line;
            line.item = cheap->item;
            line.godown = p.first_godown();
            line.batch = cheap->batch;
            line.qty = cheap->step;
            line.amount = static_cast<int64_t>(std::round(f.target / (1.0 + cheap->gst / 100.0) * 100.0));
            f.got = f.target;
            f.cost += cheap->step * cheap->cost;
            f.lines.push_back(std::move(line));
            f.of.push_back(*cheap);
        }
    }
    if (f.lines.empty()) {
        p.notes += fmt_date(slot.date) + ": not enough stock for " + fmt_amount(slot.amount, true) + "\n";
        return false;
    }

    // J. Closing with single steps.
    double gap = f.target - f.got;
    for (int round = 0; round < 3 && gap > 0.004; ++round) {
        size_t best = f.lines.size();
        double best_diff = 0;
        for (size_t i = 0; i < f.lines.size(); ++i) {
            const InvLine& l = f.lines[i];
            const Candidate& c = f.of[i];
            const double one = (1.0 + c.gst / 100.0) * unit_price(l) * c.step;
            if (!(one > 0) || one > 2 * gap) continue;
            if (c.stock->limits.max > 0 && l.qty + c.step > c.stock->limits.max + 1e-9) continue;
            if (!s.neg && l.qty + c.step > c.avail + 1e-9) continue;
            const double diff = std::fabs(gap - one);
            if (best == f.lines.size() || diff < best_diff) {
                best = i;
                best_diff = diff;
            }
        }
        if (best == f.lines.size()) break;
        InvLine& l = f.lines[best];
        const Candidate& c = f.of[best];
        const double unit = unit_price(l) * c.step;
        f.cost += c.cost * c.step;
        l.amount += static_cast<int64_t>(std::round(unit * 100.0));
        l.qty = round3(l.qty + c.step);
        gap -= (1.0 + c.gst / 100.0) * unit;
    }

    // K. Spreading what is left over the lines.
    if (std::fabs(gap) > 0.004) {
        const size_t n = f.lines.size();
        const double per = gap / static_cast<double>(n);
        for (size_t i = 0; i < n; ++i) {
            InvLine& l = f.lines[i];
            const double g = 1.0 + f.of[i].gst / 100.0;
            int64_t d = static_cast<int64_t>(std::round((i + 1 < n ? per : gap) / g * 100.0));
            if (s.txro && i + 1 < n) d = d / 100 * 100;
            d = std::max(d, 1 - l.amount);
            l.amount += d;
            gap -= static_cast<double>(d) / 100.0 * g;
        }
    }

    // L. Rates to the paisa.
    for (InvLine& l : f.lines)
        l.rate = l.qty > 0 ? std::round(static_cast<double>(l.amount) / 100.0 / l.qty * 100.0) / 100.0 : 0.0;

    return p.finish_sale(slot.date, slot.party, f.lines, slot.amount, f.cost, slot.receipt);
}

bool SalesPlanner::fill_listed_slot(const SaleSlot& slot)
{
    std::vector<InvLine> lines;
    double cost = 0;
    for (const SlotLine& sl : slot.lines) {
        ItemStock& st = stock_of(sl.item);
        st.advance_to(slot.date);
        stock_changed(st);
        double qty = sl.qty;
        int64_t value = sl.value;
        if (!settings.neg) {
            // Never more than the item holds from this date on.
            const double step = qty_step(sl.item);
            const double can = std::max(0.0, down_to(st.sellable(), step));
            if (qty > can + 1e-9) {
                const Item* rec = books.item_by_id(sl.item);
                notes += fmt_date(slot.date) + ": " + (rec ? rec->name : std::string("?")) + ": " + qty_text(can) +
                         " of " + qty_text(qty) + " in stock, " + qty_text(qty - can) + " not sold\n";
                value = qty > 0 ? static_cast<int64_t>(std::round(static_cast<double>(value) * can / qty)) : 0;
                qty = can;
                if (qty <= 0) continue;
            }
        }
        InvLine line;
        line.item = sl.item;
        line.godown = first_godown();
        if (st.has_batches) {
            const std::string* best = nullptr;
            double best_qty = 0;
            for (const auto& [name, q] : st.batches)
                if (!best || q > best_qty) {
                    best = &name;
                    best_qty = q;
                }
            line.batch = best && !best->empty() ? *best : std::string("Primary");
        }
        line.qty = qty;
        line.rate = qty > 0 ? std::round(static_cast<double>(value) / 100.0 / qty * 100.0) / 100.0 : 0.0;
        line.amount = value;
        cost += qty * st.cost_rate();
        lines.push_back(std::move(line));
    }
    if (lines.empty()) return false;
    return finish_sale(slot.date, slot.party, lines, 0, cost, 0);
}

}
