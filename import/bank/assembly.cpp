// Row assembly: which lines belong to which transaction (wrapped narrations,
// lines printed above a date line), learnt from the document's own spacing,
// and the row made of each transaction: date, narration, reference, the
// printed amount and balance. Comparisons are strict, as the layouts are
// learnt from exact gaps.
#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <unordered_map>

#include "import/bank/reading.h"
#include "import/bank/values.h"
#include "import/bank/words.h"
#include "util/dates.h"

namespace bank {

namespace {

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
    double first_w = 0;   // the width of its first word (cell) and of its last
    double last_w = 0;
    double size = 0;
    int page = 0;
    bool justified = false;   // its blanks stretched to fill the cell: it ends where a blank was
    bool lead = false;        // it starts a blank in from where the narration's lines start: a blank was cut before it
};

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

// How the narrations of a document were wrapped, learnt from the lines that
// another line of the same narration follows. A line cut inside a word is full:
// it ends where the column ends (within half a glyph), or, where lines are cut
// by a count of characters, it has that count; a line cut at a blank ends short.
struct WrapRule {
    double right = -1e18;         // the rightmost end of a wrapped line
    bool right_trusted = false;   // many wrapped lines end there: lines are cut when full
    std::size_t count = 0;        // characters of a full line when lines are cut by count; 0 when not
    bool every_count = false;     // and cut there whatever the words: a blank there shows as one
    // The cell of each page: from the leftmost start to the widest line of the
    // column there; pages with too few lines take the whole document's.
    std::map<int, std::pair<double, double>> cells;
    std::pair<double, double> cell{1e18, -1e18};
    bool by_words = false;        // lines break at blanks: a cut line is short by the word that did not fit
    bool breaks_at_marks = false; // and after slashes and hyphens, lines ending there short of the cell
    bool learnt = false;          // enough wrapped lines to tell the above
    // Of the seams the statement's words decide (where the words across them are
    // longer than a line, when lines break at blanks), most are cut inside a word.
    bool cuts_words = false;
    bool keeps_blanks = false;    // most keep a blank
};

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

// Words as the statement prints them whole (not at the end of a wrapped line
// nor at the start of the next), with how often.
using Words = std::unordered_map<std::string, int>;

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
// 1 when the line before was cut at a blank, 0 when it cannot tell. A justified
// line ends where a blank was. Even a wide glyph would have fitted where the
// line ends: not cut inside a word. Where lines break at blanks, a word that
// fits the cell is never cut, and a cut one fills its line to within a glyph.

int seam_by_geometry(const Piece& prev, const Piece& piece, const WrapRule& rule)
{
    const auto [cell_left, cell_right] = cell_of(rule, prev.page);
    const double size = prev.size > 0 ? prev.size : piece.size;
    if (!rule.learnt || !(cell_right > cell_left) || !(size > 0)) return 0;
    if (prev.justified) return 1;
    const double room = cell_right - prev.x_right;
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
    if (piece.lead) return 1;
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

// The column of references: where the date lines print a long token with
// digits (a cheque number, a UTR, a UPI reference) at one place, left of the
// amounts and away from the start of the narration. Everything printed there
// is a reference, whatever its letters.
struct RefColumn {
    bool found = false;
    double x = 0;
    double size = 0;
    bool holds(const Cell& c) const { return c.x > x - 0.5 * size && c.x < x + size; }
};

bool reference_token(const std::string& t)
{
    int digits = 0;
    for (char ch : t) digits += ch >= '0' && ch <= '9' ? 1 : 0;
    return t.size() >= 6 && digits >= 4 && !has_blank(t);
}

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

// A glyph's width in a sans-serif font, in ems, by its kind: enough to tell
// where in a cell of letters and digits a run of them began.
double glyph_em(char c)
{
    if (c >= '0' && c <= '9') return 0.556;
    if (c >= 'A' && c <= 'Z') return c == 'I' ? 0.278 : c == 'M' || c == 'W' ? 0.833 : 0.667;
    if (c >= 'a' && c <= 'z') return c == 'i' || c == 'j' || c == 'l' ? 0.222 : c == 'm' || c == 'w' ? 0.833 : 0.5;
    return c == ' ' || c == '/' || c == '.' || c == ',' ? 0.278 : 0.5;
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

// A row the producer broke across pages (a word processor's table) goes on
// at the top of the next page, under the repeated column headings and above
// the lines of that page's first transaction: those lines, all text left of
// the amounts, move to the end of the page before, to its last transaction.
// Where the headings are not repeated and no row has lines above its date
// line (rows_above false), the lines from the page's top that start where
// the row's narration starts are its.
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
        // The row went on to the page's foot: the text lines below its own are its.
        if (!found.empty() && !prev.lines.empty())
            for (std::size_t i = static_cast<std::size_t>(prev.lines.back()) + 1; i < before.size(); ++i) {
                const Line& line = before[i];
                bool left = is_text_line(line, xa);
                for (const Cell& c : line.cells) left = left && c.kind == text_cell && c.x_right < xa;
                if (!left) break;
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

// Justified narrations: a line filled to its cell's end by stretching its
// blanks evenly, wider than the gap that parts two columns. stretched[k] is
// set for each cell joined to the one before it by such a blank: three or more
// words a line at equal gaps, or two whose second ends where the justified
// lines of the document end (right_edge, learnt from the others).
constexpr double even_gap = 0.3;   // points a stretched blank may differ by

std::vector<bool> stretched_blanks(const std::vector<Cell>& cells, double xa, const RefColumn& refs,
                                   double right_edge, double* end = nullptr)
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

std::vector<Row> assemble_rows(Pages& pages, std::vector<Txn>& txns, Learnt& learnt,
                               const std::vector<std::string>& names)
{
    // The leftmost amount.
    double xa = 0;
    bool any_amount = false;
    for (const Txn& txn : txns)
        for (const Cell& a : txn.amounts)
            if (!any_amount || a.x < xa) {
                xa = a.x;
                any_amount = true;
            }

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
    bool rows_above = m_above > 0;
    for (int n : first_above) rows_above = rows_above || n > 0;
    take_page_continuations(pages, txns, xa, t_gap, rows_above);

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
    learnt = Learnt{t_gap, m_above, b_most, xn, xa};

    // The narration pieces of every line, and the references. A column of
    // references (cheque numbers, UTRs with letters and digits), learnt from
    // the date lines, gives each row its reference, the lines of a wrapped one
    // joined. Without one, a number left of the narration column or standing
    // alone between the narration and the amounts is the row's reference: the
    // first such of a transaction is kept.
    struct LineParts {
        Piece a, b;
        std::string reference;
    };
    const RefColumn ref_column = learn_reference_column(pages, txns, xn, xa);
    split_at_reference_column(pages, txns, ref_column);
    std::vector<std::vector<LineParts>> parts(txns.size());
    std::vector<std::string> references(txns.size());
    // A reference never reads as an amount (a total's, or one printed out of its column).
    auto reference_like = [](const std::string& t) {
        StatementAmount a;
        return !letters_at_least(t, 2) && t.size() > 5 && !has_blank(t) && !parse_statement_amount(t, a);
    };
    // Where the justified lines of three words or more end, the most often.
    std::map<int64_t, int> justified_ends;
    for (const Txn& txn : txns)
        for (int li : txn.lines) {
            double end = -1e18;
            stretched_blanks(pages[txn.page][li].cells, xa, ref_column, -1e18, &end);
            if (end > -1e17 && std::isfinite(end)) ++justified_ends[static_cast<int64_t>(std::lround(std::clamp(end, -1e15, 1e15) / even_gap))];
        }
    double right_edge = -1e18;
    for (int most = 2; const auto& [at, n] : justified_ends)
        if (n > most) {
            most = n;
            right_edge = static_cast<double>(at) * even_gap;
        }
    for (std::size_t t = 0; t < txns.size(); ++t) {
        const Txn& txn = txns[t];
        std::string& reference = references[t];
        for (int li : txn.lines) {
            const Line& line = pages[txn.page][li];
            LineParts lp;
            std::vector<Piece> pieces;
            double p = -1e9, ref_end = -1e9;
            const std::vector<bool> stretched = stretched_blanks(line.cells, xa, ref_column, right_edge);
            for (std::size_t ci = 0; ci < line.cells.size(); ++ci) {
                const Cell& c = line.cells[ci];
                if (c.kind != text_cell) {
                    p = -1e9;
                    continue;
                }
                StatementAmount money;
                if (ref_column.found && (ref_column.holds(c) || c.x - ref_end < 0.7 * c.size) &&
                    !parse_statement_amount(c.text, money)) {
                    if (!is_blank_amount(c.text) || all_digits(c.text)) {
                        if (!lp.reference.empty()) lp.reference += ' ';
                        lp.reference += c.text;
                        ref_end = c.x_right;
                    }
                    p = -1e9;
                    continue;
                }
                // A word after a space glyph: one narration, however wide the blank.
                // A number there may be the next column's, after a trailing blank.
                const bool spaced = c.after_blank && ci > 0 && p == line.cells[ci - 1].x_right &&
                                    !reference_token(c.text) && !all_digits(c.text);
                const bool joined = !pieces.empty() && (c.x - p < 1.6 * c.size || stretched[ci] || spaced);
                if (is_blank_amount(c.text) &&
                    !(is_word_not_amount(c, xa) && (joined || (c.x > xn - c.size && c.x < xn + 70.0))))
                    continue;
                if ((c.x < xn - 2.5 * c.size && !letters_at_least(c.text, 2)) ||
                    (c.x_right <= xn && reference_like(c.text))) {
                    if (!ref_column.found && reference.empty() && reference_like(c.text)) reference = c.text;
                    p = -1e9;
                    continue;
                }
                if (li == txn.line && c.x >= xa - 1.0) continue;
                const double width = c.x_right - c.x;
                if (joined) {
                    if ((stretched[ci] || spaced) && c.x - p > 0.7 * c.size) pieces.back().justified = true;
                    pieces.back().text += ' ';
                    pieces.back().text += c.text;
                    pieces.back().x_right = c.x_right;
                    pieces.back().last_w = width;
                } else {
                    pieces.push_back(Piece{c.x, c.x_right, c.text, width, width, c.size, txn.page});
                }
                p = c.x_right;
            }
            for (Piece& piece : pieces) {
                if (lp.a.text.empty() && lp.b.text.empty() && piece.x < xn + 70.0) {
                    lp.a = std::move(piece);
                } else if (!ref_column.found && reference.empty() && reference_like(piece.text)) {
                    reference = std::move(piece.text);
                } else if (lp.b.text.empty()) {
                    lp.b = std::move(piece);
                } else {
                    lp.b.text += ' ' + piece.text;
                    lp.b.x_right = piece.x_right;
                    lp.b.last_w = piece.last_w;
                }
            }
            parts[t].push_back(std::move(lp));
        }
        // A reference wrapped in its cell is joined as it was cut: without a blank.
        if (ref_column.found)
            for (const LineParts& lp : parts[t]) reference += lp.reference;
    }

    // Which lines start a blank in from where the narrations' next lines
    // start the most often on their page.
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

    // How the narrations were wrapped, from the lines another line follows,
    // and the words they print whole.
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
            join_piece(na, prev_a, lp.a, rule_a, words, row.guessed_blanks);
            join_piece(nb, prev_b, lp.b, rule_b, words, row.guessed_blanks);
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
