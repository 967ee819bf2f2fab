// Where a statement's columns stand: the narration's start and the leftmost
// amount, learnt from the rows; a column of references learnt from the date
// lines (and the cells a full narration line runs into it); and the blanks of
// justified narration lines, stretched wider than the gap between columns.
#include <algorithm>
#include <cmath>
#include <map>

#include "import/bank/assembly.h"
#include "import/bank/values.h"

namespace bank::assembly {

double leftmost_amount(const std::vector<Txn>& txns)
{
    double xa = 0;
    bool any_amount = false;
    for (const Txn& txn : txns)
        for (const Cell& a : txn.amounts)
            if (!any_amount || a.x < xa) {
                xa = a.x;
                any_amount = true;
            }
    return xa;
}

double narration_column(const Pages& pages, const std::vector<Txn>& txns)
{
    std::map<int64_t, int> buckets;
    for (const Txn& txn : txns) {
        const Cell* longest = nullptr;
        for (int i : txn.lines)
            for (const Cell& c : pages[txn.page][i].cells)
                if (c.kind == text_cell && letter_count(c.text) > 2 && (!longest || c.text.size() > longest->text.size()))
                    longest = &c;
        if (longest && std::isfinite(longest->x))
            ++buckets[static_cast<int64_t>(std::clamp(longest->x / 6.0, -1e15, 1e15))];
    }
    double xn = 0;
    int best = 0;
    for (const auto& [bucket, tally] : buckets)
        if (tally > best) {
            best = tally;
            xn = 6.0 * static_cast<double>(bucket);
        }
    return xn;
}

bool has_blank(std::string_view s)
{
    return s.find(' ') != std::string_view::npos;
}

bool reference_token(const std::string& t)
{
    int digits = 0;
    for (char ch : t) digits += ch >= '0' && ch <= '9' ? 1 : 0;
    return t.size() >= 6 && digits >= 4 && !has_blank(t);
}

// The column of references: where the date lines print a long token with
// digits (a cheque number, a UTR, a UPI reference) at one place, left of the
// amounts and away from the start of the narration. Everything printed there
// is a reference, whatever its letters.
RefColumn learn_reference_column(const Pages& pages, const std::vector<Txn>& txns, double xn, double xa)
{
    // Where the narrations end: the furthest right that a run of words from the
    // narration column's start reaches, its words a blank apart. A number or a
    // reference token in the run may be the next column's, printed a blank's
    // width after a full narration line: it does not widen the run.
    double narration_end = -1e18;
    for (const Txn& txn : txns)
        for (int i : txn.lines) {
            const std::vector<Cell>& cells = pages[txn.page][i].cells;
            std::size_t k = 0;
            while (k < cells.size() && !(cells[k].kind == text_cell && std::fabs(cells[k].x - xn) < 1.5 * cells[k].size)) ++k;
            if (k == cells.size()) continue;
            double end = cells[k].x_right;
            double before_token = end;
            for (++k; k < cells.size() && cells[k].kind == text_cell && cells[k].x - end < 0.45 * cells[k].size; ++k) {
                if (!reference_token(cells[k].text) && !all_digits(cells[k].text)) before_token = cells[k].x_right;
                end = cells[k].x_right;
            }
            narration_end = std::max(narration_end, before_token);
        }
    std::map<int64_t, std::vector<const Cell*>> buckets;   // by left x in steps of 3
    for (const Txn& txn : txns) {
        // The date line first: a reference centred in a taller cell stands on another.
        std::vector<int> order{txn.line};
        for (int i : txn.lines)
            if (i != txn.line) order.push_back(i);
        const Cell* found = nullptr;
        for (int i : order) {
            for (const Cell& c : pages[txn.page][i].cells)
                if (c.kind == text_cell && c.x < xa - 1.0 && std::isfinite(c.x) &&
                    (c.x_right <= xn || c.x > narration_end - 0.25 * c.size) && reference_token(c.text)) {
                    found = &c;
                    break;
                }
            if (found) break;
        }
        if (found) buckets[static_cast<int64_t>(std::floor(std::clamp(found->x, -1e15, 1e15) / 3.0))].push_back(found);
    }
    RefColumn col;
    std::size_t best = 0;
    for (const auto& [b, cells] : buckets) {
        // A left-aligned column starts its cells within a glyph.
        std::size_t n = cells.size();
        if (auto next = buckets.find(b + 1); next != buckets.end()) n += next->second.size();
        if (n > best) {
            best = n;
            col.x = cells.front()->x;
            col.size = cells.front()->size;
            for (const Cell* c : cells) col.x = std::min(col.x, c->x);
        }
    }
    col.found = best >= 3 && 10 * best >= 3 * txns.size();
    return col;
}

namespace {

// A glyph's width in a sans-serif font, in ems, by its kind: enough to tell
// where in a cell of letters and digits a run of them began.
double glyph_em(char c)
{
    if (c >= '0' && c <= '9') return 0.556;
    if (c >= 'A' && c <= 'Z') return c == 'I' ? 0.278 : c == 'M' || c == 'W' ? 0.833 : 0.667;
    if (c >= 'a' && c <= 'z') return c == 'i' || c == 'j' || c == 'l' ? 0.222 : c == 'm' || c == 'w' ? 0.833 : 0.5;
    return c == ' ' || c == '/' || c == '.' || c == ',' ? 0.278 : 0.5;
}

}

// A full narration line drawn up to the reference column, a blank's width or
// less before it, makes one cell of its last word and the reference
// ("GENERAL144071517829"). Such a cell is cut where a reference token at its
// end, measured back from the cell's right edge, begins at the column. A
// reference that runs up to a date after it is cut from the date.
void split_at_reference_column(Pages& pages, const std::vector<Txn>& txns, const RefColumn& col)
{
    if (!col.found) return;
    for (const Txn& txn : txns)
        for (int li : txn.lines) {
            std::vector<Cell>& cells = pages[txn.page][li].cells;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                Cell& c = cells[i];
                if (c.kind == text_cell && col.holds(c)) {
                    // A long reference drawn up to the value date after it: "ICICH189250003639501-05-2026".
                    StatementDate d;
                    for (std::size_t n = 10; n >= 8; --n) {
                        if (n + 6 > c.text.size()) continue;
                        const std::size_t k = c.text.size() - n;
                        if (!parse_statement_date(std::string_view(c.text).substr(k), d) || d.no_year ||
                            !reference_token(c.text.substr(0, k)))
                            continue;
                        Cell date = c;
                        date.text = c.text.substr(k);
                        date.kind = date_cell;
                        date.x = c.x_right - (c.x_right - c.x) * static_cast<double>(n) / static_cast<double>(c.text.size());
                        date.after_blank = false;
                        c.text.resize(k);
                        c.x_right = date.x;
                        cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(date));
                        break;
                    }
                    continue;
                }
                if (c.kind != text_cell || !(c.x < col.x - 0.5 * c.size) || !(c.x_right > col.x + c.size)) continue;
                // The cut whose start lies nearest the column, of those that leave a reference token.
                std::size_t best = 0;
                double best_off = 0.6 * c.size, w = 0;
                for (std::size_t k = c.text.size(); k-- > 1;) {
                    w += glyph_em(c.text[k]) * c.size;
                    if ((static_cast<unsigned char>(c.text[k]) & 0xC0) == 0x80) continue;
                    const double off = std::fabs(c.x_right - w - col.x);
                    if (off < best_off && reference_token(c.text.substr(k)) && c.text[k - 1] != ' ') {
                        best_off = off;
                        best = k;
                    }
                }
                if (best == 0) continue;
                Cell right = c;
                right.text = c.text.substr(best);
                right.x = col.x;
                right.after_blank = false;
                c.text.resize(best);
                c.x_right = col.x;
                cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(right));
                ++i;
            }
        }
}

// Justified narrations: a line filled to its cell's end by stretching its
// blanks evenly, wider than the gap that parts two columns. stretched[k] is
// set for each cell joined to the one before it by such a blank: three or more
// words a line at equal gaps, or two whose second ends where the justified
// lines of the document end (right_edge, learnt from the others).
namespace {

constexpr double even_gap = 0.3;   // points a stretched blank may differ by

}

std::vector<bool> stretched_blanks(const std::vector<Cell>& cells, double xa, const RefColumn& refs,
                                   double right_edge, double* end)
{
    std::vector<bool> out(cells.size(), false);
    auto word = [&](std::size_t k) {
        return cells[k].kind == text_cell && cells[k].x < xa && !(refs.found && refs.holds(cells[k]));
    };
    for (std::size_t i = 0; i < cells.size();) {
        if (!word(i)) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        const double gap = j < cells.size() && word(j) ? cells[j].x - cells[i].x_right : 0;
        // Glyphs placed at fractions of a point leave a wide blank a little uneven.
        const double tolerance = std::max(even_gap, 0.03 * gap);
        while (j < cells.size() && word(j) && std::fabs(cells[j].x - cells[j - 1].x_right - gap) < tolerance) ++j;
        const bool wide = gap >= 1.6 * cells[i].size;
        if (j - i >= 3 || (wide && j - i == 2 && std::fabs(cells[j - 1].x_right - right_edge) < 2 * even_gap)) {
            for (std::size_t k = i + 1; k < j; ++k) out[k] = true;
            if (end && j - i >= 3) *end = std::max(*end, cells[j - 1].x_right);
        }
        i = j;
    }
    return out;
}

double justified_right_edge(const Pages& pages, const std::vector<Txn>& txns, double xa, const RefColumn& refs)
{
    std::map<int64_t, int> justified_ends;
    for (const Txn& txn : txns)
        for (int li : txn.lines) {
            double end = -1e18;
            stretched_blanks(pages[txn.page][li].cells, xa, refs, -1e18, &end);
            if (end > -1e17 && std::isfinite(end)) ++justified_ends[static_cast<int64_t>(std::lround(std::clamp(end, -1e15, 1e15) / even_gap))];
        }
    double right_edge = -1e18;
    for (int most = 2; const auto& [at, n] : justified_ends)
        if (n > most) {
            most = n;
            right_edge = static_cast<double>(at) * even_gap;
        }
    return right_edge;
}

}
