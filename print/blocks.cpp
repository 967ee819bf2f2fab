// Frames, heading cells and column rules of the document layouts.
#include "print/blocks.h"

// Draws page furniture with plain line and text calls at fixed offsets, keeping no state between
// calls.
void frame_box(Page& page, double top, double w, double h)
{
    const double left = 30;
    page.line(left, top, left + w, top, 0.7);
    page.line(left, top + h, left + w, top + h, 0.7);
    page.line(left, top, left, top + h, 0.7);
    page.line(left + w, top, left + w, top + h, 0.7);
}

void header_cell(Page& page, double row_top, double x, const std::string& caption, const std::string& value)
{
    page.text(x + 3, row_top + 9, caption, false, 7.4, false);
    page.text(x + 3, row_top + 20, value, true, 8.6, false);
}

void column_rules(Page& page, const std::vector<double>& column_left, double left, double right, double y1,
                  double y2)
{
    // Starts at 1 because the table's left edge, drawn heavier below, stands for the first column;
    // an empty list leaves just the two edges.
    for (size_t i = 1; i < column_left.size(); ++i)
        page.line(column_left[i], y1, column_left[i], y2, 0.4);
    page.line(left, y1, left, y2, 0.6);
    page.line(right, y1, right, y2, 0.6);
}
