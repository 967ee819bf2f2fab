// The foot of a printed invoice: the company's bank details, the signature
// box and the declaration, and the height they need above the frame's bottom.
// The bank block is measured before it is drawn: a value too wide for its
// box wraps onto further lines (a word wider than the box is broken), and
// the block stands above the signature rule by its measured height, so it
// never runs into the rule or the "for <company>" line, on any paper.
#pragma once
#include <string>
#include <vector>

#include "print/invoice_state.h"

struct BankRow {
    std::string caption;
    std::vector<std::string> lines;  // the value as drawn, the first with ": " before it
};

struct BankBlock {
    bool shown = false;
    std::vector<BankRow> rows;
    int line_count = 0;  // value lines of all rows
};

// The bank rows of the print settings, measured on the page.
BankBlock bank_block(InvoiceState& st);

// The height from the top of the foot (the cursor after the blocks above it)
// to the frame's bottom that the bank block, signature box and declaration need.
double foot_height(InvoiceState& st, const BankBlock& bank);

// Draws the bank block, the signature box and the declaration; y is the
// cursor after the blocks above them.
void draw_invoice_foot(InvoiceState& st, const BankBlock& bank, double y);
