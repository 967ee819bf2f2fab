// The report "GSTR-1": one line per table of the return with its count and tax totals,
// the net liability, the registration-period note and the corrections digest. Each
// table line drills into its section ("gstr1sec~b2b"). The figures are added up from those
// kept per date (gst/gstr3b_kept.h).
#include "gst/gstr3b_kept.h"
#include "core/gst.h"
#include "reports/builders.h"
#include "reports/gst_reports.h"
#include "reports/gstr1_reports.h"

#include "util/dates.h"
#include "util/money.h"

namespace {

// Lays out a table that has five sums, in the order of the headings: taxable value, IGST, CGST,
// SGST, cess. The word after "gstr1sec~" must be one that gstr1_section_report compares against,
// or the drill lands on the documents table.
RRow invoice_line(const std::string& label, const Gstr1Summary::Invoices& t, const std::string& word)
{
    return RRow({label, std::to_string(t.count), gst_amount_cell(t.sums[0]), gst_amount_cell(t.sums[1]),
                 gst_amount_cell(t.sums[2]), gst_amount_cell(t.sums[3]), gst_amount_cell(t.sums[4]),
                 gst_amount_cell(t.value)},
                0, true, "gstr1sec~" + word);
}

// An HSN summary has only four sums, so the cess cell is an empty string that keeps the invoice
// value under its own heading. The Entries column counts HSN rows here, not invoices.
RRow hsn_line(const std::string& label, const Gstr1Summary::Hsn& h, const std::string& word)
{
    return RRow({label, std::to_string(h.rows), gst_amount_cell(h.sums[0]), gst_amount_cell(h.sums[1]),
                 gst_amount_cell(h.sums[2]), gst_amount_cell(h.sums[3]), "", gst_amount_cell(h.value)},
                0, true, "gstr1sec~" + word);
}

}

std::string gstr1_company_line(const Books& books, const RQuery& q)
{
    return books.info.name + "  GSTIN " + books.info.gstin + "   " + fmt_date(q.from) + " to " + fmt_date(q.to);
}

std::string gst_amount_cell(double rupees) { return fmt_amount(to_paise(rupees), true); }

std::string gst_qty_cell(double q) { return q == 0 ? std::string() : fmt_qty(q); }

RTable gstr1_report(Books& books, const RQuery& q)
{
    RTable out;
    out.title = "GSTR-1";
    out.company = gstr1_company_line(books, q);

    std::string ranges;
    // Called only for the text it writes into ranges; the amounts below come from gstr1_figures.
    // The note needs that text, so this call has to come first.
    gst_rows(books, q.from, q.to, {}, "Regular", &ranges);
    gst_reg_period_note(q, out, "Regular", ranges);

    // The figures are held by value and d refers into them, so f must live as long as d is used.
    const Gstr1Figures f = gstr1_figures(books, q.from, q.to);
    const Gstr1Summary& d = f.summary;

    RSection s({"Table / Section", "Entries", "Taxable Value", "IGST", "CGST", "SGST", "Cess", "Invoice Value"},
               {6, 1, 2, 2, 2, 2, 1, 2}, "lrrrrrrr");
    // Touches only the subtitle and the correction count of out, not the table.
    gst_counts_summary(f.counts, out);

    s.rows.push_back(invoice_line("4A, 4B, 6B, 6C - B2B, SEZ, DE Invoices", d.b2b, "b2b"));
    // These invoices are already counted in the B2B line above, so this is a breakdown and not a
    // further entry. It appears only when there are some.
    if (d.b2b.reverse_charge != 0)
        s.rows.push_back(RRow({"    of which on Reverse Charge (4B)", std::to_string(d.b2b.reverse_charge)}, 1, false));
    s.rows.push_back(invoice_line("5 - B2C (Large) Invoices", d.b2cl, "b2cl"));
    // B2C (Others) cess is owed like any other: it counts in the liability.
    s.rows.push_back(RRow({"7 - B2C (Others)", std::to_string(d.b2cs_rows), gst_amount_cell(d.b2cs[0]),
                           gst_amount_cell(d.b2cs[1]), gst_amount_cell(d.b2cs[2]), gst_amount_cell(d.b2cs[3]),
                           gst_amount_cell(d.b2cs[4]), ""},
                          0, true, "gstr1sec~b2cs"));
    // This table has a single figure, shown under Taxable Value; the count and tax cells stay
    // blank.
    s.rows.push_back(RRow({"8 - Nil rated, exempted and non-GST supplies", "", gst_amount_cell(d.zero), "", "", "", "", ""},
                          0, true, "gstr1sec~exemp"));
    s.rows.push_back(invoice_line("9B - Credit / Debit Notes (Registered)", d.cdnr, "cdnr"));
    s.rows.push_back(invoice_line("9B - Credit / Debit Notes (Unregistered)", d.cdnur, "cdnur"));
    s.rows.push_back(hsn_line("12 - HSN-wise summary: B2B", d.hsn_b2b, "hsnb2b"));
    s.rows.push_back(hsn_line("12 - HSN-wise summary: B2C", d.hsn_b2c, "hsnb2c"));
    // The cancelled count goes into the label because no column suits it: 3 cancelled gives "13 -
    // Documents issued (3 cancelled)".
    s.rows.push_back(RRow({"13 - Documents issued (" + std::to_string(d.cancelled) + " cancelled)",
                           std::to_string(d.documents), "", "", "", "", "", ""},
                          0, true, "gstr1sec~docs"));
    // The operators' table has four sums and no cess, so its last two cells are blank.
    s.rows.push_back(RRow({"14 - Supplies through e-commerce operators", std::to_string(d.eco_rows),
                           gst_amount_cell(d.eco[0]), gst_amount_cell(d.eco[1]), gst_amount_cell(d.eco[2]),
                           gst_amount_cell(d.eco[3]), "", ""},
                          0, true, "gstr1sec~eco"));

    // The total comes ready from the summary and must not be replaced by a sum of the rows: the
    // HSN lines show supplies again that the invoice tables already hold, and would count them
    // twice.
    const Gstr1Five& total = d.liability;
    s.set_total({"Total liability (net of notes)", "", gst_amount_cell(total[0]), gst_amount_cell(total[1]),
                 gst_amount_cell(total[2]), gst_amount_cell(total[3]), gst_amount_cell(total[4]), ""});
    out.sections = {std::move(s)};
    return out;
}
