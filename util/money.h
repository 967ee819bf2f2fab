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

// The largest amount, either sign, that a user or a file may give: a line, a rate, a
// quantity times a rate, a voucher's total, an opening, a bill (Rs. 10 lakh crore). Far
// below max_paise, so sums of many such amounts stay within 64 bits.
inline constexpr Paise amount_limit = 1000000000000000LL;

// True when the amount lies within +/- amount_limit.
[[nodiscard]] constexpr bool within_amount_limit(Paise paise)
{
    return paise >= -amount_limit && paise <= amount_limit;
}
// The refusal of an amount past the limit, naming its field:
// "Amount of Rent cannot exceed 10,00,00,00,00,000.00".
std::string amount_limit_message(std::string_view field);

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
// A tax rate as it is, to four decimals at most and without trailing zeros
// ("9", "2.5", "0.0625"); empty for 0.
std::string fmt_rate(double rate);
// A GST rate in a report's cell: as fmt_qty, then "%"; "0%" for 0.
std::string fmt_percent(double rate);

// Typed amount text to paise: commas and blanks dropped, a leading "(-)" is a minus sign,
// the rest must be a plain decimal number (optional sign, digits, optional point), read
// exactly and rounded to the paisa, halves away from zero. "nan", "inf", hex, exponents
// and magnitudes beyond max_paise give 0 with ok false. Never raises. (typed_values.cpp)
[[nodiscard]] Paise parse_amount(std::string_view text, bool* ok = nullptr);
