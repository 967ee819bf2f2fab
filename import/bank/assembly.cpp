// Row assembly: which lines belong to which transaction (wrapped narrations,
// lines printed above a date line), learnt from the document's own spacing,
// and the row made of each transaction: date, narration, reference, the
// printed amount and balance. Comparisons are strict, as the layouts are
// learnt from exact gaps.
#include <algorithm>
#include <cmath>
#include <map>

#include "import/bank/reading.h"
#include "import/bank/values.h"
#include "util/dates.h"

namespace bank {

namespace {

bool is_text_cell(const Cell& c)
{
    return c.kind == text_cell && !is_blank_amount(c.text);
}

bool is_text_line(const Line& line)
{
    if (line.heading || line.furniture || line.cells.empty()) return false;
    for (const Cell& c : line.cells)
        if (is_text_cell(c)) return true;
    return false;
}

bool has_blank(std::string_view s)
{
    return s.find(' ') != std::string_view::npos;
}

bool joins_tight(char c)
{
    return c == '*' || c == '-' || c == '/' || c == '@' || c == '_';
}

// Characters of a UTF-8 text (each standing for one glyph).
std::size_t glyphs(std::string_view s)
{
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// A stretch of narration as printed: where it starts and ends on the line.
struct Piece {
    double x = 0;
    double x_right = 0;
    std::string text;
};

double advance(const Piece& p)
{
    const std::size_t n = glyphs(p.text);
    return n ? (p.x_right - p.x) / static_cast<double>(n) : 0;
}

// How the narrations of a document were wrapped, learnt from the lines that
// another line of the same narration follows. A line cut inside a word is full:
// it ends where the column ends (within half a glyph), or, where lines are cut
// by a count of characters, it has that count; a line cut at a blank ends short.
struct WrapRule {
    double right = -1e18;         // the rightmost end of a wrapped line
    bool right_trusted = false;   // many wrapped lines end there: lines are cut when full
    std::size_t count = 0;        // characters of a full line when lines are cut by count; 0 when not
};

// No bank cuts its narrations shorter than this many characters a line.
constexpr std::size_t shortest_cut = 12;

WrapRule learn_wraps(const std::vector<Piece>& wrapped)
{
    WrapRule rule;
    if (wrapped.size() < 3) return rule;
    for (const Piece& p : wrapped) rule.right = std::max(rule.right, p.x_right);
    std::size_t full = 0;
    std::map<std::size_t, std::size_t> counts;
    std::size_t longest = 0;
    for (const Piece& p : wrapped) {
        const std::size_t n = glyphs(p.text);
        if (rule.right - p.x_right < 0.5 * advance(p) && n >= shortest_cut) ++full;
        ++counts[n];
        longest = std::max(longest, n);
    }
    rule.right_trusted = full >= 2 && 4 * full >= wrapped.size();
    if (longest >= shortest_cut && counts[longest] * 2 >= wrapped.size()) rule.count = longest;
    return rule;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Appends the next line's piece of a narration to dst. A joining mark at the
// seam joins without a blank. Otherwise the gap the page leaves decides: a
// next line that starts one blank in was wrapped at a blank; where the
// document cuts its lines when full (or at a count of characters), a full line
// was cut inside a word and a shorter one at a blank. Elsewhere lines are
// wrapped at blanks, unless a line that ends near the column's end was cut in
// the middle of a number or of a UPI id, which hold no blank.
void join_piece(std::string& dst, Piece& prev, const Piece& piece, const WrapRule& rule)
{
    if (piece.text.empty()) return;
    if (dst.empty()) {
        dst = piece.text;
        prev = piece;
        return;
    }
    bool blank;
    const double w = advance(prev);
    const double room = rule.right - prev.x_right;
    const double indent = piece.x - prev.x;
    if (joins_tight(dst.back()) || joins_tight(piece.text.front())) {
        blank = false;
    } else if (w > 0 && indent >= 0.5 * w && indent <= 1.6 * w) {
        blank = true;
    } else if (rule.count) {
        blank = glyphs(prev.text) < rule.count;
    } else if (rule.right_trusted) {
        blank = !(room < 0.5 * w);
    } else if (w > 0 && room >= 1.5 * w) {
        blank = true;
    } else {
        // The word across the seam, between blanks and slashes.
        const std::size_t last = prev.text.find_last_of(" /");
        const std::string token =
            prev.text.substr(last == std::string::npos ? 0 : last + 1) + piece.text.substr(0, piece.text.find_first_of(" /"));
        const bool in_number = is_digit(prev.text.back()) && is_digit(piece.text.front());
        blank = !in_number && token.find('@') == std::string::npos;
    }
    if (blank) dst += ' ';
    dst += piece.text;
    prev = piece;
}

// One pair of consecutive transactions on one page and the text lines between them.
struct Pair {
    std::size_t upper = 0;
    std::vector<int> between;
    int split = -1;            // k of a clear split, -1 without one
};

}

std::vector<Row> assemble_rows(Pages& pages, std::vector<Txn>& txns, Learnt& learnt)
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
            if (is_text_line(lines[i])) pair.between.push_back(i);
        std::vector<double> gaps;
        double y = lines[txns[t].line].y;
        for (int i : pair.between) {
            gaps.push_back(lines[i].y - y);
            y = lines[i].y;
        }
        gaps.push_back(lines[txns[t + 1].line].y - y);
        all_gaps.insert(all_gaps.end(), gaps.begin(), gaps.end());
        if (!pair.between.empty()) {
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
    int m_above = 0, best = 0;
    for (const auto& [count, tally] : above_tally)
        if (tally > best) {
            best = tally;
            m_above = count;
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
        if (first_of_page && m_above > 0) {
            std::vector<int> found;
            double y = lines[txns[t].line].y;
            for (int i = txns[t].line - 1; i >= 0 && static_cast<int>(found.size()) < m_above; --i) {
                if (!is_text_line(lines[i]) || y - lines[i].y > 1.25 * t_gap) break;
                found.push_back(i);
                y = lines[i].y;
            }
            own.insert(own.end(), found.rbegin(), found.rend());
        }
        own.insert(own.end(), above[t].begin(), above[t].end());
        own.push_back(txns[t].line);
        own.insert(own.end(), below[t].begin(), below[t].end());
        if (last_of_page) {
            const Line& date_line = lines[txns[t].line];
            double x_text = 0;
            bool has_x = false;
            for (const Cell& c : date_line.cells)
                if (c.kind == text_cell && letters_at_least(c.text, 2)) {
                    x_text = c.x;
                    has_x = true;
                    break;
                }
            double y = date_line.y;
            const int most = std::max(1, b_most);
            for (int i = txns[t].line + 1, taken = 0; i < static_cast<int>(lines.size()) && taken < most; ++i, ++taken) {
                const Line& line = lines[i];
                if (!is_text_line(line) || line.y - y > 1.25 * t_gap) break;
                if (has_x) {
                    bool out_left = false;
                    for (const Cell& c : line.cells)
                        if (letters_at_least(c.text, 2)) {
                            out_left = c.x < x_text - 2 * c.size;
                            break;
                        }
                    if (out_left) break;
                }
                own.push_back(i);
                y = line.y;
            }
        }
        txns[t].lines = std::move(own);
    }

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
        for (Cell& c : u.cells) {
            if (!year_like(c)) continue;
            for (const Cell& dc : date_line.cells)
                if (dc.kind == date_cell && std::fabs(c.x - dc.x) < 3.0 * c.size) {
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

    // The narration column and the leftmost amount.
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
    best = 0;
    for (const auto& [bucket, tally] : buckets)
        if (tally > best) {
            best = tally;
            xn = 6.0 * static_cast<double>(bucket);
        }
    double xa = 0;
    bool any_amount = false;
    for (const Txn& txn : txns)
        for (const Cell& a : txn.amounts)
            if (!any_amount || a.x < xa) {
                xa = a.x;
                any_amount = true;
            }
    learnt = Learnt{t_gap, m_above, b_most, xn, xa};

    // The narration pieces of every line, and the references. A number left of
    // the narration column (a cheque column) or standing alone between the
    // narration and the amounts is the row's reference: the first such of a
    // transaction is kept.
    struct LineParts {
        Piece a, b;
    };
    std::vector<std::vector<LineParts>> parts(txns.size());
    std::vector<std::string> references(txns.size());
    auto reference_like = [](const std::string& t) {
        return !letters_at_least(t, 2) && t.size() > 5 && !has_blank(t);
    };
    for (std::size_t t = 0; t < txns.size(); ++t) {
        const Txn& txn = txns[t];
        std::string& reference = references[t];
        for (int li : txn.lines) {
            const Line& line = pages[txn.page][li];
            std::vector<Piece> pieces;
            double p = -1e9;
            for (const Cell& c : line.cells) {
                if (c.kind != text_cell) {
                    p = -1e9;
                    continue;
                }
                if (is_blank_amount(c.text)) continue;
                if ((c.x < xn - 2.5 * c.size && !letters_at_least(c.text, 2)) ||
                    (c.x_right <= xn && reference_like(c.text))) {
                    if (reference.empty() && reference_like(c.text)) reference = c.text;
                    p = -1e9;
                    continue;
                }
                if (li == txn.line && c.x >= xa - 1.0) continue;
                if (!pieces.empty() && c.x - p < 1.6 * c.size) {
                    pieces.back().text += ' ';
                    pieces.back().text += c.text;
                    pieces.back().x_right = c.x_right;
                } else {
                    pieces.push_back(Piece{c.x, c.x_right, c.text});
                }
                p = c.x_right;
            }
            LineParts lp;
            for (Piece& piece : pieces) {
                if (lp.a.text.empty() && lp.b.text.empty() && piece.x < xn + 70.0) {
                    lp.a = std::move(piece);
                } else if (reference.empty() && reference_like(piece.text)) {
                    reference = std::move(piece.text);
                } else if (lp.b.text.empty()) {
                    lp.b = std::move(piece);
                } else {
                    lp.b.text += ' ' + piece.text;
                    lp.b.x_right = piece.x_right;
                }
            }
            parts[t].push_back(std::move(lp));
        }
    }

    // How the narrations were wrapped, from the lines another line follows.
    std::vector<Piece> wrapped_a, wrapped_b;
    for (const std::vector<LineParts>& lines : parts)
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            auto followed = [&](Piece LineParts::*part) {
                for (std::size_t j = i + 1; j < lines.size(); ++j)
                    if (!(lines[j].*part).text.empty()) return true;
                return false;
            };
            if (!lines[i].a.text.empty() && followed(&LineParts::a)) wrapped_a.push_back(lines[i].a);
            if (!lines[i].b.text.empty() && followed(&LineParts::b)) wrapped_b.push_back(lines[i].b);
        }
    const WrapRule rule_a = learn_wraps(wrapped_a), rule_b = learn_wraps(wrapped_b);

    // The rows.
    std::vector<Row> rows;
    rows.reserve(txns.size());
    for (std::size_t t = 0; t < txns.size(); ++t) {
        const Txn& txn = txns[t];
        Row row;
        row.reference = std::move(references[t]);
        std::string na, nb;
        Piece prev_a, prev_b;
        for (const LineParts& lp : parts[t]) {
            join_piece(na, prev_a, lp.a, rule_a);
            join_piece(nb, prev_b, lp.b, rule_b);
        }
        std::string narration;
        if (!na.empty() && letters_at_least(nb, 3)) narration = na + " / " + nb;
        else if (letters_at_least(nb, 3)) narration = nb;
        else narration = na;
        row.narration.reserve(narration.size());
        for (std::size_t i = 0; i < narration.size(); ++i) {
            row.narration += narration[i];
            if (narration[i] == '@')
                while (i + 1 < narration.size() && narration[i + 1] == ' ') ++i;
        }

        std::size_t money_cells = txn.amounts.size();
        if (money_cells > 1) {
            const Cell& last = txn.amounts.back();
            row.balance = last.amount < 0 ? -last.amount : last.amount;
            if (last.side == -1) row.balance = -row.balance;
            row.has_balance = true;
            --money_cells;
        }
        int nonzero = 0;
        for (std::size_t i = 0; i < money_cells; ++i)
            if (txn.amounts[i].amount != 0 && nonzero++ == 0) row.amount = txn.amounts[i].amount;
        if (nonzero >= 2) row.note = "more than one amount";
        row.date = txn.date;
        row.page = txn.page + 1;
        rows.push_back(std::move(row));
    }
    return rows;
}

}
