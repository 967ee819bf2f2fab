// A realistic month against a computation of its own: the test reads the vouchers back
// and works out GSTR-1 by table and GSTR-3B by the rules a filer follows (the tax posted,
// each line's share of it, cess on the line that carries it, a supplier's notes (goods
// returned to it, its credit notes) as inward notes, a note against a B2C (large) invoice
// in CDNUR), then compares every figure to
// the paisa. The portal's refusals and the checks of the month come after.
#include "core/voucher_io.h"
#include "gst/checks.h"
#include "gst/gstr1.h"
#include "gst/gstr1_json.h"
#include "gst/gstr1_workbook.h"
#include "gst/gstr3b.h"
#include "reports/run.h"
#include "tests/kit/gst_month.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"
#include "util/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

namespace {

// The returns and checks are asked for this period, while the test's own working takes every
// voucher of the month without looking at its date. A voucher added outside April would therefore
// make the two sides disagree.
constexpr int32_t kFrom = 20260401, kTo = 20260430;

// Paise of rupees held as a double.
int64_t p(double rupees) { return to_paise(rupees); }

// Held in rupees and left unrounded, so that the shares of a voucher's tax add back to the amount
// posted. Rounding to paise waits until the figures are written as text or compared.
struct Tax {
    double taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
};

// Both sides of a comparison go through this order: taxable, IGST, CGST, SGST, cess. A taxable
// 3,000.00 with 270.00 of CGST alone reads "300000/0/27000/0/0".
std::string figures(const Tax& t)
{
    return std::to_string(p(t.taxable)) + "/" + std::to_string(p(t.igst)) + "/" + std::to_string(p(t.cgst)) + "/" +
           std::to_string(p(t.sgst)) + "/" + std::to_string(p(t.cess));
}

// One voucher as the test reads it.
struct Line {
    std::string hsn;
    double rate = 0, qty = 0, amount = 0, cess_rate = 0;
    bool service = false;
    // Stays zero until read_doc has seen all the entries, because a line's share depends on the
    // tax of the whole voucher.
    Tax tax;
};

// The flags decide where the document is filed: outward or not, note or not, inter-State or not,
// reverse charge or not. Amounts stay positive, and whoever adds them up applies the sign.
struct Doc {
    std::string base, number, party, gstin, state, ref_no;
    int32_t date = 0;
    bool outward = false, note = false, inter = false, rcm = false;
    int sign = 1;          // a credit note subtracts
    double value = 0;
    std::vector<Line> lines;
};

// Works in two steps: the entries are read for the value, the tax posted and the item lines, then
// the tax is shared out over the lines. It avoids the return's own helpers, so an error there
// cannot hide by appearing on both sides.
Doc read_doc(kit::GstCompany& g, int64_t id)
{
    Books& b = g.books();
    const Voucher v = load_voucher(b, id);
    Doc d;
    d.base = b.vtype_by_id(v.vtype)->base;
    d.number = v.number;
    d.date = v.date;
    d.rcm = v.rcm;
    d.ref_no = v.ref_no;
    const Ledger& party = *b.ledger_by_id(v.party);
    d.party = party.name;
    d.gstin = party.gstin;
    d.state = party.state;
    // A blank State counts as within Rajasthan, the company's State. The GSTIN plays no part here,
    // so a party of another State has to carry its State in the month's data.
    d.inter = !d.state.empty() && d.state != "Rajasthan";
    d.note = d.base == "Credit Note" || d.base == "Debit Note";
    d.sign = d.base == "Credit Note" ? -1 : 1;

    Tax posted;
    int64_t goods_ledger = 0;
    for (const Entry& e : v.entries) {
        // Entries hold paise with a sign for debit or credit. Taking the size alone lets sales and
        // purchases be read alike; whether a document adds or subtracts is settled later.
        const double amount = std::fabs(static_cast<double>(e.amount)) / 100.0;
        // The party's entry is the full invoice value, tax included, which is what the B2C (large)
        // limit is measured against.
        if (e.ledger == v.party) d.value += amount;
        else if (e.ledger == g.igst) posted.igst += amount;
        else if (e.ledger == g.cgst) posted.cgst += amount;
        else if (e.ledger == g.sgst) posted.sgst += amount;
        else if (e.ledger == g.cess) posted.cess += amount;
        for (const InvLine& l : e.inv) {
            // The last item line's ledger stands for the whole voucher, so a note must not mix
            // goods from the sales and the purchase ledgers.
            goods_ledger = e.ledger;
            const Item& item = *b.item_by_id(l.item);
            d.lines.push_back({item.hsn, item.gst_rate, l.qty, static_cast<double>(l.amount) / 100.0, item.cess_rate,
                               item.kind == "Services", {}});
        }
    }
    // Goods sold (or charged to a customer, or taken back from one) make an outward
    // document; a note over goods bought (returned to a supplier, or its credit) an inward one.
    d.outward = d.base == "Sales" || (d.note && goods_ledger == g.sales);

    // Weights for sharing the tax: amount times rate for GST, amount times cess rate for cess. Two
    // sets are needed because a line may bear GST and no cess.
    double by_rate = 0, by_cess = 0;
    for (const Line& l : d.lines) {
        by_rate += l.amount * l.rate;
        by_cess += l.amount * l.cess_rate;
    }
    // Amount times rate is a hundred times the tax, hence 100 for IGST and 200 for each half. A
    // line of 1,000.00 at 18% weighs 18000 and gives 180.00 IGST, or 90.00 CGST and 90.00 SGST.
    if (d.rcm) { // nothing posted: the tax the rates give
        posted.igst = d.inter ? by_rate / 100 : 0;
        posted.cgst = posted.sgst = d.inter ? 0 : by_rate / 200;
    }
    for (Line& l : d.lines) {
        // A line of 5,000.00 at 28% beside one of 2,000.00 at 18% weighs 140000 out of 176000, so
        // of 880.00 CGST it takes 700.00. When every line is at 0% the share is 0, which avoids
        // dividing by zero.
        const double share = by_rate != 0 ? l.amount * l.rate / by_rate : 0;
        l.tax = {l.amount, posted.igst * share, posted.cgst * share, posted.sgst * share,
                 by_cess != 0 ? posted.cess * l.amount * l.cess_rate / by_cess : 0};
    }
    return d;
}

// A sign of -1 takes the taxable value and each tax away together, so a credit note lowers them
// all by its own amounts.
void add(Tax& into, const Tax& t, int sign = 1)
{
    into.taxable += sign * t.taxable;
    into.igst += sign * t.igst;
    into.cgst += sign * t.cgst;
    into.sgst += sign * t.sgst;
    into.cess += sign * t.cess;
}

// Gives the place as the return prints it, code first. A State missing from the table comes back
// as its bare name, so a month with buyers in other States needs their codes added here.
std::string pos_of(const Doc& d)
{
    static const std::map<std::string, std::string> codes = {
        {"Rajasthan", "08-Rajasthan"}, {"Maharashtra", "27-Maharashtra"}, {"Delhi", "07-Delhi"}};
    if (d.state.empty() && d.gstin.empty()) return codes.at("Rajasthan"); // within the company's State
    auto at = codes.find(d.state);
    return at == codes.end() ? d.state : at->second;
}

// GSTR-1 by table, each entry a line of text with its figures in paise.
struct Expected {
    // Multisets sort the entries, so the order in which a table was built does not matter, and
    // they keep equal entries apart, so one lost or repeated still shows.
    std::multiset<std::string> b2b, b2cl, cdnr, cdnur, b2cs, hsn_b2b, hsn_b2c, docs;
    // Filled from the vouchers by expect_gstr1 and compared with the summary report's total row;
    // actual_gstr1 leaves it at zero.
    Tax liability;
};

// Must match, character for character, the text actual_gstr1 builds. A note has its letter after
// the number, as in "CN-3 C 07-Delhi 18%", and %g writes the rate as 18, without trailing zeros.
std::string invoice_key(const Doc& d, double rate, const Tax& t, bool note)
{
    char r[16];
    std::snprintf(r, sizeof r, "%g", rate);
    return d.number + (note ? (d.base == "Debit Note" ? " D " : " C ") : " ") + pos_of(d) + " " + r + "% " +
           std::to_string(p(d.value)) + " " + figures(t);
}

// Sorts each outward document into one table, then builds the HSN summary and the document series
// from the same documents. The liability is added up alongside, signed, while the invoice and note
// entries themselves stay unsigned.
Expected expect_gstr1(const std::vector<Doc>& docs)
{
    Expected e;
    std::map<std::string, Tax> b2cs;
    std::map<std::string, std::pair<std::string, Tax>> hsn_reg, hsn_unreg; // key -> (uqc|qty, figures)
    std::map<std::string, double> hsn_qty;
    std::map<std::string, std::vector<std::string>> series; // nature -> numbers
    std::set<std::string> large; // B2C (large) invoice numbers
    // Done in a pass of its own, so that a note finds its invoice whatever the order of the
    // vouchers. The limit is 1,00,000 rupees with tax included, and a value of exactly that much
    // is not large.
    for (const Doc& d : docs)
        if (d.base == "Sales" && d.gstin.empty() && d.inter && d.value > 100000) large.insert(d.number);

    for (const Doc& d : docs) {
        if (!d.outward) continue;
        series[d.base == "Sales" ? "Invoices for outward supply" : d.base].push_back(d.number);
        // Lines of one document at the same rate become one entry: two lines at 18% are filed as a
        // single 18% item.
        std::map<double, Tax> rates;
        for (const Line& l : d.lines) add(rates[l.rate], l.tax);
        const bool registered = !d.gstin.empty();
        const bool to_large = d.inter && d.value > 100000;
        // Left null for what remains, sales and notes to unregistered buyers below the limit,
        // which are summed as B2C (others) instead of being listed one by one.
        std::multiset<std::string>* list = nullptr;
        if (!d.note && registered) list = &e.b2b;
        else if (!d.note && to_large) list = &e.b2cl;
        else if (d.note && registered) list = &e.cdnr;
        else if (d.note && (to_large || large.count(d.ref_no))) list = &e.cdnur;
        for (const auto& [rate, t] : rates) {
            if (list) {
                list->insert(invoice_key(d, rate, t, d.note));
                Tax counted = t;
                // The listed entry keeps the tax on a reverse-charge supply, but the seller does
                // not owe it. Only the copy loses its tax; the taxable value still counts in the
                // liability.
                if (d.rcm) counted.igst = counted.cgst = counted.sgst = counted.cess = 0;
                add(e.liability, counted, d.sign);
            } else {
                char r[16];
                std::snprintf(r, sizeof r, "%g", rate);
                // Summed over documents by supply type, place and rate. The sign lets a credit
                // note reduce the row its sales went into.
                add(b2cs[std::string(d.inter ? "INTER " : "INTRA ") + pos_of(d) + " " + r + "%"], t, d.sign);
                add(e.liability, t, d.sign);
            }
        }
        for (const Line& l : d.lines) {
            char key[64];
            std::snprintf(key, sizeof key, "%s %g%% %s", l.hsn.c_str(), l.rate, l.service ? "NA" : "NOS");
            auto& [qty_key, t] = (registered ? hsn_reg : hsn_unreg)[key];
            (void)qty_key;
            add(t, l.tax, d.sign);
            // Quantities are signed like the amounts, and services add 0. The leading "r" or "u"
            // keeps one HSN key apart between registered and unregistered buyers, who have
            // separate tables.
            hsn_qty[std::string(registered ? "r" : "u") + key] += l.service ? 0 : d.sign * l.qty;
        }
    }
    for (const auto& [key, t] : b2cs) e.b2cs.insert(key + " " + figures(t));
    for (auto* h : {&hsn_reg, &hsn_unreg})
        for (const auto& [key, entry] : *h) {
            char qty[32];
            std::snprintf(qty, sizeof qty, "%.2f", hsn_qty[std::string(h == &hsn_reg ? "r" : "u") + key]);
            (h == &hsn_reg ? e.hsn_b2b : e.hsn_b2c).insert(key + " " + qty + " " + figures(entry.second));
        }
    // First and last are taken in the order the vouchers were read, not sorted, so the month has
    // to hold each series in number order. Three credit notes give "Credit Note CN-1..CN-3 3".
    for (const auto& [nature, numbers] : series)
        e.docs.insert(nature + " " + numbers.front() + ".." + numbers.back() + " " + std::to_string(numbers.size()));
    return e;
}

// Turns the program's tables into the same text as expect_gstr1. No rule is applied here; a figure
// filed in the wrong table stays there and shows up as a difference.
Expected actual_gstr1(const Gstr1Data& d)
{
    Expected a;
    auto invoices = [](const std::vector<Gstr1Invoice>& list, std::multiset<std::string>& into, bool note) {
        for (const Gstr1Invoice& inv : list)
            for (const Gstr1Item& it : inv.items) {
                char r[16];
                std::snprintf(r, sizeof r, "%g", it.rate);
                into.insert(inv.number + (note ? " " + inv.note_type + " " : " ") + inv.pos + " " + r + "% " +
                            std::to_string(p(inv.value)) + " " +
                            figures({it.taxable, it.igst, it.cgst, it.sgst, it.cess}));
            }
    };
    invoices(d.b2b, a.b2b, false);
    invoices(d.b2cl, a.b2cl, false);
    invoices(d.cdnr, a.cdnr, true);
    invoices(d.cdnur, a.cdnur, true);
    for (const Gstr1B2csRow& r : d.b2cs) {
        char rate[16];
        std::snprintf(rate, sizeof rate, "%g", r.rate);
        a.b2cs.insert(r.supply_type + " " + r.pos + " " + rate + "% " + figures({r.taxable, r.igst, r.cgst, r.sgst, r.cess}));
    }
    auto hsn = [](const std::vector<Gstr1HsnRow>& rows, std::multiset<std::string>& into) {
        for (const Gstr1HsnRow& h : rows) {
            char key[96];
            std::snprintf(key, sizeof key, "%s %g%% %s %.2f ", h.hsn.c_str(), h.rate, h.uqc.c_str(), h.qty);
            into.insert(key + figures({h.taxable, h.igst, h.cgst, h.sgst, h.cess}));
            // Checked while converting, since the row's value is not part of the text compared: it
            // must equal the taxable value plus the four taxes, to the paisa.
            EXPECT_EQ(p(h.value), p(h.taxable + h.igst + h.cgst + h.sgst + h.cess)) << key;
        }
    };
    hsn(d.hsn_b2b, a.hsn_b2b);
    hsn(d.hsn_b2c, a.hsn_b2c);
    for (const Gstr1DocRow& r : d.docs)
        a.docs.insert(r.nature + " " + r.from_no + ".." + r.to_no + " " + std::to_string(r.total));
    return a;
}

std::vector<Doc> read_month(kit::GstCompany& g, const kit::GstMonth& m)
{
    std::vector<Doc> docs;
    for (int64_t id : m.vouchers) docs.push_back(read_doc(g, id));
    return docs;
}

// One entry to a line, so a failed comparison points at the entries that differ. The closing line
// break also lets a search for "CN-3 3\n" match the whole count and not the start of a longer one.
std::string text_of(const std::multiset<std::string>& s)
{
    std::string t;
    for (const std::string& x : s) t += x + "\n";
    return t;
}

// The expected tables come from the vouchers as stored and the others from gstr1_compute. Table by
// table they must match in full, so an extra entry fails as surely as a missing one.
TEST(GstMonth, Gstr1TablesToThePaisa)
{
    kit::GstCompany g;
    kit::GstMonth month(g);
    const Expected want = expect_gstr1(read_month(g, month));
    const Gstr1Data d = gstr1_compute(g.books(), kFrom, kTo);
    const Expected got = actual_gstr1(d);
    EXPECT_EQ(text_of(got.b2b), text_of(want.b2b));
    EXPECT_EQ(text_of(got.b2cl), text_of(want.b2cl));
    EXPECT_EQ(text_of(got.cdnr), text_of(want.cdnr));
    EXPECT_EQ(text_of(got.cdnur), text_of(want.cdnur));
    EXPECT_EQ(text_of(got.b2cs), text_of(want.b2cs));
    EXPECT_EQ(text_of(got.hsn_b2b), text_of(want.hsn_b2b));
    EXPECT_EQ(text_of(got.hsn_b2c), text_of(want.hsn_b2c));
    EXPECT_EQ(text_of(got.docs), text_of(want.docs));

    // The points the rules turn on, said plainly.
    EXPECT_NE(text_of(got.b2b).find("S-3 08-Rajasthan 28% 936000 500000/0/70000/70000/60000"), std::string::npos)
        << "cess stays on the 28% line";
    EXPECT_NE(text_of(got.b2b).find("S-8 08-Rajasthan 18% 327000 300000/0/27000/0/0"), std::string::npos)
        << "the SGST that was not posted is not filed";
    EXPECT_NE(text_of(got.cdnur).find("CN-3 C 07-Delhi 18%"), std::string::npos) << "a note against B2C (large)";
    EXPECT_NE(text_of(got.docs).find("Credit Note CN-1..CN-3 3\n"), std::string::npos) << text_of(got.docs);
    ASSERT_EQ(d.igst_within_state.size(), 1u);
    EXPECT_EQ(d.igst_within_state[0], (std::pair<std::string, int32_t>{"Sales S-10", 20260421}));
    // PR-1 and SCN-1 are notes over purchases. The HSN tables are not searched because their rows
    // carry no voucher numbers.
    for (const std::multiset<std::string>* s : {&got.b2b, &got.b2cl, &got.cdnr, &got.cdnur, &got.b2cs, &got.docs})
        for (const char* inward : {"PR-1", "SCN-1"})
            EXPECT_EQ(text_of(*s).find(inward), std::string::npos) << inward << " is no outward supply";
    EXPECT_NE(text_of(got.docs).find("Debit Note DN-1..DN-2 2\n"), std::string::npos) << text_of(got.docs);
    EXPECT_NE(text_of(got.hsn_b2b).find("998719 18% NA 0.00 "), std::string::npos) << "services count no quantity";

    // The summary's total liability: notes signed, reverse-charge tax left out.
    RQuery q;
    q.kind = "gstr1";
    q.from = kFrom;
    q.to = kTo;
    const RTable t = run_report(g.books(), q);
    ASSERT_EQ(t.sections.size(), 1u);
    const std::vector<std::string>& total = t.sections[0].total.cells;
    // The label is in cell 0 and the figures in cells 2 to 6; checking the count first keeps the
    // reads below within the row.
    ASSERT_EQ(total.size(), 8u);
    EXPECT_EQ(total[0], "Total liability (net of notes)");
    EXPECT_EQ(total[2], fmt_amount(p(want.liability.taxable), true));
    EXPECT_EQ(total[3], fmt_amount(p(want.liability.igst), true));
    EXPECT_EQ(total[4], fmt_amount(p(want.liability.cgst), true));
    EXPECT_EQ(total[5], fmt_amount(p(want.liability.sgst), true));
    EXPECT_EQ(total[6], fmt_amount(p(want.liability.cess), true));
}

// Each document goes whole into one of four sums: outward, outward on reverse charge, inward on
// reverse charge, or other input credit. Sales to unregistered buyers of other States are also
// gathered by State, besides their place in the outward sums.
TEST(GstMonth, Gstr3bTablesToThePaisa)
{
    kit::GstCompany g;
    kit::GstMonth month(g);
    Tax outward, outward_rcm, inward_rcm, itc_other;
    std::map<std::string, std::pair<double, double>> inter_unreg;
    for (const Doc& d : read_month(g, month)) {
        Tax whole;
        for (const Line& l : d.lines) add(whole, l.tax);
        if (d.outward) {
            add(d.rcm ? outward_rcm : outward, whole, d.sign);
            if (d.inter && d.gstin.empty()) {
                inter_unreg[d.state].first += d.sign * whole.taxable;
                inter_unreg[d.state].second += d.sign * whole.igst;
            }
        } else if (d.rcm) {
            // A note over purchases reduces the sum whether its base is Credit Note or Debit Note.
            // The document's own sign will not do here, because it is +1 for a debit note.
            add(inward_rcm, whole, d.note ? -1 : 1);
        } else {
            add(itc_other, whole, d.note ? -1 : 1);
        }
    }
    const Gstr3bData d = gstr3b_compute(g.books(), kFrom, kTo);
    auto five = [](const GstTotals& t) {
        return std::to_string(t.taxable) + "/" + std::to_string(t.igst) + "/" + std::to_string(t.cgst) + "/" +
               std::to_string(t.sgst) + "/" + std::to_string(t.cess);
    };
    // The credit tables hold no taxable value, so a 0 is written in its place, and the taxes
    // helper clears it on the other side to make the two texts line up.
    auto four = [](const GstTax& t) {
        return "0/" + std::to_string(t.igst) + "/" + std::to_string(t.cgst) + "/" + std::to_string(t.sgst) + "/" +
               std::to_string(t.cess);
    };
    auto taxes = [](Tax t) {
        t.taxable = 0;
        return figures(t);
    };
    EXPECT_EQ(five(d.outward), figures(outward)) << "3.1(a)";
    EXPECT_EQ(d.nil_exempt, 0);
    // The expected row for outward reverse charge carries no cess, so it is cleared in a copy and
    // the original sum is left as it was.
    Tax rcm_no_cess = outward_rcm;
    rcm_no_cess.cess = 0;
    EXPECT_EQ(five(d.outward_rcm), figures(rcm_no_cess)) << "outward on reverse charge";
    EXPECT_EQ(five(d.inward_rcm), figures(inward_rcm)) << "3.1(d)";
    EXPECT_EQ(four(d.itc_rcm), taxes(inward_rcm)) << "4A(3)";
    EXPECT_EQ(four(d.itc_other), taxes(itc_other)) << "4A(5): the purchase return and the supplier's credit reduce it";
    // Said plainly: CGST of P-1 (2,700.00) less PR-1 (450.00) less SCN-1 (180.00).
    EXPECT_EQ(d.itc_other.cgst, 207000);
    // Equal sizes rule out an extra place, and the loop then looks for each expected one. The
    // count check stops the test before at() could throw on a missing place.
    ASSERT_EQ(d.inter_unreg.size(), inter_unreg.size());
    for (const auto& [place, fig] : inter_unreg) {
        ASSERT_TRUE(d.inter_unreg.count(place)) << place;
        EXPECT_EQ(d.inter_unreg.at(place), (std::pair<int64_t, int64_t>{p(fig.first), p(fig.second)})) << place;
    }
    EXPECT_EQ(d.exempt_in_inter, 0);
    EXPECT_EQ(d.exempt_in_intra, 0);

    // What is payable is what was charged plus the reverse charge, head by head.
    const auto pay = gstr3b_payment(d);
    // The heads come in the order IGST, CGST, SGST, cess. Input credit is not taken off here,
    // because payable is the tax due before credit is set against it.
    EXPECT_EQ(pay[0].payable, p(outward.igst + inward_rcm.igst));
    EXPECT_EQ(pay[1].payable, p(outward.cgst + inward_rcm.cgst));
    EXPECT_EQ(pay[2].payable, p(outward.sgst + inward_rcm.sgst));
    EXPECT_EQ(pay[3].payable, p(outward.cess));
}

// Compares pairs of voucher and code as a whole set, so an issue raised on a voucher that is in
// order fails the test just as a missed one does.
TEST(GstMonth, ChecksListWhatThePortalWouldRefuse)
{
    kit::GstCompany g;
    kit::GstMonth month(g);
    std::set<std::pair<int64_t, std::string>> found;
    for (const GstIssue& i : gst_voucher_checks(g.books(), kFrom, kTo)) found.insert({i.voucher_id, i.code});
    const std::set<std::pair<int64_t, std::string>> want = {{month.long_number, "badno"},
                                                            {month.spaced_number, "badno"},
                                                            {month.roadside_sale, "nostate"},
                                                            {month.no_sgst, "taxdiff"},
                                                            {month.igst_within_state, "igst_local"}};
    EXPECT_EQ(found, want);
    for (const GstIssue& i : gst_voucher_checks(g.books(), kFrom, kTo)) {
        if (i.code == "taxdiff") {
            // S-8 has 3,000.00 taxable at 18%, which gives 270.00 under each of CGST and SGST, but
            // only the CGST was posted.
            EXPECT_EQ(i.problem, "Tax posted (IGST 0.00, CGST 270.00, SGST 0.00) differs from the tax its rates give "
                                 "(IGST 0.00, CGST 270.00, SGST 270.00)");
        } else if (i.code == "nostate") {
            EXPECT_EQ(i.problem, "Party's state not given (place of supply)");
        } else if (i.code == "igst_local") {
            EXPECT_EQ(i.problem, "IGST charged to a party in your own state");
        }
    }

    // The corrections list shows them, and the return's banner counts them.
    RQuery q;
    q.kind = "gstfix_list";
    q.from = kFrom;
    q.to = kTo;
    const RTable list = run_report(g.books(), q);
    ASSERT_EQ(list.sections.size(), 1u);
    // A set would hide an issue raised twice, so the list's row count is checked as well: five
    // vouchers, one issue each.
    EXPECT_EQ(list.sections[0].rows.size(), 5u);
    q.kind = "gstr1";
    EXPECT_EQ(run_report(g.books(), q).corrections, 5);
}

// Three reasons to refuse are present at once and are reported one at a time: the numbers, then
// IGST within the State, then the place. Clearing a reason in a copy of the data uncovers the next
// without changing the books.
TEST(GstMonth, PortalFilesRefuseBadNumbersAndUnknownPlaces)
{
    kit::GstCompany g;
    kit::GstMonth month(g);
    // A buyer with neither State nor GSTIN is within the State; one whose State is not of
    // India has no place of supply the portal takes.
    EXPECT_TRUE(gstr1_compute(g.books(), kFrom, kTo).other_refusals.empty());
    // The State is changed after the sale was posted, so the return has to be worked out again for
    // S-7 to show the new place.
    g.exec("UPDATE ledgers SET state='Atlantis' WHERE id=" + std::to_string(month.roadside));
    const Gstr1Data d = gstr1_compute(g.books(), kFrom, kTo);
    const std::string numbers = "The GST portal refuses these invoice / note numbers (at most 16 letters, digits, "
                                "\"/\" or \"-\", not all zeros): MARUDHAR/26-27/0101 of 2-Apr-26, INV 0102 of "
                                "7-Apr-26. Change them (GST - Correction Needed) and export again";
    // The workbook and the JSON must refuse in the same words. Reaching ADD_FAILURE means the
    // writer went through without an exception.
    for (int writer = 0; writer < 2; ++writer) {
        SCOPED_TRACE(writer ? "workbook" : "JSON");
        try {
            if (writer) gstr1_workbook(g.books(), d);
            else gstr1_json(g.books(), d);
            ADD_FAILURE() << "no refusal";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), numbers);
        }
    }
    // With the numbers mended, the sale within the State saved with IGST stops both.
    Gstr1Data igst = d;
    // The writers go by the lists held in the data they are given, so emptying this one stands in
    // for mending the numbers.
    igst.bad_numbers.clear();
    for (int writer = 0; writer < 2; ++writer) {
        SCOPED_TRACE(writer ? "workbook" : "JSON");
        try {
            if (writer) gstr1_workbook(g.books(), igst);
            else gstr1_json(g.books(), igst);
            ADD_FAILURE() << "no refusal";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "IGST is posted on supplies within your own State: Sales S-10 of 21-Apr-26. "
                                             "Correct them to CGST + SGST (GST - Correction Needed) and export again");
        }
    }
    // With that corrected, the party whose State is not of India still stops both.
    Gstr1Data places = igst;
    places.igst_within_state.clear();
    for (int writer = 0; writer < 2; ++writer) {
        try {
            if (writer) gstr1_workbook(g.books(), places);
            else gstr1_json(g.books(), places);
            ADD_FAILURE() << "no refusal";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Voucher No. S-7 of 8-Apr-26: the place of supply \"Atlantis\" has no GST state code (give the "
                      "party a State of India)");
        }
    }
}

TEST(GstMonth, ReadyMonthKeepsThePortalSchema)
{
    // A missing Python module fails the test instead of skipping it, so the schema check cannot
    // drop out unnoticed.
    ASSERT_TRUE(kit::have_tool("/usr/bin/python3 -c 'import jsonschema'")) << "python3-jsonschema is needed";
    kit::GstCompany g;
    // The flag asks for a month ready to file; with the month of the other tests gstr1_json would
    // throw before there was anything to validate.
    kit::GstMonth month(g, true);
    const Gstr1Data d = gstr1_compute(g.books(), kFrom, kTo);
    const std::string doc = gstr1_json(g.books(), d);
    kit::TempDir tmp;
    ASSERT_TRUE(kit::write_file(tmp.file("doc.json"), doc));
    const std::string data = std::string(TAMSO_TEST_DATA) + "/gstr1/";
    std::string out;
    // The schema is the first argument and the document the second, while validate takes the
    // document first, hence argv[2] before argv[1]. An invalid document ends Python with an error
    // status, and its output is shown beside the JSON.
    EXPECT_EQ(kit::run_tool("/usr/bin/python3 -c 'import json,sys,jsonschema; "
                            "jsonschema.validate(json.load(open(sys.argv[2])), json.load(open(sys.argv[1])))' '" +
                                data + "schema.json' '" + tmp.file("doc.json") + "'",
                            &out),
              0)
        << out << doc;
    EXPECT_EQ(doc.find("PR-1"), std::string::npos);
    EXPECT_EQ(doc.find("SCN-1"), std::string::npos);
    EXPECT_NE(doc.find("\"inum\":\"S-10\""), std::string::npos) << doc;
    // Matched as raw text, so the order of the keys and the absence of spaces count too. CN-3 must
    // come first in the table, marked B2CL for the large invoice it is set against.
    EXPECT_NE(doc.find("\"cdnur\":[{\"typ\":\"B2CL\",\"ntty\":\"C\",\"nt_num\":\"CN-3\""), std::string::npos) << doc;
    EXPECT_FALSE(gstr1_workbook(g.books(), d).empty());
}

}
