/*
 * Works out an item's profit percentage, sale rate and unit cost from the books' settings and
 * stock valuation, keeping no state between calls.
 */
#include "core/profit.h"

#include <string>

#include "core/books.h"
#include "core/stock.h"
#include "util/text.h"
#include "util/typed_values.h"

double profit_percent(Books& b, int64_t item)
{
    if (b.meta_get("profit_mode", "same") == "item") {
        const std::string own = trim(b.meta_get("profit_i_" + std::to_string(item), ""));
        // An own "0" counts as set and does not fall back to the common margin.
        if (!own.empty()) return leading_number(own);
    }
    return leading_number(b.meta_get("profit_margin", "10"));
}

double sale_rate_at(double cost, double pct, bool margin_on_sale)
{
    const double p = pct / 100.0;
    // Cost 80 at 20 gives 100 as margin, 96 as mark-up; the limit keeps the divisor above 0.01.
    return margin_on_sale && pct < 99 ? cost / (1.0 - p) : cost * (p + 1.0);
}

double item_cost_rate(Books& b, int64_t item, int32_t date)
{
    const StockValue v = stock_valuation(b, item, b.info.books_from, date);
    const std::pair<double, int64_t> figures[] = {
        {v.close_qty, v.close_value}, {v.in_qty, v.in_value}, {v.open_qty, v.open_value}};
    // Value 50000 over quantity 10 gives 50; the test also prevents division by zero.
    for (const auto& [qty, value] : figures)
        if (qty > 0 && value > 0) return static_cast<double>(value) / 100.0 / qty;
    const Item* it = b.item_by_id(item);
    return it ? it->std_rate : 0.0;
}
