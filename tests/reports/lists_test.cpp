// The lists of masters (Chart of Accounts, ledgers, stock items, voucher types, budgets)
// and the History of changes.
#include "reports/run.h"
#include "tests/kit/company.h"
#include "tests/kit/stock_rows.h"
#include "tests/reports/rtable_text.h"
#include "util/dates.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// Each test has a company of its own. Expected rows are compared as text: level and style letters,
// the cells, the drill target after "->" and the cell colours in braces.
class Lists : public ::testing::Test {
protected:
    kit::Company co;
    Books& b = co.books();

    // The lists of balances and stock look at the closing date, 30-Apr-26 here; tests that need
    // another day change q.to.
    RQuery query(const std::string& kind) {
        RQuery q;
        q.kind = kind;
        q.from = 20260401;
        q.to = 20260430;
        return q;
    }
    std::string id(int64_t n) { return std::to_string(n); }
};

// The chart is printed as a tree, with two blanks of indent for each level. Under a group its
// subgroups come before its own ledgers, so Shah Traders follows everything below Local Debtors.
TEST_F(Lists, ChartOfAccounts) {
    const int64_t local = co.group("Local Debtors", "Sundry Debtors");
    const int64_t north = co.group("North", "Local Debtors");
    const int64_t ram = co.ledger("Ram Stores", "North", 50000);
    const int64_t shah = co.ledger("Shah Traders", "Sundry Debtors", -2000);
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;

    // The filter applies to ledgers alone: groups stay even when nothing under them matches, which
    // keeps the tree whole. Openings are signed paise, so 50000 is 500.00 Dr and -2000 is 20.00
    // Cr.
    struct Case {
        const char* id;
        std::string filter;
        Lines lines;
    } cases[] = {
        {"1 a group three levels down, each followed by its own lines",
         "",
         {"1B   Sundry Debtors|Current Assets| -> galter:" + id(debtors),
          "2B     Local Debtors|Sundry Debtors| -> galter:" + id(local),
          "3B       North|Local Debtors| -> galter:" + id(north),
          "4         Ram Stores|North|500.00 Dr -> lalter:" + id(ram),
          "2     Shah Traders|Sundry Debtors|20.00 Cr -> lalter:" + id(shah)}},
        {"2 a filter matching no ledger keeps every group",
         "zzz",
         {"1B   Sundry Debtors|Current Assets| -> galter:" + id(debtors),
          "2B     Local Debtors|Sundry Debtors| -> galter:" + id(local),
          "3B       North|Local Debtors| -> galter:" + id(north)}},
        {"3 the filter in another case", "SHAH",
         {"1B   Sundry Debtors|Current Assets| -> galter:" + id(debtors),
          "2B     Local Debtors|Sundry Debtors| -> galter:" + id(local),
          "3B       North|Local Debtors| -> galter:" + id(north),
          "2     Shah Traders|Sundry Debtors|20.00 Cr -> lalter:" + id(shah)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        RQuery q = query("coa");
        q.filter = k.filter;
        const RTable t = run_report(b, q);
        EXPECT_EQ(t.title, "Chart of Accounts");
        EXPECT_EQ(t.company, "Test Traders");
        // The chart also has the groups every company starts with, so the part under Sundry
        // Debtors is cut out and compared by itself.
        const Lines all = rtext::rows(t.sections[0]);
        // The lines from Sundry Debtors up to the next group of its level.
        auto from = std::find_if(all.begin(), all.end(), [](const std::string& l) { return l.find("Sundry Debtors|") != std::string::npos; });
        // Must stop the test on failure, as the search for the end starts at from + 1.
        ASSERT_NE(from, all.end());
        // Calling rfind with position 0 tests for a prefix. The part ends at the next bold line of
        // level 1 or any line of level 0, whichever comes first.
        auto to = std::find_if(from + 1, all.end(), [](const std::string& l) { return l.rfind("1B ", 0) == 0 || l.rfind("0", 0) == 0; });
        EXPECT_EQ(Lines(from, to), k.lines);
    }
    const RTable t = run_report(b, query("coa"));
    EXPECT_TRUE(rtext::section(t.sections[0]).starts_with("[Name 6l|Under 4l|Opening Balance 2r]\nrow 0B Capital Account|Primary| -> galter:"));
}

// The filter looks at name, phone and GSTIN without regard to case, and the total covers the
// ledgers listed: with "ram" the 200.00 Cr of Mill Supplies isn't in it.
TEST_F(Lists, Ledgers) {
    const int64_t ram = co.ledger("Ram Stores", "Sundry Debtors", 50000);
    const int64_t mill = co.ledger("Mill Supplies", "Sundry Creditors", -20000);
    co.exec("UPDATE ledgers SET alias='RS', phone='9876543210', gstin='08ABCDE1234F1Z5' WHERE id=" + id(ram));
    // The braces hold one colour letter per column, blank for none: the balance is g on the debit
    // side and r on the credit side.
    struct Case {
        const char* id;
        std::string filter;
        int32_t to;
        Lines lines;
        std::string total;
    } cases[] = {
        {"1 balances coloured by side", "ram", 20260430,
         {"0 Ram Stores|RS|9876543210|08ABCDE1234F1Z5|500.00 Dr -> lalter:" + id(ram) + " {    g}"},
         "0B Total||||Dr 500.00  /  Cr 0.00"},
        {"2 by phone", "98765", 20260430, {"0 Ram Stores|RS|9876543210|08ABCDE1234F1Z5|500.00 Dr -> lalter:" + id(ram) + " {    g}"},
         "0B Total||||Dr 500.00  /  Cr 0.00"},
        {"3 by GSTIN in small letters", "abcde", 20260430,
         {"0 Ram Stores|RS|9876543210|08ABCDE1234F1Z5|500.00 Dr -> lalter:" + id(ram) + " {    g}"},
         "0B Total||||Dr 500.00  /  Cr 0.00"},
        {"4 credit side", "supplies", 20260430, {"0 Mill Supplies||||200.00 Cr -> lalter:" + id(mill) + " {    r}"},
         "0B Total||||Dr 0.00  /  Cr 200.00"},
        {"5 nothing", "zzz", 20260430, {}, "0B Total||||Dr 0.00  /  Cr 0.00"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        RQuery q = query("ledgers");
        q.filter = k.filter;
        q.to = k.to;
        const RTable t = run_report(b, q);
        EXPECT_EQ(t.company, "Test Traders   closing as at 30-Apr-26");
        EXPECT_EQ(rtext::rows(t.sections[0]), k.lines);
        EXPECT_EQ(rtext::row(t.sections[0].total), k.total);
    }

    const RTable all = run_report(b, query("ledgers"));
    EXPECT_EQ(rtext::row(all.sections[0].total), "0B Total||||Dr 500.00  /  Cr 200.00");
    // Profit & Loss A/c has no group and is never listed; Cash has no balance.
    const Lines lines = rtext::rows(all.sections[0]);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Profit & Loss") != std::string::npos; }), 0);
    // A ledger with a zero balance is still listed, with an empty balance cell and no colour.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0 Cash|||| -> lalter:" + id(b.ledger_by_name("Cash")->id) + " {     }"),
              lines.end());
    RQuery today = query("ledgers");
    // Without a closing date the list is drawn up as at the working date of the books.
    today.to = 0;
    EXPECT_EQ(run_report(b, today).company, "Test Traders   closing as at " + fmt_date(b.today));
}

TEST_F(Lists, StockItems) {
    const int64_t pen = co.item("Pen", "Nos");
    const int64_t ink = co.item("Ink", "Ltr");
    co.exec("UPDATE items SET hsn='9608', gst_rate=12, alias='PN' WHERE id=" + id(pen));
    // Three pens for 10.00 give an average rate of 3.33. The value stays at 10.00, not 3 x 3.33 =
    // 9.99, so it isn't worked out from the rounded rate.
    kit::stock_voucher(b, "Purchase", 20260405, {{.item = pen, .qty = 3, .amount = 1000}});
    RQuery q = query("items");
    EXPECT_EQ(rtext::table(run_report(b, q)),
              "List of Stock Items\n"
              "Test Traders   stock as at 30-Apr-26\n"
              "[Stock Item 5l|Alias 2l|HSN/SAC 2l|GST % 1c|Quantity 2r|Average Rate 2r|Taxable Amount 3r]\n"
              "row 0 Ink|||0%||| -> ialter:" + id(ink) + "\n"
              "row 0 Pen|PN|9608|12%|3 Nos|3.33|10.00 -> ialter:" + id(pen) + "\n"
              "total 0B Total||||||10.00\n");
    // The alias is searched too, in any case: "pn" finds Pen through its alias PN and drops Ink.
    q.filter = "pn";
    EXPECT_EQ(rtext::rows(run_report(b, q).sections[0]).size(), 1u);
    // One day before the purchase. The item is still listed, with quantity, rate and value blank.
    // The filter is still "pn", which makes Pen the first row.
    q.to = 20260404;
    EXPECT_EQ(rtext::row(run_report(b, q).sections[0].rows[0]), "0 Pen|PN|9608|12%||| -> ialter:" + id(pen));
}

TEST_F(Lists, VoucherTypesAndBudgets) {
    const RTable types = run_report(b, query("vtypes"));
    EXPECT_TRUE(rtext::section(types.sections[0])
                    .starts_with("[Name 4l|Type of Voucher 3l|Numbering 3l|Prefix 2l|Active 1l]\nrow 0 Asset Purchase|Purchase|Automatic||Yes"));
    // Compared with the count in the books, so the check holds whatever types a new company is
    // given.
    EXPECT_EQ(types.sections[0].rows.size(), b.vtypes.size());
    const int64_t sales = b.vtype_by_name("Sales")->id;
    co.exec("UPDATE vtypes SET active=0, prefix='S/' WHERE id=" + id(sales));
    const Lines rows = rtext::rows(run_report(b, query("vtypes")).sections[0]);
    // An inactive type isn't hidden: it stays in the list with "No" in its last column.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "0 Sales|Sales|Automatic|S/|No -> valter:" + id(sales)), rows.end());

    // With no budgets the list has one row with a hint and no drill target, instead of no rows.
    EXPECT_EQ(rtext::table(run_report(b, query("budgets"))),
              "List of Budgets\nTest Traders\n[Name 5l|From 2l|To 2l]\n"
              "row 0 No budgets. Create one: Alt+G > Create Master > Budget||\n");
    // Year Plan is inserted first but listed after Annual, as the list goes by name. Dates of 0
    // are shown as empty cells.
    co.exec("INSERT INTO budgets(name,from_d,to_d) VALUES('Year Plan',20260401,20270331),('Annual',0,0)");
    const int64_t plan = co.scalar("SELECT id FROM budgets WHERE name='Year Plan'");
    const int64_t annual = co.scalar("SELECT id FROM budgets WHERE name='Annual'");
    EXPECT_EQ(rtext::rows(run_report(b, query("budgets")).sections[0]),
              (Lines{"0 Annual|| -> budget:" + id(annual), "0 Year Plan|1-Apr-26|31-Mar-27 -> budget:" + id(plan)}));
}

TEST_F(Lists, History) {
    // Starts from an empty table, so the text for no entries can be checked and the lines expected
    // later are exactly the ones inserted here.
    co.exec("DELETE FROM history");
    RQuery q = query("history");
    const std::string empty = "History\n"
                              "Test Traders   every create / alter / delete made on this PC (latest first)\n"
                              "[When 3l|What 2l|Action 2l|Name / Voucher 5l|Details 4l]\n"
                              "row 0 Nothing recorded yet||||\n";
    EXPECT_EQ(rtext::table(run_report(b, q)), empty);

    // Covers the odd values as well: a NULL name or info gives an empty cell, and a time that is
    // NULL or not in the full form, like '2026-4-5', leaves the When cell empty. Seconds are
    // dropped, so 09:05:33 becomes 09:05.
    co.exec("INSERT INTO history(ts,kind,action,name,info) VALUES"
            "('2026-04-01 09:05:33','Voucher','Created','Sales 1','Ram Stores 100.00'),"
            "('2026-04-02 18:30:00','Voucher','Deleted','Sales 1',NULL),"
            "('2026-04-03 10:00:00','Ledger','Cancelled',NULL,'x'),"
            "('2026-4-5','Ledger','Altered','Cash',''),"
            "(NULL,'Item','Created','Pen','')");
    // Newest first means last inserted first: the line with no time at all heads the list because
    // it was added last. In case 2 the words come from two columns, What and Action, joined by one
    // blank.
    struct Case {
        const char* id;
        std::string filter;
        Lines lines;
    } cases[] = {
        {"1 newest first, Deleted and Cancelled in red",
         "",
         {"0 |Item|Created|Pen|", "0 |Ledger|Altered|Cash|", "0 3-Apr-26  10:00|Ledger|Cancelled||x {  r}",
          "0 2-Apr-26  18:30|Voucher|Deleted|Sales 1| {  r}", "0 1-Apr-26  09:05|Voucher|Created|Sales 1|Ram Stores 100.00"}},
        {"2 across columns, one blank between them", "voucher deleted", {"0 2-Apr-26  18:30|Voucher|Deleted|Sales 1| {  r}"}},
        {"3 a filter matching nothing", "zzz", {"0 Nothing recorded yet||||"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        q.filter = k.filter;
        EXPECT_EQ(rtext::rows(run_report(b, q).sections[0]), k.lines);
    }

    // Only the 5,000 newest lines are read; the filter looks at those alone.
    co.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<5000) "
            "INSERT INTO history(ts,kind,action,name,info) SELECT '2026-04-09 10:00:00','Voucher','Altered','V'||i,'' FROM n");
    q.filter = "";
    const RTable t = run_report(b, q);
    EXPECT_EQ(t.sections[0].rows.size(), 5000u);
    EXPECT_EQ(t.sections[0].rows.front().cells[3], "V5000");
    // The oldest line read is V1, so none of the five earlier ones is among the 5,000.
    EXPECT_EQ(t.sections[0].rows.back().cells[3], "V1");
    // Pen is still in the table but beyond the lines read, so the filter doesn't find it and the
    // list shows the row for nothing recorded.
    q.filter = "Pen";
    EXPECT_EQ(rtext::rows(run_report(b, q).sections[0]), (Lines{"0 Nothing recorded yet||||"}));
}

}
