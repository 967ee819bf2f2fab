// parse_statement: lines and cells of every page, heading and transaction
// lines, the order and years of the rows, the finishing steps and the head of
// the statement. Row assembly and directions live in their own files.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "import/bank/assembly.h"
#include "import/bank/reading.h"
#include "import/bank/values.h"
#include "import/pdf/font.h"
#include "import/pdf/limits.h"
#include "import/pdf/text_rows.h"
#include "platform/clock.h"
#include "platform/regex.h"
#include "util/dates.h"
#include "util/text.h"

namespace bank {

namespace {

const char* const heading_words[] = {"date", "narration", "description", "particulars", "remarks", "details",
                                     "debit", "credit", "withdrawal", "withdrawals", "withdrawl", "deposit",
                                     "deposits", "balance", "cheque", "chq", "chq.no", "ref", "txn", "value",
                                     "amount", "transaction", "tran", "sr", "s.no", "closing"};

struct BankPrefix {
    const char* prefix;
    const char* name;
};

const BankPrefix bank_prefixes[] = {
    {"SBIN", "State Bank of India"}, {"HDFC", "HDFC Bank"}, {"ICIC", "ICICI Bank"}, {"BARB", "Bank of Baroda"},
    {"RMGB", "Rajasthan Gramin Bank"}, {"PUNB", "Punjab National Bank"}, {"UBIN", "Union Bank of India"},
    {"CNRB", "Canara Bank"}, {"BKID", "Bank of India"}, {"UTIB", "Axis Bank"}, {"KKBK", "Kotak Mahindra Bank"},
    {"YESB", "Yes Bank"}, {"IDFB", "IDFC First Bank"}, {"INDB", "IndusInd Bank"}, {"AUBL", "AU Small Finance Bank"},
    {"ESFB", "Equitas Small Finance Bank"}, {"BGGB", "Baroda Gujarat Gramin Bank"}, {"IOBA", "Indian Overseas Bank"},
    {"IDIB", "Indian Bank"}, {"CBIN", "Central Bank of India"}, {"MAHB", "Bank of Maharashtra"},
    {"UCBA", "UCO Bank"}, {"PSIB", "Punjab & Sind Bank"}, {"FDRL", "Federal Bank"}, {"BDBL", "Bandhan Bank"},
    {"RATN", "RBL Bank"}, {"IBKL", "IDBI Bank"}, {"KARB", "Karnataka Bank"}, {"SIBL", "South Indian Bank"},
    {"JAKA", "J&K Bank"}, {"PYTM", "Paytm Payments Bank"}, {"AIRP", "Airtel Payments Bank"},
    {"ARBL", "Aryavart Bank"}, {"BRGB", "Baroda Rajasthan Kshetriya Gramin Bank"}};

bool is_heading_word(std::string_view t)
{
    while (!t.empty() && (t.back() == ')' || t.back() == '.' || t.back() == ':')) t.remove_suffix(1);
    if (!t.empty() && t.front() == '(') t.remove_prefix(1);
    if (t.size() > 11) return false;   // the longest heading word
    char l[12] = {};
    for (std::size_t i = 0; i < t.size(); ++i) l[i] = (t[i] >= 'A' && t[i] <= 'Z') ? char(t[i] + 32) : t[i];
    const std::string_view folded(l, t.size());
    for (const char* w : heading_words)
        if (folded == w) return true;
    return false;
}

// Cuts text to the characters a Classic form's field takes; true when it was longer.
bool cut_to_form_length(std::string& text)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++chars > form_text_length) {
            text.resize(i);
            return true;
        }
    }
    return false;
}

// No control character is kept, and any white space is one blank.
void plain_text(std::string& text)
{
    pdf::plain_glyph_text(text);
    if (!text.empty() && text[0] == '\0') text.clear();
    const std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
}

bool starts_with(const std::string& s, std::string_view w) { return s.compare(0, w.size(), w) == 0; }

bool ends_with(const std::string& s, std::string_view w)
{
    return s.size() >= w.size() && s.compare(s.size() - w.size(), w.size(), w) == 0;
}

// A page's total, a balance carried to or brought from another page, or a
// note that the statement goes on: never part of a transaction.
bool is_page_total(const Line& line)
{
    int letters = 0;   // every phrase below has two letters at least
    for (const Cell& c : line.cells) letters += letter_count(c.text);
    if (letters < 2) return false;
    std::string text;
    bool amount = false;
    StatementAmount a;
    for (const Cell& c : line.cells) {
        if (!text.empty()) text += ' ';
        text += lower(c.text);
        for (std::size_t i = 0, j; i < c.text.size() && !amount; i = j + 1) {
            j = std::min(c.text.find(' ', i), c.text.size());
            amount = parse_statement_amount(std::string_view(c.text).substr(i, j - i), a);
        }
    }
    std::size_t from = 0;
    while (from < text.size() && !(text[from] >= 'a' && text[from] <= 'z')) ++from;
    text.erase(0, from);
    for (const char* w : {"carried forward", "carried over", "brought forward", "balance carried", "balance brought",
                          "balance c/f", "balance b/f", "c/f", "b/f", "continued", "contd"})
        if (starts_with(text, w)) return true;
    for (const char* w : {"carried forward", "brought forward", "continued", "contd", "contd.", "c/f", "b/f"})
        if (ends_with(text, w) && letter_count(text) < 40) return true;
    if (amount)
        for (const char* w : {"page total", "total", "sub total", "subtotal", "grand total"})
            if (starts_with(text, w)) return true;
    return false;
}

// A line that says only which page it is ("Page 2 of 7", "Page No. 3", "page 2/7"):
// the page's, wherever it stands.
bool is_page_number(const Line& line)
{
    std::string text;
    for (const Cell& c : line.cells) text += ' ' + lower(c.text);
    std::vector<std::string> words;
    std::string word;
    for (char ch : text + ' ') {
        if (ch == ' ' || ch == '\t' || ch == ':' || ch == '/' || ch == '-') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
            if (ch == '/') words.push_back("of");
        } else {
            word += ch;
        }
    }
    std::size_t i = 0;
    if (i == words.size() || (words[i] != "page" && words[i] != "pg" && words[i] != "pg.")) return false;
    ++i;
    if (i < words.size() && (words[i] == "no" || words[i] == "no." || words[i] == "number")) ++i;
    if (i == words.size() || !all_digits(words[i]) || words[i].size() > 5) return false;
    ++i;
    if (i == words.size()) return true;
    return words[i] == "of" && i + 2 == words.size() && all_digits(words[i + 1]) && words[i + 1].size() <= 5;
}

// Whether a cell of the line prints an amount whose right edge lies among the
// amounts of the rows (xa, the leftmost amount, on).
bool has_money(const Line& line, double xa)
{
    StatementAmount a;
    for (const Cell& c : line.cells)
        if (c.x_right > xa && parse_statement_amount(c.text, a)) return true;
    return false;
}

bool says_total(const Line& line)
{
    for (const Cell& c : line.cells) {
        const std::string l = lower(c.text);
        if (l == "total" || l == "total:" || l == "totals" || l == "total(s)") return true;
    }
    return false;
}

// A line's text as it repeats from page to page: lower case, every digit '#'.
std::string line_shape(const Line& line)
{
    std::string out;
    for (const Cell& c : line.cells) {
        if (!out.empty()) out += ' ';
        for (char ch : lower(c.text)) out += (ch >= '0' && ch <= '9') ? '#' : ch;
    }
    return out;
}

// Marks the lines that belong to the page rather than to a transaction: page
// totals and the like, and lines printed at the same height on every page
// that has transactions (a page number, a bank's footer), looked for among the
// few lines below the last transaction of each page. Above the first one the
// column headings already stop a transaction's lines.
void mark_furniture(Pages& pages, const std::vector<Txn>& txns)
{
    std::vector<int> first(pages.size(), -1), last(pages.size(), -1);   // transaction lines of each page
    std::vector<std::vector<bool>> is_txn(pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) is_txn[p].assign(pages[p].size(), false);
    for (const Txn& t : txns) {
        const std::size_t p = static_cast<std::size_t>(t.page);
        is_txn[p][static_cast<std::size_t>(t.line)] = true;
        if (first[p] < 0 || t.line < first[p]) first[p] = t.line;
        last[p] = std::max(last[p], t.line);
    }
    double xa = 1e18;   // the leftmost amount
    for (const Txn& t : txns)
        for (const Cell& a : t.amounts) xa = std::min(xa, a.x);
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (std::size_t i = 0; i < pages[p].size(); ++i) {
            Line& line = pages[p][i];
            if (is_txn[p][i] || line.heading || line.cells.empty()) continue;
            // A line with amounts in the amounts' columns and no date of its own
            // (a transaction total, a closing line) below the page's rows, or
            // that calls itself a total.
            const bool money = has_money(line, xa);
            if (is_page_total(line) || is_page_number(line) || (money && static_cast<int>(i) > last[p]) ||
                (money && says_total(line)))
                line.furniture = true;
        }

    int with_txns = 0;
    for (int f : first) with_txns += f >= 0 ? 1 : 0;
    if (with_txns < 2) return;
    constexpr int near = 12;
    struct Candidate {
        std::size_t page, line;
        std::string shape;
        long y;
    };
    std::vector<Candidate> candidates;
    std::map<std::pair<std::string, long>, std::set<std::size_t>> seen;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (first[p] < 0) continue;
        const int n = static_cast<int>(pages[p].size());
        for (int i = 0; i < n; ++i) {
            if (!(i > last[p] && i <= last[p] + near)) continue;
            const Line& line = pages[p][static_cast<std::size_t>(i)];
            if (line.heading || line.cells.empty() || !std::isfinite(line.y)) continue;
            Candidate c{p, static_cast<std::size_t>(i), line_shape(line),
                        static_cast<long>(std::lround(std::clamp(line.y, -1e9, 1e9)))};
            seen[{c.shape, c.y}].insert(p);
            candidates.push_back(std::move(c));
        }
    }
    for (const Candidate& c : candidates) {
        std::set<std::size_t> on;
        for (long dy = -1; dy <= 1; ++dy)
            if (auto it = seen.find({c.shape, c.y + dy}); it != seen.end()) on.insert(it->second.begin(), it->second.end());
        if (static_cast<int>(on.size()) >= with_txns) pages[c.page][c.line].furniture = true;
    }
}

// Words a heading's second line adds to the first ("Value" over "Date",
// "Withdrawal" over "Amt.", "Chq." over "No.").
bool is_heading_part(std::string_view t)
{
    if (is_heading_word(t)) return true;
    static const char* const parts[] = {"no", "no.", "amt", "amt.", "dt", "dt.", "rs", "rs.", "(rs)", "(rs.)", "inr",
                                        "(inr)", "number", "num", "dr/cr", "cr/dr", "type", "mode", "id", "code",
                                        "ref.no", "ref.no.", "(dr)", "(cr)", "/", "&"};
    const std::string l = lower(std::string(t));
    for (const char* w : parts)
        if (l == w) return true;
    return false;
}

bool overlaps(const Cell& c, const Line* line)
{
    if (line)
        for (const Cell& h : line->cells)
            if (c.x < h.x_right + c.size && c.x_right > h.x - c.size) return true;
    return false;
}

// A line right above or below a heading line, close to it, that holds only
// heading words, each standing over or under a cell of the heading or of the
// line on its other side (a heading of one line centred between "Value" and
// "Date"): the heading's other line.
bool is_heading_tail(const Line& line, const Line& heading, const Line* beyond)
{
    if (line.cells.empty() || heading.cells.empty()) return false;
    double size = 0;
    bool word = false;
    for (const Cell& c : line.cells) {
        if (!is_heading_part(c.text)) return false;
        word = word || is_heading_word(c.text);
        size = std::max(size, c.size);
        if (!overlaps(c, &heading) && !overlaps(c, beyond)) return false;
    }
    if (!word)
        // Only words that add to a heading ("Type" under "Tran"): each under one
        // of its cells.
        for (const Cell& c : line.cells)
            if (!overlaps(c, &heading)) return false;
    return std::fabs(line.y - heading.y) < 2.0 * size;
}

bool is_heading_line(const Line& line)
{
    int headings = 0;
    StatementAmount a;
    for (const Cell& c : line.cells) {
        if (parse_statement_amount(c.text, a)) return false;
        if (is_heading_word(c.text)) ++headings;
    }
    return headings >= 2;
}

// Two dates printed close together (a transaction date and its value date)
// can come as one cell: "10 Apr 2026" and "10 Apr 2026" give the cells "10",
// "Apr", "202610", "Apr", "2026", and "10/04/2026" twice one cell. Such a
// cell is cut in two where the first date ends, each part with its share of
// the cell's width.
void split_glued_dates(Line& line)
{
    std::vector<Cell>& cells = line.cells;
    for (std::size_t i = 0; i < cells.size() && i < 8; ++i) {
        const std::string& t = cells[i].text;
        std::size_t cut = 0;
        if (t.size() >= 5 && t.size() <= 6 && all_digits(t) && i > 0 && i + 1 < cells.size() &&
            month_from_name(cells[i - 1].text) && is_month_word(cells[i - 1].text) &&
            month_from_name(cells[i + 1].text) && is_month_word(cells[i + 1].text)) {
            cut = 4;
        } else if (t.size() >= 12 && t.size() <= 24) {
            StatementDate a, b;
            for (std::size_t k = 6; k + 4 <= t.size() && cut == 0; ++k)
                if (parse_statement_date(std::string_view(t).substr(0, k), a) && !a.no_year &&
                    parse_statement_date(std::string_view(t).substr(k), b) && !b.no_year)
                    cut = k;
        }
        if (cut == 0) continue;
        Cell right = cells[i];
        const double x_cut = cells[i].x + (cells[i].x_right - cells[i].x) * static_cast<double>(cut) /
                                              static_cast<double>(t.size());
        right.text = t.substr(cut);
        right.x = x_cut;
        right.after_blank = false;
        right.first_w = 0;
        cells[i].text.resize(cut);
        cells[i].x_right = x_cut;
        cells.insert(cells.begin() + static_cast<long>(i) + 1, std::move(right));
        ++i;
    }
}

// The year printed right after a date without one ("01 May" "26"): the cell
// at i, two or four digits a blank's width after the date's last cell, when
// the day exists in it; 0 when there is none.
int year_after(const std::vector<Cell>& cells, std::size_t i, int no_year_date)
{
    if (i == 0 || i >= cells.size()) return 0;
    const Cell& c = cells[i];
    if (!all_digits(c.text) || (c.text.size() != 2 && c.text.size() != 4) || !(c.x - cells[i - 1].x_right < 0.8 * c.size))
        return 0;
    int year = std::stoi(c.text);
    if (year < 100) year += 2000;
    const int date = year * 10000 + no_year_date % 10000;
    return year >= 1990 && year <= 2099 && is_valid_date(date) ? date : 0;
}

// A rule drawn with characters: three or more of dashes, underscores, equals
// signs, dots, tildes, asterisks or box-drawing lines, and nothing else.
bool is_rule(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) {
        const char c = text[i];
        if (c == '-' || c == '_' || c == '=' || c == '.' || c == '~' || c == '*') {
            ++i;
        } else if (text.substr(i, 2) == "\xE2\x94" || text.substr(i, 2) == "\xE2\x95" ||
                   text.substr(i, 3) == "\xE2\x80\x93" || text.substr(i, 3) == "\xE2\x80\x94" ||
                   text.substr(i, 3) == "\xE2\x80\x95") {
            // U+2500-U+257F box drawing, en and em dashes, the horizontal bar.
            if (i + 3 > text.size()) return false;
            i += 3;
        } else {
            return false;
        }
    }
    return n >= 3;
}

// Finds the date of a transaction line and the kinds of its cells; false (all
// cells text again) when it is not one.
bool read_transaction_line(Line& line, double page_width, Txn& txn)
{
    std::vector<Cell>& cells = line.cells;
    const std::size_t n = cells.size();
    std::size_t first = 0, count = 0;
    StatementDate date;
    for (std::size_t i = 0; i < 4 && i < n && count == 0; ++i) {
        for (std::size_t k = 3; k >= 1; --k) {
            if (i + k > n) continue;
            std::string joined = cells[i].text;
            for (std::size_t j = i + 1; j < i + k; ++j) joined += " " + cells[j].text;
            if (parse_statement_date(joined, date)) {
                first = i;
                count = k;
                break;
            }
        }
        if (count == 0 && (cells[i].text.size() > 14 || letter_count(cells[i].text) > 4)) return false;
    }
    if (count == 0) return false;
    if (page_width != 0 && cells[first].x > 0.45 * page_width) return false;
    if (date.no_year)
        if (const int d = year_after(cells, first + count, date.date)) {
            date.date = d;
            date.no_year = false;
            ++count;
        }
    for (std::size_t i = first; i < first + count; ++i) cells[i].kind = date_cell;
    for (std::size_t i = 0; i < first; ++i)
        if (all_digits(cells[i].text) && cells[i].text.size() < 7) cells[i].kind = ignored_cell;
    txn.amounts.clear();
    for (std::size_t j = first + count; j < n; ++j) {
        Cell& c = cells[j];
        StatementDate d;
        StatementAmount a;
        if (parse_statement_date(c.text, d) && !d.no_year) {
            c.kind = date_cell;
        } else if (j + 2 < n && parse_statement_date(c.text + " " + cells[j + 1].text + " " + cells[j + 2].text, d) &&
                   !d.no_year) {
            // A value date of three words ("10 Apr 2026").
            for (std::size_t k = j; k < j + 3; ++k) cells[k].kind = date_cell;
            j += 2;
        } else if (j + 1 < n && parse_statement_date(c.text + " " + cells[j + 1].text, d)) {
            c.kind = date_cell;
            cells[j + 1].kind = date_cell;
            ++j;
            if (d.no_year && year_after(cells, j + 1, d.date)) cells[++j].kind = date_cell;
        } else if (c.text.size() >= 2 && c.text.back() == '-' &&
                   parse_statement_date(std::string_view(c.text).substr(0, c.text.size() - 1), d) && d.no_year) {
            c.kind = date_cell;
        } else if (parse_statement_amount(c.text, a)) {
            c.kind = amount_cell;
            c.amount = a.paise;
            c.side = a.side;
            // A currency word drawn apart right before the amount is its own:
            // close to it, or standing alone at the start of the amount's column.
            if (j > first + count && cells[j - 1].kind == text_cell && is_currency_word(cells[j - 1].text)) {
                const Cell& word = cells[j - 1];
                const bool alone = j - 1 == first + count || cells[j - 2].kind != text_cell ||
                                   word.x - cells[j - 2].x_right >= 1.6 * word.size;
                if (c.x - word.x_right < 3.0 * c.size || alone) cells[j - 1].kind = ignored_cell;
            }
            if (j + 1 < n) {
                Cell& mark = cells[j + 1];
                const std::string m = lower(mark.text);
                // A mark right after the amount is its own, also in a Dr/Cr column
                // of its own; only a mark printed against it widens it.
                if (m == "cr" || m == "dr" || m == "cr." || m == "dr.") {
                    c.side = m[0] == 'c' ? 1 : -1;
                    if (mark.x - c.x_right < 3.0 * c.size) c.x_right = mark.x_right;
                    mark.kind = ignored_cell;
                    ++j;
                }
            }
            txn.amounts.push_back(c);
        }
    }
    if (txn.amounts.empty()) {
        for (Cell& c : cells) c.kind = text_cell;
        return false;
    }
    txn.date = date.date;
    txn.no_year = date.no_year;
    return true;
}

// A date inside a narration ("INT.PD:01-04-2026 TO 30-06-2026") is text: a
// date after the first, a blank's width after a word, that does not stand
// where the value dates of the other rows stand.
void narration_dates_to_text(Pages& pages, const std::vector<Txn>& txns)
{
    struct Later {
        Line* line;
        std::size_t from, to;   // the date cells [from, to)
    };
    std::vector<Later> later;
    std::map<int64_t, int> columns;   // left x of the later dates, in steps of 3
    for (const Txn& t : txns) {
        Line& line = pages[static_cast<std::size_t>(t.page)][static_cast<std::size_t>(t.line)];
        std::vector<Cell>& cells = line.cells;
        // Groups of date cells, each a date's words standing close together, up
        // to a whole date with its year.
        auto group_end = [&](std::size_t i) {
            std::size_t j = i + 1;
            std::string text = cells[i].text;
            StatementDate d;
            while (j < cells.size() && cells[j].kind == date_cell && cells[j].x - cells[j - 1].x_right < 1.5 * cells[j].size &&
                   !(parse_statement_date(text, d) && !d.no_year))
                text += ' ' + cells[j++].text;
            return j;
        };
        std::size_t i = 0;
        while (i < cells.size() && cells[i].kind != date_cell) ++i;
        if (i == cells.size()) continue;
        for (i = group_end(i); i < cells.size(); ++i) {
            if (cells[i].kind != date_cell) continue;
            const std::size_t j = group_end(i);
            later.push_back({&line, i, j});
            if (std::isfinite(cells[i].x)) ++columns[static_cast<int64_t>(std::floor(std::clamp(cells[i].x, -1e15, 1e15) / 3.0))];
            i = j - 1;
        }
    }
    auto in_column = [&](double x) {
        int near = 0;
        const int64_t b = static_cast<int64_t>(std::floor(std::clamp(x, -1e15, 1e15) / 3.0));
        for (int64_t k = b - 2; k <= b + 2; ++k)
            if (auto it = columns.find(k); it != columns.end()) near += it->second;
        return 10 * near >= 3 * static_cast<int>(txns.size()) && near >= 3;
    };
    // Where the value dates stand in a column, a later date elsewhere is the
    // narration's, also one that starts a narration line.
    bool value_column = false;
    for (const auto& [b, n] : columns) value_column = value_column || in_column(3.0 * static_cast<double>(b) + 1.5);
    for (const Later& l : later) {
        std::vector<Cell>& cells = l.line->cells;
        const Cell& first = cells[l.from];
        if (l.from == 0 || in_column(first.x)) continue;
        const Cell& before = cells[l.from - 1];
        const double gap = first.x - before.x_right;
        // A blank's width after a word, or the same stretched blank as the
        // word's own before it (a justified line).
        const bool spaced = gap < first.size ||
                            (l.from >= 2 && cells[l.from - 2].kind == text_cell &&
                             std::fabs(gap - (before.x - cells[l.from - 2].x_right)) < 0.3);
        if (!value_column && (before.kind != text_cell || letter_count(before.text) == 0 || !spaced)) continue;
        for (std::size_t k = l.from; k < l.to; ++k) cells[k].kind = text_cell;
    }
}

// Lines above the table's heading row are the statement's head, never rows:
// a period with the opening balance ("From 01-04-2026 To 30-06-2026 Opening
// Balance : 3,14,159.20") is no transaction, and nothing is learnt from it.
// The heading row is the page's first run of heading lines that names a date,
// an amount and a text column, with a transaction below it. An opening
// balance printed so is the statement's.
void drop_lines_above_heading(std::vector<Line>& lines, std::vector<Txn>& txns, int page, Statement& st)
{
    int last = -1;
    for (const Txn& t : txns)
        if (t.page == page) last = std::max(last, t.line);
    int top = -1;
    for (int i = 0; i < last && top < 0;) {
        std::vector<const Line*> run;
        int j = i;
        for (; j < last && lines[static_cast<std::size_t>(j)].heading; ++j) run.push_back(&lines[static_cast<std::size_t>(j)]);
        if (!run.empty() && assembly::names_table(run)) top = i;
        i = std::max(j, i + 1);
    }
    if (top < 0) return;
    std::erase_if(txns, [&](const Txn& t) {
        if (t.page != page || t.line >= top) return false;
        std::vector<Cell>& cells = lines[static_cast<std::size_t>(t.line)].cells;
        std::string text;
        for (const Cell& c : cells)
            if (c.kind == text_cell) text += c.text + ' ';
        if (!st.opening_found && t.amounts.size() == 1 && is_opening_text(text)) {
            const Cell& a = t.amounts.front();
            st.opening = (a.amount < 0 ? -a.amount : a.amount) * (a.side == -1 ? -1 : 1);
            st.opening_found = true;
        }
        for (Cell& c : cells) c.kind = text_cell;
        return true;
    });
}

// Where the heading prints the value date's column before the transaction
// date's ("Value Date", "Transaction Date"), a row's date is the one under the
// transaction date's heading. A heading cell over both dates ("Txn Date /
// Value Date" in one cell) tells nothing.
void transaction_dates_before_value_dates(const std::vector<Line>& lines, std::vector<Txn>& txns, int page)
{
    enum { value = 1, posted = 2 };
    // The heading row over the page's first row: its lines right above it.
    std::size_t top = 0, bottom = 0;
    for (const Txn& t : txns)
        if (t.page == page) {
            bottom = static_cast<std::size_t>(t.line);
            break;
        }
    while (bottom > 0 && !lines[bottom - 1].heading) --bottom;
    for (top = bottom; top > 0 && lines[top - 1].heading;) --top;
    auto heading_over = [&](double x, double x_right) {
        int says = 0;
        for (std::size_t k = top; k < bottom; ++k) {
            const Line& line = lines[k];
            for (const Cell& c : line.cells) {
                if (c.x_right < x || c.x > x_right) continue;
                const std::string t = lower(c.text);
                if (t.find("value") != std::string::npos) says |= value;
                if (t.find("tran") != std::string::npos || t.find("txn") != std::string::npos ||
                    t.find("post") != std::string::npos)
                    says |= posted;
            }
        }
        return says;
    };
    for (Txn& t : txns) {
        if (t.page != page) continue;
        const std::vector<Cell>& cells = lines[static_cast<std::size_t>(t.line)].cells;
        bool first = true;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].kind != date_cell) continue;
            // The date's words standing close together, up to a whole date.
            std::size_t j = i + 1;
            std::string text = cells[i].text;
            StatementDate d;
            while (j < cells.size() && cells[j].kind == date_cell &&
                   cells[j].x - cells[j - 1].x_right < 1.5 * cells[j].size && !(parse_statement_date(text, d) && !d.no_year))
                text += ' ' + cells[j++].text;
            const int says = heading_over(cells[i].x, cells[j - 1].x_right);
            if (first && says != value) break;
            if (!first && says == posted && parse_statement_date(text, d) && !d.no_year) {
                t.date = d.date;
                t.no_year = false;
                break;
            }
            first = false;
            i = j - 1;
        }
    }
}

// Whether the rows stand newest first: the first date (as read) is later than
// the last. When some dates were printed without a year, a statement running
// over the new year would compare 28 Dec with 3 Jan of the same year 2000, so
// there the steps between rows decide: more steps back than forward.
bool printed_newest_first(const std::vector<Row>& rows, const std::vector<Txn>& txns)
{
    bool any_without_year = false;
    for (const Txn& t : txns) any_without_year = any_without_year || t.no_year;
    if (!any_without_year) return rows.front().date > rows.back().date;
    std::size_t back = 0, forward = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const int a = rows[i - 1].date % 10000, b = rows[i].date % 10000;
        if (b < a) ++back;
        else if (b > a) ++forward;
    }
    return back > forward;
}

std::string clean_narration(const std::string& narration)
{
    static const plat::Regex tail("\\s*\\d{10,}\\s+AT\\s+\\d{3,6}(\\s+[A-Za-z .]+)?\\s*$");
    return tail.replace_all(narration, "");
}

void read_head(Statement& st, const std::string& head)
{
    try {
        plat::Regex::Match m;
        plat::Regex ifsc("\\b([A-Z]{4}0[A-Z0-9]{6})\\b");
        if (ifsc.search(head, m)) st.ifsc = m.groups[1];
        plat::Regex account("(?:A/?C|Account|Acct)\\.?\\s*(?:No|Number|Num)\\.?\\s*[:.]?\\s*:?\\s*([0-9X*]{6,20})", true);
        if (account.search(head, m)) {
            st.account = m.groups[1];
        } else {
            plat::Regex number("\\b([0-9]{9,18})\\b");
            if (number.search(head, m)) st.account = m.groups[1];
        }
    } catch (const plat::RegexError&) {
        return;
    }
    if (st.ifsc.size() >= 4)
        for (const BankPrefix& b : bank_prefixes)
            if (st.ifsc.compare(0, 4, b.prefix) == 0) st.bank = b.name;
}

}

PageReader::PageReader() : read_(std::make_unique<PagesRead>()) {}
PageReader::~PageReader() = default;

void PageReader::add(const pdf::PageText& page)
{
    if (!read_) return;   // finished
    any_text = any_text || !page.pieces.empty();
    any_unread = any_unread || page.unread > 0;
    Pages& pages = read_->pages;
    std::vector<Txn>& txns = read_->txns;
    const std::size_t p = pages.size();
    pages.emplace_back();
    {
        std::vector<pdf::TextRow> rows = pdf_lines(page);
        pages[p].reserve(rows.size());
        for (pdf::TextRow& row : rows) {
            Line line;
            line.y = row.y;
            line.page = static_cast<int>(p);
            line.cells.reserve(row.cells.size());
            for (pdf::TextPiece& piece : row.cells) {
                // A rule is never text (nor a reference under the last row).
                if (is_rule(piece.text)) continue;
                line.cells.push_back(Cell{piece.x, piece.x_right, piece.y, piece.size, std::move(piece.text)});
                line.cells.back().after_blank = piece.after_blank;
                line.cells.back().blank_after = piece.blank_after;
                line.cells.back().first_w = piece.first_w;
            }
            pages[p].push_back(std::move(line));
        }
        for (std::size_t i = 0; i < pages[p].size(); ++i) {
            Line& line = pages[p][i];
            if (is_heading_line(line)) {
                line.heading = true;
                continue;
            }
            if (line.cells.empty()) continue;
            split_glued_dates(line);
            Txn txn;
            txn.page = static_cast<int>(p);
            txn.line = static_cast<int>(i);
            if (read_transaction_line(line, page.width, txn)) txns.push_back(std::move(txn));
        }
        // A heading printed over two lines: the line of it that holds a single
        // heading word ("Date" under "Value") is the heading's too.
        std::vector<Line>& lines = pages[p];
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!lines[i].heading) continue;
            for (std::size_t k : {i - 1, i + 1}) {
                const std::size_t other = k < i ? i + 1 : i - 1;
                const Line* beyond = other < lines.size() ? &lines[other] : nullptr;
                if (k >= lines.size() || lines[k].heading || !is_heading_tail(lines[k], lines[i], beyond)) continue;
                bool dated = false;
                for (const Cell& c : lines[k].cells) dated = dated || c.kind != text_cell;
                if (dated) continue;
                lines[k].heading = true;
            }
        }
        drop_lines_above_heading(lines, txns, static_cast<int>(p), read_->head);
        // Counted once the page's head is let go: its lines are no entries.
        if (txns.size() > max_rows) throw pdf::TooLarge();
        transaction_dates_before_value_dates(lines, txns, static_cast<int>(p));
    }
}

Statement parse_statement(const std::vector<pdf::PageText>& page_texts, int today, Learnt* learnt_out,
                          const std::vector<std::string>& names)
{
    PageReader reader;
    for (const pdf::PageText& page : page_texts) reader.add(page);
    return reader.finish(today, learnt_out, names);
}

Statement PageReader::finish(int today, Learnt* learnt_out, const std::vector<std::string>& names)
{
    Statement st;
    Learnt learnt;
    // The lines are let go when the statement is made.
    const std::unique_ptr<PagesRead> read = std::move(read_);
    if (!read) return st;
    Pages& pages = read->pages;
    std::vector<Txn>& txns = read->txns;
    st.opening = read->head.opening;
    st.opening_found = read->head.opening_found;
    narration_dates_to_text(pages, txns);
    mark_furniture(pages, txns);
    if (txns.empty()) {
        st.notes.push_back("No transactions were found in this PDF");
        if (learnt_out) *learnt_out = learnt;
        return st;
    }

    st.rows = assemble_rows(pages, txns, learnt, names);
    if (learnt_out) *learnt_out = learnt;
    // Only the first page's lines are read again (for the head).
    for (std::size_t p = 1; p < pages.size(); ++p) std::vector<Line>().swap(pages[p]);

    if (st.rows.size() >= 2 && printed_newest_first(st.rows, txns)) {
        std::reverse(st.rows.begin(), st.rows.end());
        std::reverse(txns.begin(), txns.end());
    }

    // Years of dates printed without one; a day that does not exist in its year
    // keeps the row out once the directions are settled.
    if (today == 0) today = plat::local_today();
    std::vector<bool> no_such_day(st.rows.size(), false);
    int last = 0;
    for (std::size_t i = 0; i < st.rows.size(); ++i) {
        Row& row = st.rows[i];
        if (!txns[i].no_year) {
            last = row.date;
            continue;
        }
        int d;
        if (last != 0) {
            d = last / 10000 * 10000 + row.date % 10000;
            if (last - 200 > d) d += 10000;
        } else {
            d = today / 10000 * 10000 + row.date % 10000;
        }
        row.date = d;
        last = d;
        no_such_day[i] = !is_valid_date(d);
    }

    settle_directions(st, txns);

    std::size_t missing_days = 0;
    std::vector<Row> kept;
    kept.reserve(st.rows.size());
    for (std::size_t i = 0; i < st.rows.size(); ++i) {
        if (st.rows[i].note == "opening") continue;
        if (no_such_day[i]) {
            ++missing_days;
            continue;
        }
        kept.push_back(std::move(st.rows[i]));
    }
    st.rows = std::move(kept);
    for (Row& row : st.rows)
        if (row.note == "more than one amount") row.note.clear();

    for (Row& row : st.rows) {
        try {
            row.narration = clean_narration(row.narration);
        } catch (const plat::RegexError&) {
            break;
        }
    }
    for (Row& row : st.rows) {
        plain_text(row.narration);
        plain_text(row.reference);
        const bool cut = cut_to_form_length(row.narration) | cut_to_form_length(row.reference);
        if (cut && row.note.empty()) row.note = "text cut to " + std::to_string(form_text_length) + " characters";
    }

    if (!st.rows.empty()) {
        if (!st.opening_found && st.rows.front().has_balance) {
            st.opening = st.rows.front().balance - st.rows.front().amount;
            st.opening_found = true;
        }
        if (st.rows.back().has_balance) {
            st.closing = st.rows.back().balance;
        } else {
            st.closing = st.opening;
            for (const Row& row : st.rows) st.closing += row.amount;
        }
        st.from = st.rows.front().date;
        st.to = st.rows.back().date;
    }

    // The head: the first page down to the first transaction's date line.
    std::size_t head_end = pages[0].size();
    if (txns.front().page == 0) head_end = static_cast<std::size_t>(txns.front().line);
    std::string head;
    for (std::size_t i = 0; i < head_end; ++i) {
        const Line& line = pages[0][i];
        for (std::size_t c = 0; c < line.cells.size(); ++c) {
            if (c) head += ' ';
            head += line.cells[c].text;
        }
        head += '\n';
    }
    read_head(st, head);

    if (st.balance_mismatches != 0)
        st.notes.push_back(std::to_string(st.balance_mismatches) + " row(s) where the balance does not follow - check them");
    if (missing_days != 0)
        st.notes.push_back(std::to_string(missing_days) + " row(s) with a date that does not exist - check them");
    return st;
}

}
