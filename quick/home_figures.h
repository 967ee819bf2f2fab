// The home dashboard's figures read again after a change to the books: the balances and
// the stock come from the kept totals, the month's sales, purchases and expenses from one
// pass over the month, and each earlier month of the chart is read again only when the
// kept totals of that month changed (a voucher saved, altered or deleted in it). The
// figures equal home_summary's.
#pragma once
#include "core/books_stamp.h"
#include "quick/lists.h"

#include <cstdint>
#include <map>
#include <string>

class Books;

namespace quick {

// What the figures were read from, and the earlier months' bars with what they rest on.
struct HomeKeep {
    BooksStamp stamp{};
    int32_t date = 0;
    int32_t today = 0;
    int32_t books_from = 0;
    bool valid = false;
    Summary summary;
    std::map<int32_t, std::pair<std::string, int64_t>> months; // yyyymm: its kept totals' print, its sales
};

// The dashboard at the date, reading again only what changed since `keep` was filled.
Summary home_figures(Books& books, int32_t date, HomeKeep& keep);

}
