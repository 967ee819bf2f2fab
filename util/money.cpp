// Paise and quantity conversions. Formatting goes through std::to_chars, never the user's
// locale, so a decimal comma never changes a written amount.
#include "util/money.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// "1234567" -> "12,34,567": the last three digits, then groups of two.
std::string group_indian(uint64_t n)
{
    // The largest 64-bit value has 20 digits, so the conversion always fits and its error code
    // need not be checked.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    std::string_view digits(buf, static_cast<size_t>(r.ptr - buf));
    if (digits.size() <= 3) return std::string(digits);
    size_t head = digits.size() - 3;
    std::string out;
    for (size_t i = 0; i < head; ++i) {
        // head - i is the count of digits still to come before the last three. For 1234567 head is
        // 4, so the comma falls at i = 2, giving "12,34" and then ",567".
        if (i > 0 && (head - i) % 2 == 0) out += ',';
        out += digits[i];
    }
    out += ',';
    out += digits.substr(head);
    return out;
}

// Negating in unsigned arithmetic keeps the lowest int64_t value defined: it gives 2^63, which a
// signed negation could not hold.
uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

std::string fixed(double v, int decimals)
{
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return {};
    return std::string(buf, r.ptr);
}

}

Paise to_paise(double rupees)
{
    // NaN must be caught first: it compares false with both bounds below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(rupees)) return 0;
    double v = rupees * 100.0;
    // Clamping comes before the cast, since converting a double outside the 64-bit range is
    // undefined. Infinities end here too.
    if (v > 9e18) return max_paise;
    if (v < -9e18) return -max_paise;
    return static_cast<Paise>(std::round(v));
}

std::string fmt_amount(Paise paise, bool blank_zero)
{
    if (paise == 0 && blank_zero) return {};
    // Sign and digits are handled apart, so the sign survives when the rupee part is 0: -5 paise
    // gives "(-)0.05".
    uint64_t a = magnitude(paise);
    std::string out = paise < 0 ? "(-)" : "";
    out += group_indian(a / 100);
    unsigned p = static_cast<unsigned>(a % 100);
    out += '.';
    out += static_cast<char>('0' + p / 10);
    out += static_cast<char>('0' + p % 10);
    return out;
}

std::string amount_limit_message(std::string_view field)
{
    return std::string(field) + " cannot exceed " + fmt_amount(amount_limit);
}

std::string fmt_rupees(double rupees)
{
    if (rupees == 0.0) return {};
    return fmt_amount(to_paise(rupees), true);
}

std::string fmt_int(int64_t n) { return (n < 0 ? "-" : "") + group_indian(magnitude(n)); }

std::string fmt_qty(double q, std::string_view unit)
{
    if (q == 0.0) return {};
    double r = std::round(q);
    std::string s;
    // Hides floating-point residue: 2.9999999999 shows as "3".
    if (std::fabs(q - r) < 1e-9) {
        s = fixed(r, 0);
    } else {
        s = fixed(q, 3);
        // Zeros are stripped only behind a decimal point: "2.500" becomes "2.5". Texts without
        // one, such as "inf", stay whole.
        if (s.find('.') != std::string::npos) {
            while (!s.empty() && s.back() == '0') s.pop_back();
            if (!s.empty() && s.back() == '.') s.pop_back();
        }
    }
    if (!s.empty() && s[0] == '-') {
        // A negative that shows as 0 (-0.0001) is shown as 0, without a sign.
        s.erase(0, 1);
        if (s != "0") s.insert(0, "(-)");
    }
    if (!unit.empty()) {
        s += ' ';
        s += unit;
    }
    return s;
}

std::string fmt_percent(double rate)
{
    const std::string q = fmt_qty(rate);
    return (q.empty() ? "0" : q) + "%";
}

std::string fmt_rate(double rate)
{
    // Rounded to four decimals first, so that a rate stored as 0.06249999... prints 0.0625.
    const double r = std::round(rate * 10000) / 10000;
    // Tested after rounding, so a rate such as 0.00001 is also shown as empty.
    if (r == 0 || !std::isfinite(r))
        return {};
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 4);
    if (ec != std::errc())
        return {};
    std::string s(buf, end);
    // Four decimals guarantee a point, which stops the loop: "10.0000" shrinks to "10." and then
    // "10", keeping the zero before the point.
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}
