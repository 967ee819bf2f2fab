// Which lines belong to which transaction: wrapped narrations below a date
// line and lines printed above it, learnt from the document's own spacing;
// rows centred on their date line; rows a producer broke across a page; and
// what the line below a date line fixes (a year, a wrapped last decimal).
// Comparisons are strict, as the layouts are learnt from exact gaps.
#include <algorithm>
#include <cmath>
#include <map>

#include "import/bank/assembly.h"
#include "import/bank/values.h"
#include "util/dates.h"

namespace bank::assembly {

// A word such as "NA", or a digit, is text left of the amounts (a narration
// cut as "LAKSHMI" and "NA" and "RAYANAN", a reference cut before its last
// "0"); among the amounts it stands for none.
bool is_word_not_amount(const Cell& c, double xa)
{
    return (letter_count(c.text) >= 2 || all_digits(c.text)) && c.x < xa - c.size;
}

bool is_text_cell(const Cell& c, double xa)
{
    return c.kind == text_cell && (!is_blank_amount(c.text) || is_word_not_amount(c, xa));
}

bool is_text_line(const Line& line, double xa)
{
    if (line.heading || line.furniture || line.cells.empty()) return false;
    for (const Cell& c : line.cells)
        if (is_text_cell(c, xa)) return true;
    return false;
}

namespace {

// Where the narration starts on a transaction's date line: its first text
// cell with two letters; false when it has none.
bool narration_start(const Pages& pages, const Txn& txn, double& x)
{
    for (const Cell& c : pages[txn.page][txn.line].cells)
        if (c.kind == text_cell && letters_at_least(c.text, 2)) {
            x = c.x;
            return true;
        }
    return false;
}

// A row the producer broke across pages (a word processor's table) goes on
// at the top of the next page, under the repeated column headings and above
// the lines of that page's first transaction: those lines, all text left of
// the amounts, move to the end of the page before, to its last transaction.
// Where the headings are not repeated and no row has lines above its date
// line (rows_above false), the lines from the page's top that start where
// the row's narration starts are its.
// Whether the line's first word (of two letters at least) begins left of x by more
// than two of its letters: it is not a narration's next line. A month's name is a
// date's (a value date under the row's date).
bool begins_left_of(const Line& line, double x)
{
    for (const Cell& c : line.cells)
        if (letters_at_least(c.text, 2) && !(is_month_word(c.text) && month_from_name(c.text)))
            return c.x < x - 2 * c.size;
    return false;
}

void take_page_continuations(Pages& pages, std::vector<Txn>& txns, double xa, double t_gap, bool rows_above)
{
    for (std::size_t t = 1; t < txns.size(); ++t) {
        Txn& prev = txns[t - 1];
        if (txns[t].page != prev.page + 1) continue;
        std::vector<Line>& lines = pages[static_cast<std::size_t>(txns[t].page)];
        const int first_own = txns[t].lines.empty() ? txns[t].line : txns[t].lines.front();
        int heading = first_own - 1;
        while (heading >= 0 && !lines[static_cast<std::size_t>(heading)].heading) --heading;
        double x_text = 0;
        const bool headless = heading < 0 && !rows_above && narration_start(pages, prev, x_text);
        if (heading < 0 && !headless) continue;
        std::vector<int> found;
        for (int i = heading + 1; i < first_own; ++i) {
            const Line& line = lines[static_cast<std::size_t>(i)];
            if (line.cells.empty() || line.furniture) continue;
            bool left = is_text_line(line, xa);
            for (const Cell& c : line.cells) left = left && c.kind == text_cell && c.x_right < xa;
            if (headless && left) left = std::fabs(line.cells.front().x - x_text) < line.cells.front().size;
            // Headings over two lines ("Amt.", "Balance") stand over the amounts.
            if (!left && found.empty()) continue;
            if (!left || (!found.empty() && line.y - lines[static_cast<std::size_t>(found.back())].y > 1.25 * t_gap)) {
                found.clear();
                break;
            }
            found.push_back(i);
        }
        std::vector<Line>& before = pages[static_cast<std::size_t>(prev.page)];
        // The row went on to the page's foot: the text lines below its own are its,
        // up to one that begins left of where its narration begins.
        double x_prev = 0;
        const bool prev_starts = narration_start(pages, prev, x_prev);
        if (!found.empty() && !prev.lines.empty())
            for (std::size_t i = static_cast<std::size_t>(prev.lines.back()) + 1; i < before.size(); ++i) {
                const Line& line = before[i];
                bool left = is_text_line(line, xa);
                for (const Cell& c : line.cells) left = left && c.kind == text_cell && c.x_right < xa;
                if (!left || (prev_starts && begins_left_of(line, x_prev))) break;
                prev.lines.push_back(static_cast<int>(i));
            }
        double y = before.empty() ? 0 : before.back().y;
        for (int i : found) {
            Line moved = lines[static_cast<std::size_t>(i)];
            lines[static_cast<std::size_t>(i)].furniture = true;
            y += t_gap;
            moved.y = y;
            moved.page = prev.page;
            for (Cell& c : moved.cells) c.y = y;
            prev.lines.push_back(static_cast<int>(before.size()));
            before.push_back(std::move(moved));
        }
    }
}

// One pair of consecutive transactions on one page and the text lines between them.
struct Pair {
    std::size_t upper = 0;
    std::vector<int> between;
    std::vector<double> gaps;  // from the upper date line down to the lower one
    int split = -1;            // k of a clear split, -1 without one
};

// Splits the clear-split rule misses where rows stand only a little further
// apart than lines: with inner the widest gap inside a row of the clearly
// split pairs, a pair whose one gap is wider than it, the others no wider.
void split_by_inner_gap(std::vector<Pair>& pairs, double inner, std::map<int, int>& above_tally)
{
    if (!(inner > 0)) return;
    for (Pair& pair : pairs) {
        if (pair.split >= 0 || pair.between.empty()) continue;
        const auto widest = std::max_element(pair.gaps.begin(), pair.gaps.end());
        bool alone = *widest > 1.08 * inner;
        for (auto g = pair.gaps.begin(); g != pair.gaps.end() && alone; ++g)
            alone = g == widest || *g <= 1.02 * inner;
        if (!alone) continue;
        pair.split = static_cast<int>(widest - pair.gaps.begin());
        ++above_tally[static_cast<int>(pair.between.size()) - pair.split];
    }
}

// The text lines right above a date line, nearest first: at most most of
// them, each within limit of the line below it.
std::vector<int> lines_above(const std::vector<Line>& lines, int date_line, double xa, double limit, int most)
{
    std::vector<int> found;
    double y = lines[date_line].y;
    for (int i = date_line - 1; i >= 0 && static_cast<int>(found.size()) < most; --i) {
        if (!is_text_line(lines[i], xa) || y - lines[i].y > limit) break;
        found.push_back(i);
        y = lines[i].y;
    }
    return found;
}

// How many of the lines nearest a date line, above it (nearest first) and
// below it (in page order), stand as in a mirror, pair by pair within tol: a
// date line in the middle of its cell has all its lines so.
std::size_t mirrored(const std::vector<Line>& lines, int date_line, const std::vector<int>& up,
                     const std::vector<int>& down, double tol)
{
    const double y = lines[date_line].y;
    std::size_t k = 0;
    while (k < up.size() && k < down.size() && std::fabs((y - lines[up[k]].y) - (lines[down[k]].y - y)) <= tol) ++k;
    return k;
}

// Rows printed with their date line in the middle of the cell: a row has as
// many lines above its date line as below it. Where most rows that the gaps
// bound on both sides show it, the lines between two date lines no gap splits
// are shared out row by row down the page, each row taking below its date line
// as many as it has above, and the first row of a page as many above as
// mirror its lines below. first_above and last_below get the counts of the
// first and last row of each page (as many as mirror the row's lines on the
// other side), and edge_gap how far apart their lines may stand; false, with
// nothing changed, for a document whose rows do not stand so.
bool share_centred(const Pages& pages, const std::vector<Txn>& txns, std::vector<Pair>& pairs, double xa, double t_gap,
                   std::vector<int>& first_above, std::vector<int>& last_below, double& edge_gap)
{
    const double tol = 0.15 * t_gap;
    std::vector<int> pair_of(txns.size(), -1);
    for (std::size_t p = 0; p < pairs.size(); ++p) pair_of[pairs[p].upper] = static_cast<int>(p);
    auto part = [](const Pair& pair, bool upper_part) {
        const auto cut = pair.between.begin() + pair.split;
        return upper_part ? std::vector<int>(pair.between.begin(), cut) : std::vector<int>(cut, pair.between.end());
    };
    int informative = 0, centred = 0;
    double inner = 0;
    for (std::size_t t = 1; t + 1 < txns.size(); ++t) {
        if (pair_of[t - 1] < 0 || pair_of[t] < 0) continue;
        const Pair &up = pairs[static_cast<std::size_t>(pair_of[t - 1])], &down = pairs[static_cast<std::size_t>(pair_of[t])];
        if (up.split < 0 || down.split < 0) continue;
        std::vector<int> a = part(up, false);
        std::reverse(a.begin(), a.end());
        const std::vector<int> b = part(down, true);
        if (a.empty() && b.empty()) continue;
        ++informative;
        const std::vector<Line>& lines = pages[txns[t].page];
        if (a.size() != b.size() || mirrored(lines, txns[t].line, a, b, tol) != a.size()) continue;
        ++centred;
        double y = lines[txns[t].line].y;
        for (int i : b) {
            inner = std::max(inner, lines[i].y - y);
            y = lines[i].y;
        }
    }
    if (centred < 3 || 5 * centred < 4 * informative) return false;
    // Rows at a page's top and foot look further: the mirror decides.
    edge_gap = 2 * std::max(t_gap, inner);

    // The most lines nearest a date line on either side that mirror each other.
    auto mirror_count = [&](const Txn& txn, const std::vector<int>& up, const std::vector<int>& down) {
        return static_cast<int>(mirrored(pages[txn.page], txn.line, up, down, tol));
    };
    // The text lines right below a date line, at most most of them.
    auto lines_below = [&](const Txn& txn, std::size_t most) {
        const std::vector<Line>& lines = pages[txn.page];
        std::vector<int> found;
        double y = lines[txn.line].y;
        for (int i = txn.line + 1; i < static_cast<int>(lines.size()) && found.size() < most; ++i) {
            if (!is_text_line(lines[i], xa) || lines[i].y - y > 1.25 * edge_gap) break;
            found.push_back(i);
            y = lines[i].y;
        }
        return found;
    };
    for (std::size_t t = 0; t < txns.size(); ++t) {
        std::vector<int> up;   // the row's lines above its date line, nearest first
        if (t == 0 || txns[t - 1].page != txns[t].page) {
            // As many of the lines above as mirror those below.
            const std::vector<int> found =
                lines_above(pages[txns[t].page], txns[t].line, xa, 1.25 * edge_gap, 8);
            std::vector<int> below;
            if (pair_of[t] < 0) below = lines_below(txns[t], found.size());
            else if (const Pair& pair = pairs[static_cast<std::size_t>(pair_of[t])]; pair.split >= 0) below = part(pair, true);
            else below = pair.between;
            first_above[t] = mirror_count(txns[t], found, below);
            up.assign(found.begin(), found.begin() + first_above[t]);
        }
        // Down the page: the row's own lines below, then the next row's above.
        for (; t + 1 < txns.size() && pair_of[t] >= 0; ++t) {
            Pair& pair = pairs[static_cast<std::size_t>(pair_of[t])];
            if (pair.split < 0) pair.split = std::min(static_cast<int>(up.size()), static_cast<int>(pair.between.size()));
            up = part(pair, false);
            std::reverse(up.begin(), up.end());
        }
        // The page's last row: as many below as mirror those above.
        last_below[t] = mirror_count(txns[t], up, lines_below(txns[t], up.size()));
    }
    return true;
}

}

Spacing group_lines(Pages& pages, std::vector<Txn>& txns, double xa)
{
    // Lines between two transactions and the gaps along them.
    std::vector<Pair> pairs;
    std::vector<double> all_gaps;
    std::map<int, int> above_tally;
    double t_max = 0;
    for (std::size_t t = 0; t + 1 < txns.size(); ++t) {
        if (txns[t].page != txns[t + 1].page) continue;
        const std::vector<Line>& lines = pages[txns[t].page];
        Pair pair;
        pair.upper = t;
        for (int i = txns[t].line + 1; i < txns[t + 1].line; ++i)
            if (is_text_line(lines[i], xa)) pair.between.push_back(i);
        std::vector<double>& gaps = pair.gaps;
        double y = lines[txns[t].line].y;
        for (int i : pair.between) {
            gaps.push_back(lines[i].y - y);
            y = lines[i].y;
        }
        gaps.push_back(lines[txns[t + 1].line].y - y);
        all_gaps.insert(all_gaps.end(), gaps.begin(), gaps.end());
        double tall = 0;   // how tall the lower date line's text is
        for (const Cell& c : lines[txns[t + 1].line].cells) tall = std::max(tall, c.size);
        const double pitch = pair.between.empty() ? 0 : *std::min_element(gaps.begin(), gaps.end() - 1);
        // A date line centred in its cell has a line as far below it as the
        // one right above it.
        const std::size_t after = static_cast<std::size_t>(txns[t + 1].line) + 1;
        const bool centred = after < lines.size() && is_text_line(lines[after], xa) &&
                             std::fabs(lines[after].y - lines[txns[t + 1].line].y - gaps.back()) < 0.15 * tall;
        if (!pair.between.empty() && gaps.back() < tall && gaps.back() < 0.8 * pitch && !centred) {
            // The next row drawn over the foot of this one, closer than its
            // text is tall and than the row's own lines stand: a row the
            // producer made too short for its lines, every line between is
            // the upper row's.
            pair.split = static_cast<int>(pair.between.size());
            ++above_tally[0];
            for (std::size_t i = 0; i + 1 < gaps.size(); ++i) t_max = std::max(t_max, gaps[i]);
        } else if (!pair.between.empty()) {
            std::vector<double> sorted = gaps;
            std::sort(sorted.begin(), sorted.end(), std::greater<double>());
            if (sorted[0] > 1.3 * sorted[1]) {
                const int k = static_cast<int>(std::max_element(gaps.begin(), gaps.end()) - gaps.begin());
                pair.split = k;
                ++above_tally[static_cast<int>(pair.between.size()) - k];
                for (std::size_t i = 0; i < gaps.size(); ++i)
                    if (static_cast<int>(i) != k) t_max = std::max(t_max, gaps[i]);
            }
        }
        pairs.push_back(std::move(pair));
    }
    split_by_inner_gap(pairs, t_max, above_tally);
    int m_above = 0, m_most = 0, best = 0;
    for (const auto& [count, tally] : above_tally) {
        if (tally > best) {
            best = tally;
            m_above = count;
        }
        m_most = std::max(m_most, count);
    }
    double t_gap = 12.0;
    if (t_max > 0) {
        t_gap = t_max;
    } else if (!all_gaps.empty()) {
        std::vector<double> sorted = all_gaps;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
        t_gap = 1.1 * sorted[sorted.size() / 2];
    }

    // Giving the lines out.
    std::vector<int> first_above(txns.size(), -1), last_below(txns.size(), -1);
    double edge_gap = t_gap;   // the widest gap inside a row at a page's top or foot
    share_centred(pages, txns, pairs, xa, t_gap, first_above, last_below, edge_gap);
    std::vector<std::vector<int>> below(txns.size()), above(txns.size());
    int b_most = 0;
    for (const Pair& pair : pairs) {
        const int m = static_cast<int>(pair.between.size());
        const int s = pair.split >= 0 ? pair.split : std::max(0, m - m_above);
        for (int i = 0; i < m; ++i) (i < s ? below[pair.upper] : above[pair.upper + 1]).push_back(pair.between[i]);
        b_most = std::max(b_most, s);
    }
    for (std::size_t t = 0; t < txns.size(); ++t) {
        const std::vector<Line>& lines = pages[txns[t].page];
        const bool first_of_page = t == 0 || txns[t - 1].page != txns[t].page;
        const bool last_of_page = t + 1 == txns.size() || txns[t + 1].page != txns[t].page;
        std::vector<int> own;
        if (first_of_page && (m_above > 0 || first_above[t] > 0)) {
            // As many as any transaction of the document has above its date line:
            // a date printed in the middle of its cell has more above it the taller the cell.
            const std::vector<int> found =
                lines_above(lines, txns[t].line, xa, 1.25 * edge_gap, first_above[t] >= 0 ? first_above[t] : m_most);
            own.insert(own.end(), found.rbegin(), found.rend());
        }
        own.insert(own.end(), above[t].begin(), above[t].end());
        own.push_back(txns[t].line);
        own.insert(own.end(), below[t].begin(), below[t].end());
        if (last_of_page) {
            const Line& date_line = lines[txns[t].line];
            // Where its narration starts: a date centred in its cell may stand
            // between the narration's lines, beside the reference alone.
            double x_text = 0;
            bool has_x = false;
            for (int i : own)
                for (const Cell& c : lines[i].cells)
                    if (c.kind == text_cell && letters_at_least(c.text, 2)) {
                        if (!has_x || c.x < x_text) x_text = c.x;
                        has_x = true;
                        break;
                    }
            double y = date_line.y;
            const int most = last_below[t] >= 0 ? last_below[t] : std::max(1, b_most);
            for (int i = txns[t].line + 1, taken = 0; i < static_cast<int>(lines.size()) && taken < most; ++i, ++taken) {
                const Line& line = lines[i];
                if (!is_text_line(line, xa) || line.y - y > 1.25 * edge_gap) break;
                if (has_x && begins_left_of(line, x_text)) break;
                own.push_back(i);
                y = line.y;
            }
        }
        txns[t].lines = std::move(own);
    }
    bool rows_above = m_above > 0;
    for (int n : first_above) rows_above = rows_above || n > 0;
    take_page_continuations(pages, txns, xa, t_gap, rows_above);
    return Spacing{t_gap, m_above, b_most};
}

void fix_from_line_below(Pages& pages, std::vector<Txn>& txns)
{
    // Fixes from the line below the date line.
    for (Txn& txn : txns) {
        std::vector<Line>& lines = pages[txn.page];
        auto after = std::find_if(txn.lines.begin(), txn.lines.end(), [&](int i) { return i > txn.line; });
        if (after == txn.lines.end()) continue;
        Line& u = lines[*after];
        const Line& date_line = lines[txn.line];
        auto year_like = [](const Cell& c) {
            return c.kind == text_cell && all_digits(c.text) && (c.text.size() == 2 || c.text.size() == 4);
        };
        if (txn.no_year) {
            double xd = 0;
            for (const Cell& c : date_line.cells)
                if (c.kind == date_cell) {
                    xd = c.x;
                    break;
                }
            for (const Cell& c : u.cells) {
                if (!year_like(c) || !(std::fabs(c.x - xd) < 3.0 * c.size)) continue;
                int y = std::stoi(c.text);
                if (y < 100) y += 2000;
                const int d = y * 10000 + txn.date % 10000;
                if (y >= 1990 && y <= 2099 && is_valid_date(d)) {
                    txn.date = d;
                    txn.no_year = false;
                }
                break;
            }
        }
        // Where the narration begins on the date line: a year stands left of it.
        double x_text = 1e18;
        for (const Cell& c : date_line.cells)
            if (c.kind == text_cell && letters_at_least(c.text, 2)) {
                x_text = c.x;
                break;
            }
        for (Cell& c : u.cells) {
            if (!year_like(c) || c.x > x_text - 0.5 * c.size) continue;
            for (const Cell& dc : date_line.cells)
                if (dc.kind == date_cell && std::fabs(c.x - dc.x) < 3.0 * c.size && c.x < dc.x_right) {
                    c.kind = ignored_cell;
                    break;
                }
        }
        for (Cell& a : txn.amounts) {
            const std::size_t dot = a.text.find('.');
            if (dot == std::string::npos || a.text.size() - dot - 1 != 1) continue;
            for (Cell& c : u.cells) {
                if (c.kind != text_cell || c.text.size() != 1 || !all_digits(c.text) || c.x < a.x - a.size ||
                    c.x > a.x_right + a.size)
                    continue;
                StatementAmount v;
                if (parse_statement_amount(a.text + c.text, v)) {
                    a.amount = (a.amount < 0 && v.paise > 0) ? -v.paise : v.paise;
                    c.kind = ignored_cell;
                }
                break;
            }
        }
    }
}

}
