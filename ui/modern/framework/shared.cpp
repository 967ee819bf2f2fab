/*
 * Turns typed amounts into paise and amounts back into field text, orders names that contain
 * numbers, and wraps an opener so that it starts from a section screen. Reading an amount first
 * builds a plain decimal string, moving the point for an exponent, and leaves the rounding to
 * parse_amount. None of the functions keeps state between calls. over_section changes nothing
 * itself: screens close only when the function it returns is run.
 */
#include "ui/modern/framework/shared.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "core/db.h"

namespace mui {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

}

Paise text_to_paise(std::string_view t)
{
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    std::string whole, frac;
    while (i < t.size() && digit(t[i])) whole += t[i++];
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && digit(t[i])) frac += t[i++];
    }
    if (whole.empty() && frac.empty()) return 0;
    if (i + 1 < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        bool exp_negative = false;
        if (t[j] == '+' || t[j] == '-') exp_negative = t[j++] == '-';
        // An "e" with no digits behind it is ignored, so "5e" and "5e+" both read as 5.
        if (j < t.size() && digit(t[j])) {
            // The exponent is held at 100 while its digits are read, so a long one cannot overflow
            // the int or ask for a huge run of zeros below.
            int exp = 0;
            while (j < t.size() && digit(t[j])) exp = std::min(exp * 10 + (t[j++] - '0'), 100);
            // The point moved by the exponent, so the number is still read exactly.
            std::string digits = whole + frac;
            // Where the point falls, counted in digits: "1.25e1" has digits 125 and point 2,
            // giving 12.5. "5e-3" has point -2, so two zeros go in front and the result is 0.005.
            int point = static_cast<int>(whole.size()) + (exp_negative ? -exp : exp);
            if (point < 0) {
                digits.insert(0, static_cast<size_t>(-point), '0');
                point = 0;
            }
            if (point > static_cast<int>(digits.size())) digits.append(point - digits.size(), '0');
            whole = digits.substr(0, point);
            frac = digits.substr(point);
        }
    }
    const std::string number = (negative ? "-" : "") + (whole.empty() ? std::string("0") : whole) +
                               (frac.empty() ? std::string() : "." + frac);
    bool ok = false;
    const Paise p = parse_amount(number, &ok);
    if (ok) return p;
    return negative ? -max_paise : max_paise; // a plain number that does not fit
}

std::string amount_field_text(Paise paise)
{
    // Negated as unsigned because the lowest signed value has no positive counterpart; -1205
    // becomes 1205 and prints as "-12.05".
    const uint64_t abs = paise < 0 ? 0 - static_cast<uint64_t>(paise) : static_cast<uint64_t>(paise);
    const unsigned cents = static_cast<unsigned>(abs % 100);
    std::string t = (paise < 0 ? "-" : "") + std::to_string(abs / 100) + "." + static_cast<char>('0' + cents / 10) +
                    static_cast<char>('0' + cents % 10);
    if (t.size() > 3 && t.compare(t.size() - 3, 3, ".00") == 0) t.resize(t.size() - 3);
    return t;
}

std::string amount_field_text(double rupees)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", rupees);
    std::string s = buf;
    // A small negative such as -0.001 prints as "-0.00"; without this the field would show "-0".
    if (s == "-0.00") s = "0.00";
    if (s.size() > 3 && s.compare(s.size() - 3, 3, ".00") == 0) s.resize(s.size() - 3);
    return s;
}

std::string rate_field_text(double per_cent)
{
    const std::string r = fmt_rate(per_cent);
    return r.empty() ? "0" : r;
}

bool natural_less(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            // Two numbers: leading zeros dropped, the longer is the larger, else the digits decide.
            size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei])) ++ei;
            while (ej < b.size() && digit(b[ej])) ++ej;
            // The last digit of a run is kept even when it is zero, so "000" compares as "0" and
            // "007" equals "7".
            size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            const std::string_view x = a.substr(si, ei - si), y = b.substr(sj, ej - sj);
            if (x.size() != y.size()) return x.size() < y.size();
            if (x != y) return x < y;
            i = ei;
            j = ej;
            continue;
        }
        const auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        const char x = low(a[i]), y = low(b[j]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        ++i;
        ++j;
    }
    // One text is used up here, and the one with less left sorts first: "Sale" before "Sale 2".
    // Equal remainders give false both ways, as a sort needs.
    return a.size() - i < b.size() - j;
}

std::function<void()> over_section(App& app, std::function<void()> opener)
{
    if (!opener) throw std::logic_error("no opener");
    App* a = &app;
    // Holds a plain pointer, so the App must outlive the returned function. The size check keeps
    // the bottom screen even when it is not a home screen.
    return [a, opener = std::move(opener)] {
        while (a->screens.size() > 1 && !a->top()->is_home()) a->pop();
        opener();
    };
}

std::string db_error_message(const Db& db) { return db_error_text(db.handle()); }

}
