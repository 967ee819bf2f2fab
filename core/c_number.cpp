// Locale-independent atoi/atof for texts kept in the company database: dates, folder
// numbers and rates stored as decimal text in meta.
#include "core/c_number.h"

#include <charconv>
#include <limits>

namespace {

// Turns text into numbers without the C library's locale-bound functions: whole numbers digit by
// digit, decimals through std::from_chars. c_atoll and c_atof both skip blanks here and then take
// one sign themselves; c_atoi narrows the result of c_atoll.
std::string_view skip_blanks(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' ||
                            s[i] == '\f'))
        ++i;
    return s.substr(i);
}

}

int64_t c_atoll(std::string_view text)
{
    std::string_view s = skip_blanks(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    uint64_t value = 0;
    constexpr uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    for (char c : s) {
        // Ends at the first other character, so "12-5" gives 12, and a text without leading digits
        // gives 0.
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > limit) {
            value = limit;
            break;
        }
    }
    const int64_t v = static_cast<int64_t>(value);
    // value is at most the int64_t maximum here, so the negation cannot overflow.
    return negative ? -v : v;
}

int32_t c_atoi(std::string_view text)
{
    const int64_t v = c_atoll(text);
    // Clamped, since a plain cast would wrap: "3000000000" gives 2147483647.
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

double c_atof(std::string_view text)
{
    std::string_view s = skip_blanks(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // from_chars takes a minus sign itself. Without this check "--5" would be read as -5 after the
    // first sign and negated to 5; it gives 0 instead.
    if (s.empty() || s[0] == '+' || s[0] == '-') return 0;
    double value = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // Also set when the number does not fit a double, so "1e999" gives 0. Text after the number is
    // no error: "2.5%" gives 2.5.
    if (res.ec != std::errc()) return 0;
    return negative ? -value : value;
}
