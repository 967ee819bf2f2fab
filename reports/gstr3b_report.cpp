// The report "GSTR-3B": the figures of the period's Regular dates by table, the tax
// payable, the note about registration dates and the corrections digest, from the figures
// kept per date.
#include "reports/builders.h"
#include "reports/gst_reports.h"

#include "gst/gstr3b_kept.h"
#include "util/dates.h"
#include "util/money.h"

#include <array>

namespace {

// The amounts here are already whole paise, unlike the rupee doubles that gst_amount_cell takes
// for GSTR-1. Passing them through that function would convert them a second time.
std::string amount(int64_t paise) { return fmt_amount(paise, true); }

// A numbered line of the form. The drill key is optional, and without one it is an empty string.
RRow main_row(std::vector<std::string> cells, std::string drill = {})
{
    return RRow(std::move(cells), 0, true, std::move(drill));
}

// A detail line beneath a main row, one level deeper and without a drill key.
RRow sub_row(std::vector<std::string> cells) { return RRow(std::move(cells), 1, false); }

}

RTable gstr3b_report(Books& books, const RQuery& q)
{
    RTable out;
    out.title = "GSTR-3B";
    out.company = books.info.name + "  " + fmt_date(q.from) + " to " + fmt_date(q.to);

    std::string ranges;
    // Only the ranges text is wanted from this call, for the note on the next line; the amounts
    // come from gstr3b_figures.
    gst_rows(books, q.from, q.to, {}, "Regular", &ranges);
    gst_reg_period_note(q, out, "Regular", ranges);

    // The figures and the checks' counts kept per date; the dates changed since worked out.
    const Gstr3bFigures figures = gstr3b_figures(books, q.from, q.to);
    // Refers into figures, which must therefore stay alive until the last row is built.
    const Gstr3bData& d = figures.data;

    RSection s({"Particulars", "Taxable Value", "IGST", "CGST", "SGST", "Cess"}, {5, 2, 2, 2, 2, 1}, "lrrrrr");
    gst_counts_summary(figures.counts, out);

    // The only row with a drill key, which leads to the GSTR-1 behind the outward figures.
    s.rows.push_back(main_row({"3.1(a) Outward taxable supplies (other than zero rated, nil rated and exempted)",
                               amount(d.outward.taxable), amount(d.outward.igst), amount(d.outward.cgst),
                               amount(d.outward.sgst), amount(d.outward.cess)},
                              "gstr1:0"));
    s.rows.push_back(main_row({"3.1(c) Other outward supplies (nil rated, exempted)", amount(d.nil_exempt), "", "", "", ""}));
    s.rows.push_back(main_row({"3.1(d) Inward supplies liable to reverse charge", amount(d.inward_rcm.taxable),
                               amount(d.inward_rcm.igst), amount(d.inward_rcm.cgst), amount(d.inward_rcm.sgst),
                               amount(d.inward_rcm.cess)}));
    // Given for information: the buyers pay this tax, so it stands apart from 3.1(a) and is left
    // out when there is no such supply.
    if (d.outward_rcm.taxable != 0)
        s.rows.push_back(sub_row({"    Outward supplies on reverse charge (tax paid by the buyers - GSTR-1 4B, not payable here)",
                                  amount(d.outward_rcm.taxable), amount(d.outward_rcm.igst),
                                  amount(d.outward_rcm.cgst), amount(d.outward_rcm.sgst), ""}));
    // Inside this loop the name figures means the pair for one place, taxable value first and IGST
    // second, and hides the period's figures declared above. Inter-state supplies bear IGST, so
    // the CGST and SGST cells are blank.
    for (const auto& [place, figures] : d.inter_unreg)
        s.rows.push_back(sub_row({"    3.2 Inter-state to unregistered: " + place, amount(figures.first),
                                  amount(figures.second), "", "", ""}));
    // Credit rows leave Taxable Value blank, as only the tax counts for input credit.
    s.rows.push_back(main_row({"4A(3) ITC: inward supplies liable to reverse charge", "", amount(d.itc_rcm.igst),
                               amount(d.itc_rcm.cgst), amount(d.itc_rcm.sgst), amount(d.itc_rcm.cess)}));
    s.rows.push_back(main_row({"4A(5) ITC: all other ITC (net of debit notes)", "", amount(d.itc_other.igst),
                               amount(d.itc_other.cgst), amount(d.itc_other.sgst), amount(d.itc_other.cess)}));
    // Both halves are written out (0.00 included) or neither: a blank half left a lone "|".
    const std::string exempt_in = d.exempt_in_inter == 0 && d.exempt_in_intra == 0
                                      ? std::string()
                                      : fmt_amount(d.exempt_in_inter) + " | " + fmt_amount(d.exempt_in_intra);
    // Both amounts share the Taxable Value cell, inter-state first, as the label says.
    s.rows.push_back(main_row({"5 Inward from composition suppliers / exempt / nil  (inter-state | intra-state)",
                               exempt_in, "", "", "", ""}));
    // The payment of tax as FORM GSTR-3B's table 6 sets it off.
    const std::array<GstPayment, 4> pay = gstr3b_payment(d);
    // Takes the field as a pointer to member, so the three payment rows read the same four entries
    // in the same order. That order must be the columns' own: IGST, CGST, SGST, Cess.
    auto heads = [&](int64_t GstPayment::*field) {
        return std::vector<std::string>{amount(pay[0].*field), amount(pay[1].*field), amount(pay[2].*field),
                                        amount(pay[3].*field)};
    };
    auto payment_row = [&](std::string label, int64_t GstPayment::*field) {
        // The empty second cell fills the Taxable Value column; without it each tax would slide
        // one heading to the left. With the four heads this makes six cells, one per column.
        std::vector<std::string> cells = {std::move(label), ""};
        // The strings can be moved out because heads returns a fresh vector, which lives until the
        // loop ends.
        for (std::string& c : heads(field)) cells.push_back(std::move(c));
        return main_row(std::move(cells));
    };
    s.rows.push_back(payment_row("Tax payable  (3.1(a) + 3.1(d))", &GstPayment::payable));
    s.rows.push_back(payment_row("Paid through ITC  (4A(3) + 4A(5), set off by head)", &GstPayment::itc));
    s.rows.push_back(payment_row("Tax paid in cash  (reverse charge always in cash)", &GstPayment::cash));
    out.sections = {std::move(s)};
    return out;
}
