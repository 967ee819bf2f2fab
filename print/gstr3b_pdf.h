// FORM GSTR-3B of a period drawn on pages, in the form's order and wording:
// the header with the return period, GSTIN and legal name; tables 3.1, 3.2,
// 4, 5, 5.1, 6 and 7 filled from the computed figures; the verification, the
// instructions and a footer line naming the books it came from. Nothing is
// read from the vouchers here: the figures come in a Gstr3bData.
//
// A table that does not fit the rest of the page breaks before a row and
// repeats its head row and column-number row on the next page, so no row
// falls off the paper.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gst/gstr3b.h"
#include "print/page.h"

class Books;

// Where the form is being drawn: the baseline y grows down the page and
// returns to 50 on a new one; tables span left to right.
struct FormCursor {
    Page& page;
    double y = 0;
    double left = 40;
    double right = 0;
    double width = 0;
};

// Draws the whole form, first page to last.
void gstr3b_pdf(Page& page, Books& books, const Gstr3bData& data);

// One table: its title, head row, column-number row and rows; the cursor ends below it.
void draw_form_table(FormCursor& cur, const std::string& title, const std::vector<std::string>& heads,
                     const std::vector<double>& weights, const std::vector<std::vector<std::string>>& rows);

// One row of wrapped cells between the column edges x (one more than the
// columns); the cursor moves below it.
void draw_wrapped_cell(FormCursor& cur, const std::vector<double>& x, const std::vector<std::string>& cells, bool bold,
                       double min_height);

// Empty for zero, else the amount with Indian grouping and "(-)" before a negative one.
std::string amount_or_blank(int64_t paise);
