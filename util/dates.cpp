// Calendar arithmetic over yyyymmdd dates by the days-from-civil conversion (years counted
// from March, eras of 400 years of 146097 days). Month names come from our own table, never
// from the user's locale.
#include "util/dates.h"

#include <charconv>
#include <climits>
#include <cstdint>

namespace {

// Turns yyyymmdd integers into day numbers and back, so that validity checks, day steps and month
// ends all work on a plain count of days. A date is split by days_of, changed as a count and
// rebuilt by civil_from_days, in 64 bits until clamp_date narrows it. Formatting works on the
// decimal digits and needs no day count.
const char* const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int64_t days_from_civil(int64_t y, int64_t m, int64_t d)
{
    // January and February count as the end of the year before, so a leap day comes last in its
    // year and shifts no later month.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // Months run from March as 0: for 1 April, (153 * 1 + 2) / 5 = 31, the days of March before
    // it.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int64_t civil_from_days(int64_t z)
{
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
    return y * 10000 + m * 100 + d;
}

int64_t days_of(int64_t d) { return days_from_civil(d / 10000, d / 100 % 100, d % 100); }

// A far day number can give a yyyymmdd beyond int; it stops at the limit instead of wrapping.
Date clamp_date(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<Date>(v); }

bool valid64(int64_t d)
{
    if (d < 19010000 || d >= 30000000) return false;
    int64_t m = d / 100 % 100, day = d % 100;
    if (m < 1 || m > 12 || day < 1 || day > 31) return false;
    // A day past the month's end comes back as another date: 20230230 returns as 20230302 and is
    // refused.
    return civil_from_days(days_of(d)) == d;
}

void append_int(std::string& out, int64_t v, int min_digits = 1)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    for (int n = static_cast<int>(r.ptr - buf); n < min_digits; ++n) out += '0';
    out.append(buf, r.ptr);
}

}

bool is_valid_date(Date d) { return valid64(d); }

std::string_view month_abbr(int month) { return month >= 1 && month <= 12 ? month_names[month - 1] : ""; }

std::string fmt_date(Date d)
{
    std::string out;
    if (d == 0) return out;
    int m = d / 100 % 100;
    if (m < 1 || m > 12) {
        append_int(out, d);
        return out;
    }
    append_int(out, d % 100);
    out += '-';
    out += month_names[m - 1];
    out += '-';
    append_int(out, d / 10000 % 100, 2);
    return out;
}

int days_from_date(Date d) { return static_cast<int>(days_of(d)); }

Date date_from_days(int days) { return clamp_date(civil_from_days(days)); }

Date add_days(Date d, int n) { return clamp_date(civil_from_days(days_of(d) + n)); }

Date month_end(Date d)
{
    int64_t y = d / 10000, m = d / 100 % 100;
    if (m < 1 || m > 12) return 0;
    // First of the next month, less one day, so February needs no leap test: 20241210 gives
    // 20250101, then 20241231.
    int64_t next = m == 12 ? (y + 1) * 10000 + 101 : y * 10000 + (m + 1) * 100 + 1;
    return clamp_date(civil_from_days(days_of(next) - 1));
}

