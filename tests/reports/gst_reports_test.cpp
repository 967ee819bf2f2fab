// The GST report builders through the engine's dispatch, over the GST fixture company:
// GSTR-3B, the corrections list and its keys, CMP-08 and the GST rate set-up.
#include "gst/checks.h"
#include "reports/gst_fix.h"
#include "reports/gst_reports.h"
#include "reports/run.h"
#include "tests/kit/gst_fixture.h"
#include "util/dates.h"

#include <gtest/gtest.h>

#include "tests/reports/rtable_text.h"

#include <functional>

namespace {

RQuery query(const std::string& kind, int32_t from = 20260401, int32_t to = 20260430)
{
    // Dates are yyyymmdd numbers, and the period is April 2026 unless a test passes its own.
    RQuery q;
    q.kind = kind;
    q.from = from;
    q.to = to;
    return q;
}

const RRow* row_named(const RSection& s, const std::string& name)
{
    // The result points into the section's rows, so it is good only while the section lives, and
    // it is null when no first cell matches. Rows without cells are passed over before cells[0] is
    // read.
    for (const RRow& r : s.rows)
        if (!r.cells.empty() && r.cells[0] == name) return &r;
    return nullptr;
}

const RRow* row_starting(const RSection& s, const std::string& start)
{
    // The first row with the prefix wins, so the text passed has to be long enough to tell the
    // rows apart.
    for (const RRow& r : s.rows)
        if (!r.cells.empty() && r.cells[0].starts_with(start)) return &r;
    return nullptr;
}

// A row's six cells are joined with bars, so a title followed by five bars is a row whose amounts
// are blank; a zero is shown as an empty cell. These nine rows stand even in a month without
// vouchers, while the rows for sales on reverse charge and for 3.2 come in when they have amounts.
// Later cases compare with this list to show that nothing is left in the return.
const std::vector<std::string> kEmptyGstr3b = {
    "3.1(a) Outward taxable supplies (other than zero rated, nil rated and exempted)|||||",
    "3.1(c) Other outward supplies (nil rated, exempted)|||||",
    "3.1(d) Inward supplies liable to reverse charge|||||",
    "4A(3) ITC: inward supplies liable to reverse charge|||||",
    "4A(5) ITC: all other ITC (net of debit notes)|||||",
    "5 Inward from composition suppliers / exempt / nil  (inter-state | intra-state)|||||",
    "Tax payable  (3.1(a) + 3.1(d))|||||",
    "Paid through ITC  (4A(3) + 4A(5), set off by head)|||||",
    "Tax paid in cash  (reverse charge always in cash)|||||",
};

TEST(Gstr3bReport, AnEmptyMonth)
{
    kit::GstCompany g;
    const RTable t = run_report(g.books(), query("gstr3b"));
    EXPECT_EQ(t.title, "GSTR-3B");
    EXPECT_EQ(t.company, "GST Traders  1-Apr-26 to 30-Apr-26");
    EXPECT_EQ(t.kind, "gstr3b");
    ASSERT_EQ(t.sections.size(), 1u);
    const RSection& s = t.sections[0];
    EXPECT_EQ(s.title, "");
    EXPECT_EQ(s.headers, (std::vector<std::string>{"Particulars", "Taxable Value", "IGST", "CGST", "SGST", "Cess"}));
    EXPECT_EQ(s.widths, (std::vector<int32_t>{5, 2, 2, 2, 2, 1}));
    EXPECT_EQ(s.align, "lrrrrr");
    EXPECT_FALSE(s.has_total);
    EXPECT_EQ(rtext::cell_rows(s), kEmptyGstr3b);
    for (size_t i = 0; i < s.rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(s.rows[i].bold);
        EXPECT_EQ(s.rows[i].level, 0);
        // The first row leads to GSTR-1; the others open nothing.
        EXPECT_EQ(s.rows[i].drill, i == 0 ? "gstr1:0" : "");
    }
    EXPECT_TRUE(t.notes.empty());
    EXPECT_EQ(t.corrections, 0);
    EXPECT_EQ(t.subtitle, "");
}

// One shape serves the GSTR-3B and the CMP-08 tables. A case that names no query gets GSTR-3B for
// April, and as designated initialisers follow the order of declaration, q has to stand between
// setup and check.
struct Case {
    const char* id;
    std::function<void(kit::GstCompany&)> setup;
    RQuery q = query("gstr3b");
    std::function<void(const RTable&)> check;
};

TEST(Gstr3bReport, Rows)
{
    const std::vector<Case> cases = {
        {.id = "a 0% line and an 18% line",
         .setup = [](kit::GstCompany& g) { g.post({.party = g.jaipur, .items = {{g.book, 50000}, {g.fan, 100000}}}); },
         .check = [](const RTable& t) {
             // The book, at 0%, puts its 500.00 in 3.1(c). The fan's 1,000.00 at 18% bears 180.00,
             // split into CGST and SGST of 90.00 because the buyer is in the company's own state.
             // With no purchases there is no credit to set off, so the whole tax is paid in cash.
             const RSection& s = t.sections[0];
             EXPECT_EQ(rtext::cells(s.rows[0]), "3.1(a) Outward taxable supplies (other than zero rated, nil rated and "
                                         "exempted)|1,000.00||90.00|90.00|");
             EXPECT_EQ(rtext::cells(s.rows[1]), "3.1(c) Other outward supplies (nil rated, exempted)|500.00||||");
             EXPECT_EQ(rtext::cells(s.rows.back()), "Tax paid in cash  (reverse charge always in cash)||"
                                             "|90.00|90.00|");
         }},
        {.id = "the same invoice's credit note empties both",
         .setup = [](kit::GstCompany& g) {
             g.post({.party = g.jaipur, .items = {{g.book, 50000}, {g.fan, 100000}}});
             // Party, items and amounts match the invoice, so the note takes back the 500.00 at 0%
             // as well as the 1,000.00 and its tax.
             g.post({.type = "Credit Note", .party = g.jaipur, .items = {{g.book, 50000}, {g.fan, 100000}}});
         },
         .check = [](const RTable& t) { EXPECT_EQ(rtext::cell_rows(t.sections[0]), kEmptyGstr3b); }},
        {.id = "reverse charge, sales on reverse charge, 3.2, and reverse-charge tax paid in cash",
         .setup = [](kit::GstCompany& g) {
             // The two purchases differ in who pays the tax: on the first, the company owes
             // 1,800.00 itself under reverse charge; on the second, the supplier charged 180.00.
             // The sale to Mumbai turns this round, and its 90.00 is the buyer's to pay. The last
             // two sales go to unregistered buyers in other states and feed both 3.1(a) and 3.2.
             g.post({.type = "Purchase", .party = g.pune_supplier, .items = {{g.fan, 1000000}}, .rcm = true});
             g.post({.type = "Purchase", .party = g.pune_supplier, .items = {{g.fan, 100000}}});
             g.post({.party = g.mumbai, .items = {{g.fan, 50000}}, .rcm = true});
             g.post({.party = g.party("Punjab Shopper", "Punjab", "", "Unregistered"), .items = {{g.fan, 20000}}});
             g.post({.party = g.delhi_consumer, .items = {{g.fan, 10000}}});
         },
         .check = [](const RTable& t) {
             const RSection& s = t.sections[0];
             // Tax payable is 54.00 on the ordinary sales plus 1,800.00 on reverse charge,
             // 1,854.00 in all. The credit available is 1,800.00 + 180.00 = 1,980.00, more than
             // enough, but it may only be set against the 54.00, so 1,800.00 is still paid in
             // cash. The 3.2 rows come by state name, Delhi before Punjab, although Punjab was
             // posted first.
             EXPECT_EQ(rtext::cell_rows(s), (std::vector<std::string>{
                                       "3.1(a) Outward taxable supplies (other than zero rated, nil rated and "
                                       "exempted)|300.00|54.00|||",
                                       "3.1(c) Other outward supplies (nil rated, exempted)|||||",
                                       "3.1(d) Inward supplies liable to reverse charge|10,000.00|1,800.00|||",
                                       "    Outward supplies on reverse charge (tax paid by the buyers - GSTR-1 4B, "
                                       "not payable here)|500.00|90.00|||",
                                       "    3.2 Inter-state to unregistered: Delhi|100.00|18.00|||",
                                       "    3.2 Inter-state to unregistered: Punjab|200.00|36.00|||",
                                       "4A(3) ITC: inward supplies liable to reverse charge||1,800.00|||",
                                       "4A(5) ITC: all other ITC (net of debit notes)||180.00|||",
                                       "5 Inward from composition suppliers / exempt / nil  (inter-state | "
                                       "intra-state)|||||",
                                       "Tax payable  (3.1(a) + 3.1(d))||1,854.00|||",
                                       "Paid through ITC  (4A(3) + 4A(5), set off by head)||54.00|||",
                                       "Tax paid in cash  (reverse charge always in cash)||1,800.00|||",
                                   }));
             // The indented rows are the one for sales on reverse charge and the two of 3.2; the
             // main rows around them stay bold at level 0.
             for (size_t i : {3u, 4u, 5u}) {
                 EXPECT_EQ(s.rows[i].level, 1);
                 EXPECT_FALSE(s.rows[i].bold);
             }
         }},
        {.id = "composition supplies in 5",
         .setup = [](kit::GstCompany& g) {
             g.post({.type = "Purchase", .party = g.small_supplier, .items = {{g.fan, 70000}}, .auto_tax = false});
             g.post({.type = "Purchase", .party = g.pune_supplier, .items = {{g.book, 30000}}});
         },
         .check = [](const RTable& t) {
             // Both figures share the Taxable Value cell, inter-state first: 300.00 of books at
             // nil rate from Pune, then 700.00 from the composition supplier in the company's own
             // state. The bar between them is part of the cell's text.
             EXPECT_EQ(rtext::cells(*row_starting(t.sections[0], "5 ")),
                       "5 Inward from composition suppliers / exempt / nil  (inter-state | intra-state)|300.00 | "
                       "700.00||||");
         }},
        {.id = "Composition for the whole period",
         .setup = [](kit::GstCompany& g) {
             g.post({.party = g.jaipur, .items = {{g.fan, 100000}}});
             // The invoice is posted while the company is still Regular and the registration is
             // changed afterwards, so a voucher with tax exists and must still stay out of this
             // return.
             g.alter([](CompanyInfo& c) { c.gst_reg_type = "Composition"; });
         },
         .check = [](const RTable& t) {
             EXPECT_EQ(t.notes, (std::vector<std::string>{
                                    "The company was not Regular in this period - see CMP-08 (Composition)"}));
             EXPECT_EQ(rtext::cell_rows(t.sections[0]), kEmptyGstr3b);
         }},
        {.id = "Composition from 15 May",
         .setup = [](kit::GstCompany& g) { g.set_reg_history("20260401|Regular;20260515|Composition"); },
         .q = query("gstr3b", 20260401, 20260630),
         .check = [](const RTable& t) {
             // Regular ends the day before Composition starts, so the history's 20260515 gives
             // 14-May-26 as the last date.
             EXPECT_EQ(t.notes, (std::vector<std::string>{"Regular dates in this period: 1-Apr-26 to 14-May-26   "
                                                          "(the other dates are in the Composition return)"}));
         }},
        {.id = "the corrections digest and count",
         .setup = [](kit::GstCompany& g) {
             for (int day = 1; day <= 4; ++day)
                 g.post({.date = 20260400 + day, .party = g.jaipur, .items = {{g.fan, 1000}}});
             // The four invoices fall into two pairs: those of the 1st and 2nd lose their number,
             // and those of the 3rd and 4th share the number 7. A missing number counts for each
             // voucher, a shared one only for the voucher that repeats it, which makes 2 + 1 = 3.
             g.exec("UPDATE vouchers SET number='' WHERE date<=20260402");
             g.exec("UPDATE vouchers SET number='7' WHERE date>=20260403");
         },
         .check = [](const RTable& t) {
             EXPECT_EQ(t.corrections, 3);
             EXPECT_EQ(t.subtitle, "voucher no. missing 2,  duplicate voucher no. 1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        kit::GstCompany g;
        c.setup(g);
        c.check(run_report(g.books(), c.q));
    }
}

TEST(GstProblemSummary, Digest)
{
    auto issue = [](const char* code) { return GstIssue{.code = code}; };
    RTable t;
    gst_problem_summary({}, t);
    EXPECT_EQ(t.corrections, 0);
    EXPECT_EQ(t.subtitle, "");
    t.subtitle = "Earlier";
    // The digest is added after a subtitle that is already there, separated by a comma and two
    // blanks. Issues with the same code are counted together even when another stands between
    // them, as the two nono are here.
    gst_problem_summary({issue("nono"), issue("dupno"), issue("nono")}, t);
    EXPECT_EQ(t.corrections, 3);
    EXPECT_EQ(t.subtitle, "Earlier,  voucher no. missing 2,  duplicate voucher no. 1");
}

TEST(GstCorrectionsReport, ListsEveryIssueWithItsKey)
{
    kit::GstCompany g;
    for (int day = 1; day <= 3; ++day) g.post({.date = 20260400 + day, .party = g.jaipur, .items = {{g.rice, 1000}}});
    // This runs before the next invoice is posted, so that one keeps its number 20. Three vouchers
    // now share the number 12, yet the list below names it once, at the second of them.
    g.exec("UPDATE vouchers SET number='12'");
    // The tax is the right amount, 5% of 100.00, but under the wrong head: IGST for a buyer in the
    // company's own state. With auto_tax off the given tax line is kept as it is.
    g.post({.date = 20260404, .party = g.jaipur, .items = {{g.rice, 10000}}, .auto_tax = false, .taxes = {{g.igst, 500}},
            .number = "20"});
    const int64_t second = g.scalar("SELECT id FROM vouchers WHERE date=20260402");
    const int64_t fourth = g.scalar("SELECT id FROM vouchers WHERE date=20260404");

    for (const char* kind : {"gstfix", "gstfix_list"}) {
        SCOPED_TRACE(kind);
        const RTable t = run_report(g.books(), query(kind));
        EXPECT_EQ(t.title, "GST - Correction Needed");
        EXPECT_EQ(t.company, "GST Traders   1-Apr-26 to 30-Apr-26");
        // On this list corrections is -1 and the subtitle stays empty; the count and digest belong
        // to returns such as GSTR-3B.
        EXPECT_EQ(t.corrections, -1);
        EXPECT_EQ(t.subtitle, "");
        ASSERT_EQ(t.sections.size(), 1u);
        const RSection& s = t.sections[0];
        EXPECT_EQ(s.headers, (std::vector<std::string>{"Date", "Vch Type", "Vch No.", "Party", "Problem", "How to correct"}));
        EXPECT_EQ(s.widths, (std::vector<int32_t>{2, 2, 1, 4, 6, 6}));
        EXPECT_EQ(s.align, "llllll");
        EXPECT_EQ(rtext::cell_rows(s), (std::vector<std::string>{
                                  "2-Apr-26|Sales|12|Jaipur Stores|Duplicate voucher number 12|Enter: open the voucher "
                                  "and change the number",
                                  "4-Apr-26|Sales|20|Jaipur Stores|IGST charged to a party in your own state|Enter: "
                                  "open the voucher (or correct the party's state) - use CGST + SGST",
                              }));
        const std::string party = std::to_string(g.jaipur);
        // The key names the voucher, the party, the item and the problem's code. Item is 0 here
        // because neither problem is about a stock item.
        EXPECT_EQ(s.rows[0].drill, "gstfix:" + std::to_string(second) + ":" + party + ":0:dupno");
        EXPECT_EQ(s.rows[1].drill, "gstfix:" + std::to_string(fourth) + ":" + party + ":0:igst_local");
        EXPECT_FALSE(s.rows[0].bold);
    }

    // A filter keeps the issues whose party and problem hold it, in any case, across the blank.
    struct Filter {
        const char* text;
        size_t rows;
    };
    for (const Filter& f : {Filter{"duplicate", 1}, Filter{"STORES IGST", 1}, Filter{"jaipur", 2}, Filter{"x-none", 0}}) {
        SCOPED_TRACE(f.text);
        RQuery q = query("gstfix");
        q.filter = f.text;
        // The section is copied because the table returned by run_report is a temporary; a
        // reference into it would dangle after this statement.
        const RSection s = run_report(g.books(), q).sections[0];
        // When the filter drops every issue, the report still has one row, the message, so a row
        // count of 0 could not be expected here.
        if (f.rows == 0) EXPECT_EQ(rtext::cell_rows(s), (std::vector<std::string>{"||||Nothing to correct|"}));
        else EXPECT_EQ(s.rows.size(), f.rows);
    }
}

// Over a year of invoices and notes with issues across months and bases, the issues come
// in the order and with the findings of one read of every voucher (a number used twice far
// apart, an item's code once), and a page lists the first of them and stops there.
TEST(GstCorrectionsReport, AYearReadInPiecesFindsWhatOneReadFinds)
{
    kit::GstCompany g;
    const int64_t nohsn = g.item("Loose Goods", "", 18);
    const std::vector<std::pair<int64_t, int64_t>> igst{{g.igst, 50}};
    for (int i = 0; i < 120; ++i) {
        // The dates are three days apart and the last, 357 days after the first, is 24 March 2027,
        // so all of them fall inside the year that is read.
        const int32_t date = add_days(20260401, i * 3);
        // The remainders mix the problems. An i divisible by 6 has its IGST given by hand: for i =
        // 6 the buyer is Jaipur, where IGST is the wrong head, and for i = 12 it is Mumbai, where
        // IGST belongs. An i divisible by 7 sells the item that has no HSN code.
        g.post({.date = date, .party = i % 4 == 0 ? g.mumbai : g.jaipur,
                .items = {{i % 7 == 0 ? nohsn : g.rice, 1000 + i}}, .auto_tax = i % 6 != 0,
                .taxes = i % 6 == 0 ? igst : std::vector<std::pair<int64_t, int64_t>>{}});
        if (i % 9 == 0) g.post({.type = "Purchase", .date = date, .party = g.unreg_supplier, .items = {{g.fan, 5000}}});
        if (i % 11 == 0) g.post({.type = "Credit Note", .date = date, .party = g.jaipur, .items = {{g.rice, 300}}});
    }
    // Numbers used again far apart, and numbers the portal refuses.
    g.exec("UPDATE vouchers SET number='7' WHERE id % 5 = 0");
    // This update runs second, so an id divisible by both 5 and 13, such as 65, ends with the
    // number 0 and not 7.
    g.exec("UPDATE vouchers SET number='0' WHERE id % 13 = 0");
    // This overload checks vouchers already loaded in one go, and its result is the yardstick; the
    // overload further down takes the dates and does its own reading.
    const std::vector<GstIssue> once = gst_voucher_checks(g.books(), load_gst_vouchers(g.books(), 20260401, 20270331));
    // Without enough issues the comparison would prove little, and the page of 25 below needs more
    // than 25 to leave some out.
    ASSERT_GT(once.size(), 30u);
    const std::vector<GstIssue> pieces = gst_voucher_checks(g.books(), 20260401, 20270331);
    // Equal sizes are asserted before the loop, which reads both lists by the same index.
    ASSERT_EQ(pieces.size(), once.size());
    for (size_t k = 0; k < once.size(); ++k) {
        EXPECT_EQ(pieces[k].voucher_id, once[k].voucher_id) << k;
        EXPECT_EQ(pieces[k].code, once[k].code) << k;
        EXPECT_EQ(pieces[k].problem, once[k].problem) << k;
    }

    const RTable whole = run_report(g.books(), query("gstfix", 20260401, 20270331));
    EXPECT_EQ(whole.unlisted, 0);
    ASSERT_EQ(whole.sections[0].rows.size(), once.size());
    RQuery q = query("gstfix", 20260401, 20270331);
    q.page = 25;
    const RTable page = run_report(g.books(), q);
    // The page stops at its last row with more issues to come, and unlisted is -1, not how many
    // there are.
    EXPECT_EQ(page.unlisted, -1);
    ASSERT_EQ(page.sections[0].rows.size(), 25u);
    for (size_t k = 0; k < 25; ++k) EXPECT_EQ(page.sections[0].rows[k].cells, whole.sections[0].rows[k].cells) << k;
    // A page exactly as long as the list leaves nothing out, so unlisted is 0 again: a full page
    // alone must not be taken for a cut one.
    q.page = int32_t(once.size());
    EXPECT_EQ(run_report(g.books(), q).unlisted, 0);
}

TEST(GstCorrectionsReport, NothingToCorrect)
{
    kit::GstCompany g;
    g.post({.party = g.jaipur, .items = {{g.rice, 1000}}});
    const RSection s = run_report(g.books(), query("gstfix")).sections[0];
    ASSERT_EQ(s.rows.size(), 1u);
    // A list without issues is not left empty: one row carries the message in the Problem column,
    // and its empty drill gives Enter nothing to open.
    EXPECT_EQ(s.rows[0].cells, (std::vector<std::string>{"", "", "", "", "Nothing to correct", ""}));
    EXPECT_EQ(s.rows[0].drill, "");
}

TEST(GstFix, KeysAndWhatEnterDoes)
{
    EXPECT_EQ(gstfix_key(GstFix{42, 7, 0, "dupno"}), "gstfix:42:7:0:dupno");
    struct Case {
        std::string key;
        bool parsed;
        GstFix fix;
        GstFixAction action;
    };
    // The code chooses the action, but the action also needs its target. A fix to the party falls
    // back to opening the voucher when party is 0, nohsn does so when item is 0, and with voucher
    // 0 as well nothing is done. The odd keys fix how the text is read: blanks and a plus sign
    // before a number are accepted, a field that is not a number leaves it and the later ones at
    // their defaults, and the code ends at a blank or after 63 characters.
    const std::vector<Case> cases = {
        {"gstfix:42:7:0:dupno", true, {42, 7, 0, "dupno"}, GstFixAction::OpenVoucher},
        {"gstfix:5:9:0:gstin_dates", true, {5, 9, 0, "gstin_dates"}, GstFixAction::ApplyGstin},
        {"gstfix:5:9:0:regular_nogstin", true, {5, 9, 0, "regular_nogstin"}, GstFixAction::AlterParty},
        {"gstfix:5:9:0:bad_gstin", true, {5, 9, 0, "bad_gstin"}, GstFixAction::AlterParty},
        {"gstfix:5:9:0:nostate", true, {5, 9, 0, "nostate"}, GstFixAction::AlterParty},
        {"gstfix:5:0:0:bad_gstin", true, {5, 0, 0, "bad_gstin"}, GstFixAction::OpenVoucher},
        {"gstfix:5:9:3:nohsn", true, {5, 9, 3, "nohsn"}, GstFixAction::AlterItem},
        {"gstfix:5:9:0:nohsn", true, {5, 9, 0, "nohsn"}, GstFixAction::OpenVoucher},
        {"gstfix:5:9:0:rcm_nogstin", true, {5, 9, 0, "rcm_nogstin"}, GstFixAction::ChooseRcm},
        {"gstfix:5:0:0:rcm_nogstin", true, {5, 0, 0, "rcm_nogstin"}, GstFixAction::OpenVoucher},
        {"gstfix:0:0:0:nono", true, {0, 0, 0, "nono"}, GstFixAction::None},
        {"gstfix:12:x", true, {12, 0, 0, ""}, GstFixAction::OpenVoucher},
        {"gstfix: 12: +3: 4:  nohsn extra", true, {12, 3, 4, "nohsn"}, GstFixAction::AlterItem},
        {"gstfix:1:2:3:" + std::string(70, 'c'), true, {1, 2, 3, std::string(63, 'c')}, GstFixAction::OpenVoucher},
        {"gstfix:", true, {}, GstFixAction::None},
        {"ledger:5", false, {}, GstFixAction::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The target starts out filled, so a field that the parser fails to reset shows up. This
        // holds for the key it rejects too: ledger:5 returns false and still leaves the fix empty.
        GstFix fix{1, 1, 1, "left over"};
        EXPECT_EQ(parse_gstfix_key(c.key, fix), c.parsed);
        EXPECT_EQ(fix.voucher, c.fix.voucher);
        EXPECT_EQ(fix.party, c.fix.party);
        EXPECT_EQ(fix.item, c.fix.item);
        EXPECT_EQ(fix.code, c.fix.code);
        EXPECT_EQ(gstfix_action(fix), c.action);
    }
}

TEST(GstFix, ApplyTheGstinToAllDates)
{
    kit::GstCompany g;
    // The party has a GSTIN of its own, but its dated registration from 1-Apr-26 carries none.
    // That difference is the one issue listed, and the action it leads to is ApplyGstin.
    const int64_t p = g.party("Bikaner Bros", "Rajasthan", kit::make_gstin("08", "AAPFB2222K"), "Regular",
                              "Sundry Debtors", "20260401|0||Regular|");
    g.post({.party = p, .items = {{g.rice, 1000}}});
    const RTable before = run_report(g.books(), query("gstfix"));
    ASSERT_EQ(before.sections[0].rows.size(), 1u);
    GstFix fix;
    ASSERT_TRUE(parse_gstfix_key(before.sections[0].rows[0].drill, fix));
    ASSERT_EQ(gstfix_action(fix), GstFixAction::ApplyGstin);

    EXPECT_EQ(apply_gstin_to_all_dates(g.books(), fix.party), "GSTIN applied to all dates of Bikaner Bros");
    // The report is run again after the change, so the test shows that the issue itself is gone,
    // not merely that the message was right.
    EXPECT_EQ(rtext::cell_rows(run_report(g.books(), query("gstfix")).sections[0]),
              (std::vector<std::string>{"||||Nothing to correct|"}));
    // Party 0 has no ledger: the call must get through it, and the message ends without a name.
    EXPECT_EQ(apply_gstin_to_all_dates(g.books(), 0), "GSTIN applied to all dates of ");
}

// A composition company at the rate given (as stored).
void composition(kit::GstCompany& g, const std::string& rate = "1")
{
    g.alter([](CompanyInfo& c) { c.gst_reg_type = "Composition"; });
    // The rate is stored as text, which lets the cases try one that is blank or not a number.
    g.books().meta_set("gst_comp_rate", rate);
}

TEST(Cmp08Report, Rows)
{
    const std::vector<Case> cases = {
        {.id = "a sale and a credit note at 1%",
         .setup = [](kit::GstCompany& g) {
             composition(g);
             // The turnover is 100,000.00 less the note's 10,000.00, and 1% of the 90,000.00 is
             // 900.00, half of it CGST and half SGST. The credit note lowers the turnover but
             // still counts as a document, so Invoices is 2.
             g.post({.date = 20260410, .party = g.jaipur, .items = {{g.fan, 10000000}}});
             g.post({.type = "Credit Note", .date = 20260520, .party = g.jaipur, .items = {{g.fan, 1000000}}});
         },
         .q = query("cmp08", 20260401, 20260630),
         .check = [](const RTable& t) {
             EXPECT_EQ(t.title, "CMP-08 (Composition)");
             EXPECT_EQ(t.company, "GST Traders  GSTIN " + kit::make_gstin("08", "AABCG1234F") +
                                      "   1-Apr-26 to 30-Jun-26   Rate 1%");
             const RSection& s = t.sections[0];
             EXPECT_EQ(s.headers, (std::vector<std::string>{"Quarter / Particulars", "Invoices",
                                                            "Turnover (net of credit notes)", "CGST", "SGST",
                                                            "Total Tax"}));
             EXPECT_EQ(s.widths, (std::vector<int32_t>{5, 1, 3, 2, 2, 2}));
             EXPECT_EQ(s.align, "lrrrrr");
             EXPECT_EQ(rtext::cell_rows(s), (std::vector<std::string>{
                                       "Quarter 1-Apr-26 to 30-Jun-26|2|90,000.00|450.00|450.00|900.00"}));
             EXPECT_EQ(s.rows[0].drill, "daybook:0:20260401:20260630:Sales");
             EXPECT_TRUE(s.rows[0].bold);
             ASSERT_TRUE(s.has_total);
             EXPECT_EQ(rtext::cells(s.total), "Total|2|90,000.00|450.00|450.00|900.00");
             EXPECT_TRUE(t.notes.empty());
         }},
        {.id = "101 paise split 50 and 51; the total split from the total",
         .setup = [](kit::GstCompany& g) {
             // At 1%, 101.00 gives 101 paise of tax. CGST takes the lower half, 50, and SGST the
             // remaining 51, so the two always add up to the tax. The total row splits its own 202
             // paise into 101 and 101; adding up the quarters' halves would give 1.00 and 1.02
             // instead.
             composition(g);
             g.post({.date = 20260410, .party = g.jaipur, .items = {{g.fan, 10100}}});
             g.post({.date = 20260710, .party = g.jaipur, .items = {{g.fan, 10100}}});
         },
         .q = query("cmp08", 20260401, 20260930),
         .check = [](const RTable& t) {
             const RSection& s = t.sections[0];
             EXPECT_EQ(rtext::cell_rows(s), (std::vector<std::string>{"Quarter 1-Apr-26 to 30-Jun-26|1|101.00|0.50|0.51|1.01",
                                                             "Quarter 1-Jul-26 to 30-Sep-26|1|101.00|0.50|0.51|1.01"}));
             EXPECT_EQ(rtext::cells(s.total), "Total|2|202.00|1.01|1.01|2.02");
         }},
        {.id = "a Regular company",
         .setup = [](kit::GstCompany& g) { g.post({.party = g.jaipur, .items = {{g.fan, 10000}}}); },
         .q = query("cmp08", 20260401, 20260630),
         .check = [](const RTable& t) {
             // No quarter is listed when none of the period is under Composition, but the total
             // row still appears, with 0 invoices and blank amounts.
             EXPECT_TRUE(t.sections[0].rows.empty());
             EXPECT_EQ(rtext::cells(t.sections[0].total), "Total|0||||");
             EXPECT_EQ(t.notes, (std::vector<std::string>{
                                    "The company was not Composition in this period - see GSTR-1 / GSTR-3B (Regular)"}));
         }},
        {.id = "a whole year in four quarters",
         .setup = [](kit::GstCompany& g) { composition(g); },
         .q = query("cmp08", 20260401, 20270331),
         .check = [](const RTable& t) {
             // Quarters without vouchers keep their row as long as the company is under
             // Composition.
             EXPECT_EQ(rtext::cell_rows(t.sections[0]), (std::vector<std::string>{
                                                   "Quarter 1-Apr-26 to 30-Jun-26|0||||",
                                                   "Quarter 1-Jul-26 to 30-Sep-26|0||||",
                                                   "Quarter 1-Oct-26 to 31-Dec-26|0||||",
                                                   "Quarter 1-Jan-27 to 31-Mar-27|0||||",
                                               }));
             EXPECT_TRUE(t.notes.empty());
         }},
        {.id = "quarters cut to the period",
         .setup = [](kit::GstCompany& g) {
             // The four amounts differ, so a wrong cut shows in the turnover. Only the invoices of
             // 15 May and 20 August, the first and last days asked for, belong to the period;
             // their neighbours one day outside do not.
             composition(g);
             g.post({.date = 20260514, .party = g.jaipur, .items = {{g.fan, 10000}}});
             g.post({.date = 20260515, .party = g.jaipur, .items = {{g.fan, 20000}}});
             g.post({.date = 20260820, .party = g.jaipur, .items = {{g.fan, 40000}}});
             g.post({.date = 20260821, .party = g.jaipur, .items = {{g.fan, 80000}}});
         },
         .q = query("cmp08", 20260515, 20260820),
         .check = [](const RTable& t) {
             const RSection& s = t.sections[0];
             EXPECT_EQ(rtext::cell_rows(s), (std::vector<std::string>{"Quarter 1-Apr-26 to 30-Jun-26|1|200.00|1.00|1.00|2.00",
                                                             "Quarter 1-Jul-26 to 30-Sep-26|1|400.00|2.00|2.00|4.00"}));
             // The row's title names the full quarter, while its drill is cut to the dates asked
             // for, so the day book opens on the vouchers that the row adds up.
             EXPECT_EQ(s.rows[0].drill, "daybook:0:20260515:20260630:Sales");
             EXPECT_EQ(s.rows[1].drill, "daybook:0:20260701:20260820:Sales");
         }},
        {.id = "Composition from 15 May",
         .setup = [](kit::GstCompany& g) {
             g.set_reg_history("20260401|Regular;20260515|Composition");
             g.post({.date = 20260514, .party = g.jaipur, .items = {{g.fan, 10000}}});
             g.post({.date = 20260515, .party = g.jaipur, .items = {{g.fan, 20000}}});
         },
         .q = query("cmp08", 20260401, 20260630),
         .check = [](const RTable& t) {
             // Here the registration cuts the quarter and not the period, so the title adds the
             // Composition dates in brackets. The invoice of 14 May was made as a Regular company
             // and stays out: 200.00 at 1% is 2.00.
             EXPECT_EQ(rtext::cell_rows(t.sections[0]),
                       (std::vector<std::string>{
                           "Quarter 1-Apr-26 to 30-Jun-26  (15-May-26 to 30-Jun-26)|1|200.00|1.00|1.00|2.00"}));
             EXPECT_EQ(t.notes, (std::vector<std::string>{"Composition dates in this period: 15-May-26 to 30-Jun-26   "
                                                          "(the other dates are in the Regular return)"}));
         }},
        {.id = "Composition dates running across quarters are one stretch",
         .setup = [](kit::GstCompany& g) { g.set_reg_history("20260401|Regular;20260515|Composition"); },
         .q = query("cmp08", 20260401, 20260930),
         .check = [](const RTable& t) {
             EXPECT_EQ(rtext::cell_rows(t.sections[0]),
                       (std::vector<std::string>{"Quarter 1-Apr-26 to 30-Jun-26  (15-May-26 to 30-Jun-26)|0||||",
                                                 "Quarter 1-Jul-26 to 30-Sep-26|0||||"}));
             // The rows cut the dates at the quarter's end, but the note joins them again into a
             // single stretch from 15 May to 30 September.
             EXPECT_EQ(t.notes, (std::vector<std::string>{"Composition dates in this period: 15-May-26 to 30-Sep-26   "
                                                          "(the other dates are in the Regular return)"}));
         }},
        {.id = "never past the eighth quarter",
         .setup = [](kit::GstCompany& g) { composition(g); },
         .q = query("cmp08", 20260501, 20290331),
         .check = [](const RTable& t) {
             const RSection& s = t.sections[0];
             // The period reaches into twelve quarters, from April 2026 to March 2029, and the
             // rows stop after eight, the last being January to March 2028.
             ASSERT_EQ(s.rows.size(), 8u);
             EXPECT_EQ(s.rows.back().cells[0], "Quarter 1-Jan-28 to 31-Mar-28");
         }},
        {.id = "credit notes beyond the sales",
         .setup = [](kit::GstCompany& g) {
             composition(g);
             g.post({.type = "Credit Note", .party = g.jaipur, .items = {{g.fan, 20000}}});
         },
         .q = query("cmp08", 20260401, 20260630),
         .check = [](const RTable& t) {
             // A negative turnover is carried through to the tax and not held at zero: -200.00 at
             // 1% is -2.00, shown with (-) before the amount.
             EXPECT_EQ(rtext::cell_rows(t.sections[0]),
                       (std::vector<std::string>{"Quarter 1-Apr-26 to 30-Jun-26|1|(-)200.00|(-)1.00|(-)1.00|(-)2.00"}));
         }},
        {.id = "a rate that is not a number",
         .setup = [](kit::GstCompany& g) {
             // Without a usable rate the turnover is still reported, while the tax cells and the
             // rate in the heading stay blank and a note says why.
             composition(g, "one");
             g.post({.party = g.jaipur, .items = {{g.fan, 10000}}});
         },
         .q = query("cmp08", 20260401, 20260630),
         .check = [](const RTable& t) {
             EXPECT_TRUE(t.company.ends_with("   Rate %"));
             EXPECT_EQ(rtext::cell_rows(t.sections[0]), (std::vector<std::string>{"Quarter 1-Apr-26 to 30-Jun-26|1|100.00|||"}));
             EXPECT_EQ(t.notes, (std::vector<std::string>{"Composition rate not set or not a number"}));
         }},
        {.id = "a rate left empty",
         .setup = [](kit::GstCompany& g) { composition(g, " "); },
         .q = query("cmp08", 20260401, 20260630),
         .check = [](const RTable& t) {
             // A rate of blanks gets the same note as one that is not a number.
             EXPECT_EQ(t.notes, (std::vector<std::string>{"Composition rate not set or not a number"}));
         }},
        {.id = "a rate with decimals",
         .setup = [](kit::GstCompany& g) {
             composition(g, "0.5");
             g.post({.party = g.jaipur, .items = {{g.fan, 10000}}});
         },
         .q = query("cmp08", 20260401, 20260630),
         .check = [](const RTable& t) {
             // A rate with decimals is accepted and shown as stored: 0.5% of 100.00 is 0.50, or
             // 0.25 for each head.
             EXPECT_TRUE(t.company.ends_with("   Rate 0.5%"));
             EXPECT_EQ(rtext::cell_rows(t.sections[0]),
                       (std::vector<std::string>{"Quarter 1-Apr-26 to 30-Jun-26|1|100.00|0.25|0.25|0.50"}));
             EXPECT_TRUE(t.notes.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        kit::GstCompany g;
        c.setup(g);
        c.check(run_report(g.books(), c.q));
    }
}

TEST(GstRateSetupReport, ItemsAndLedgers)
{
    kit::GstCompany g;
    Books& b = g.books();
    const int64_t no_hsn = g.item("Loose Tea", "", 5);
    const int64_t blanks = g.item("Spare", "1006", 12);
    // The HSN becomes two blanks, which is not the same as empty: the report shows the blanks as
    // they are and does not mark the row, whereas Loose Tea's empty code reads (not set).
    g.exec("UPDATE items SET hsn='  ' WHERE id=" + std::to_string(blanks));
    // Unit 0 points to no unit, so both the Unit and the UQC cells must come out blank.
    g.exec("UPDATE items SET unit=0 WHERE id=" + std::to_string(no_hsn));
    const int64_t rated = g.ledger("Sales 12", "Sales Accounts", true, 12);
    const int64_t per_items = g.ledger("Sales Any", "Sales Accounts", true, 0);

    const RTable t = run_report(b, query("gstsetup"));
    EXPECT_EQ(t.title, "GST Rate Setup");
    EXPECT_EQ(t.company, "GST Traders   Registration: Regular   GSTIN " + b.info.gstin);
    ASSERT_EQ(t.sections.size(), 2u);
    const RSection& items = t.sections[0];
    EXPECT_EQ(items.headers, (std::vector<std::string>{"Stock Item", "HSN/SAC", "GST %", "Unit", "UQC"}));
    EXPECT_EQ(items.widths, (std::vector<int32_t>{5, 2, 1, 1, 1}));
    EXPECT_EQ(items.align, "llrll");
    ASSERT_EQ(items.rows.size(), b.items.size());
    const std::string uqc = b.unit_by_symbol("Nos")->uqc;
    struct ItemCase {
        const char* name;
        std::string cells;
        bool second;
    };
    for (const ItemCase& c : std::vector<ItemCase>{
             {"Rice", "Rice|1006|5|Nos|" + uqc, false},
             {"Book", "Book|4901|(not set)|Nos|" + uqc, true},
             {"Loose Tea", "Loose Tea|(not set)|5||", true},
             {"Spare", "Spare|  |12|Nos|" + uqc, false},
             {"Repair", "Repair|998719|18|Nos|" + uqc, false},
         }) {
        SCOPED_TRACE(c.name);
        const RRow* r = row_named(items, c.name);
        // The assertion ends the test here if the item has no row; the lines after it follow the
        // pointer.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(rtext::cells(*r), c.cells);
        // The rows marked are those with something to fill in: Book has no rate and Loose Tea no
        // HSN code.
        EXPECT_EQ(r->second, c.second);
        EXPECT_EQ(r->drill, "ialter:" + std::to_string(b.item_by_name(c.name)->id));
    }
    // In the books' order, by name.
    for (size_t i = 1; i < items.rows.size(); ++i) EXPECT_EQ(items.rows[i].cells[0], b.items[i].name);

    const RSection& ledgers = t.sections[1];
    EXPECT_EQ(ledgers.headers, (std::vector<std::string>{"Ledger", "Group", "GST", "Rate / Head"}));
    EXPECT_EQ(ledgers.widths, (std::vector<int32_t>{5, 3, 1, 2}));
    EXPECT_EQ(ledgers.align, "lllr");
    std::vector<std::string> listed;
    for (const RRow& r : ledgers.rows) listed.push_back(r.cells[0]);
    // The order ignores case, which is why Cess stands before CGST; by character codes the capital
    // G would come first. Tax ledgers and those that GST applies to are listed, and party ledgers
    // are not.
    EXPECT_EQ(listed, (std::vector<std::string>{"Cess", "CGST", "IGST", "Sales 12", "Sales Any", "SGST"}));
    EXPECT_EQ(rtext::cells(*row_named(ledgers, "IGST")), "IGST|Duties & Taxes|Tax ledger|IGST");
    EXPECT_EQ(rtext::cells(*row_named(ledgers, "SGST")), "SGST|Duties & Taxes|Tax ledger|SGST/UTGST");
    EXPECT_EQ(rtext::cells(*row_named(ledgers, "Sales 12")), "Sales 12|Sales Accounts|Applicable|12%");
    // A rate of 0 on a sales ledger does not read as 0%: it leaves the rate to the items sold.
    EXPECT_EQ(rtext::cells(*row_named(ledgers, "Sales Any")), "Sales Any|Sales Accounts|Applicable|as per items");
    EXPECT_EQ(row_named(ledgers, "Sales 12")->drill, "lalter:" + std::to_string(rated));
    EXPECT_EQ(row_named(ledgers, "Sales Any")->drill, "lalter:" + std::to_string(per_items));
}

TEST(GstRateSetupReport, CompanyWithoutGstin)
{
    CompanyInfo info = kit::gst_company_info();
    info.gstin.clear();
    kit::GstCompany g(info);
    // An empty registration type has to read as Regular in the heading, next to the hint that
    // stands in for the missing GSTIN.
    g.alter([](CompanyInfo& c) { c.gst_reg_type.clear(); });
    const RTable t = run_report(g.books(), query("gstsetup"));
    EXPECT_EQ(t.company, "GST Traders   Registration: Regular   (no GSTIN set - F11)");
}

}
