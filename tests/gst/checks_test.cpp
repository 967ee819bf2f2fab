// The GST checks over the fixture company: which vouchers they examine, each code's rule
// and order, and the digest of their findings.
#include "gst/checks.h"
#include "tests/kit/gst_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// "day:code" per issue, in the order found.
std::string found(const std::vector<GstIssue>& issues)
{
    // Only the day of the month is kept: nohsn on 20260410 reads "10:nohsn". The order is part of
    // the text, so an expected string tests the sequence too, and an empty one means no issue at
    // all.
    std::string s;
    for (const GstIssue& i : issues) {
        if (!s.empty()) s += ' ';
        s += std::to_string(i.date % 100) + ":" + i.code;
    }
    return s;
}

// Changes stored rows after posting, for states such as a voucher that has lost its party.
void set_sql(kit::GstCompany& g, const std::string& sql) { g.exec(sql); }

struct Case {
    const char* id;
    std::function<void(kit::GstCompany&)> setup;
    const char* expected;
};

TEST(GstChecks, Rules)
{
    // The dates differ within a case so that the day in each expected string points to one
    // voucher.
    const std::vector<Case> cases = {
        {"a cash sale gets at most its HSN issue",
         [](kit::GstCompany& g) {
             // "12" is too short: an HSN needs at least four digits.
             const int64_t widget = g.item("Widget", "12", 18);
             g.post({.date = 20260410, .party = g.books().ledger_by_name("Cash")->id, .items = {{widget, 1000}}});
         },
         "10:nohsn"},
        {"no party ledger: HSN issues and noparty, nothing else",
         [](kit::GstCompany& g) {
             const int64_t widget = g.item("Widget", "", 18);
             // No tax is posted, and the number is blanked below. With a party these would be
             // notax and nono; without one, the checks stop after the goods and the party.
             const int64_t id = g.post({.date = 20260411, .party = g.jaipur, .items = {{widget, 1000}}, .auto_tax = false});
             set_sql(g, "UPDATE vouchers SET party=0, number='' WHERE id=" + std::to_string(id));
         },
         "11:nohsn 11:noparty"},
        {"one bad HSN on five vouchers is reported once, on the first",
         [](kit::GstCompany& g) {
             const int64_t widget = g.item("Widget", "99887766", 18); // a SAC code on goods
             // The fault lies in the item and not in the vouchers, so altering the item once cures
             // all five, and days 6 to 9 stay silent.
             for (int day = 5; day < 10; ++day) g.post({.date = 20260400 + day, .party = g.jaipur, .items = {{widget, 1000}}});
         },
         "5:nohsn"},
        {"an item without GST is not looked at",
         [](kit::GstCompany& g) {
             const int64_t widget = g.item("Widget", "", 0);
             // gst_app=0 takes the item out of GST, so its blank HSN is no fault.
             set_sql(g, "UPDATE items SET gst_app=0 WHERE id=" + std::to_string(widget));
             g.post({.date = 20260410, .party = g.jaipur, .items = {{widget, 1000}}});
         },
         ""},
        {"the GSTIN not in force on the date, for a Regular party",
         [](kit::GstCompany& g) {
             // The ledger has a GSTIN, but its dated entry from 1 April has none, so none is in
             // force on the 12th. That gives gstin_dates and not regular_nogstin.
             const int64_t p = g.party("Bikaner Bros", "Rajasthan", kit::make_gstin("08", "AAPFB2222K"), "Regular",
                                       "Sundry Debtors", "20260401|0||Regular|");
             g.post({.date = 20260412, .party = p, .items = {{g.rice, 1000}}});
         },
         "12:gstin_dates"},
        {"a registered party without GSTIN",
         [](kit::GstCompany& g) {
             // Here the ledger itself has no GSTIN, unlike the case above, though its type says
             // Regular.
             const int64_t p = g.party("Udaipur Co", "Rajasthan", "", "Regular");
             g.post({.date = 20260413, .party = p, .items = {{g.rice, 1000}}});
         },
         "13:regular_nogstin"},
        {"an invalid GSTIN, and a lower-case valid one",
         [](kit::GstCompany& g) {
             // The fifteenth character of a GSTIN is its check character. Swapping it for A, or
             // for B when it was A already, always changes it while length and shape stay right.
             std::string bad = g.books().ledger_by_id(g.jaipur)->gstin;
             bad[14] = bad[14] == 'A' ? 'B' : 'A';
             set_sql(g, "UPDATE ledgers SET gstin='" + bad + "' WHERE id=" + std::to_string(g.jaipur));
             // Only the case of the letters changes, and the 15th draws no issue: letters are
             // compared without regard to case.
             set_sql(g, "UPDATE ledgers SET gstin=lower(gstin) WHERE id=" + std::to_string(g.mumbai));
             g.post({.date = 20260414, .party = g.jaipur, .items = {{g.rice, 1000}}});
             g.post({.date = 20260415, .party = g.mumbai, .items = {{g.rice, 1000}}});
         },
         "14:bad_gstin"},
        {"reverse charge on a sale to a party without GSTIN",
         [](kit::GstCompany& g) { g.post({.date = 20260416, .party = g.walkin, .items = {{g.rice, 1000}}, .rcm = true}); },
         "16:rcm_nogstin"},
        {"a sale to a party with neither State nor GSTIN is within the State, its State missing unless a consumer's; "
         "a State not of India has no known place of supply; a supplier without State misses it",
         [](kit::GstCompany& g) {
             // Without a State the sale counts as local, so its tax split draws no cgst_inter;
             // only the missing State is reported.
             const int64_t p = g.party("Nowhere Traders", "", "", "Unregistered");
             // A consumer may lack a State, so the 18th is absent from the result.
             const int64_t c = g.party("Nameless Buyer", "", "", "Consumer");
             const int64_t s = g.party("Stateless Supplier", "", "", "Unregistered", "Sundry Creditors");
             g.post({.date = 20260417, .party = p, .items = {{g.rice, 1000}}});
             g.post({.date = 20260418, .party = c, .items = {{g.rice, 1000}}});
             // The book carries no GST, so buying from an unregistered supplier adds no itc_unreg
             // here. This issue comes last although its date is earlier than the 20th, because
             // purchases follow sales.
             g.post({.type = "Purchase", .date = 20260419, .party = s, .items = {{g.book, 1000}}});
             // A State is given but is not one of India's, so the issue is nopos and not nostate.
             const int64_t far = g.party("Far Buyer", "Atlantis", "", "Unregistered");
             g.post({.date = 20260420, .party = far, .items = {{g.book, 1000}}});
         },
         "17:nostate 20:nopos 19:nostate"},
        {"a cash sale that the return's files would refuse lists why: its number, its IGST within the State",
         [](kit::GstCompany& g) {
             // The IGST of 180.00 is the right 18% of 1,000.00, so there is no taxdiff. Only its
             // head is wrong, as a cash sale counts as within the State, and the blank in the
             // number is refused.
             g.post({.date = 20260410, .party = g.books().ledger_by_name("Cash")->id, .items = {{g.fan, 100000}},
                     .auto_tax = false, .taxes = {{g.igst, 18000}}, .number = "INV 7"});
         },
         "10:badno 10:igst_local"},
        {"numbers the portal refuses: too long, a blank or another sign, all zeros; purchases are not filed",
         [](kit::GstCompany& g) {
             // Seventeen characters, one more than the sixteen allowed; the number on the 24th has
             // exactly sixteen and passes.
             g.post({.date = 20260420, .party = g.jaipur, .items = {{g.rice, 1000}}, .number = "ABCDEFGHIJ/12-345"});
             g.post({.date = 20260421, .party = g.jaipur, .items = {{g.rice, 1000}}, .number = "INV 7"});
             g.post({.date = 20260422, .party = g.jaipur, .items = {{g.rice, 1000}}, .number = "000"});
             g.post({.date = 20260423, .party = g.jaipur, .items = {{g.rice, 1000}}, .number = "INV#8"});
             g.post({.date = 20260424, .party = g.jaipur, .items = {{g.rice, 1000}}, .number = "ABCDEFGHI/12-345"});
             // Digits, letters of either case, a slash and a dash are all accepted, and a leading
             // zero does no harm as long as the number is not zeros alone.
             g.post({.date = 20260425, .party = g.jaipur, .items = {{g.rice, 1000}}, .number = "0/1-a"});
             // Too long and with blanks, yet not reported: it is the supplier's number on a
             // purchase.
             g.post({.type = "Purchase", .date = 20260426, .party = g.supplier, .items = {{g.rice, 1000}},
                     .number = "SUPPLIER BILL 0000001"});
         },
         "20:badno 21:badno 22:badno 23:badno"},
        {"tax posted unlike the rates: a head deleted, a charge taxed beyond its rate; a rupee of rounding passes",
         [](kit::GstCompany& g) {
             // 1,000.00 at 18% needs 90.00 under each head, and the SGST half is missing.
             g.post({.date = 20260420, .party = g.jaipur, .items = {{g.fan, 100000}}, .auto_tax = false,
                     .taxes = {{g.cgst, 9000}}});
             // 200.00 is posted where the rate gives 180.00, far beyond rounding.
             g.post({.date = 20260421, .party = g.mumbai, .items = {{g.fan, 100000}}, .auto_tax = false,
                     .taxes = {{g.igst, 20000}}});
             // 90.50 and 89.50 are each 50 paise from 90.00, within the rupee allowed, so the 22nd
             // is absent from the result.
             g.post({.date = 20260422, .party = g.jaipur, .items = {{g.fan, 100000}}, .auto_tax = false,
                     .taxes = {{g.cgst, 9050}, {g.sgst, 8950}}});
         },
         "20:taxdiff 21:taxdiff"},
        {"a number missing, and one used by three vouchers of one type",
         [](kit::GstCompany& g) {
             for (int day = 1; day <= 3; ++day) g.post({.date = 20260400 + day, .party = g.jaipur, .items = {{g.rice, 1000}}});
             // Gets the same number 12 as the three sales but is of another type, so it is no
             // duplicate.
             g.post({.type = "Credit Note", .date = 20260404, .party = g.jaipur, .items = {{g.rice, 100}}});
             g.post({.date = 20260405, .party = g.jaipur, .items = {{g.rice, 1000}}});
             // Three sales now share a number. The issue is raised once, on the second of them,
             // and not again on the third.
             set_sql(g, "UPDATE vouchers SET number='12' WHERE date<=20260404");
             // A number of blanks alone counts as missing.
             set_sql(g, "UPDATE vouchers SET number='  ' WHERE date=20260405");
         },
         "2:dupno 5:nono"},
        {"IGST to an own-state party, CGST across states",
         [](kit::GstCompany& g) {
             // The amounts here and on the 21st are the right 5%, so only the choice of heads is
             // at fault.
             g.post({.date = 20260420, .party = g.jaipur, .items = {{g.rice, 10000}}, .auto_tax = false,
                     .taxes = {{g.igst, 500}}});
             g.post({.date = 20260421, .party = g.mumbai, .items = {{g.rice, 10000}}, .auto_tax = false,
                     .taxes = {{g.cgst, 250}, {g.sgst, 250}}});
         },
         "20:igst_local 21:cgst_inter"},
        {"the place of supply follows the party, not the ship-to state",
         [](kit::GstCompany& g) {
             // Shipping into the company's own State does not make a sale to a Mumbai party local,
             // so CGST and SGST remain wrong.
             g.post({.date = 20260422, .party = g.mumbai, .items = {{g.rice, 10000}}, .auto_tax = false,
                     .taxes = {{g.cgst, 250}, {g.sgst, 250}}, .ship_state = "Rajasthan"});
             g.post({.date = 20260423, .party = g.jaipur, .items = {{g.rice, 10000}}, .auto_tax = false,
                     .taxes = {{g.igst, 500}}, .ship_state = "Gujarat"});
             // The counterpart of the 23rd: goods go to Gujarat for an own-state party, CGST and
             // SGST are right, and nothing is reported.
             g.post({.date = 20260424, .party = g.jaipur, .items = {{g.rice, 10000}}, .auto_tax = false,
                     .taxes = {{g.cgst, 250}, {g.sgst, 250}}, .ship_state = "Gujarat"});
         },
         "22:cgst_inter 23:igst_local"},
        {"under Composition: tax across states, then tax at all, never notax",
         [](kit::GstCompany& g) {
             // Altered before posting, so both sales are entered and examined under Composition.
             g.alter([](CompanyInfo& c) { c.gst_reg_type = "Composition"; });
             // One voucher may have several issues: the wrong heads come first, then the fact that
             // tax was charged at all.
             g.post({.date = 20260424, .party = g.mumbai, .items = {{g.rice, 10000}}, .auto_tax = false,
                     .taxes = {{g.cgst, 250}, {g.sgst, 250}}});
             // Draws neither comp_tax nor notax: a Composition dealer charges no tax, so its
             // absence is no fault.
             g.post({.date = 20260425, .party = g.jaipur, .items = {{g.rice, 10000}}});
         },
         "24:cgst_inter 24:comp_tax"},
        {"input tax from an unregistered supplier, unless on reverse charge",
         [](kit::GstCompany& g) {
             const int64_t surat = g.party("Surat Supplier", "Gujarat", "", "Unregistered", "Sundry Creditors");
             // Carries tax from an unregistered supplier like the purchase on the 27th, but on
             // reverse charge, so it passes.
             g.post({.type = "Purchase", .date = 20260426, .party = surat, .items = {{g.rice, 10000}},
                     .auto_tax = false, .taxes = {{g.igst, 500}}, .rcm = true});
             g.post({.type = "Purchase", .date = 20260427, .party = surat, .items = {{g.rice, 10000}}});
         },
         "27:itc_unreg"},
        {"no GST on a taxable sale; none owed on nil-rated goods",
         [](kit::GstCompany& g) {
             // Rice is taxable and nothing was posted. The book on the 29th is nil-rated, so the
             // same lack of tax is right there.
             g.post({.date = 20260428, .party = g.jaipur, .items = {{g.rice, 10000}}, .auto_tax = false});
             g.post({.date = 20260429, .party = g.jaipur, .items = {{g.book, 10000}}});
         },
         "28:notax"},
        {"optional and cancelled vouchers are not examined, post-dated ones are",
         [](kit::GstCompany& g) {
             // All three vouchers lack tax and would give notax if examined, so the single result
             // on the 3rd proves the first two were skipped.
             g.post({.date = 20260401, .party = g.jaipur, .items = {{g.rice, 1000}}, .auto_tax = false, .optional = true});
             g.post({.date = 20260402, .party = g.jaipur, .items = {{g.rice, 1000}}, .auto_tax = false, .cancelled = true});
             g.post({.date = 20260403, .party = g.jaipur, .items = {{g.rice, 1000}}, .auto_tax = false, .postdated = true});
         },
         "3:notax"},
        {"bases in order: sales, credit notes, purchases, debit notes",
         [](kit::GstCompany& g) {
             // Dates and order of entry both run opposite to the expected order, so neither of
             // them can produce it by chance. Every voucher has the same fault, IGST with an
             // own-state party.
             g.post({.type = "Debit Note", .date = 20260401, .party = g.supplier, .items = {{g.rice, 100}},
                     .auto_tax = false, .taxes = {{g.igst, 5}}});
             g.post({.type = "Purchase", .date = 20260402, .party = g.supplier, .items = {{g.rice, 100}},
                     .auto_tax = false, .taxes = {{g.igst, 5}}});
             g.post({.type = "Credit Note", .date = 20260403, .party = g.jaipur, .items = {{g.rice, 100}},
                     .auto_tax = false, .taxes = {{g.igst, 5}}});
             g.post({.date = 20260404, .party = g.jaipur, .items = {{g.rice, 100}}, .auto_tax = false,
                     .taxes = {{g.igst, 5}}});
         },
         "4:igst_local 3:igst_local 2:igst_local 1:igst_local"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new company for each case, so items, numbers and altered registration do not leak into
        // the next one.
        kit::GstCompany g;
        c.setup(g);
        EXPECT_EQ(found(gst_voucher_checks(g.books(), 20260401, 20260430)), c.expected);
    }
}

TEST(GstChecks, IssueFields)
{
    kit::GstCompany g;
    for (int day = 1; day <= 3; ++day) g.post({.date = 20260400 + day, .party = g.jaipur, .items = {{g.rice, 1000}}});
    // Without a WHERE this renumbers every voucher posted so far, so the sale numbered 77 has to
    // be posted after it.
    g.exec("UPDATE vouchers SET number='12'");
    const int64_t second = g.scalar("SELECT id FROM vouchers WHERE date=20260402");
    const int64_t widget = g.item("Widget", "", 18);
    // The tax is the right amount under the wrong heads, 90 + 90 paise on 10.00 at 18%, so this
    // voucher adds a master issue and a voucher issue but no taxdiff.
    g.post({.date = 20260410, .party = g.mumbai, .items = {{widget, 1000}}, .auto_tax = false,
            .taxes = {{g.cgst, 90}, {g.sgst, 90}}, .number = "77"});
    const int64_t fourth = g.scalar("SELECT id FROM vouchers WHERE date=20260410");

    const auto issues = gst_voucher_checks(g.books(), 20260401, 20260430);
    ASSERT_EQ(issues.size(), 3u);
    const GstIssue& dup = issues[0];
    EXPECT_EQ(dup.voucher_id, second);
    EXPECT_EQ(dup.party_id, g.jaipur);
    // 0 when the voucher itself must be changed. An issue that lies in a master carries that
    // master's id, as the item's id does for nohsn below.
    EXPECT_EQ(dup.master_id, 0);
    EXPECT_EQ(dup.date, 20260402);
    EXPECT_EQ(dup.vtype, "Sales");
    EXPECT_EQ(dup.number, "12");
    EXPECT_EQ(dup.party, "Jaipur Stores");
    EXPECT_EQ(dup.problem, "Duplicate voucher number 12");
    EXPECT_EQ(dup.hint, "Enter: open the voucher and change the number");
    EXPECT_EQ(dup.code, "dupno");

    EXPECT_EQ(issues[1].code, "nohsn");
    EXPECT_EQ(issues[1].voucher_id, fourth);
    EXPECT_EQ(issues[1].master_id, widget);
    EXPECT_EQ(issues[1].problem, "HSN/SAC not given for item Widget");
    EXPECT_EQ(issues[1].hint, "Enter: alter the stock item and give HSN/SAC");
    EXPECT_EQ(issues[2].problem, "CGST / SGST charged to a party in another state");
    EXPECT_EQ(issues[2].hint, "Enter: open the voucher (or correct the party's state) - use IGST");
    // The count agrees with the length of the list: two issues of one voucher count as two.
    EXPECT_EQ(gst_problem_count(g.books(), 20260401, 20260430), 3);
}

TEST(GstChecks, Texts)
{
    kit::GstCompany g;
    const int64_t widget = g.item("Widget", "12", 18);
    const int64_t p = g.party("Bikaner Bros", "Rajasthan", kit::make_gstin("08", "AAPFB2222K"), "Regular",
                              "Sundry Debtors", "20260401|0||Regular|");
    // One sale with three faults shows their order within a voucher: the item's code, then the
    // party's GSTIN, then the tax heads.
    g.post({.date = 20260401, .party = p, .items = {{widget, 1000}}, .auto_tax = false, .taxes = {{g.igst, 180}}});
    const auto issues = gst_voucher_checks(g.books(), 20260401, 20260430);
    ASSERT_EQ(issues.size(), 3u);
    EXPECT_EQ(issues[0].problem, "Item Widget: HSN/SAC needs at least 4 digits (12)");
    EXPECT_EQ(issues[0].hint, "Enter: alter the stock item and correct the HSN/SAC");
    // The text quotes the GSTIN from the ledger, the one that exists but is not in force on the
    // date.
    EXPECT_EQ(issues[1].problem, "The party's GSTIN (" + g.books().ledger_by_id(p)->gstin + ") is not in force on this date");
    EXPECT_EQ(issues[1].hint, "Enter: apply the GSTIN to all dates");
    EXPECT_EQ(issues[2].problem, "IGST charged to a party in your own state");
    EXPECT_EQ(issues[2].hint, "Enter: open the voucher (or correct the party's state) - use CGST + SGST");
}

TEST(GstChecks, Digest)
{
    // The digest needs nothing but the code, so the other fields keep their defaults.
    auto issue = [](const char* code) { return GstIssue{.code = code}; };
    struct Case {
        const char* id;
        std::vector<GstIssue> issues;
        const char* digest;
    };
    // Codes are counted together and listed by first appearance: nono, dupno, nono gives nono with
    // 2 and then dupno with 1. Parts are joined by a comma and two spaces, and no issues give an
    // empty text.
    const std::vector<Case> cases = {
        {"none", {}, ""},
        {"by first appearance", {issue("nono"), issue("dupno"), issue("nono")}, "voucher no. missing 2,  duplicate voucher no. 1"},
        {"every label",
         {issue("nohsn"), issue("noparty"), issue("gstin_dates"), issue("regular_nogstin"), issue("bad_gstin"),
          issue("rcm_nogstin"), issue("nostate"), issue("igst_local"), issue("cgst_inter"), issue("comp_tax"),
          issue("notax"), issue("itc_unreg"), issue("nopos"), issue("badno"), issue("taxdiff")},
         "HSN/SAC missing or wrong 1,  no party 1,  GSTIN not in force 1,  registered party without GSTIN 1,  "
         "invalid GSTIN 1,  reverse charge without GSTIN 1,  party state missing 1,  IGST in own state 1,  "
         "CGST/SGST to other state 1,  GST under Composition 1,  no GST charged 1,  ITC from unregistered 1,  "
         "place of supply unknown 1,  voucher no. refused by the portal 1,  tax posted differs from rates 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(gst_issue_digest(c.issues), c.digest);
    }
}

}
