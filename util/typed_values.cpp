// Typed amounts and dates (see typed_values.h). Amounts are read digit by
// digit into paise, so a typed 1.005 is 1 rupee 1 paisa exactly and no text
// form of infinity, not-a-number or hex slips through a floating-point reader.
#include "util/typed_values.h"

#include "util/dates.h"
#include "util/money.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <vector>

namespace {

const char* const MONTHS[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                "jul", "aug", "sep", "oct", "nov", "dec"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Value of the leading digits of a date part; false when it has none. Values
// too long to be a day, month or year come back as a large number that every
// range check refuses.
bool leading_digits(std::string_view p, int& value) {
    size_t i = 0;
    long long v = 0;
    while (i < p.size() && is_digit(p[i])) {
        if (v < 100000000) v = v * 10 + (p[i] - '0');
        ++i;
    }
    if (i == 0) return false;
    value = int(v);
    return true;
}

}  // namespace

Paise parse_amount(std::string_view text, bool* ok) {
    if (ok) *ok = false;
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ',' && c != ' ') s += c;

    size_t i = 0;
    bool negative = false;
    if (s.compare(0, 3, "(-)") == 0) {
        negative = true;
        i = 3;
    } else if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        i = 1;
    }

    constexpr int64_t max_rupees = max_paise / 100;
    int64_t rupees = 0;
    bool any_digit = false;
    for (; i < s.size() && is_digit(s[i]); ++i) {
        any_digit = true;
        rupees = rupees * 10 + (s[i] - '0');
        if (rupees > max_rupees) return 0;
    }
    int frac[3] = {0, 0, 0};
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (int n = 0; i < s.size() && is_digit(s[i]); ++i, ++n) {
            any_digit = true;
            if (n < 3) frac[n] = s[i] - '0';
        }
    }
    if (!any_digit || i != s.size()) return 0;

    int64_t paise = rupees * 100 + frac[0] * 10 + frac[1];
    if (frac[2] >= 5) ++paise;  // halves away from zero: the sign comes after
    if (paise > max_paise) return 0;
    if (ok) *ok = true;
    return negative ? -paise : paise;
}

int leading_integer(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && is_digit(text[i]); ++i)
        if ((v = v * 10 + (text[i] - '0')) > INT_MAX) v = INT_MAX;
    return int(negative ? -v : v);
}

bool leading_decimal(std::string_view text, double& out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    size_t start = i;
    bool any_digit = false;
    while (i < text.size() && is_digit(text[i])) ++i, any_digit = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, any_digit = true;
    }
    if (!any_digit) return false;
    std::string digits(text.substr(start, i - start));
    if (digits.front() == '.') digits.insert(digits.begin(), '0');
    if (digits.back() == '.') digits.pop_back();
    double v = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v,
                             std::chars_format::fixed);
    if (r.ec != std::errc()) return false;  // too large for a double
    out = negative ? -v : v;
    return true;
}

double leading_number(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    bool any_digit = false;
    while (i < text.size() && is_digit(text[i])) ++i, any_digit = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, any_digit = true;
    }
    if (!any_digit) return 0;
    // An exponent counts only when digits follow it: "2e" is 2.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j])) ++j;
            i = j;
        }
    }
    std::string number(text.substr(start, i - start));
    if (number[0] == '+') number.erase(0, 1);
    double v = 0;
    auto r = std::from_chars(number.data(), number.data() + number.size(), v);
    // Too large for a double: the reader's range error; take nothing rather than a guess.
    if (r.ec != std::errc() || v != v) return 0;
    return v;
}

double parse_rate(std::string_view text, bool* ok) {
    if (ok) *ok = false;
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ',' && c != ' ') s += c;
    bool negative = false;
    if (s.compare(0, 3, "(-)") == 0) {
        negative = true;
        s.erase(0, 3);
        if (!s.empty() && (s[0] == '-' || s[0] == '+')) return 0;
    }
    // The whole text must be the number: leading_decimal reads a sign, digits and a point.
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    while (i < s.size() && (is_digit(s[i]) || s[i] == '.')) ++i;
    double v = 0;
    if (i != s.size() || std::count(s.begin(), s.end(), '.') > 1 || !leading_decimal(s, v)) return 0;
    if (v > double(max_paise) / 100 || v < -double(max_paise) / 100) return 0;
    if (ok) *ok = true;
    return negative ? -v : v;
}

namespace {

// parse_typed_date's reading; *short_year tells whether a year part of one or
// two digits was typed.
Date read_typed_date(std::string_view text, Date default_date, bool* short_year) {
    *short_year = false;
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        bool sep = i == text.size() || text[i] == '-' || text[i] == '.' || text[i] == '/' ||
                   text[i] == ' ' || text[i] == '\t';
        if (!sep) continue;
        if (i > start) parts.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    if (parts.empty() || parts.size() > 3) return 0;

    int day = 0;
    if (!leading_digits(parts[0], day)) return 0;
    int year = default_date / 10000;
    int month = (default_date / 100) % 100;

    if (parts.size() >= 2) {
        std::string_view p = parts[1];
        char c = lower_ascii(p[0]);
        if (c >= 'a' && c <= 'z') {
            month = 0;
            if (p.size() >= 3) {
                for (int m = 0; m < 12; ++m) {
                    if (lower_ascii(p[0]) == MONTHS[m][0] && lower_ascii(p[1]) == MONTHS[m][1] &&
                        lower_ascii(p[2]) == MONTHS[m][2]) {
                        month = m + 1;
                        break;
                    }
                }
            }
        } else if (!leading_digits(p, month)) {
            return 0;
        }
    }
    if (parts.size() == 3) {
        if (!leading_digits(parts[2], year)) return 0;
        if (year < 100) {
            year += 2000;
            *short_year = true;
        }
    }

    // Each part on its own first: 101-1-2024 must not become 1 February.
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1 || year > 9999) return 0;
    int date = year * 10000 + month * 100 + day;
    return is_valid_date(date) ? date : 0;
}

}  // namespace

Date parse_typed_date(std::string_view text, Date default_date) {
    bool short_year = false;
    return read_typed_date(text, default_date, &short_year);
}

Date parse_past_date(std::string_view text, Date today) {
    bool short_year = false;
    const Date d = read_typed_date(text, today, &short_year);
    if (d == 0 || !short_year || d <= today) return d;
    const Date back = d - 1000000;  // the same day a hundred years before
    return is_valid_date(back) ? back : d - 1000000 - 1;  // 29 February of a year that has none: the 28th
}

std::string fmt_date_full_year(int date) {
    if (date == 0) return {};
    const int month = (date / 100) % 100;
    if (month < 1 || month > 12) return fmt_date(date);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d-%s-%04d", date % 100, std::string(month_abbr(month)).c_str(), date / 10000);
    return buf;
}

std::string fmt_typed_date(int date) {
    if (date == 0) return {};
    int year = date / 10000;
    int month = (date / 100) % 100;
    if ((year >= 2000 && year <= 2099) || month < 1 || month > 12) return fmt_date(date);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d-%s-%04d", date % 100, std::string(month_abbr(month)).c_str(), year);
    return buf;
}
