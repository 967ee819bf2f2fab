// The CMP-08 quarters. The first quarter starts on the financial-year start on or before
// the period's first day; each further one three months later, on the first of its month.
#include "gst/cmp08.h"

#include "core/books.h"
#include "core/gst.h"
#include "gst/gst_rows.h"
#include "gst/gstr3b_kept.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

constexpr int kMaxQuarters = 8;

// The date of that year with the month and day of the financial-year start; a day the
// month lacks (29 February) becomes the month's last.
int32_t year_start(int year, int32_t fy_from)
{
    int month = (fy_from / 100) % 100;
    int day = fy_from % 100;
    if (month < 1 || month > 12 || day < 1) month = 4, day = 1;
    const int32_t first = year * 10000 + month * 100 + 1;
    return std::min(first - 1 + day, month_end(first));
}

int32_t first_of_month_after(int32_t date, int months)
{
    int year = date / 10000;
    int month = (date / 100) % 100 + months;
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    return year * 10000 + month * 100 + 1;
}

using Stretches = std::vector<std::pair<int32_t, int32_t>>;

// The sums of the stretches' dates within from..to, read from the vouchers.
Cmp08Sums sums_afresh(Books& books, int32_t from, int32_t to, const Stretches& stretches)
{
    Cmp08Sums sums;
    each_gst_voucher(books, from, to, {"Sales", "Credit Note"}, Unposted::Skip,
                     [&](const Voucher& v, const std::string& base) {
                         if (in_stretches(stretches, v.date)) sums.add(gst_row(books, v, base), base);
                         return true;
                     });
    return sums;
}

Cmp08Data compute(Books& books, int32_t from, int32_t to, bool kept)
{
    Cmp08Data d;
    d.rate_ok = composition_rate(books, d.rate);
    if (from > to) return d;

    Stretches stretches; // the Composition dates of every quarter
    int32_t start = year_start(from / 10000, books.info.fy_from);
    if (start > from) start = year_start(from / 10000 - 1, books.info.fy_from);
    for (int n = 0; n < kMaxQuarters; ++n, start = first_of_month_after(start, 3)) {
        if (start > to) break;
        const int32_t end = month_end(first_of_month_after(start, 2));
        if (end < from) continue;
        Cmp08Quarter q;
        q.start = start;
        q.end = end;
        q.from = std::max(from, start);
        q.to = std::min(end, to);
        gst_rows(books, q.from, q.to, {}, "Composition", &q.ranges);
        if (q.ranges.empty()) continue; // Regular throughout: the quarter is GSTR-1's
        // Dates running on from one quarter into the next are one stretch, so a period that
        // was Composition throughout reads as such.
        const Stretches own = reg_type_months(books, q.from, q.to, "Composition");
        for (const auto& stretch : own) {
            if (!stretches.empty() && stretches.back().second == add_days(stretch.first, -1))
                stretches.back().second = stretch.second;
            else
                stretches.push_back(stretch);
        }

        std::optional<Cmp08Sums> sums;
        if (kept) sums = cmp08_kept(books, q.from, q.to, own);
        if (!sums) sums = sums_afresh(books, q.from, q.to, own);
        q.invoices = sums->invoices;
        q.turnover = sums->turnover;
        q.tax = to_paise(static_cast<double>(q.turnover) / 100.0 * d.rate / 100.0);
        q.cgst = q.tax / 2;
        q.sgst = q.tax - q.cgst;
        d.invoices += q.invoices;
        d.turnover += q.turnover;
        d.tax += q.tax;
        d.quarters.push_back(std::move(q));
    }
    for (const auto& [first, last] : stretches) {
        if (!d.ranges.empty()) d.ranges += ", ";
        d.ranges += fmt_date(first) + " to " + fmt_date(last);
    }
    d.cgst = d.tax / 2;
    d.sgst = d.tax - d.cgst;
    return d;
}

}

bool composition_rate(Books& books, double& rate)
{
    rate = 0;
    const std::string text = trim(books.meta_get("gst_comp_rate", "1"));
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return false;
    rate = value;
    return true;
}

void Cmp08Sums::add(const GstRow& row, const std::string& base)
{
    if (base == "Sales") {
        invoices += 1;
        turnover += row.value;
    } else if (base == "Credit Note" && !row.inward_note) { // not a supplier's credit
        invoices += 1;
        turnover -= row.value;
    }
}

void Cmp08Sums::add(const Cmp08Sums& other)
{
    invoices += other.invoices;
    turnover += other.turnover;
}

Cmp08Data cmp08_compute(Books& books, int32_t from, int32_t to) { return compute(books, from, to, true); }

Cmp08Data cmp08_compute_afresh(Books& books, int32_t from, int32_t to) { return compute(books, from, to, false); }
