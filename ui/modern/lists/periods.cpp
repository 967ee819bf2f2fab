/*
 * Turns a period text and a date into a first and a last day, both held as yyyymmdd numbers.
 * period_range feeds the App's entry date and the company's dates to period_range_on, which does
 * the arithmetic. report_period_changed closes an open end, writes both dates into the form and
 * clears the loaded flag.
 */
#include "ui/modern/lists/periods.h"

#include <algorithm>

#include "app/app.h"
#include "ui/modern/framework/mscreen.h"
#include "util/dates.h"

namespace mui {

namespace {

constexpr int32_t kOpenEnd = 99991231;

int32_t first_of_month(int32_t d) { return d / 100 * 100 + 1; }

}

void period_range_on(int32_t d, int32_t fy_from, int32_t books_from, const std::string& period, int32_t* from,
                     int32_t* to)
{
    const int32_t year = d / 10000, month = d / 100 % 100;
    int32_t f = books_from, t = kOpenEnd;
    if (period == "This Month") {
        f = first_of_month(d);
        t = month_end(d);
    } else if (period == "Last Month") {
        const int32_t first = first_of_month(d);
        t = add_days(first, -1);
        f = first_of_month(t);
    } else if (period == "This Quarter") {
        const int32_t q = (month - 1) / 3 * 3 + 1;
        f = year * 10000 + q * 100 + 1;
        t = month_end(year * 10000 + (q + 2) * 100 + 1);
    } else if (period == "This Financial Year") {
        // With fy_from 20230401 and d 20250215, f starts as 20250401, lies after d and drops a
        // year to 20240401; t becomes 20250331.
        const int32_t md = fy_from % 10000 != 0 ? fy_from % 10000 : 401;
        f = year * 10000 + md;
        if (f > d) f -= 10000;
        t = add_days(f + 10000, -1);
    }
    *from = f;
    *to = t;
}

void period_range(App& app, const std::string& period, int32_t* from, int32_t* to)
{
    period_range_on(app.entry_date(), app.books.info.fy_from, app.books.info.books_from, period, from, to);
}

int32_t current_period_end(App& app) { return std::max(app.entry_date(), app.to); }

void report_period_changed(MScreen& screen, const Field& field, int32_t& from, int32_t& to, bool& loaded)
{
    if (field.value == "Custom" || !screen.app) return;
    int32_t f = 0, t = 0;
    period_range(*screen.app, field.value, &f, &t);
    // The end is raised to f where needed, so books beginning after the current period do not give
    // a reversed range.
    if (t > 90000000) t = std::max(current_period_end(*screen.app), f);
    from = f;
    to = t;
    if (Field* x = screen.form.find("from")) x->value = fmt_date(f);
    if (Field* x = screen.form.find("to")) x->value = fmt_date(t);
    loaded = false;
}

}
