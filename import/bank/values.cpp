// Statement dates and amounts.
#include "import/bank/values.h"

#include <array>
#include <charconv>

#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace bank {

namespace {

// ASCII ranges only, whatever the locale: the bytes of a UTF-8 character such as the rupee sign
// are neither letters nor digits here.
bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Checks nothing itself: the date code passes only text that is_short_number accepted, so the
// value stays at or below 9999 and cannot overflow.
int to_int(std::string_view digits)
{
    int v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v;
}

}

int letter_count(std::string_view text)
{
    int n = 0;
    for (char c : text)
        if (is_letter(c)) ++n;
    return n;
}

bool all_digits(std::string_view text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (!is_digit(c)) return false;
    return true;
}

// Stops at the nth letter instead of counting them all; an n below 1 holds even for empty text.
bool letters_at_least(std::string_view text, int n)
{
    if (n < 1) return true;
    int count = 0;
    for (char c : text)
        if (is_letter(c) && ++count >= n) return true;
    return false;
}

// Tests only the shape, three to nine letters ("May" to "September"), so "Payment" passes too;
// month_from_name must still find the month.
bool is_month_word(std::string_view text)
{
    if (text.size() < 3 || text.size() > 9) return false;
    for (char c : text)
        if (!is_letter(c)) return false;
    return true;
}

bool is_short_number(std::string_view text)
{
    return !text.empty() && text.size() <= 4 && all_digits(text);
}

// Only the first three letters decide, in either case: "Sep", "SEPT" and "September" all give 9. 0
// means no month.
int month_from_name(std::string_view text)
{
    static const char* names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                  "jul", "aug", "sep", "oct", "nov", "dec"};
    std::string head = lower(text.substr(0, 3));
    for (int i = 0; i < 12; ++i)
        if (head == names[i]) return i + 1;
    return 0;
}

// The suffix must be given in lower case. A text that is nothing but the suffix is left alone, so
// a successful strip never empties it.
bool strip_suffix_nocase(std::string& text, std::string_view suffix)
{
    if (text.size() <= suffix.size()) return false;
    if (lower(std::string_view(text).substr(text.size() - suffix.size())) != suffix) return false;
    text.erase(text.size() - suffix.size());
    return true;
}

bool is_blank_amount(std::string_view text)
{
    static const char* blanks[] = {"-", "--", "na", "n/a", "nil", ".", "0", "cr", "dr"};
    // The limit of three keeps the copy within l, and no entry in blanks may be longer than that
    // or hold capitals. "0" counts as blank, "0.00" does not.
    if (text.empty() || text.size() > 3) return false;
    char l[4] = {};
    for (std::size_t i = 0; i < text.size(); ++i) l[i] = (text[i] >= 'A' && text[i] <= 'Z') ? char(text[i] + 32) : text[i];
    for (const char* b : blanks)
        if (std::string_view(l, text.size()) == b) return true;
    return false;
}

// Cuts the text into at most three parts, then picks the order of day, month and year from their
// shape. out is written only on success.
bool parse_statement_date(std::string_view text, StatementDate& out)
{
    // Parts longer than a month name cannot make a date: reading stops there.
    constexpr std::size_t longest_part = 10;
    std::array<std::string, 4> parts;
    std::array<char, 4> seps{};
    std::size_t count = 0, sep_count = 0;
    std::string cur;
    for (char c : text) {
        if (c == ',') continue;
        if (c == '-' || c == '.' || c == '/' || c == ' ') {
            if (!cur.empty()) {
                // A fourth part refuses the whole text, so a date followed by a time ("12/03/2024
                // 10:15") is no date.
                if (count == 3) return false;
                parts[count++] = std::move(cur);
                // A moved-from string has no promised content, so it is cleared before the next
                // part is gathered.
                cur.clear();
                seps[sep_count++] = c;
            } else if (sep_count > 0) {
                // In a run of separators the last one is kept: "12 -Jan" records '-', not the
                // blank.
                seps[sep_count - 1] = c;
            }
            continue;
        }
        cur += c;
        if (cur.size() > longest_part) return false;
    }
    if (!cur.empty()) {
        if (count == 3) return false;
        parts[count++] = std::move(cur);
    }

    int year = 0, month = 0, day = 0;
    bool no_year = false;
    if (count == 3) {
        const std::string &a = parts[0], &b = parts[1], &c = parts[2];
        if (!is_short_number(a)) return false;
        // Four digits in front mean year, month, day: "2024-03-12" gives 20240312.
        if (a.size() == 4) {
            if (!is_short_number(b) || !is_short_number(c)) return false;
            year = to_int(a);
            month = to_int(b);
            day = to_int(c);
        } else if (a.size() == 3) {
            return false;
        } else {
            const bool c_year = is_short_number(c) && (c.size() == 2 || c.size() == 4);
            if (b.size() <= 2 && is_short_number(b) && c_year) {
                // Three bare numbers with a blank after the first are not a date: "12/03/2024"
                // gives 20240312, "12 03 2024" is refused.
                if (seps[0] == ' ') return false;
                day = to_int(a);
                month = to_int(b);
                year = to_int(c);
            } else {
                if (!is_month_word(b) || month_from_name(b) == 0 || !c_year) return false;
                // After a month name and a blank, only a four-digit year counts: "12-Jan-24" and
                // "12 Jan 2024" are read, "12 Jan 24" is not.
                if (sep_count > 1 && seps[1] == ' ' && c.size() == 2) return false;
                day = to_int(a);
                month = month_from_name(b);
                year = to_int(c);
            }
            if (year < 100) year += 2000;
        }
    } else if (count == 2) {
        const std::string &a = parts[0], &b = parts[1];
        if (!is_short_number(a) || a.size() > 2 || !is_month_word(b) || month_from_name(b) == 0) return false;
        day = to_int(a);
        month = month_from_name(b);
        year = 2000;
        no_year = true;
    } else {
        return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1990 || year > 2099) return false;
    const int date = year * 10000 + month * 100 + day;
    // Without a printed year the calendar cannot be checked, so "29 Feb" passes as 20000229 with
    // no_year set.
    if (!no_year && !is_valid_date(date)) return false;
    out.date = date;
    out.no_year = no_year;
    return true;
}

// Peels off the Cr or Dr mark, the currency and the sign in that order, then reads what is left.
// Blanks are not trimmed: "1,250.50Cr" gives 125050 with side 1, "1,250.50 Cr" is refused.
bool parse_statement_amount(std::string_view text_in, StatementAmount& out)
{
    if (text_in.find('.') == std::string_view::npos) return false;   // an amount always has its point
    std::string text(text_in);
    int side = 0;
    if (strip_suffix_nocase(text, "(cr)") || strip_suffix_nocase(text, "cr") || strip_suffix_nocase(text, "cr."))
        side = 1;
    else if (strip_suffix_nocase(text, "(dr)") || strip_suffix_nocase(text, "dr") || strip_suffix_nocase(text, "dr."))
        side = -1;
    if (starts_with_nocase(text, "rs.") || starts_with_nocase(text, "inr")) text.erase(0, 3);
    if (text.compare(0, 3, "\xE2\x82\xB9") == 0) text.erase(0, 3);
    if (text.empty()) return false;
    bool negative = false;
    if (text.front() == '(') {
        if (text.back() != ')' || text.size() < 2) return false;
        text = text.substr(1, text.size() - 2);
        if (text.empty()) return false;
        negative = true;
    }
    if (text.front() == '-') {
        text.erase(0, 1);
        if (text.empty()) return false;
        negative = true;
    }
    if (!is_digit(text.front())) return false;
    // Looked for again because the point seen at the start may have belonged to "Rs." or "Cr.":
    // "Rs.500" has none left and is refused.
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos) return false;
    const std::size_t after = text.size() - dot - 1;
    if (after < 1 || after > 2) return false;
    std::string number;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (is_digit(c) || i == dot) number += c;
        else if (c == ',' && i < dot) continue;
        else return false;
    }
    double rupees = 0;
    auto res = std::from_chars(number.data(), number.data() + number.size(), rupees);
    // from_chars leaves rupees untouched when the number is out of range; without this it would
    // read as 0.
    if (res.ec == std::errc::result_out_of_range) rupees = 1e300;
    else if (res.ec != std::errc() || res.ptr != number.data() + number.size()) return false;
    int64_t paise = to_paise(rupees);
    if (negative) {
        paise = -paise;
        // A printed mark wins over the sign: "(500.00)" gives -50000 with side -1, "-500.00Cr"
        // gives -50000 with side 1. A Dr mark alone leaves paise positive, so callers must look at
        // side as well.
        if (side == 0) side = -1;
    }
    out.paise = paise;
    out.side = side;
    return true;
}

// Matches a currency mark standing alone; "Rs.500" is not one.
bool is_currency_word(std::string_view text)
{
    if (text == "\xE2\x82\xB9") return true;
    if (text.size() < 2 || text.size() > 3) return false;
    std::string l;
    for (char c : text) l += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return l == "inr" || l == "rs" || l == "rs.";
}

}
