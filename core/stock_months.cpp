// Month figures of an item's stock and the closing values and period figures read from them.
#include "core/stock_months.h"

#include "core/stock_kept.h"
#include "core/stock_states.h"
#include "util/dates.h"

#include <algorithm>

namespace {

// The opening rows' month 0 has no calendar end, so it stays 0; 202404 goes to month_end as the
// date 20240401.
int32_t end_of_month(int32_t month) { return month == 0 ? 0 : month_end(month * 100 + 1); }

// The last month whose steps all lie on or before the date (null: none), in `at`; false
// when the date falls between two steps of its own month.
bool months_upto(const std::vector<StockMonth>& ms, int32_t date, const StockMonth*& at)
{
    // Steps back from the first month later than the date's. With an April month and June steps
    // dated 20240605 to 20240620, the dates 20240515 and 20240603 both give April, 20240610 gives
    // false and 20240620 gives June.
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

// The figures of the months after `before` up to `upto` (null: none), the opening rows'
// amounts of every month up to `upto`.
PeriodFigures figures_between(const std::vector<StockMonth>& ms, const StockMonth* before, const StockMonth* upto)
{
    PeriodFigures f;
    // Openings are added before the skip, so they gather from the very first month while the
    // movements start after `before`. With no `upto` the loop ends at once and the sums stay 0.
    for (const StockMonth& r : ms) {
        if (!upto || r.month > upto->month) break;
        f.openings += r.openings;
        if (before && r.month <= before->month) continue;
        f.in_qty += r.in_qty;
        f.in_value += r.in_value;
        f.out_qty += r.out_qty;
        f.out_value += r.out_value;
    }
    // A month's close_qty is the running quantity, not that month's movement, so this one figure
    // stands for everything earlier.
    f.open_qty = before ? before->close_qty : 0;
    return f;
}

// The valuer from the state (a fresh one for none), fed the steps.
StockValuer valuer_after(const StockMonths& m, const StockValuer::State* state, const std::string& method,
                         double std_rate, const StockStep* first, const StockStep* last)
{
    // A packed state carries its own year end but neither method nor rate, so the caller must pass
    // those the months were worked out by.
    StockValuer valuer = state ? StockValuer(method, std_rate, *state) : StockValuer(method, std_rate, m.basis.year_end);
    for (const StockStep* s = first; s != last; ++s) valuer.feed(*s);
    return valuer;
}

}

// The counterpart of months_upto: true for exactly the dates that one refuses. The date of the
// month's last step is no split, since the month's own figures already cover it.
bool month_before_split(const StockMonths& m, int32_t date, const StockMonth*& before)
{
    const std::vector<StockMonth>& ms = m.months;
    auto it = std::lower_bound(ms.begin(), ms.end(), date / 100,
                               [](const StockMonth& r, int32_t month) { return r.month < month; });
    if (it == ms.end() || it->month != date / 100 || date < it->first || date >= it->last) return false;
    before = it == ms.begin() ? nullptr : &*std::prev(it);
    return true;
}

bool value_from_month_tail(const StockMonths& m, const std::string& method, double std_rate,
                           const StockValuer::State* state, const StockStep* first, const StockStep* last,
                           int32_t from, int32_t to, bool opening_by_value, StockValue& out)
{
    const StockMonth* upto = nullptr;
    const StockMonth* before = nullptr;
    // `upto` becomes the month before the split one, so the kept figures stop short of it and the
    // steps add its movements once. On false, `out` is left as it was.
    if (!month_before_split(m, to, upto) || !months_upto(m.months, add_days(from, -1), before)) return false;
    PeriodFigures f = figures_between(m.months, before, upto);
    for (const StockStep* s = first; s != last; ++s) f.count(*s, from);
    out = f.value();
    // Movements add up, but a closing value depends on the order of receipts and issues, so it
    // comes from replaying the steps on the state.
    out.close_value = valuer_after(m, state, method, std_rate, first, last).close_value(to);
    if (opening_by_value) out.open_value = before ? before->close_value : 0;
    return true;
}

// Nothing here checks that `to` splits a month: the state and the steps must join up as
// month_before_split finds them, or the replay starts from the wrong stock.
int64_t closing_from_month_tail(const StockMonths& m, const std::string& method, double std_rate,
                                const StockValuer::State* state, const StockStep* first, const StockStep* last,
                                int32_t to)
{
    return valuer_after(m, state, method, std_rate, first, last).close_value(to);
}

// The rate is held as an integer code, so two bases compare exactly.
StockBasis stock_basis(const std::string& method, double std_rate, int32_t year_end)
{
    return {StockValuer::method_code(method), StockValuer::std_rate_code(std_rate), year_end};
}

StockMonths stock_months(const StockStep* first, const StockStep* last, const std::vector<std::string>& batches,
                         const std::string& method, double std_rate, int32_t year_end,
                         std::vector<std::string>* states)
{
    StockMonths out;
    out.basis = stock_basis(method, std_rate, year_end);
    StockValuer valuer(method, std_rate, year_end);
    const StockStep* month_first = first;
    // Finishes the last month in `out` with the steps from month_first up to month_last, which is
    // not included. It must run before the next month's first step is fed, while the valuer still
    // stands at this month's end.
    auto close = [&](const StockStep* month_last) {
        StockMonth& r = out.months.back();
        r.steps_hash = stock_steps_hash(month_first, month_last, batches);
        month_first = month_last;
        r.close_qty = valuer.quantity();
        r.close_value = valuer.close_value(end_of_month(r.month));
        StockValuer::State state;
        std::string packed;
        if (valuer.state(state)) {
            packed = pack_valuer_state(state);
            r.state_hash = valuer_state_hash(packed);
        }
        // Pushed even when empty, so that states[k] stays the state of months[k];
        // StateWriter::write pairs them by index. The month's state_hash is then 0, which
        // StateReader::read refuses.
        if (states) states->push_back(std::move(packed));
    };
    for (const StockStep* m = first; m != last; ++m) {
        const int32_t month = m->date / 100;
        if (out.months.empty() || out.months.back().month != month) {
            if (!out.months.empty()) close(m);
            out.months.push_back({.month = month, .first = m->date});
        }
        // Taken only after the push_back above, which may move the months in memory.
        StockMonth& r = out.months.back();
        valuer.feed(*m);
        r.last = m->date;
        if (m->kind & StockStep::kOpening) r.openings += m->amount;
        // Issues have negative quantities: -5000 adds 5000 to out_qty. A step of quantity 0 also
        // lands here, so its amount counts as outward value.
        if (m->qty <= 0) {
            r.out_qty -= m->qty;
            r.out_value += m->amount;
        } else {
            r.in_qty += m->qty;
            // A physical count that raises the stock adds quantity but no inward value.
            if (!(m->kind & StockStep::kPhysical)) r.in_value += m->amount;
        }
    }
    if (!out.months.empty()) close(last);
    return out;
}

// A date before the first step gives 0 and true; on false `value` is untouched.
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
    // The opening edge is the day before the period: from 20240401 it is 20240331, so a step on 1
    // April counts as movement and not as opening stock.
    if (!months_upto(m.months, add_days(from, -1), before) || !months_upto(m.months, to, upto)) return false;
    out = figures_between(m.months, before, upto).value();
    out.close_value = upto ? upto->close_value : 0;
    if (opening_by_value) out.open_value = before ? before->close_value : 0;
    return true;
}
