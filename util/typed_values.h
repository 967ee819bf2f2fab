// Typed amounts and dates: how forms, grids and questions read what the user
// typed into an amount or a date, and how a form shows a date so that reading
// it back gives the same day.
// Amounts are read exactly (no floating point): only plain decimal numbers
// pass, so "nan", "inf", hex and exponents are refused rather than guessed.
// Dates refuse a day or month out of range instead of carrying it over.
// The readers themselves, parse_amount (money.h) and parse_typed_date
// (dates.h), live in typed_values.cpp: every place that reads a typed amount
// or date uses them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "util/dates.h"
#include "util/money.h"


// The leading plain decimal number of a text (optional sign, digits, optional
// fraction), as a double; false when the text does not start with one.
// Used by the field expressions, whose terms may carry trailing words.
[[nodiscard]] bool leading_decimal(std::string_view text, double& out);

// The decimal number at the start of a text: leading blanks skipped, then an
// optional sign, digits, a decimal point and an exponent ("2.5 kg" is 2.5,
// "1e3" 1000); 0 when the text begins with none. Quantities, percentages and
// rates typed into forms are read with it.
double leading_number(std::string_view text);

// The whole number at the start of a text, as C's atoi reads it: leading
// blanks skipped, an optional sign, then digits; 0 when there are none. Held
// within the range of an int instead of overflowing.
[[nodiscard]] int leading_integer(std::string_view text);


// A typed rate in rupees, read as parse_amount reads an amount (commas and
// blanks dropped, a leading "(-)" a minus sign, a plain decimal number) but
// keeping every decimal: "12.34567" is 12.34567, not 12.35. 0 with ok false
// for anything else. Never raises.
[[nodiscard]] double parse_rate(std::string_view text, bool* ok = nullptr);

// A date that lies in the past, such as a date of birth: read as
// parse_typed_date reads it, except that a year typed with one or two digits
// that would put the date after `today` is taken from the century before
// (15-8-85 is 15 August 1985).
[[nodiscard]] Date parse_past_date(std::string_view text, Date today);

// A date with its whole year, "15-Aug-2026": what a list of dated lines shows,
// so that no year reads as another century. 0 gives an empty text.
std::string fmt_date_full_year(int date);

// A date as a form shows it: "15-Aug-26" for the years 2000 to 2099 (what
// parse_typed_date reads back as the same day), otherwise with the whole year
// ("15-Aug-1985"), so a date shown and read back never moves a century.
// 0 gives an empty text.
std::string fmt_typed_date(int date);
