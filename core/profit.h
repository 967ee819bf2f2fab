// The profit percentage that prices an item above its cost (the Sales rate suggestion and
// Generate Sales), and the cost of one unit of an item on a date.
#pragma once
#include <cstdint>

class Books;

// meta "profit_mode" (default "same"): in the mode "item" the item's own
// "profit_i_" + id when it is set (trimmed); otherwise meta "profit_margin" (default "10").
double profit_percent(Books& b, int64_t item);

// The sales rate of one unit that costs `cost` at `pct` per cent: a margin on the sale
// value (cost / (1 - pct/100)) when margin_on_sale and pct is below 99, else a mark-up
// on the cost (cost * (1 + pct/100)).
double sale_rate_at(double cost, double pct, bool margin_on_sale);

// Rupees per unit from the item's valuation from the books' beginning to the date: the
// closing, else the inward, else the opening figures (the first with both quantity and
// value above 0); else the item's standard rate; 0 for an unknown item.
double item_cost_rate(Books& b, int64_t item, int32_t date);
