// Drawing steps shared by the document layouts: the outer frame of a voucher
// or invoice page, the captioned cells of the invoice's heading grid, and the
// vertical rules of its item table. Points from the top-left, as on any Page.
#pragma once
#include <string>
#include <vector>

#include "print/page.h"

// The outline of the rectangle from x 30, `top`, w wide and h high, in 0.7
// point lines: top, bottom, left and right edge in that order.
void frame_box(Page& page, double top, double w, double h);

// One heading cell of the row whose top is row_top: the caption at
// (x + 3, row_top + 9), regular 7.4 points, the value at (x + 3, row_top + 20),
// bold 8.6 points.
void header_cell(Page& page, double row_top, double x, const std::string& caption, const std::string& value);

// The rules of a table from y1 to y2: a 0.4 point line at the left x of
// every column after the first, then the table's left and right edges in
// 0.6 point lines.
void column_rules(Page& page, const std::vector<double>& column_left, double left, double right, double y1,
                  double y2);
