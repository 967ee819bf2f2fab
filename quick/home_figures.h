// The home dashboard's figures read again after a change to the books: the balances and
// the stock come from the kept totals; the month's sales and purchases are one pass over
// the month, or, when only new vouchers changed the month, those vouchers' lines added to
// the last pass; each earlier month of the chart is read again only when the kept totals
// of that month changed (a voucher saved, altered or deleted in it). The figures equal
// home_summary's.
#pragma once
#include "core/books_stamp.h"
#include "quick/lists.h"

#include <cstdint>
#include <map>
#include <string>

class Books;

namespace quick {

// Party lines of the documents of a span, per base: on or before the date, those of
// them saved as expenses, and the whole span.
struct Turnover {
    std::map<std::string, int64_t> upto{}, upto_expense{}, whole{};
};

// What a month's figures rest on, summed so that new vouchers add to it.
struct HomePrint {
    int64_t debit = 0, credit = 0, lines = 0, by_ledger = 0, ledger_lines = 0, documents = 0, document_ids = 0;

    bool operator==(const HomePrint&) const = default;
    HomePrint operator+(const HomePrint& o) const
    {
        return {debit + o.debit, credit + o.credit, lines + o.lines, by_ledger + o.by_ledger,
                ledger_lines + o.ledger_lines, documents + o.documents, document_ids + o.document_ids};
    }
};

// What the figures were read from, and the earlier months' bars with what they rest on.
struct HomeKeep {
    BooksStamp stamp{};
    int32_t date = 0;
    int32_t today = 0;
    int32_t books_from = 0;
    bool valid = false;
    Summary summary;
    std::map<int32_t, std::pair<std::string, int64_t>> months; // yyyymm: its kept totals' print, its sales
    // This month: the highest voucher id then, what its figures rest on, its party lines.
    int64_t top_id = 0;
    HomePrint print{};
    Turnover turnover{};
};

// The dashboard at the date, reading again only what changed since `keep` was filled.
Summary home_figures(Books& books, int32_t date, HomeKeep& keep);

}
