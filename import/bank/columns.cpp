// Where a statement's columns stand. The heading row says it first: each
// heading cell names a column and stands where it begins (text is printed from
// the left, amounts to the right). The rows tell the rest: the narration's
// start and the leftmost amount, a column of references learnt from the date
// lines (and the cells a full narration line runs into it), the blanks of
// justified narration lines, stretched wider than the gap between columns, and
// the dates printed under a row's date.
#include <algorithm>
#include <cmath>
#include <map>

#include "import/bank/assembly.h"
#include "import/bank/values.h"
#include "util/text.h"

namespace bank::assembly {

namespace {

// What one word of a heading names; none for a word that only qualifies
// another ("No.", "Amt.", "Txn", "Value").
Column named_by(const std::string& word)
{
    std::string w = lower(word);
    while (!w.empty() && (w.back() == '.' || w.back() == ':' || w.back() == ')')) w.pop_back();
    if (!w.empty() && w.front() == '(') w.erase(0, 1);
    auto has = [&](const char* part) { return w.find(part) != std::string::npos; };
    if (has("narration") || has("description") || has("particular") || has("remark") || has("detail")) return Column::narration;
    if (has("chq") || has("cheque") || has("check") || has("ref") || has("instrument") || w == "utr") return Column::reference;
    if (has("date") || w == "dt") return Column::date;
    if (has("debit") || has("credit") || has("withdraw") || has("deposit") || has("balance") || w == "amount" ||
        w == "dr" || w == "cr" || w == "dr/cr" || w == "cr/dr")
        return Column::amount;
    if (w == "sr" || w == "sl" || w == "s.no" || w == "sno" || w == "sr.no" || w == "sl.no" || w == "#") return Column::serial;
    if (w == "type" || w == "mode" || w == "branch" || w == "code" || w == "channel") return Column::other_text;
    return Column::none;
}

// Words that begin a heading of their own ("Value" of "Value Date"), even
// close after another one.
bool begins_heading(const std::string& word)
{
    const std::string w = lower(word);
    return w == "value" || w == "txn" || w == "tran" || w == "tran." || w == "transaction" || w == "post" ||
           w == "posting";
}

// Words that only qualify a heading ("No.", "Amt.", "(INR)").
bool qualifies_heading(const std::string& word)
{
    static const char* const words[] = {"no", "no.", "number", "num", "amt", "amt.", "inr", "(inr)", "rs", "rs.",
                                        "(rs)", "(rs.)", "/", "&", "id", "closing", "opening", "(dr)", "(cr)"};
    const std::string w = lower(word);
    if (begins_heading(w)) return true;
    for (const char* q : words)
        if (w == q) return true;
    return false;
}

struct Phrase {
    Column what = Column::none;
    double x = 0, x_right = 0, size = 0;
    bool named = false;     // a word of it names a column
    bool unknown = false;   // a word of it is no heading's (a title printed on the heading's line)
};

// The phrases of a heading line: words a blank or so apart make one heading,
// named by its first word that names a column ("Cheque Details" the
// references', "Closing Balance" an amount's). A phrase of words no heading
// uses is none: a title or an account number printed on the heading's line.
std::vector<Phrase> phrases_of(const Line& line)
{
    std::vector<Phrase> out;
    for (std::size_t i = 0; i < line.cells.size(); ++i) {
        const Cell& c = line.cells[i];
        const Column what = named_by(c.text);
        const bool join = !out.empty() && c.x - out.back().x_right < 0.8 * std::max(c.size, 1.0);
        if (!join) out.push_back(Phrase{Column::none, c.x, c.x_right, c.size});
        Phrase& p = out.back();
        p.x_right = std::max(p.x_right, c.x_right);
        if (what != Column::none && !p.named) {
            p.what = what;
            p.named = true;
        }
        p.unknown = p.unknown || (what == Column::none && !qualifies_heading(c.text));
    }
    std::vector<Phrase> kept;
    for (Phrase& p : out) {
        if (!p.named && p.unknown) continue;
        if (!p.named) p.what = Column::other_text;
        kept.push_back(p);
    }
    return kept;
}

// The heading lines right above the first row of a page: the last run of
// heading lines before its date line; empty when the page has none.
std::vector<const Line*> heading_lines(const std::vector<Line>& lines, int first_row)
{
    std::vector<const Line*> out;
    int i = first_row - 1;
    while (i >= 0 && !lines[static_cast<std::size_t>(i)].heading) --i;
    for (; i >= 0 && lines[static_cast<std::size_t>(i)].heading; --i) out.insert(out.begin(), &lines[static_cast<std::size_t>(i)]);
    return out;
}

// The columns named by a page's heading lines; a word of a second line under
// a heading of the first adds to that heading ("Tran" over "Type").
std::vector<HeadingColumn> columns_of(const std::vector<const Line*>& lines)
{
    std::vector<Phrase> all;
    std::size_t most = 0;
    const Line* main = nullptr;
    for (const Line* l : lines)
        if (l->cells.size() > most) {
            most = l->cells.size();
            main = l;
        }
    if (!main) return {};
    all = phrases_of(*main);
    for (const Line* l : lines) {
        if (l == main) continue;
        for (const Phrase& q : phrases_of(*l)) {
            auto under = std::find_if(all.begin(), all.end(), [&](const Phrase& p) {
                return q.x < p.x_right + 0.5 * q.size && q.x_right > p.x - 0.5 * q.size;
            });
            if (under == all.end()) {
                all.push_back(q);
                continue;
            }
            under->x = std::min(under->x, q.x);
            under->x_right = std::max(under->x_right, q.x_right);
            if (under->what == Column::other_text && q.what != Column::other_text) under->what = q.what;
        }
    }
    std::sort(all.begin(), all.end(), [](const Phrase& a, const Phrase& b) { return a.x < b.x; });
    std::vector<HeadingColumn> out;
    for (const Phrase& p : all) out.push_back(HeadingColumn{p.what, p.x, p.x_right, p.size});
    return out;
}

// Whether x stands in a gap of the page's rows: no text that starts left of
// it runs up to it.
bool clear_at(const Pages& pages, const std::vector<Txn>& txns, int page, double x)
{
    for (const Txn& t : txns) {
        if (t.page != page) continue;
        for (int li : t.lines)
            for (const Cell& c : pages[static_cast<std::size_t>(page)][static_cast<std::size_t>(li)].cells) {
                const double play = 0.25 * c.size;
                if (c.x < x - play && c.x_right > x - play) return false;
            }
    }
    return true;
}

// A heading centred over its column stands right of where the column's text
// begins: the narration begins where the rows' narrations begin (xn). A
// column of references or of other text reaches left to where the text of the
// column before it ends: its values begin where text that runs under its
// heading begins, or where a column of references was learnt from the rows,
// however few rows fill it, when no text of the column before reaches there.
void start_text_columns(std::vector<HeadingColumn>& cols, double xn, const RefColumn& refs, const Pages& pages,
                        const std::vector<Txn>& txns, int page)
{
    for (std::size_t k = 0; k < cols.size(); ++k) {
        HeadingColumn& h = cols[k];
        const double lo = k > 0 ? cols[k - 1].x_right : -1e18;
        if (h.what == Column::narration) {
            if (xn > lo && xn < h.x) h.x = xn;
            continue;
        }
        if (k == 0 || (h.what != Column::reference && h.what != Column::other_text)) continue;
        std::vector<double> starts;
        if (h.what == Column::reference && refs.found) starts.push_back(refs.x);
        for (const Txn& t : txns) {
            if (t.page != page) continue;
            for (int li : t.lines)
                for (const Cell& c : pages[static_cast<std::size_t>(page)][static_cast<std::size_t>(li)].cells)
                    if (c.kind == text_cell && c.x < h.x - 0.6 * std::max(c.size, h.size) && c.x_right > h.x)
                        starts.push_back(c.x);
        }
        std::sort(starts.begin(), starts.end());
        for (double start : starts)
            if (start > lo && start < h.x && clear_at(pages, txns, page, start)) {
                h.x = start;
                break;
            }
    }
}

}

bool names_table(const std::vector<const Line*>& heading)
{
    bool date = false, text = false, money = false;
    for (const HeadingColumn& h : columns_of(heading)) {
        date = date || h.what == Column::date;
        text = text || h.what == Column::narration || h.what == Column::reference || h.what == Column::other_text;
        money = money || h.what == Column::amount;
    }
    return date && text && money;
}

bool PageColumns::has(Column what) const
{
    for (const HeadingColumn& h : columns)
        if (h.what == what) return true;
    return false;
}

Column PageColumns::column_of(const Cell& c) const
{
    Column at = Column::none;
    for (const HeadingColumn& h : columns) {
        // A heading over text stands where its column's text begins; a glyph's
        // play either side.
        if (c.x < h.x - 0.6 * std::max(c.size, h.size)) break;
        at = h.what;
    }
    return at;
}

Column PageColumns::text_column_of(const Cell& c) const
{
    const Column at = column_of(c);
    return at == Column::narration || at == Column::reference || at == Column::other_text ? at : Column::none;
}

std::vector<PageColumns> learn_heading_columns(const Pages& pages, const std::vector<Txn>& txns, double xn,
                                               const RefColumn& refs)
{
    std::vector<PageColumns> out(pages.size());
    std::vector<int> first_row(pages.size(), -1);
    for (const Txn& t : txns) {
        int& f = first_row[static_cast<std::size_t>(t.page)];
        if (f < 0 || t.line < f) f = t.line;
    }
    const PageColumns* last = nullptr;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (first_row[p] < 0) continue;
        std::vector<HeadingColumn> cols = columns_of(heading_lines(pages[p], first_row[p]));
        // A heading of the rows names a date, a text and an amount column, the
        // date over the rows' dates.
        bool date = false, text = false, money = false;
        const Line& row = pages[p][static_cast<std::size_t>(first_row[p])];
        const Cell* row_date = nullptr;
        for (const Cell& c : row.cells)
            if (c.kind == date_cell) {
                row_date = &c;
                break;
            }
        for (const HeadingColumn& h : cols) {
            date = date || (h.what == Column::date && row_date && row_date->x < h.x_right + 4 * h.size &&
                            row_date->x_right > h.x - 4 * h.size);
            text = text || h.what == Column::narration;
            money = money || h.what == Column::amount;
        }
        if (date && text && money) {
            start_text_columns(cols, xn, refs, pages, txns, static_cast<int>(p));
            out[p].columns = std::move(cols);
            last = &out[p];
        } else if (cols.empty() && last) {
            out[p] = *last;   // a heading printed on the first page only
        }
    }
    return out;
}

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

void split_at_narration_heading(Pages& pages, const std::vector<Txn>& txns, const std::vector<PageColumns>& headings)
{
    auto continuation = [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) == 0x80; };
    for (const Txn& txn : txns) {
        const PageColumns& heading = headings[static_cast<std::size_t>(txn.page)];
        double at = 0;
        bool found = false;
        // The narration's column right after the references'.
        for (std::size_t k = 1; k < heading.columns.size(); ++k)
            if (heading.columns[k].what == Column::narration && heading.columns[k - 1].what == Column::reference) {
                at = heading.columns[k].x;
                found = true;
            }
        if (!found) continue;
        for (int li : txn.lines) {
            std::vector<Cell>& cells = pages[static_cast<std::size_t>(txn.page)][static_cast<std::size_t>(li)].cells;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                Cell& c = cells[i];
                if (c.kind != text_cell || !(c.x < at - c.size) || !(c.x_right > at + c.size) ||
                    heading.column_of(c) != Column::reference)
                    continue;
                // The glyphs' widths shared out over the cell's width; the cut
                // nearest the narration's start that leaves a reference token.
                double total = 0, w = 0;
                for (char ch : c.text)
                    if (!continuation(ch)) total += glyph_em(ch);
                std::size_t best = 0;
                double best_off = c.size;
                for (std::size_t k = 0; k + 1 < c.text.size() && total > 0; ++k) {
                    if (!continuation(c.text[k])) w += glyph_em(c.text[k]);
                    if (continuation(c.text[k + 1]) || c.text[k + 1] == ' ') continue;
                    const double off = std::fabs(c.x + (c.x_right - c.x) * w / total - at);
                    if (off < best_off && reference_token(c.text.substr(0, k + 1))) {
                        best_off = off;
                        best = k + 1;
                    }
                }
                if (best == 0) continue;
                Cell right = c;
                right.text = c.text.substr(best);
                right.x = at;
                right.after_blank = false;
                c.text.resize(best);
                c.x_right = at;
                c.blank_after = false;
                cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(right));
                ++i;
            }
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
                                   double right_edge, const PageColumns& heading, double* end)
{
    std::vector<bool> out(cells.size(), false);
    auto word = [&](std::size_t k) {
        return cells[k].kind == text_cell && cells[k].x < xa && !(refs.found && refs.holds(cells[k])) &&
               heading.text_column_of(cells[k]) != Column::reference;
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

double justified_right_edge(const Pages& pages, const std::vector<Txn>& txns, double xa, const RefColumn& refs,
                            const std::vector<PageColumns>& headings)
{
    std::map<int64_t, int> justified_ends;
    for (const Txn& txn : txns)
        for (int li : txn.lines) {
            double end = -1e18;
            stretched_blanks(pages[txn.page][li].cells, xa, refs, -1e18, headings[static_cast<std::size_t>(txn.page)], &end);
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

void dates_under_dates(Pages& pages, const std::vector<Txn>& txns)
{
    for (const Txn& txn : txns) {
        std::vector<Line>& lines = pages[static_cast<std::size_t>(txn.page)];
        const Line& date_line = lines[static_cast<std::size_t>(txn.line)];
        auto under_a_date = [&](const Cell& c) {
            for (const Cell& dc : date_line.cells)
                if (dc.kind == date_cell && c.x < dc.x_right && c.x_right > dc.x) return true;
            return false;
        };
        for (int li : txn.lines) {
            if (li == txn.line) continue;
            std::vector<Cell>& cells = lines[static_cast<std::size_t>(li)].cells;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (cells[i].kind != text_cell || !under_a_date(cells[i])) continue;
                // A date of one to three words ("01/04/2026", "01 Apr 2026").
                std::string text;
                for (std::size_t k = i; k < cells.size() && k < i + 3 && cells[k].kind == text_cell; ++k) {
                    text += (k > i ? " " : "") + cells[k].text;
                    StatementDate d;
                    if (!parse_statement_date(text, d) || d.no_year) continue;
                    for (std::size_t j = i; j <= k; ++j) cells[j].kind = date_cell;
                    i = k;
                    break;
                }
            }
        }
    }
}

}
