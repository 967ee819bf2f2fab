// Line makers shared by the builders: the HSN note of an inventory line, the Day Book's
// inventory line under a voucher, and the line of one balance segment of a ledger's
// interest calculation.
#pragma once
#include "core/books.h"
#include "reports/report.h"

#include <cstdint>
#include <string>

// "   HSN <code> @ <rate>%" of the item on the date when the request asks for HSN details
// and the item exists; otherwise empty.
std::string hsn_suffix(const RQuery& q, Books& books, int32_t date, int64_t item_id);

// What a Day Book inventory line needs: the books, the request and the voucher's date
// (for the HSN note), and the section that receives the line.
struct DaybookContext {
    Books& books;
    const RQuery& query;
    int32_t date = 0;
    RSection& section;
};

// Appends "    item   qty @ rate  = amount" (and the HSN note) in the particulars column,
// in the second style at level 1.
void daybook_item_line(DaybookContext& ctx, const InvLine& line);

// One ledger's interest calculation: the balance of the current segment (paise, debit
// positive), the yearly rate in per cent, the interest so far in rupees, and the section
// that receives the lines.
struct InterestContext {
    int64_t balance = 0;
    double rate = 0;
    double total = 0;
    RSection& section;
};

// Appends the line of the segment from..to (both days counted, 365 days a year) and adds
// its interest to the total; nothing for a zero balance or when to is before from.
void interest_row(InterestContext& ctx, int32_t from, int32_t to);
