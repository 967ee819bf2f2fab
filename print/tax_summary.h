// The HSN/SAC tax summary under a printed invoice's totals: taxable value,
// rate and tax per code, split CGST and SGST/UTGST or shown as IGST; the
// totals row shows each head's own tax, other duties (cess) on lines of
// their own, and the sum of them all; then the tax in words.
#pragma once
#include "print/invoice_state.h"

// "HSN / SAC tax summary" is on, some tax ledger has an amount and the invoice is not a composition one.
bool tax_summary_shown(InvoiceState& st);

// The height kept under the item table for the blocks below it.
double invoice_reserve(InvoiceState& st);

// Draws the summary from y and moves y below it.
void draw_tax_summary(InvoiceState& st, double& y);
