// Grouping a page's glyphs into rows and cells.
#include "import/pdf/text_rows.h"

#include <algorithm>
#include <cmath>

namespace pdf {

std::string row_text(const TextRow& row)
{
    std::string out;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        if (i) out += ' ';
        out += row.cells[i].text;
    }
    return out;
}

}

std::vector<pdf::TextRow> pdf_lines(const pdf::PageText& page)
{
    using pdf::TextPiece;
    std::vector<pdf::TextRow> rows;
    std::vector<TextPiece> pieces = page.pieces;
    std::stable_sort(pieces.begin(), pieces.end(), [](const TextPiece& a, const TextPiece& b) { return a.y < b.y; });
    std::vector<std::vector<TextPiece>> groups;
    for (TextPiece& p : pieces) {
        if (!groups.empty()) {
            const TextPiece& first = groups.back().front();
            const double tolerance = std::max(1.0, 0.35 * std::min(first.size, p.size));
            if (std::fabs(p.y - first.y) <= tolerance) {
                groups.back().push_back(std::move(p));
                continue;
            }
        }
        groups.emplace_back();
        groups.back().push_back(std::move(p));
    }
    rows.reserve(groups.size());
    for (auto& g : groups) {
        std::stable_sort(g.begin(), g.end(), [](const TextPiece& a, const TextPiece& b) { return a.x < b.x; });
        std::vector<const TextPiece*> kept;
        for (const TextPiece& p : g) {
            if (!kept.empty() && kept.back()->text == p.text && std::fabs(p.x - kept.back()->x) < 0.15 * p.size) continue;
            kept.push_back(&p);
        }
        pdf::TextRow row;
        double sum = 0;
        for (const TextPiece* p : kept) {
            sum += p->y;
            if (!row.cells.empty() && p->x - row.cells.back().x_right < 0.18 * p->size) {
                TextPiece& cell = row.cells.back();
                cell.text += p->text;
                cell.x_right = std::max(cell.x_right, p->x_right);
            } else {
                row.cells.push_back(*p);
            }
        }
        row.y = kept.empty() ? 0 : sum / static_cast<double>(kept.size());
        rows.push_back(std::move(row));
    }
    return rows;
}
