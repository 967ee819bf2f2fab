// GSTR-3B figures over the fixture company, and the payment of tax of table 6.
#include "gst/gstr3b.h"
#include "tests/kit/gst_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks the GSTR-3B figures in two stages. First, vouchers posted into a fixture company are
// computed into sums for April 2026; then sums written by hand go through the payment of tax,
// which needs no books. Here the sums are whole paise, the same unit as the amounts posted, so the
// comparisons are exact. A last test checks that loading the vouchers first gives the same
// figures.
struct Case {
    const char* id;
    std::function<void(kit::GstCompany&)> setup;
    std::function<void(const Gstr3bData&)> check;
};

TEST(Gstr3b, Figures)
{
    const std::vector<Case> cases = {
        {"an empty month", [](kit::GstCompany&) {},
         [](const Gstr3bData& d) {
             EXPECT_EQ(d.from, 20260401);
             EXPECT_EQ(d.to, 20260430);
             EXPECT_EQ(d.outward.taxable, 0);
             EXPECT_EQ(d.nil_exempt, 0);
             EXPECT_TRUE(d.inter_unreg.empty());
         }},
        {"nil-rated lines go to 3.1(c)",
         [](kit::GstCompany& g) { g.post({.party = g.jaipur, .items = {{g.book, 50000}, {g.fan, 100000}}}); },
         [](const Gstr3bData& d) {
             EXPECT_EQ(d.outward.taxable, 100000);
             // The 0% line is kept out of the taxable outward figure, so one invoice feeds two
             // sums: 500.00 here and 1000.00 there, the latter with 90.00 each of CGST and SGST.
             EXPECT_EQ(d.nil_exempt, 50000);
             EXPECT_EQ(d.outward.cgst, 9000);
             EXPECT_EQ(d.outward.sgst, 9000);
         }},
        {"a credit note of the same invoice brings both back",
         [](kit::GstCompany& g) {
             g.post({.party = g.jaipur, .items = {{g.book, 50000}, {g.fan, 100000}}});
             // Repeats the invoice line by line, so each sum must return to exactly zero; a note
             // subtracted from only one of the two would leave a remainder.
             g.post({.type = "Credit Note", .party = g.jaipur, .items = {{g.book, 50000}, {g.fan, 100000}}});
         },
         [](const Gstr3bData& d) {
             EXPECT_EQ(d.outward.taxable, 0);
             EXPECT_EQ(d.nil_exempt, 0);
             EXPECT_EQ(d.outward.cgst, 0);
         }},
        {"inter-state to unregistered buyers by place of supply",
         [](kit::GstCompany& g) {
             // Punjab is posted first and Gujarat second, so the order found below comes from the
             // container and not from the postings.
             const int64_t punjab = g.party("Punjab Shopper", "Punjab", "", "Unregistered");
             const int64_t gujarat = g.party("Gujarat Shopper", "Gujarat", "", "Unregistered");
             g.post({.party = punjab, .items = {{g.fan, 100000}}});
             g.post({.party = gujarat, .items = {{g.fan, 200000}, {g.book, 1000}}});
             g.post({.type = "Credit Note", .party = gujarat, .items = {{g.fan, 50000}}});
             g.post({.party = g.mumbai, .items = {{g.fan, 100000}}}); // registered: not in 3.2
         },
         [](const Gstr3bData& d) {
             ASSERT_EQ(d.inter_unreg.size(), 2u);
             auto it = d.inter_unreg.begin();
             EXPECT_EQ(it->first, "Gujarat");
             // The pair is taxable value and IGST: 200000 - 50000 = 150000, and 18% of it is
             // 27000. The 0% line of 1000 is left out.
             EXPECT_EQ(it->second, (std::pair<int64_t, int64_t>{150000, 27000}));
             ++it;
             EXPECT_EQ(it->first, "Punjab");
             EXPECT_EQ(it->second, (std::pair<int64_t, int64_t>{100000, 18000}));
         }},
        {"a reverse-charge purchase from another state",
         [](kit::GstCompany& g) {
             // 10,000.00 at 18%: the buyer owes the 1,800.00 of IGST and may also claim it as
             // credit.
             g.post({.type = "Purchase", .party = g.pune_supplier, .items = {{g.fan, 1000000}}, .rcm = true});
         },
         [](const Gstr3bData& d) {
             EXPECT_EQ(d.inward_rcm.taxable, 1000000);
             EXPECT_EQ(d.inward_rcm.igst, 180000);
             EXPECT_EQ(d.itc_rcm.igst, 180000);
             // Credit from reverse charge is held apart from other credit and must not be counted
             // in both.
             EXPECT_EQ(d.itc_other.igst, 0);
             // Liability and credit cancel out over the four sums.
             EXPECT_EQ(d.outward.igst + d.inward_rcm.igst - d.itc_rcm.igst - d.itc_other.igst, 0);
         }},
        {"purchases: composition supplier, nil-rated, ordinary credit and debit notes",
         [](kit::GstCompany& g) {
             // Posted without tax. The fan is an 18% item, so it is the supplier's registration
             // and not the rate that puts this purchase among the exempt ones.
             g.post({.type = "Purchase", .party = g.small_supplier, .items = {{g.fan, 70000}}, .auto_tax = false});
             g.post({.type = "Purchase", .party = g.pune_supplier, .items = {{g.book, 30000}, {g.fan, 100000}}});
             g.post({.type = "Purchase", .party = g.supplier, .items = {{g.fan, 200000}}});
             g.post({.type = "Debit Note", .party = g.supplier, .items = {{g.fan, 50000}}});
         },
         [](const Gstr3bData& d) {
             EXPECT_EQ(d.exempt_in_intra, 70000);
             EXPECT_EQ(d.exempt_in_inter, 30000);
             EXPECT_EQ(d.itc_other.igst, 18000);
             // The purchase gives 9% of 200000 = 18000, and the debit note to the supplier takes
             // back 9% of 50000 = 4500, leaving 13500. On the purchase side a debit note
             // subtracts; on sales it adds.
             EXPECT_EQ(d.itc_other.cgst, 13500);
             EXPECT_EQ(d.itc_other.sgst, 13500);
             EXPECT_EQ(d.inward_rcm.taxable, 0);
         }},
        {"sales on reverse charge are the buyers' tax",
         [](kit::GstCompany& g) {
             g.post({.party = g.mumbai, .items = {{g.fan, 100000}}, .rcm = true});
             g.post({.party = g.jaipur, .items = {{g.fan, 100000}}});
         },
         [](const Gstr3bData& d) {
             EXPECT_EQ(d.outward_rcm.taxable, 100000);
             // The IGST is shown with the reverse-charge supplies but stays out of the outward
             // tax, where the local sale leaves IGST at 0.
             EXPECT_EQ(d.outward_rcm.igst, 18000);
             EXPECT_EQ(d.outward.taxable, 100000);
             EXPECT_EQ(d.outward.igst, 0);
             EXPECT_EQ(d.outward.cgst, 9000);
         }},
        {"only the Regular dates count",
         [](kit::GstCompany& g) {
             g.set_reg_history("20260401|Regular;20260415|Composition");
             g.post({.date = 20260414, .party = g.jaipur, .items = {{g.fan, 100000}}});
             // Dated on the very day the Composition status starts, so this pins that the new
             // status already holds on its first day.
             g.post({.date = 20260415, .party = g.jaipur, .items = {{g.fan, 700000}}});
         },
         [](const Gstr3bData& d) { EXPECT_EQ(d.outward.taxable, 100000); }},
    };
    // Each case gets its own company, as registration history and postings would otherwise carry
    // over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        kit::GstCompany g;
        c.setup(g);
        c.check(gstr3b_compute(g.books(), 20260401, 20260430));
    }
}

// "payable/itc/cash" per head: IGST, CGST, SGST, cess.
std::string payment_of(const Gstr3bData& d)
{
    std::string s;
    // Two spaces part the heads and slashes the amounts within one. Nothing is clamped here, so a
    // negative payable shows as -500.
    for (const GstPayment& p : gstr3b_payment(d)) {
        if (!s.empty()) s += "  ";
        s += std::to_string(p.payable) + "/" + std::to_string(p.itc) + "/" + std::to_string(p.cash);
    }
    return s;
}

TEST(Gstr3b, PaymentOfTax)
{
    struct PayCase {
        const char* id;
        Gstr3bData d;
        const char* expected;
    };
    // The payable adds outward and reverse-charge tax, but credit may settle only the outward
    // part: 50000 + 180000 = 230000, credit 50000, cash 180000. IGST credit left over goes to CGST
    // before SGST: 1000 gives 900 and 100, leaving 800 in cash. A head with enough credit of its
    // own takes none, so with 500 of CGST credit the IGST credit goes to SGST. A negative payable
    // uses no credit and needs no cash.
    const std::vector<PayCase> cases = {
        {"nothing", {}, "0/0/0  0/0/0  0/0/0  0/0/0"},
        {"credit beyond the tax", {.outward = {.igst = 100000}, .itc_other = {.igst = 150000}},
         "100000/100000/0  0/0/0  0/0/0  0/0/0"},
        {"credit short of the tax", {.outward = {.igst = 100000}, .itc_other = {.igst = 40000}},
         "100000/40000/60000  0/0/0  0/0/0  0/0/0"},
        {"reverse charge is paid in cash, its credit kept",
         {.inward_rcm = {.taxable = 1000000, .igst = 180000}, .itc_rcm = {.igst = 180000}},
         "180000/0/180000  0/0/0  0/0/0  0/0/0"},
        {"reverse-charge credit settles outward tax",
         {.outward = {.igst = 50000}, .inward_rcm = {.igst = 180000}, .itc_rcm = {.igst = 180000}},
         "230000/50000/180000  0/0/0  0/0/0  0/0/0"},
        {"IGST credit on CGST and SGST", {.outward = {.cgst = 900, .sgst = 900}, .itc_other = {.igst = 1000}},
         "0/0/0  900/900/0  900/100/800  0/0/0"},
        {"IGST credit goes where the head's own credit falls short",
         {.outward = {.cgst = 500, .sgst = 500}, .itc_other = {.igst = 500, .cgst = 500}},
         "0/0/0  500/500/0  500/500/0  0/0/0"},
        {"CGST and SGST credit on IGST", {.outward = {.igst = 1000}, .itc_other = {.cgst = 600, .sgst = 300}},
         "1000/900/100  0/0/0  0/0/0  0/0/0"},
        {"CGST credit never on SGST", {.outward = {.sgst = 500}, .itc_other = {.cgst = 500}},
         "0/0/0  0/0/0  500/0/500  0/0/0"},
        {"cess only on cess", {.outward = {.igst = 100, .cess = 100}, .itc_other = {.cess = 300}},
         "100/0/100  0/0/0  0/0/0  100/100/0"},
        {"more credit notes than sales", {.outward = {.igst = -500}, .itc_other = {.igst = 300}},
         "-500/0/0  0/0/0  0/0/0  0/0/0"},
    };
    for (const PayCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(payment_of(c.d), c.expected);
    }

    // Where each head's credit went.
    const Gstr3bData d{.outward = {.igst = 1000, .cgst = 900, .sgst = 900}, .itc_other = {.igst = 1500, .cgst = 200}};
    // IGST takes 1000 of its 1500, leaving 500. CGST of 900 uses that 500 and its own 200, so 200
    // is paid in cash. SGST gets nothing and pays its 900.
    const auto pay = gstr3b_payment(d);
    EXPECT_EQ(pay[0].from_credit.igst, 1000);
    EXPECT_EQ(pay[1].from_credit.igst, 500); // the IGST credit left over, before CGST's own
    EXPECT_EQ(pay[1].from_credit.cgst, 200);
    EXPECT_EQ(pay[1].cash, 200);
    EXPECT_EQ(pay[2].from_credit.igst, 0);
    EXPECT_EQ(pay[2].cash, 900);
}

TEST(Gstr3b, OneReadGivesTheSameFigures)
{
    kit::GstCompany g;
    g.post({.party = g.jaipur, .items = {{g.fan, 100000}}});
    g.post({.type = "Purchase", .party = g.pune_supplier, .items = {{g.fan, 1000000}}, .rcm = true});
    const Gstr3bData a = gstr3b_compute(g.books(), 20260401, 20260430);
    // Loading and computing are separate steps here, so one read of the books can serve several
    // uses.
    const Gstr3bData b = gstr3b_compute(g.books(), load_gst_vouchers(g.books(), 20260401, 20260430));
    EXPECT_EQ(a.outward.taxable, b.outward.taxable);
    EXPECT_EQ(a.inward_rcm.igst, b.inward_rcm.igst);
    // A fixed figure besides the comparisons: two results that were both empty would also agree
    // with each other.
    EXPECT_EQ(a.itc_rcm.igst, 180000);
}

}
