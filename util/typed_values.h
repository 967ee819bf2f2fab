// Typed amounts and dates: how forms, grids and questions read what the user
// typed into an amount or a date, and how a form shows a date so that reading
// it back gives the same day.
// Amounts are read exactly (no floating point): only plain decimal numbers
// pass, so "nan", "inf", hex and exponents are refused rather than guessed.
// Dates refuse a day or month out of range instead of carrying it over.
// These are the strict readers behind the field commit; parse_amount and
// parse_typed_date of money.h and dates.h keep the looser shared rules.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Typed amount text to paise: commas and blanks are left out, a leading "(-)"
// is a minus sign, the rest must be a plain decimal number (optional sign,
// digits, optional decimal point). Rounded to the paisa, halves away from
// zero. Anything else, or a magnitude beyond max_paise (money.h), gives 0 with
// *ok false.
[[nodiscard]] int64_t typed_amount(std::string_view text, bool* ok = nullptr);

// The leading plain decimal number of a text (optional sign, digits, optional
// fraction), as a double; false when the text does not start with one.
// Used by the field expressions, whose terms may carry trailing words.
[[nodiscard]] bool leading_decimal(std::string_view text, double& out);

// Typed date to yyyymmdd: one to three parts split at "-", ".", "/" and blanks
// (day, month as a number or a name of three or more letters, year); a missing
// month or year comes from `default_date`; a year under 100 means 2000 plus it.
// A day outside 1-31, a month outside 1-12, a year part without digits, or an
// impossible date gives 0: out-of-range parts are never carried into another
// date.
[[nodiscard]] int typed_date(std::string_view text, int default_date);

// A date as a form shows it: "15-Aug-26" for the years 2000 to 2099 (what
// typed_date reads back as the same day), otherwise with the whole year
// ("15-Aug-1985"), so a date shown and read back never moves a century.
// 0 gives an empty text.
std::string fmt_typed_date(int date);
