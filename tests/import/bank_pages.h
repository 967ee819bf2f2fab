// Statement pages written in points for the reader's tests: each line a
// baseline and its cells (left x and text), drawn at 8 points with glyphs half
// a font size wide; and a row of a reading as one comparable text.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "import/bank/statement.h"

namespace banktest {

struct FixLine {
    double y;
    std::vector<std::pair<double, std::string>> cells;
};

inline pdf::PageText page(const std::vector<FixLine>& lines, double width = 595, double size = 8)
{
    pdf::PageText p;
    p.width = width;
    p.height = 842;
    for (const FixLine& l : lines)
        for (const auto& [x, text] : l.cells)
            p.pieces.push_back(pdf::TextPiece{x, x + 0.5 * size * static_cast<double>(text.size()), l.y, size, text});
    return p;
}

// "date amount balance|narration|reference|note", the balance "-" when none.
inline std::string row_text(const bank::Row& r)
{
    return std::to_string(r.date) + " " + std::to_string(r.amount) + " " +
           (r.has_balance ? std::to_string(r.balance) : std::string("-")) + "|" + r.narration + "|" + r.reference +
           "|" + r.note;
}

inline std::vector<std::string> rows_text(const bank::Statement& st)
{
    std::vector<std::string> out;
    for (const bank::Row& r : st.rows) out.push_back(row_text(r));
    return out;
}

}

#include "tests/kit/statement_pdf.h"

namespace banktest {

// The rows of kit::bank_rows laid out in points as the columns layout draws
// them (one piece per cell, amounts right-aligned), per_page rows a page under
// a head and a heading line.
inline std::vector<pdf::PageText> statement_pages(const std::vector<kit::CsvRow>& rows, int per_page)
{
    const double xs[] = {36, 96, 335, 440, 505, 570};
    std::vector<pdf::PageText> pages;
    std::vector<FixLine> lines;
    auto flush = [&] {
        pages.push_back(page(lines));
        lines.clear();
    };
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (lines.empty()) {
            lines.push_back({50, {{36, "STATE BANK OF TESTING"}}});
            lines.push_back({68, {{36, "A/C No.: XXXXXX7890   IFSC: SBIN0004321"}}});
            lines.push_back({92, {{36, "Date"}, {96, "Narration"}, {335, "Chq/Ref"}, {400, "Withdrawal"},
                                  {465, "Deposit"}, {530, "Balance"}}});
        }
        FixLine l{105 + 13.0 * static_cast<double>(lines.size() - 3), {}};
        for (std::size_t c = 0; c < 6; ++c) {
            if (rows[i][c].empty()) continue;
            const double x = c >= 3 ? xs[c] - 4.0 * static_cast<double>(rows[i][c].size()) : xs[c];
            l.cells.push_back({x, rows[i][c]});
        }
        lines.push_back(std::move(l));
        if (static_cast<int>(lines.size()) - 3 == per_page) flush();
    }
    if (!lines.empty()) flush();
    return pages;
}

}
