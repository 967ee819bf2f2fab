// Per-item quantity settings that every Generate Sales basis obeys: the least and the most
// quantity of the item on one invoice line, and whether its quantities may have decimals.
// Kept in meta under "gen_imin_", "gen_imax_" and "gen_idec_" + the item id.
#pragma once
#include <cstdint>
#include <string>

class Books;

namespace gensales {

struct ItemLimits {
    double min = 0;     // 0 or less: no minimum
    double max = 0;     // 0 or less: no maximum
    std::string dec{};  // "Yes", "No", or empty: as the run's own switch says
};

ItemLimits load_item_limits(Books& b, int64_t item);
// Writes the three keys in one savepoint; a limit above 0 as the shortest decimal that
// reads back as the same number, else an empty text.
void save_item_limits(Books& b, int64_t item, const ItemLimits& limits);

// The shortest decimal text that reads back as exactly v ("2.5", "1234567").
std::string shortest_decimal(double v);

}
