// The profit percentage the Sales rate suggestion adds to an item's cost.
#pragma once
#include <cstdint>

class Books;

// meta "profit_mode" (default "same"): in the mode "item" the item's own
// "profit_i_" + id when it is set; otherwise meta "profit_margin" (default "10").
double profit_percent(Books& b, int64_t item);
