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
