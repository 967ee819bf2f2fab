// The home dashboard's figures, each read from kept figures: the balances from the kept
// monthly totals, the stock from the kept closing per item, the month's sales and
// purchases and the chart's six months from the party lines kept per type and date. A
// reading costs the same however large the books. The figures equal home_summary's.
#pragma once
#include "core/books_stamp.h"
#include "quick/lists.h"

#include <cstdint>

class Books;

namespace quick {

// What the figures were read from.
struct HomeKeep {
    BooksStamp stamp{};
    int32_t date = 0;
    int32_t today = 0;
    int32_t books_from = 0;
    bool valid = false;
    Summary summary;
};

// The dashboard at the date, read again when the books, the date or the working date changed
// since `keep` was filled.
Summary home_figures(Books& books, int32_t date, HomeKeep& keep);

}
