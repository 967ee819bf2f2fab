// The report "GSTR-1": one line per table of the return with its count and tax totals,
// the net liability, the registration-period note and the corrections digest. Each
// table line drills into its section ("gstr1sec~b2b"). The period's vouchers are read a
// few days at a time, never held at once, each once for the figures and the checks.
#include "gst/gstr1.h"
#include "core/gst.h"
#include "reports/builders.h"
#include "reports/gst_reports.h"
#include "reports/gstr1_reports.h"

#include "util/dates.h"
#include "util/money.h"

#include <array>

namespace {

// Taxable value, IGST, CGST, SGST, cess.
using Five = std::array<double, 5>;

Five item_sums(const Gstr1Invoice& inv)
{
    Five s{};
    for (const Gstr1Item& it : inv.items) {
        s[0] += it.taxable;
        s[1] += it.igst;
        s[2] += it.cgst;
        s[3] += it.sgst;
        s[4] += it.cess;
    }
    return s;
}

enum class Signs { Invoices, Notes };

// The line of an invoice table; adds each invoice's sums to the running total with its
// sign (a credit note subtracts). The tax of a supply on reverse charge is the
// recipient's to pay: only its taxable value counts in the liability.
RRow invoice_line(const std::string& label, const std::vector<Gstr1Invoice>& list, Signs signs, Five& total,
                  const std::string& word)
{
    Five s{};
    double value = 0;
    for (const Gstr1Invoice& inv : list) {
        const Five own = item_sums(inv);
        const int sign = signs == Signs::Notes && inv.note_type != "D" ? -1 : 1;
        for (size_t i = 0; i < 5; ++i) {
            s[i] += own[i];
            if (i == 0 || !inv.reverse_charge) total[i] += sign * own[i];
        }
        value += inv.value;
    }
    return RRow({label, std::to_string(list.size()), gst_amount_cell(s[0]), gst_amount_cell(s[1]),
                 gst_amount_cell(s[2]), gst_amount_cell(s[3]), gst_amount_cell(s[4]), gst_amount_cell(value)},
                0, true, "gstr1sec~" + word);
}

RRow hsn_line(const std::string& label, const std::vector<Gstr1HsnRow>& list, const std::string& word)
{
    const Gstr1HsnRow t = gstr1_hsn_total(list);
    return RRow({label, std::to_string(list.size()), gst_amount_cell(t.taxable), gst_amount_cell(t.igst),
                 gst_amount_cell(t.cgst), gst_amount_cell(t.sgst), "", gst_amount_cell(t.value)},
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
    gst_rows(books, q.from, q.to, {}, "Regular", &ranges);
    gst_reg_period_note(q, out, "Regular", ranges);

    // The period is read a voucher at a time: the vouchers of the figures serve the checks
    // too, which then read the rest (purchases, and the other return's dates).
    GstIssueTally checks(books);
    const auto tally = [&checks](const Voucher& v, const std::string& base) {
        checks.add(v, base);
        return true;
    };
    const Gstr1Data d = gstr1_compute(books, q.from, q.to, tally);
    each_gst_voucher(books, q.from, q.to, {"Purchase"}, Unposted::Skip, tally);
    int32_t first = q.from;
    auto rest = [&](int32_t last) {
        if (first <= last) each_gst_voucher(books, first, last, {"Sales", "Credit Note", "Debit Note"}, Unposted::Skip, tally);
    };
    for (const auto& [from, to] : reg_type_months(books, q.from, q.to, "Regular")) {
        rest(add_days(from, -1));
        first = add_days(to, 1);
    }
    rest(q.to);

    RSection s({"Table / Section", "Entries", "Taxable Value", "IGST", "CGST", "SGST", "Cess", "Invoice Value"},
               {6, 1, 2, 2, 2, 2, 1, 2}, "lrrrrrrr");
    gst_counts_summary(checks.counts(), out);

    Five total{};
    s.rows.push_back(invoice_line("4A, 4B, 6B, 6C - B2B, SEZ, DE Invoices", d.b2b, Signs::Invoices, total, "b2b"));
    size_t rcm = 0;
    for (const Gstr1Invoice& inv : d.b2b) rcm += inv.reverse_charge ? 1 : 0;
    if (rcm != 0) s.rows.push_back(RRow({"    of which on Reverse Charge (4B)", std::to_string(rcm)}, 1, false));
    s.rows.push_back(invoice_line("5 - B2C (Large) Invoices", d.b2cl, Signs::Invoices, total, "b2cl"));

    // B2C (Others) cess is owed like any other: it counts in the liability.
    Five others{};
    for (const Gstr1B2csRow& r : d.b2cs) {
        others[0] += r.taxable;
        others[1] += r.igst;
        others[2] += r.cgst;
        others[3] += r.sgst;
        others[4] += r.cess;
    }
    for (size_t i = 0; i < 5; ++i) total[i] += others[i];
    s.rows.push_back(RRow({"7 - B2C (Others)", std::to_string(d.b2cs.size()), gst_amount_cell(others[0]),
                           gst_amount_cell(others[1]), gst_amount_cell(others[2]), gst_amount_cell(others[3]),
                           gst_amount_cell(others[4]), ""},
                          0, true, "gstr1sec~b2cs"));

    double zero = 0;
    for (size_t i = 0; i < 4; ++i) zero += d.nil[i] + d.exempt[i];
    s.rows.push_back(RRow({"8 - Nil rated, exempted and non-GST supplies", "", gst_amount_cell(zero), "", "", "", "", ""},
                          0, true, "gstr1sec~exemp"));
    s.rows.push_back(invoice_line("9B - Credit / Debit Notes (Registered)", d.cdnr, Signs::Notes, total, "cdnr"));
    s.rows.push_back(invoice_line("9B - Credit / Debit Notes (Unregistered)", d.cdnur, Signs::Notes, total, "cdnur"));
    s.rows.push_back(hsn_line("12 - HSN-wise summary: B2B", d.hsn_b2b, "hsnb2b"));
    s.rows.push_back(hsn_line("12 - HSN-wise summary: B2C", d.hsn_b2c, "hsnb2c"));

    long long docs = 0, cancelled = 0;
    for (const Gstr1DocRow& r : d.docs) {
        docs += r.total;
        cancelled += r.cancelled;
    }
    s.rows.push_back(RRow({"13 - Documents issued (" + std::to_string(cancelled) + " cancelled)", std::to_string(docs),
                           "", "", "", "", "", ""},
                          0, true, "gstr1sec~docs"));

    double net = 0, igst = 0, cgst = 0, sgst = 0;
    for (const Gstr1EcoRow& e : d.eco) {
        net += e.net_value;
        igst += e.igst;
        cgst += e.cgst;
        sgst += e.sgst;
    }
    s.rows.push_back(RRow({"14 - Supplies through e-commerce operators", std::to_string(d.eco.size()),
                           gst_amount_cell(net), gst_amount_cell(igst), gst_amount_cell(cgst), gst_amount_cell(sgst),
                           "", ""},
                          0, true, "gstr1sec~eco"));

    s.set_total({"Total liability (net of notes)", "", gst_amount_cell(total[0]), gst_amount_cell(total[1]),
                 gst_amount_cell(total[2]), gst_amount_cell(total[3]), gst_amount_cell(total[4]), ""});
    out.sections = {std::move(s)};
    return out;
}
