// The GSTR-3B figures from the GST rows of the Regular dates, and the payment of tax.
// Outward Debit Notes count as sales; a supplier's notes (goods returned to it, its credit
// notes) as inward notes.
#include "gst/gstr3b.h"

#include "core/books.h"

#include <algorithm>
#include <vector>
#include <limits>

namespace {

GstTax tax_of(const GstTotals& t) { return GstTax{t.igst, t.cgst, t.sgst, t.cess}; }

// The amount of head h (0 IGST, 1 CGST, 2 SGST, 3 cess) of a GstTax or GstTotals.
template <class T> auto& head(T& t, int h)
{
    switch (h) {
    case 0: return t.igst;
    case 1: return t.cgst;
    case 2: return t.sgst;
    default: return t.cess;
    }
}

}

Gstr3bData gstr3b_compute(Books& books, int32_t from, int32_t to, const std::function<void(const GstVouchers&)>& also)
{
    // Every figure is a sum over the vouchers: the pieces' figures add up to the period's.
    Gstr3bData d;
    d.from = from;
    d.to = to;
    auto add_totals = [](GstTotals& into, const GstTotals& t) {
        into.taxable += t.taxable;
        for (int h = 0; h < 4; ++h) head(into, h) += head(t, h);
    };
    auto add_tax = [](GstTax& into, const GstTax& t) {
        for (int h = 0; h < 4; ++h) head(into, h) += head(t, h);
    };
    each_gst_piece(books, from, to, gst_bases(), [&](const GstVouchers& read) {
        if (also) also(read);
        const Gstr3bData p = gstr3b_compute(books, read);
        add_totals(d.outward, p.outward);
        d.nil_exempt += p.nil_exempt;
        add_totals(d.inward_rcm, p.inward_rcm);
        add_totals(d.outward_rcm, p.outward_rcm);
        for (const auto& [place, figures] : p.inter_unreg) {
            auto& [taxable, igst] = d.inter_unreg[place];
            taxable += figures.first;
            igst += figures.second;
        }
        add_tax(d.itc_rcm, p.itc_rcm);
        add_tax(d.itc_other, p.itc_other);
        d.exempt_in_inter += p.exempt_in_inter;
        d.exempt_in_intra += p.exempt_in_intra;
        return true;
    });
    return d;
}

Gstr3bData gstr3b_compute(Books& books, const GstVouchers& read)
{
    Gstr3bData d;
    d.from = read.from;
    d.to = read.to;
    std::map<std::string, std::vector<GstRow>> rows;
    for (const std::string& base : gst_bases())
        rows[base] = gst_rows(books, read, read.from, read.to, {base}, "Regular");
    const auto& purchases = rows.at("Purchase");
    // A supplier's note (a Debit Note returning goods, or the supplier's Credit Note)
    // reduces credit. Any other Debit Note is an extra charge to a customer, an outward
    // supply like a sale; any other Credit Note lowers the outward supplies.
    std::vector<GstRow> sales = std::move(rows.at("Sales")), credit_notes, inward_notes;
    for (GstRow& r : rows.at("Debit Note")) (r.inward_note ? inward_notes : sales).push_back(std::move(r));
    for (GstRow& r : rows.at("Credit Note")) (r.inward_note ? inward_notes : credit_notes).push_back(std::move(r));

    sum_gst_rows(sales, 1, d.outward, false);
    sum_gst_rows(credit_notes, -1, d.outward, false);
    sum_gst_rows(sales, 1, d.outward_rcm, true);
    sum_gst_rows(credit_notes, -1, d.outward_rcm, true);
    sum_gst_rows(purchases, 1, d.inward_rcm, true);
    sum_gst_rows(inward_notes, -1, d.inward_rcm, true);
    d.itc_rcm = tax_of(d.inward_rcm);
    GstTotals other;
    sum_gst_rows(purchases, 1, other, false);
    sum_gst_rows(inward_notes, -1, other, false);
    d.itc_other = tax_of(other);

    for (const GstRow& r : sales)
        if (!r.reverse_charge) d.nil_exempt += zero_rate_amount(r);
    for (const GstRow& r : credit_notes)
        if (!r.reverse_charge) d.nil_exempt -= zero_rate_amount(r);
    d.outward.taxable -= d.nil_exempt;

    for (const GstRow& r : sales)
        if (r.inter_state && r.gstin.empty()) {
            auto& [taxable, igst] = d.inter_unreg[r.pos];
            taxable += r.taxable - zero_rate_amount(r);
            igst += r.igst;
        }
    for (const GstRow& r : credit_notes)
        if (r.inter_state && r.gstin.empty()) {
            auto& [taxable, igst] = d.inter_unreg[r.pos];
            taxable += zero_rate_amount(r) - r.taxable;
            igst -= r.igst;
        }

    for (const GstRow& r : purchases) {
        const int64_t amount = r.reg_type == "Composition" ? r.taxable : zero_rate_amount(r);
        if (amount != 0) (r.inter_state ? d.exempt_in_inter : d.exempt_in_intra) += amount;
    }
    return d;
}

std::array<GstPayment, 4> gstr3b_payment(const Gstr3bData& d)
{
    enum { I, C, S, CESS };
    std::array<GstPayment, 4> pay{};
    std::array<int64_t, 4> owed{}; // what credit may settle: the outward tax, never reverse charge
    std::array<int64_t, 4> credit{};
    for (int h = 0; h < 4; ++h) {
        pay[h].payable = head(d.outward, h) + head(d.inward_rcm, h);
        owed[h] = std::max<int64_t>(0, head(d.outward, h));
        credit[h] = std::max<int64_t>(0, head(d.itc_rcm, h) + head(d.itc_other, h));
    }
    auto use = [&](int from, int on, int64_t limit) {
        const int64_t amount = std::min({credit[from], owed[on], limit});
        credit[from] -= amount;
        owed[on] -= amount;
        pay[on].itc += amount;
        head(pay[on].from_credit, from) += amount;
    };
    constexpr int64_t all = std::numeric_limits<int64_t>::max();

    use(I, I, all);
    // What is left of IGST credit goes first where the head's own credit falls short, so
    // that no more is paid in cash than the rules require, then to the rest.
    use(I, C, std::max<int64_t>(0, owed[C] - credit[C]));
    use(I, S, std::max<int64_t>(0, owed[S] - credit[S]));
    use(I, C, all);
    use(I, S, all);
    use(C, C, all);
    use(C, I, all);
    use(S, S, all);
    use(S, I, all);
    use(CESS, CESS, all);

    for (GstPayment& p : pay) p.cash = std::max<int64_t>(0, p.payable - p.itc);
    return pay;
}
