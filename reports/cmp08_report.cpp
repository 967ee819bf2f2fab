// The report "CMP-08 (Composition)": one line per quarter with Composition dates, a
// total whose CGST and SGST are split from the total tax, and the notes about the rate
// and the registration dates.
#include "reports/builders.h"
#include "reports/gst_reports.h"

#include "gst/cmp08.h"
#include "util/dates.h"
#include "util/money.h"

RTable cmp08_report(Books& books, const RQuery& q)
{
    const Cmp08Data d = cmp08_compute(books, q.from, q.to);

    RTable out;
    out.title = "CMP-08 (Composition)";
    out.company = books.info.name + "  GSTIN " + books.info.gstin + "   " + fmt_date(q.from) + " to " +
                  fmt_date(q.to) + "   Rate " + fmt_qty(d.rate) + "%";

    RSection s({"Quarter / Particulars", "Invoices", "Turnover (net of credit notes)", "CGST", "SGST", "Total Tax"},
               {5, 1, 3, 2, 2, 2}, "lrrrrr");
    for (const Cmp08Quarter& c : d.quarters) {
        std::string label = "Quarter " + fmt_date(c.start) + " to " + fmt_date(c.end);
        if (c.ranges != fmt_date(c.from) + " to " + fmt_date(c.to)) label += "  (" + c.ranges + ")";
        s.rows.emplace_back(std::vector<std::string>{label, std::to_string(c.invoices), fmt_amount(c.turnover, true),
                                                     fmt_amount(c.cgst, true), fmt_amount(c.sgst, true),
                                                     fmt_amount(c.tax, true)},
                            0, true,
                            "daybook:0:" + std::to_string(c.from) + ":" + std::to_string(c.to) + ":Sales");
    }
    s.set_total({"Total", std::to_string(d.invoices), fmt_amount(d.turnover, true), fmt_amount(d.cgst, true),
                 fmt_amount(d.sgst, true), fmt_amount(d.tax, true)});

    // A rate that cannot be read would show a nil tax as if it were owed nothing.
    if (!d.rate_ok) out.notes.push_back("Composition rate not set or not a number");
    gst_reg_period_note(q, out, "Composition", d.ranges);
    out.sections = {std::move(s)};
    return out;
}
