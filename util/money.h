// Money as 64-bit paise and quantities as doubles, to and from text.
// Amounts show Indian digit grouping (12,34,567.89) with "(-)" before negatives; rupees held
// as doubles become paise only through to_paise (halves away from zero, clamped).
// Every conversion is independent of the user's locale.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

using Paise = int64_t;

// The largest amount a conversion from a double yields, either sign.
inline constexpr Paise max_paise = 9000000000000000000LL;

// Rupees times 100, rounded half away from zero; NaN gives 0; clamped to +/- max_paise.
Paise to_paise(double rupees);

// Rupees with Indian grouping and two decimals, "(-)" before negatives; zero is "0.00",
// or empty with blank_zero.
std::string fmt_amount(Paise paise, bool blank_zero = false);
// fmt_amount(to_paise(rupees), true): empty for anything that rounds to 0 paise.
std::string fmt_rupees(double rupees);
// A whole number with Indian grouping, "-" before negatives.
std::string fmt_int(int64_t n);
// A quantity: empty for 0; a whole number when within 1e-9 of one; else up to three
// decimals without trailing zeros; "(-)" before negatives; the unit after a blank.
std::string fmt_qty(double q, std::string_view unit = {});

// Typed amount text to paise: commas and blanks dropped, a leading "(-)" is a minus sign,
// the rest must be a plain decimal number (optional sign, digits, optional point), read
// exactly and rounded to the paisa, halves away from zero. "nan", "inf", hex, exponents
// and magnitudes beyond max_paise give 0 with ok false. Never raises. (typed_values.cpp)
[[nodiscard]] Paise parse_amount(std::string_view text, bool* ok = nullptr);
