// The voucher print of every voucher that does not print as an invoice:
// the Account/Through form for Payment, Receipt and Contra, the
// Debit/Credit form for the others (and for a voucher whose type is gone).
// Entries that do not fit continue on further pages with the headings
// repeated; the totals and the amount in words cover every entry.
#pragma once
#include "print/page.h"

class Books;
struct Voucher;
struct VoucherType;

// Draws the voucher on the page the caller has begun (its size already
// set); may end it and begin further pages; the caller ends the last.
void voucher_layout(Page& page, Books& books, const Voucher& v, const VoucherType* type);
