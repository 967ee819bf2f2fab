// The HSN/SAC tax summary under a printed invoice's totals: taxable value,
// rate and tax per code, split CGST and SGST/UTGST or shown as IGST; the
// totals row shows each head's own tax, other duties (cess) on lines of
// their own, and the sum of them all; then the tax in words. The rows take
// the tax posted under each head, shared out over the codes by the tax their
// rates give, so every column adds up to its total to the paisa.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "print/invoice_state.h"
#include "util/apportion.h"
#include "util/money.h"  // fmt_rate

// "HSN / SAC tax summary" is on, some tax ledger has an amount and the invoice is not a composition one.
bool tax_summary_shown(InvoiceState& st);

// The height the layout keeps at least under the item table for the blocks
// below it; the invoice takes more when those blocks, measured, need it.
double invoice_reserve(InvoiceState& st);

// The height the summary takes when drawn; 0 when it is not shown.
double tax_summary_height(InvoiceState& st);

// The height of the summary's heading and first rows: what a page needs when the
// summary is longer than a page and continues on the next.
double tax_summary_start_height(InvoiceState& st);

// Draws the summary from y and moves y below it. `after` is the height the blocks
// below it and the foot need above the frame's bottom on the last page; rows that do
// not fit continue on the next page under the heading repeated.
void draw_tax_summary(InvoiceState& st, double& y, double after);
