// The rows of a page: its glyphs grouped by baseline, each row ordered from
// left to right with glyphs drawn twice dropped, and glyphs that touch joined
// into cells (a word, a date, an amount).
#pragma once
#include <string>
#include <vector>

#include "import/pdf/page_text.h"

namespace pdf {

struct TextRow {
    double y = 0;                    // mean baseline of the row's pieces
    std::vector<TextPiece> cells;    // left to right
};

// The cells' texts joined with single spaces.
std::string row_text(const TextRow& row);

}

// The rows of a page, top row first.
std::vector<pdf::TextRow> pdf_lines(const pdf::PageText& page);
