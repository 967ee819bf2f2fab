// Month figures of an item's stock and the closing values and period figures read from them.
#include "core/stock_months.h"

#include "util/dates.h"

#include <algorithm>

namespace {

int32_t end_of_month(int32_t month) { return month == 0 ? 0 : month_end(month * 100 + 1); }

// The last month whose steps all lie on or before the date (null: none), in `at`; false
// when the date falls between two steps of its own month.
bool months_upto(const std::vector<StockMonth>& ms, int32_t date, const StockMonth*& at)
{
    auto it = std::upper_bound(ms.begin(), ms.end(), date / 100,
                               [](int32_t month, const StockMonth& m) { return month < m.month; });
    at = nullptr;
    if (it == ms.begin()) return true;
    --it;
    if (it->month == date / 100 && date < it->last) {
        if (date >= it->first) return false;
        if (it == ms.begin()) return true;
        --it;
    }
    at = &*it;
    return true;
}

}

StockBasis stock_basis(const std::string& method, double std_rate, int32_t year_end)
{
    return {StockValuer::method_code(method), StockValuer::std_rate_code(std_rate), year_end};
}

StockMonths stock_months(const StockStep* first, const StockStep* last, const std::string& method, double std_rate,
                         int32_t year_end)
{
    StockMonths out;
    out.basis = stock_basis(method, std_rate, year_end);
    StockValuer valuer(method, std_rate, year_end);
    auto close = [&] {
        StockMonth& r = out.months.back();
        r.close_qty = valuer.quantity();
        r.close_value = valuer.close_value(end_of_month(r.month));
    };
    for (const StockStep* m = first; m != last; ++m) {
        const int32_t month = m->date / 100;
        if (out.months.empty() || out.months.back().month != month) {
            if (!out.months.empty()) close();
            out.months.push_back({.month = month, .first = m->date});
        }
        StockMonth& r = out.months.back();
        valuer.feed(*m);
        r.last = m->date;
        if (m->kind & StockStep::kOpening) r.openings += m->amount;
        if (m->qty <= 0) {
            r.out_qty -= m->qty;
            r.out_value += m->amount;
        } else {
            r.in_qty += m->qty;
            if (!(m->kind & StockStep::kPhysical)) r.in_value += m->amount;
        }
    }
    if (!out.months.empty()) close();
    return out;
}

bool closing_from_months(const StockMonths& m, int32_t date, int64_t& value)
{
    const StockMonth* at = nullptr;
    if (!months_upto(m.months, date, at)) return false;
    value = at ? at->close_value : 0;
    return true;
}

bool value_from_months(const StockMonths& m, int32_t from, int32_t to, bool opening_by_value, StockValue& out)
{
    const StockMonth* before = nullptr;
    const StockMonth* upto = nullptr;
    if (!months_upto(m.months, add_days(from, -1), before) || !months_upto(m.months, to, upto)) return false;
    PeriodFigures f;
    for (const StockMonth& r : m.months) {
        if (upto && r.month > upto->month) break;
        if (!upto) break;
        f.openings += r.openings;
        if (before && r.month <= before->month) continue;
        f.in_qty += r.in_qty;
        f.in_value += r.in_value;
        f.out_qty += r.out_qty;
        f.out_value += r.out_value;
    }
    f.open_qty = before ? before->close_qty : 0;
    out = f.value();
    out.close_value = upto ? upto->close_value : 0;
    if (opening_by_value) out.open_value = before ? before->close_value : 0;
    return true;
}
