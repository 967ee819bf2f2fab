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
    // Indexes into the page's pieces, so that a page of many glyphs is grouped
    // without copying each glyph more than once.
    const std::vector<TextPiece>& all = page.pieces;
    // A glyph placed at no real position (an infinite or undefined number) is
    // left out: it cannot be ordered.
    std::vector<std::size_t> order;
    order.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const TextPiece& p = all[i];
        if (std::isfinite(p.x) && std::isfinite(p.x_right) && std::isfinite(p.y) && std::isfinite(p.size)) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return all[a].y < all[b].y; });
    // A gap of this many ems between glyphs is a blank; kerning opens one
    // less than kerning_em wide.
    constexpr double blank_em = 0.18, kerning_em = 0.12;
    std::vector<pdf::TextRow> rows;
    std::vector<const TextPiece*> kept;
    std::vector<double> gaps;
    for (std::size_t begin = 0; begin < order.size();) {
        const TextPiece& first = all[order[begin]];
        std::size_t end = begin + 1;
        while (end < order.size()) {
            const TextPiece& p = all[order[end]];
            const double tolerance = std::max(1.0, 0.35 * std::min(first.size, p.size));
            if (!(std::fabs(p.y - first.y) <= tolerance)) break;
            ++end;
        }
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(begin), order.begin() + static_cast<std::ptrdiff_t>(end),
                         [&](std::size_t a, std::size_t b) { return all[a].x < all[b].x; });
        kept.clear();
        for (std::size_t i = begin; i < end; ++i) {
            const TextPiece& p = all[order[i]];
            if (!kept.empty() && kept.back()->text == p.text && std::fabs(p.x - kept.back()->x) < 0.15 * p.size) continue;
            kept.push_back(&p);
        }
        // The row's tracking, where its glyphs are placed one by one: the gap
        // most of them leave after the one before, in ems. A gap wider than
        // that and any kerning is a blank, however narrow (a justified line
        // squeezed, drawn without space glyphs).
        // A row of a million glyphs is judged by its first few thousand.
        gaps.clear();
        std::size_t placed = 0;
        for (std::size_t i = 1; i < kept.size(); ++i) {
            const std::string& t = kept[i - 1]->text;
            const bool one_glyph = !t.empty() && std::count_if(t.begin(), t.end(), [](char c) {
                                                     return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                                                 }) == 1;
            const double size = kept[i]->size > 0 ? kept[i]->size : 1.0;
            const double gap = (kept[i]->x - kept[i - 1]->x_right) / size;
            if (!(one_glyph && gap > -0.5 && gap < blank_em)) continue;
            ++placed;
            if (gaps.size() < 4096) gaps.push_back(gap);
        }
        double tracking = 0;
        if (placed >= 4 && 2 * placed >= kept.size()) {
            std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
            tracking = std::max(0.0, gaps[gaps.size() / 2]);
        }
        const double joins_below = std::min(blank_em, tracking + kerning_em);
        pdf::TextRow row;
        double sum = 0;
        for (const TextPiece* p : kept) {
            sum += p->y;
            // A space glyph before the piece parts it from the cell, whatever its width.
            if (!row.cells.empty() && p->x - row.cells.back().x_right < joins_below * p->size &&
                !(p->after_blank && p->x > row.cells.back().x_right - 0.5 * p->size)) {
                TextPiece& cell = row.cells.back();
                cell.text += p->text;
                cell.x_right = std::max(cell.x_right, p->x_right);
                cell.blank_after = p->blank_after;
            } else {
                row.cells.push_back(*p);
            }
        }
        row.y = kept.empty() ? 0 : sum / static_cast<double>(kept.size());
        rows.push_back(std::move(row));
        begin = end;
    }
    return rows;
}
