// The ledger account print: a ledger's account for a period in the To/By
// form, with its heading, opening balance, one row per entry (the other
// side's account or "(as per details)", voucher type and number, the amount
// as Debit or Credit), optional detail, item and narration lines, then the
// totals, the closing balance and the grand totals. Breaks its own pages.
#pragma once
#include <cstdint>
#include <set>

#include "print/page.h"

class Books;

// Draws the account, beginning and ending all of its pages; nothing when no
// ledger has that id. With `only`, just the rows of those vouchers print.
void ledger_layout(Page& page, Books& books, int64_t ledger_id, int32_t from, int32_t to,
                   const std::set<int64_t>* only = nullptr);
