// The exact valuation of an item's stock, movement by movement.
#include "core/stock_valuer.h"

#include "core/books.h"
#include "core/exact.h"
#include "util/dates.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// The same month and day one year later; 29 February falls back to the 28th.
int32_t one_year_later(int32_t d)
{
    const int32_t next = d + 10000;
    return is_valid_date(next) ? next : month_end(next / 100 * 100 + 1);
}

// The year end after this one; never earlier, so the walks over year ends always end.
int32_t next_year_end(int32_t year_end)
{
    return std::max(add_days(one_year_later(add_days(year_end, 1)), -1), add_days(year_end, 1));
}

// qty thousandths at paise per rate_qty thousandths.
int64_t value_at(int64_t paise, int64_t rate_qty, int64_t qty)
{
    return rate_qty == 0 ? 0 : round_half_away(Wide(paise) * qty, rate_qty);
}

}

int64_t to_milli(double qty)
{
    if (!(qty == qty)) return 0;
    const double m = std::round(qty * 1000.0);
    if (m > 9e18) return INT64_MAX;
    if (m < -9e18) return -INT64_MAX;
    return static_cast<int64_t>(m);
}

void apply_counts(StockStep* begin, StockStep* end)
{
    std::map<std::pair<int64_t, int32_t>, int64_t> running;
    for (StockStep* m = begin; m != end; ++m) {
        int64_t& held = running[{m->godown, m->batch}];
        if (m->kind & StockStep::kPhysical) {
            m->qty = m->counted - held;
            m->amount = 0;
        }
        held += m->qty;
    }
}

int32_t first_year_end(const Books& b)
{
    int32_t mmdd = b.info.fy_from % 10000;
    if (mmdd / 100 < 1 || mmdd / 100 > 12 || mmdd % 100 < 1 || mmdd % 100 > 31) mmdd = 401; // a damaged setting

    int32_t start = b.info.books_from / 10000 * 10000 + mmdd;
    if (start > b.info.books_from) start -= 10000;
    if (!is_valid_date(start)) start = month_end(start / 100 * 100 + 1);
    return add_days(one_year_later(start), -1);
}

void PeriodFigures::count(const StockStep& m, int32_t from)
{
    if (m.kind & StockStep::kOpening) openings += m.amount;
    const bool before = m.date < from;
    if (before) {
        open_qty += m.qty;
    } else if (m.qty <= 0) {
        out_qty -= m.qty;
        out_value += m.amount;
    } else {
        in_qty += m.qty;
        if (!(m.kind & StockStep::kPhysical)) in_value += m.amount;
    }
}

StockValue PeriodFigures::value() const
{
    StockValue sv;
    sv.open_qty = double(open_qty) / 1000.0;
    sv.in_qty = double(in_qty) / 1000.0;
    sv.out_qty = double(out_qty) / 1000.0;
    sv.close_qty = double(open_qty + in_qty - out_qty) / 1000.0;
    sv.in_value = in_value;
    sv.out_value = out_value;
    sv.open_value = openings;
    return sv;
}

uint8_t StockValuer::method_code(const std::string& method)
{
    const Method m = method == "FIFO"                 ? Method::Fifo
                     : method == "Last Purchase Cost" ? Method::LastPurchase
                     : method == "Std. Cost"          ? Method::Standard
                                                      : Method::Average;
    return static_cast<uint8_t>(m);
}

int64_t StockValuer::std_rate_code(double std_rate)
{
    return std::isfinite(std_rate) && std::fabs(std_rate) < 9e12 ? std::llround(std_rate * 1e6) : 0;
}

StockValuer::StockValuer(const std::string& method, double std_rate, int32_t first_year_end)
    : m_method(static_cast<Method>(method_code(method))), m_std_rate(std_rate_code(std_rate)),
      m_year_end(first_year_end)
{
}

StockValuer::StockValuer(const std::string& method, double std_rate, const State& state)
    : m_method(static_cast<Method>(method_code(method))), m_std_rate(std_rate_code(std_rate)),
      m_year_end(state.year_end), m_total(state.total), m_fifo(state.fifo.begin(), state.fifo.end()),
      m_owed(state.owed), m_pool_qty(state.pool_qty), m_pool_value(state.pool_value), m_avg(state.avg),
      m_last(state.last), m_avg_known(state.avg_known), m_last_known(state.last_known), m_out_qty(state.out_qty),
      m_out_several(state.out_several), m_out_rate(state.out_rate),
      m_out_cost(state.out_several ? ExactSum::of(state.out_num, state.out_den) : ExactSum{})
{
}

bool StockValuer::state(State& out) const
{
    out = State{.year_end = m_year_end,
                .total = m_total,
                .fifo = {m_fifo.begin(), m_fifo.end()},
                .owed = m_owed,
                .pool_qty = m_pool_qty,
                .pool_value = m_pool_value,
                .avg = m_avg,
                .last = m_last,
                .avg_known = m_avg_known,
                .last_known = m_last_known,
                .out_qty = m_out_qty,
                .out_several = m_out_several,
                .out_rate = m_out_rate};
    // The layers and what was last taken off them give only FIFO values: other methods
    // value the pool, the last purchase or the standard rate, so their states leave them out.
    if (m_method != Method::Fifo) {
        out.fifo.clear();
        out.owed = 0;
        out.out_qty = 0;
        out.out_several = false;
        out.out_rate = {};
        return true;
    }
    // The sum over several layers is read only while the last issue took several.
    return !m_out_several || m_out_cost.exact(out.out_num, out.out_den);
}

StockValuer::Pool StockValuer::recosted(Pool pool, int64_t total)
{
    if (pool.qty > 0) pool.avg = {pool.value, pool.qty};
    if (total > 0) {
        pool.qty = total;
        pool.value = value_at(pool.avg.paise, pool.avg.qty, total);
    } else {
        pool.qty = 0;
        pool.value = 0;
    }
    return pool;
}

void StockValuer::recost()
{
    m_avg_known = m_avg_known || m_pool_qty > 0;
    const Pool pool = recosted({m_pool_qty, m_pool_value, m_avg}, m_total);
    m_pool_qty = pool.qty;
    m_pool_value = pool.value;
    m_avg = pool.avg;
    m_year_end = next_year_end(m_year_end);
}

void StockValuer::take_off(int64_t qty, bool newest_first)
{
    // The cost of what leaves the oldest layers: one layer's rate, summed only over several.
    ExactSum cost;
    Rate first;
    int64_t taken = 0;
    bool several = false;
    while (qty > 0 && !m_fifo.empty()) {
        Layer& l = newest_first ? m_fifo.back() : m_fifo.front();
        const int64_t used = std::min(l.left, qty);
        if (!newest_first) {
            if (taken == 0) {
                first = {l.amount, l.qty};
            } else {
                if (!several) cost.add(Wide(first.paise) * taken, first.qty);
                several = true;
                cost.add(Wide(l.amount) * used, l.qty);
            }
            taken += used;
        }
        l.left -= used;
        qty -= used;
        if (l.left == 0) {
            if (newest_first) m_fifo.pop_back();
            else m_fifo.pop_front();
        }
    }
    m_owed += qty;
    if (taken > 0) {
        m_out_qty = taken;
        m_out_several = several;
        if (several) m_out_cost = cost;
        else m_out_rate = first;
    }
}

void StockValuer::return_in(const StockStep& m)
{
    const int64_t a = m.qty;
    // The last purchase rate, or the note's own amount when not even that is known.
    const auto fallback = [&] { return m_last_known ? value_at(m_last.paise, m_last.qty, a) : m.amount; };
    m_pool_value += m_pool_qty > 0 ? value_at(m_pool_value, m_pool_qty, a)
                    : m_avg_known  ? value_at(m_avg.paise, m_avg.qty, a)
                                   : fallback();
    m_pool_qty += a;
    int64_t layer = a;
    make_up(layer);
    const int64_t cost = m_out_qty == 0 ? fallback()
                         : m_out_several ? m_out_cost.rounded(a, m_out_qty)
                                         : value_at(m_out_rate.paise, m_out_rate.qty, a);
    if (layer > 0) m_fifo.push_front({layer, a, cost});
}

void StockValuer::make_up(int64_t& qty)
{
    const int64_t owed = std::min(m_owed, qty);
    m_owed -= owed;
    qty -= owed;
}

void StockValuer::feed(const StockStep& m)
{
    if (m.date != 0)
        while (m_year_end < m.date) recost();
    m_total += m.qty;
    if (m.qty <= 0) {
        const int64_t a = -m.qty;
        if (m.kind & StockStep::kReturnOut) {
            // A purchase return leaves at the cost it came in: newest layers first.
            m_pool_qty -= a;
            m_pool_value -= m.amount;
            take_off(a, true);
        } else {
            take_off(a, false);
        }
    } else if (m.kind & StockStep::kReturnIn) {
        return_in(m);
    } else if (!(m.kind & StockStep::kPhysical)) {
        m_pool_qty += m.qty;
        m_pool_value += m.amount;
        int64_t layer = m.qty;
        make_up(layer);
        if (layer > 0) m_fifo.push_back({layer, m.qty, m.amount});
        if (m.amount != 0) {
            m_last = {m.amount, m.qty};
            m_last_known = true;
        }
    } else {
        // A count above the book figure: quantity without cost, first making up what is owed.
        int64_t gain = m.qty;
        make_up(gain);
    }
}

int64_t StockValuer::close_value(int32_t to) const
{
    const int64_t close = m_total;
    switch (m_method) {
    case Method::Fifo: {
        if (close > 0) {
            // The newest layers that hold the closing quantity.
            ExactSum v;
            int64_t want = close;
            for (auto it = m_fifo.rbegin(); it != m_fifo.rend() && want > 0; ++it) {
                const int64_t take = std::min(it->left, want);
                v.add(Wide(it->amount) * take, it->qty);
                want -= take;
            }
            return v.rounded();
        }
        int64_t layers = 0;
        ExactSum v;
        for (const Layer& l : m_fifo) {
            layers += l.left;
            v.add(Wide(l.amount) * l.left, l.qty);
        }
        if (!m_fifo.empty() && layers > 0) return v.rounded(close, layers);
        if (m_pool_qty != 0) return value_at(m_pool_value, m_pool_qty, close);
        return 0;
    }
    case Method::LastPurchase:
        return value_at(m_last.paise, m_last.qty, close);
    case Method::Standard:
        // millionths of a rupee times thousandths of a unit: paise are 1e7 such.
        return round_half_away(Wide(m_std_rate) * close, 10000000);
    case Method::Average:
        break;
    }
    // The year ends up to the date re-cost the pool, on a copy. Once a year end leaves
    // the pool as it was, every later one does too: an open end date (99991231) costs
    // a year or two, not eight thousand.
    Pool pool{m_pool_qty, m_pool_value, m_avg};
    for (int32_t year_end = m_year_end; year_end < to; year_end = next_year_end(year_end)) {
        const Pool next = recosted(pool, m_total);
        if (next == pool) break;
        pool = next;
    }
    return pool.qty > 0 ? value_at(pool.value, pool.qty, close) : value_at(pool.avg.paise, pool.avg.qty, close);
}
