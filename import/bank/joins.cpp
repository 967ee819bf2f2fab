// How the lines of one narration join: a joining mark at the seam, a field
// that holds no blank, where the document cuts its lines (at a count of
// characters, where the cell is full, at blanks), the row's geometry, and the
// words the statement prints whole elsewhere; where nothing tells, a blank
// recorded as guessed.
#include <algorithm>
#include <cmath>
#include <map>

#include "import/bank/assembly.h"
#include "import/bank/values.h"
#include "import/bank/words.h"

namespace bank::assembly {

namespace {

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

double advance(const Piece& p)
{
    const std::size_t n = glyphs(p.text);
    return n ? (p.x_right - p.x) / static_cast<double>(n) : 0;
}

// Whether a line of a narration starts a blank's width in from where the
// narrations' next lines start (a line cut by a count of characters right
// before a blank).
bool starts_a_blank_in(const Piece& piece, double start)
{
    const double indent = piece.x - start;
    const double w = advance(piece);
    return piece.size > 0 && indent >= 0.2 * piece.size && indent <= std::max(1.6 * w, 0.6 * piece.size);
}

// Characters of a line as cut, a blank cut before it counted.
std::size_t cut_length(const Piece& p)
{
    return glyphs(p.text) + (p.lead ? 1 : 0);
}

// No bank cuts its narrations shorter than this many characters a line.
constexpr std::size_t shortest_cut = 12;

// The leftmost start that three lines share (within half a point): a piece
// standing left of the column by itself (a word of another column read into
// the narration) does not move the cell's edge. The leftmost start when no
// three lines share one.
double shared_left(std::vector<double> xs)
{
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 0; i + 2 < xs.size(); ++i)
        if (xs[i + 2] - xs[i] < 0.5) return xs[i];
    return xs.empty() ? 1e18 : xs.front();
}

// Where a column's cell begins and ends on each page, from every line of the
// column there.
void learn_cells(WrapRule& rule, const std::vector<Piece>& lines)
{
    std::map<int, std::vector<double>> starts;
    std::map<int, double> rights;
    std::vector<double> all_starts;
    for (const Piece& p : lines) {
        if (p.text.empty()) continue;
        starts[p.page].push_back(p.x);
        auto [it, fresh] = rights.try_emplace(p.page, p.x_right);
        it->second = std::max(it->second, p.x_right);
        all_starts.push_back(p.x);
        rule.cell.second = std::max(rule.cell.second, p.x_right);
    }
    rule.cell.first = shared_left(all_starts);
    for (const auto& [page, xs] : starts)
        if (xs.size() >= 6) rule.cells[page] = {shared_left(xs), rights[page]};
}

std::pair<double, double> cell_of(const WrapRule& rule, int page)
{
    auto it = rule.cells.find(page);
    return it != rule.cells.end() ? it->second : rule.cell;
}

// wrapped: the lines another line of the narration follows; open: those of
// them whose seam holds no joining mark; lines: every line of the column.
WrapRule learn_wraps(const std::vector<Piece>& wrapped, const std::vector<Piece>& open, const std::vector<Piece>& lines)
{
    WrapRule rule;
    learn_cells(rule, lines);
    if (wrapped.size() < 3) return rule;
    rule.learnt = true;
    // Lines cut at blanks end short by a word; lines cut anywhere end within a
    // glyph and a blank of the cell's end. A line cut after a slash or a hyphen
    // tells neither.
    std::size_t short_ones = 0;
    for (const Piece& p : open)
        if (cell_of(rule, p.page).second - p.x_right > 1.3 * p.size) ++short_ones;
    rule.by_words = !open.empty() && 4 * short_ones >= open.size();
    std::size_t short_marks = 0, short_all = 0;
    for (const Piece& p : wrapped) {
        if (!(cell_of(rule, p.page).second - p.x_right > 1.3 * p.size)) continue;
        ++short_all;
        if (p.text.back() == '-' || p.text.back() == '/') ++short_marks;
    }
    rule.breaks_at_marks = short_marks >= 2 && 10 * short_marks >= short_all;
    for (const Piece& p : wrapped) rule.right = std::max(rule.right, p.x_right);
    std::size_t full = 0;
    std::map<std::size_t, std::size_t> counts;
    std::size_t longest = 0;
    double left_most = 1e18, right_most = -1e18;
    for (const Piece& p : wrapped) {
        const std::size_t n = cut_length(p);
        if (rule.right - p.x_right < 0.5 * advance(p) && n >= shortest_cut) ++full;
        ++counts[n];
        longest = std::max(longest, n);
    }
    rule.right_trusted = full >= 2 && 4 * full >= wrapped.size();
    // Lines cut every so many characters, or wrapped at blanks within so many
    // and a longer word cut: many lines of exactly that count, none longer,
    // their ends apart by more than the width of a glyph or two (a
    // proportional font: the count, not the cell, cut them).
    for (const Piece& p : wrapped)
        if (cut_length(p) == longest) {
            left_most = std::min(left_most, p.x_right);
            right_most = std::max(right_most, p.x_right);
        }
    const std::size_t hits = counts[longest];
    if (longest >= shortest_cut &&
        (hits * 2 >= wrapped.size() || (hits >= 3 && hits * 6 >= wrapped.size() && right_most - left_most > 2.0 * wrapped.front().size))) {
        rule.count = longest;
        rule.every_count = (hits + counts[longest - 1]) * 10 >= wrapped.size() * 9;
    }
    return rule;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view word_marks = " /-:*";

std::string_view last_word(std::string_view s)
{
    const std::size_t at = s.find_last_of(word_marks);
    return at == std::string_view::npos ? s : s.substr(at + 1);
}

std::string_view first_word(std::string_view s)
{
    return s.substr(0, std::min(s.find_first_of(word_marks), s.size()));
}

std::string folded(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void count_words(Words& words, std::string_view s, bool first_cut, bool last_cut)
{
    std::vector<std::string_view> found;
    for (std::size_t i = 0; i <= s.size();) {
        const std::size_t j = std::min(s.find_first_of(word_marks, i), s.size());
        if (j > i) found.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    for (std::size_t k = 0; k < found.size(); ++k)
        if (!(k == 0 && first_cut) && !(k + 1 == found.size() && last_cut)) ++words[folded(found[k])];
}

// The join the rest of the statement prints: the two halves as one word found
// whole elsewhere join (-1, and -2 for a UPI id, which holds no blank); either
// half found as a word of its own keeps a blank (1). 0 when neither is known.
int join_by_words(std::string_view left, std::string_view right, const Words& words)
{
    const std::string a = folded(last_word(left)), b = folded(first_word(right));
    if (a.empty() || b.empty()) return 0;
    if (a.find('@') != std::string::npos || b.find('@') != std::string::npos) return -2;   // a UPI id holds no blank
    if (words.count(a + b)) return -1;
    // A short number ("04" of a date) is a word of its own anywhere: it tells nothing.
    auto telling = [&](const std::string& w) {
        return w.size() >= 2 && words.count(w) && !(w.size() < 4 && std::all_of(w.begin(), w.end(), is_digit));
    };
    if (telling(a) || telling(b)) return 1;
    return 0;
}

// Whether the two words across a seam, as one, are wider than the cell.
bool longer_than_cell(const Piece& prev, const Piece& piece, const WrapRule& rule)
{
    const auto [cell_left, cell_right] = cell_of(rule, prev.page);
    return prev.last_w + piece.first_w > cell_right - cell_left;
}

// What the row's geometry tells of a seam between two lines of a narration:
// 1 when the line before was cut at a blank, 0 when it cannot tell. The next
// line's first glyph, or even a wide glyph, would have fitted where the line
// ends: not cut inside a word. A justified line ends where a blank was. Where lines break at blanks, a word that
// fits the cell is never cut, and a cut one fills its line to within a glyph.

int seam_by_geometry(const Piece& prev, const Piece& piece, const WrapRule& rule)
{
    const auto [cell_left, cell_right] = cell_of(rule, prev.page);
    const double size = prev.size > 0 ? prev.size : piece.size;
    if (!(cell_right > cell_left) || !(size > 0)) return 0;
    const double room = cell_right - prev.x_right;
    // The next line's first glyph would have fitted where the line ends: whatever
    // cut the line, it was not the cell's end inside a word, so a blank was there.
    if (piece.first_glyph > 0 && prev.x_right > cell_left && room >= piece.first_glyph + 0.02 * size) return 1;
    if (!rule.learnt) return 0;
    if (prev.justified) return 1;
    const std::string_view first(piece.text.data(), std::min(piece.text.find(' '), piece.text.size()));
    const double glyph = piece.first_w / static_cast<double>(std::max<std::size_t>(1, glyphs(first)));
    if (room >= 1.05 * size) return 1;
    if (rule.by_words && (!longer_than_cell(prev, piece, rule) || room >= 1.4 * glyph)) return 1;
    return 0;
}

bool is_upper_alnum(char c) { return is_digit(c) || (c >= 'A' && c <= 'Z'); }

// The fields of the narrations banks print in fixed shapes that hold no
// blank: of "UPI/CR/<number>/<name>/<bank code>/<UPI id>/<remark>" all but the
// name and the remark; of NEFT, IMPS and RTGS transfers the kind, and the
// reference after it when the cut stands by a digit (their other fields stand
// in different places from bank to bank).
struct Shape {
    std::string_view prefix;
    char separator;
    int unbroken;   // fields 0 .. unbroken-1 hold no blank
    int name;       // the name's field, beyond which codes stand up to codes_to (-1: none known)
    int codes_to;
    bool reference; // field 1 is a reference
};

constexpr Shape shapes[] = {
    {"UPI/CR/", '/', 3, 3, 6, false}, {"UPI/DR/", '/', 3, 3, 6, false}, {"UPI-", '-', 1, -1, 0, false},
    {"NEFT-", '-', 1, -1, 0, true},   {"RTGS-", '-', 1, -1, 0, true},   {"IMPS-", '-', 1, -1, 0, true},
    {"NEFT/", '/', 1, -1, 0, true},   {"RTGS/", '/', 1, -1, 0, true},   {"IMPS/", '/', 1, -1, 0, true},
};

// Whether the seam between dst and the next line's text falls inside what
// holds no blank: a field of a fixed shape that holds none (its separators
// counted in dst), a UPI id, an IFSC (four letters, "0", six characters), a
// number, or a code of capitals and digits.
bool seam_in_unbroken_field(std::string_view dst, std::string_view next)
{
    if (dst.empty() || next.empty()) return false;
    // The token across the seam, between blanks, slashes and hyphens.
    const std::size_t at = dst.find_last_of(" /-");
    const std::string_view tail = at == std::string_view::npos ? dst : dst.substr(at + 1);
    const std::string_view head = next.substr(0, std::min(next.find_first_of(" /-"), next.size()));
    const auto has_digit = [](std::string_view t) { return std::any_of(t.begin(), t.end(), is_digit); };
    const std::string u = upper(dst);
    for (const Shape& sh : shapes) {
        if (u.rfind(sh.prefix, 0) != 0) continue;
        const int field = static_cast<int>(std::count(u.begin(), u.end(), sh.separator));
        if (field < sh.unbroken || (sh.name >= 0 && field > sh.name && field < sh.codes_to)) return true;
        if (sh.reference && field == 1 && tail.find(' ') == std::string_view::npos && (has_digit(tail) || has_digit(head)))
            return true;
        break;
    }
    if (tail.find('@') != std::string_view::npos || head.find('@') != std::string_view::npos) return true;
    if (is_digit(dst.back()) && is_digit(next.front())) return true;
    if (tail.empty() || head.empty()) return false;
    const std::string token = std::string(tail) + std::string(head);
    if (!std::all_of(token.begin(), token.end(), is_upper_alnum)) return false;
    if (token.size() == 11 && std::all_of(token.begin(), token.begin() + 4, [](char c) { return c >= 'A' && c <= 'Z'; }) &&
        token[4] == '0')
        return true;
    // A reference such as a UTR: long, with digits on both sides of the cut.
    return token.size() >= 10 && has_digit(tail) && has_digit(head);
}

// What the seam's own marks and the fixed shapes of narrations tell: -1 no
// blank (a joining mark, a field that holds none), 1 a blank (the next line
// starts a blank in; a line short of the count where lines are cut by a
// count), 0 when they cannot tell.
int seam_by_marks(const std::string& dst, const Piece& prev, const Piece& piece, const WrapRule& rule)
{
    if (joins_tight(dst.back()) || joins_tight(piece.text.front())) return -1;
    if (seam_in_unbroken_field(dst, piece.text)) return -1;
    if (piece.lead || prev.trail) return 1;
    if (rule.count && cut_length(prev) < rule.count) return 1;
    return 0;
}

// Appends the next line's piece of a narration to dst. A joining mark at the
// seam, or a field of a fixed shape that holds no blank, joins without one; a
// next line that starts one blank in, or where the document cuts its lines at
// a count of characters, a line short of it, keeps one. A full line of such a
// document is cut inside a word unless the statement prints the two halves as
// words of their own. Elsewhere the row's geometry; where it cannot tell, the
// form the statement (or the party ledgers) prints elsewhere; where nothing is
// known, as the statement's other such seams are joined, and where they tell
// nothing either, a blank that guessed records ("PAT IL").
void join_piece(std::string& dst, Piece& prev, const Piece& piece, const WrapRule& rule, const Words& words,
                std::vector<std::string>& guessed)
{
    if (piece.text.empty()) return;
    if (dst.empty()) {
        dst = piece.text;
        prev = piece;
        return;
    }
    bool blank = true;
    const double w = advance(prev);
    const double room = rule.right - prev.x_right;
    int known = 0;
    if (const int marked = seam_by_marks(dst, prev, piece, rule); marked != 0) {
        blank = marked > 0;
    } else if (rule.count) {
        // A full line: where lines are cut at the count whatever the words,
        // inside a word; where they wrap at blanks within it, unless the
        // statement prints the two halves as words of their own.
        known = rule.every_count ? 0 : join_by_words(prev.text, piece.text, words);
        blank = known > 0;
    } else if (seam_by_geometry(prev, piece, rule) > 0) {
        blank = true;
    } else if (rule.learnt && (known = join_by_words(prev.text, piece.text, words)) != 0) {
        blank = known > 0;
    } else if (rule.learnt && rule.cuts_words && (!rule.by_words || longer_than_cell(prev, piece, rule))) {
        blank = false;
    } else if (rule.learnt && rule.by_words &&
               prev.text.find_first_of(rule.breaks_at_marks ? " /-" : " ") == std::string::npos &&
               longer_than_cell(prev, piece, rule) && cell_of(rule, prev.page).second - prev.x_right < 1.5 * std::max(w, advance(piece))) {
        // A line of one word, with nowhere to break it (a blank, or a slash or
        // hyphen where the document breaks after them), that fills the cell
        // where lines break at blanks: a word too long for the cell, cut where
        // the cell ends.
        blank = false;
    } else if (rule.learnt && rule.by_words && prev.text.find(' ') != std::string::npos &&
               longer_than_cell(prev, piece, rule) &&
               cell_of(rule, prev.page).second - prev.x_right < 1.5 * std::max(w, advance(piece))) {
        // A full line of more words whose last one, with the next line's first,
        // is too long for a line: begun where the line had room and cut where
        // it is full.
        blank = false;
    } else if (rule.right_trusted) {
        blank = !(room < 0.5 * w);
    } else if (w > 0 && room >= 1.5 * w) {
        blank = true;
    } else if (!rule.keeps_blanks) {
        // Nothing tells, not even how the statement's other such seams are
        // joined: a blank, recorded as guessed.
        guessed.push_back(std::string(last_word(dst)) + " " + std::string(first_word(piece.text)));
    }
    if (blank) dst += ' ';
    dst += piece.text;
    prev = piece;
}

}

void mark_leads(TxnParts& parts)
{
    for (Piece LineParts::*part : {&LineParts::a, &LineParts::b}) {
        std::map<int, std::map<int64_t, int>> starts;   // by page, in quarter points
        for (const std::vector<LineParts>& lines : parts) {
            bool first = true;
            for (const LineParts& lp : lines) {
                const Piece& piece = lp.*part;
                if (piece.text.empty()) continue;
                if (!first && std::isfinite(piece.x)) ++starts[piece.page][std::llround(std::clamp(piece.x, -1e9, 1e9) * 4)];
                first = false;
            }
        }
        std::map<int, double> start;
        for (const auto& [page, at] : starts) {
            int most = 0;
            for (const auto& [x, n] : at)
                if (n > most && n >= 3) {
                    most = n;
                    start[page] = static_cast<double>(x) / 4;
                }
        }
        for (std::vector<LineParts>& lines : parts) {
            bool first = true;
            for (LineParts& lp : lines) {
                Piece& piece = lp.*part;
                if (piece.text.empty()) continue;
                const auto it = start.find(piece.page);
                piece.lead = !first && it != start.end() && starts_a_blank_in(piece, it->second);
                first = false;
            }
        }
    }
}

Joins learn_joins(const TxnParts& parts, const std::vector<std::string>& names)
{
    std::vector<Piece> wrapped_a, wrapped_b, open_a, open_b, lines_a, lines_b;
    Words words;
    for (const std::string& name : names) count_words(words, name, false, false);
    for (const std::vector<LineParts>& lines : parts)
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The next line of the part, nullptr when none.
            auto followed = [&](Piece LineParts::*part) -> const Piece* {
                for (std::size_t j = i + 1; j < lines.size(); ++j)
                    if (!(lines[j].*part).text.empty()) return &(lines[j].*part);
                return nullptr;
            };
            auto follows = [&](Piece LineParts::*part) {
                for (std::size_t j = 0; j < i; ++j)
                    if (!(lines[j].*part).text.empty()) return true;
                return false;
            };
            for (Piece LineParts::*part : {&LineParts::a, &LineParts::b}) {
                const Piece& piece = lines[i].*part;
                if (piece.text.empty()) continue;
                const Piece* next = followed(part);
                count_words(words, piece.text, follows(part), next != nullptr);
                (part == &LineParts::a ? lines_a : lines_b).push_back(piece);
                if (!next) continue;
                (part == &LineParts::a ? wrapped_a : wrapped_b).push_back(piece);
                if (!joins_tight(piece.text.back()) && !joins_tight(next->text.front()))
                    (part == &LineParts::a ? open_a : open_b).push_back(piece);
            }
        }
    WrapRule rule_a = learn_wraps(wrapped_a, open_a, lines_a), rule_b = learn_wraps(wrapped_b, open_b, lines_b);
    // A seam its marks show to be a blank (a line short of the count, or the
    // next starting a blank in) has whole words on either side.
    for (auto [part, rule] : {std::pair{&LineParts::a, &rule_a}, std::pair{&LineParts::b, &rule_b}})
        for (const std::vector<LineParts>& lines : parts) {
            const Piece* prev = nullptr;
            for (const LineParts& lp : lines) {
                const Piece& piece = lp.*part;
                if (piece.text.empty()) continue;
                if (prev && seam_by_marks(prev->text, *prev, piece, *rule) > 0) {
                    const std::string_view a = last_word(prev->text), b = first_word(piece.text);
                    if (!a.empty() && !b.empty() && a.find('@') == std::string_view::npos && b.find('@') == std::string_view::npos) {
                        ++words[folded(a)];
                        ++words[folded(b)];
                    }
                }
                prev = &piece;
            }
        }
    // Whether the document cuts inside words: the seams its own words decide.
    for (auto [part, rule] : {std::pair{&LineParts::a, &rule_a}, std::pair{&LineParts::b, &rule_b}}) {
        int joined = 0, apart = 0;
        for (const std::vector<LineParts>& lines : parts) {
            const Piece* prev = nullptr;
            for (const LineParts& lp : lines) {
                const Piece& piece = lp.*part;
                if (piece.text.empty()) continue;
                if (prev && seam_by_marks(prev->text, *prev, piece, *rule) == 0 && !rule->count &&
                    seam_by_geometry(*prev, piece, *rule) == 0 &&
                    (!rule->by_words || longer_than_cell(*prev, piece, *rule))) {
                    const int v = join_by_words(prev->text, piece.text, words);
                    joined += v == -1 ? 1 : 0;
                    apart += v > 0 ? 1 : 0;
                }
                prev = &piece;
            }
        }
        rule->cuts_words = joined > apart;
        rule->keeps_blanks = apart > joined;
    }
    return Joins{std::move(rule_a), std::move(rule_b), std::move(words)};
}

void join_lines(const std::vector<LineParts>& lines, const Joins& joins, std::string& na, std::string& nb,
                std::vector<std::string>& guessed)
{
    Piece prev_a, prev_b;
    for (const LineParts& lp : lines) {
        join_piece(na, prev_a, lp.a, joins.a, joins.words, guessed);
        join_piece(nb, prev_b, lp.b, joins.b, joins.words, guessed);
    }
}

}
