// The GSTR-3B figures from the GST rows of the Regular dates, and the payment of tax.
// Outward Debit Notes count as sales; a supplier's notes (goods returned to it, its credit
// notes) as inward notes.
#include "gst/gstr3b.h"

#include "core/books.h"
#include "core/masters_reload.h"
#include "core/gst.h"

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

namespace {

void add_totals(GstTotals& into, const GstTotals& t)
{
    into.taxable += t.taxable;
    into.igst += t.igst;
    into.cgst += t.cgst;
    into.sgst += t.sgst;
    into.cess += t.cess;
}

}

void Gstr3bSums::add(const GstRow& r, const std::string& base)
{
    auto add_inward = [&](int sign) { sum_gst_row(r, sign, r.reverse_charge ? inward_rcm : other_in); };
    auto add_outward = [&](int sign) {
        sum_gst_row(r, sign, r.reverse_charge ? outward_rcm : outward);
        const int64_t zero = zero_rate_amount(r);
        if (!r.reverse_charge) nil_exempt += sign * zero;
        if (r.inter_state && r.gstin.empty()) {
            auto& [taxable, igst] = inter_unreg[r.pos];
            taxable += sign * (r.taxable - zero);
            igst += sign * r.igst;
        }
    };
    if (base == "Purchase") {
        add_inward(1);
        const int64_t amount = r.reg_type == "Composition" ? r.taxable : zero_rate_amount(r);
        if (amount != 0) (r.inter_state ? exempt_in_inter : exempt_in_intra) += amount;
        return;
    }
    // A supplier's note (a Debit Note returning goods, or the supplier's Credit Note)
    // reduces credit. Any other Debit Note is an extra charge to a customer, an outward
    // supply like a sale; any other Credit Note lowers the outward supplies.
    if ((base == "Debit Note" || base == "Credit Note") && r.inward_note) add_inward(-1);
    else if (base == "Sales" || base == "Debit Note") add_outward(1);
    else if (base == "Credit Note") add_outward(-1);
}

void Gstr3bSums::add(const Gstr3bSums& o)
{
    add_totals(outward, o.outward);
    add_totals(outward_rcm, o.outward_rcm);
    add_totals(inward_rcm, o.inward_rcm);
    add_totals(other_in, o.other_in);
    nil_exempt += o.nil_exempt;
    exempt_in_inter += o.exempt_in_inter;
    exempt_in_intra += o.exempt_in_intra;
    for (const auto& [place, figures] : o.inter_unreg) {
        auto& [taxable, igst] = inter_unreg[place];
        taxable += figures.first;
        igst += figures.second;
    }
}

Gstr3bData Gstr3bSums::finish(int32_t from, int32_t to) const
{
    Gstr3bData d;
    d.from = from;
    d.to = to;
    d.outward = outward;
    d.outward.taxable -= nil_exempt;
    d.nil_exempt = nil_exempt;
    d.inward_rcm = inward_rcm;
    d.outward_rcm = outward_rcm;
    d.inter_unreg = inter_unreg;
    d.itc_rcm = tax_of(inward_rcm);
    d.itc_other = tax_of(other_in);
    d.exempt_in_inter = exempt_in_inter;
    d.exempt_in_intra = exempt_in_intra;
    return d;
}

Gstr3bData gstr3b_compute(Books& books, int32_t from, int32_t to, const GstAlso& also)
{
    // Read from the masters as another copy of the program left them.
    reload_masters_changed_elsewhere(books);
    // One pass over the period's vouchers in date order, one held at a time; every one goes to
    // `also`, those of the Regular dates into the figures.
    Gstr3bSums sums;
    const auto stretches = reg_type_months(books, from, to, "Regular");
    each_gst_voucher(books, from, to, gst_bases(), Unposted::Skip, [&](const Voucher& v, const std::string& base) {
        if (also) also(v, base);
        if (in_stretches(stretches, v.date)) sums.add(gst_row(books, v, base), base);
        return true;
    });
    return sums.finish(from, to);
}

Gstr3bData gstr3b_compute(Books& books, const GstVouchers& read)
{
    Gstr3bSums sums;
    for (const std::string& base : gst_bases())
        for (const GstRow& r : gst_rows(books, read, read.from, read.to, {base}, "Regular")) sums.add(r, base);
    return sums.finish(read.from, read.to);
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
