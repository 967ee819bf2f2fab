// Each item's stock by month: the month's movements and the closing quantity and value at
// its end, worked out from the item's steps by its valuation method. Kept in the company
// file beside the steps (core/stock_kept.h), they give the closing stock and a period's
// figures of every item from one row per item. A date between two steps of the same month
// starts from the valuer's state the month before left and that month's steps up to it.
#pragma once
#include "core/stock.h"
#include "core/stock_valuer.h"

#include <cstdint>
#include <string>
#include <vector>

class Books;

// all_stock_valuations without places (by_place left empty): the kept month figures serve
// every item whose months the period's edges do not split; the others are valued from
// their steps.
std::vector<StockValue> all_stock_figures(Books& b, int32_t from, int32_t to);

// Most items marked (a bulk change): every item's steps, months and states worked out and
// kept `part_lines` lines at a time (a million lines: some sixty megabytes of steps), each
// part in a short write, so that a worker keeping a busy company's whole stock holds one
// part in memory. False when a part could not be written (another copy writing all along,
// a read-only file), the rest left marked for the readers.
bool keep_stock_in_parts(Books& b, int64_t part_lines = 1000000);

struct StockMonth {
    int32_t month = 0;           // yyyymm; 0 for the opening rows
    int32_t first = 0, last = 0; // the dates of its first and last steps
    int64_t in_qty = 0, in_value = 0, out_qty = 0, out_value = 0; // thousandths and paise
    int64_t openings = 0;        // the amounts of the opening rows
    int64_t close_qty = 0, close_value = 0; // at the month's end
    uint64_t state_hash = 0; // of the valuer's state after its last step (core/stock_states.h); 0: none
    uint64_t steps_hash = 0; // of the month's steps (stock_steps_hash); 0: none
    bool operator==(const StockMonth&) const = default;
};

// What the closing values were worked out by: the method, the standard rate and the first
// year end. Months of another basis are worked out again.
struct StockBasis {
    uint8_t method = 0;
    int64_t std_rate = 0; // millionths of a rupee
    int32_t year_end = 0;
    bool operator==(const StockBasis&) const = default;
};

struct StockMonths {
    StockBasis basis;
    std::vector<StockMonth> months; // in month order
    bool operator==(const StockMonths&) const = default;
};

StockBasis stock_basis(const std::string& method, double std_rate, int32_t year_end);

// The months of one item's steps (in book order, batch fields indexing `batches`); with
// `states`, each month's packed valuer state too (empty where it cannot be kept).
StockMonths stock_months(const StockStep* first, const StockStep* last, const std::vector<std::string>& batches,
                         const std::string& method, double std_rate, int32_t year_end,
                         std::vector<std::string>* states = nullptr);

// The closing value at the end of the date; false when the date falls between two steps
// of one month.
bool closing_from_months(const StockMonths& m, int32_t date, int64_t& value);
// The period's figures without places, as the steps give them (open_value by value when
// the books begin before `from`); false when from - 1 or to falls inside a month's steps.
bool value_from_months(const StockMonths& m, int32_t from, int32_t to, bool opening_by_value, StockValue& out);

// The month before the one whose steps the date falls between (null: none); false when the
// date falls between no month's steps.
bool month_before_split(const StockMonths& m, int32_t date, const StockMonth*& before);

// The same figures when `to` falls between two steps of one month: from `state`, the
// valuer's state at the end of the month before (month_before_split; null when none), and
// `first`..`last`, the item's steps from the first of that month to `to` (in book order, no
// count among them). False when from - 1 falls between two steps of a month too.
bool value_from_month_tail(const StockMonths& m, const std::string& method, double std_rate,
                           const StockValuer::State* state, const StockStep* first, const StockStep* last,
                           int32_t from, int32_t to, bool opening_by_value, StockValue& out);
int64_t closing_from_month_tail(const StockMonths& m, const std::string& method, double std_rate,
                                const StockValuer::State* state, const StockStep* first, const StockStep* last,
                                int32_t to);
