// Dates as int yyyymmdd (0 = none) with their calendar arithmetic, shown as "1-Apr-26".
// Day numbers count days from 1 January 1970 (day 0) in the proleptic Gregorian calendar.
#pragma once
#include <string>
#include <string_view>

using Date = int;

// A real calendar date from 19010101 up to but not including 30000000.
bool is_valid_date(Date d);
// "%d-%s-%02d": day, three-letter English month, two-digit year; empty for 0. A date whose
// month is not 1 to 12 is shown as its plain number.
std::string fmt_date(Date d);
// The three-letter English name of month 1 to 12 ("Jan" ... "Dec"); empty otherwise.
std::string_view month_abbr(int month);

// The day number of a date, and the date of a day number.
int days_from_date(Date d);
Date date_from_days(int days);
// The date n days later (earlier for negative n).
Date add_days(Date d, int n);
// The last day of d's month; 0 when d has no month 1 to 12.
Date month_end(Date d);

// A typed date: one to three parts split at "-", ".", "/" and blanks (day, month, year);
// the month as a number or a name of three or more letters; a missing month or year comes
// from def; a year below 100 is 2000 plus it. A day part outside 1-31, a month outside
// 1-12 or a year part without digits gives 0, as does an impossible date; parts are
// never carried into another date. Never raises. (typed_values.cpp)
[[nodiscard]] Date parse_typed_date(std::string_view text, Date def);
