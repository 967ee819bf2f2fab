// The Dashboard, its comparison and top-list lines, and the Exception Reports.
#include "tests/kit/vouchers.h"
#include "tests/reports/named_cases.h"

#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "util/dates.h"
#include "reports/dashboard_lines.h"

#include <gtest/gtest.h>

namespace {

using kit::BalanceBooks;
using kit::with;

// Puts a whole row into one string: the cells with bars between them, the colours in brackets, and
// the drill target after an arrow only when there is one. One comparison then covers text, colours
// and drill together. Bold and heading are not in the string, so tests that care about them check
// them separately.
std::string joined(const RRow& r)
{
    std::string s;
    for (size_t i = 0; i < r.cells.size(); ++i) s += (i ? "|" : "") + r.cells[i];
    return s + " [" + r.colours + "]" + (r.drill.empty() ? "" : " -> " + r.drill);
}

// Checks one comparison row for money and for plain counts. Money goes in as hundredths, so
// 12000000 shows as 1,20,000.00, and a fall is written (-)50.00; a count is shown as it is and a
// fall is written -3.
TEST(DashboardLines, CompareRows) {
    struct Case {
        int64_t cur, prev;
        bool money;
        const char* expected;
    };
    // The percentage is the change divided by the size of the earlier figure, its sign dropped:
    // 20000 against -10000 is a change of +30000 over 10000, +300.0%. An earlier figure of zero
    // gives "new", and zero on both sides leaves the cell empty. Colours have one letter per
    // column, so the three blanks leave only Change and Change % coloured, by the direction of the
    // change alone.
    const Case cases[] = {
        {12000000, 10000000, true, "Fig|1,20,000.00|1,00,000.00|+20,000.00|+20.0% [   gg] -> k"},
        {10000000, 12000000, true, "Fig|1,00,000.00|1,20,000.00|(-)20,000.00|-16.7% [   rr] -> k"},
        {15000, 20000, true, "Fig|150.00|200.00|(-)50.00|-25.0% [   rr] -> k"},
        {50000, 0, true, "Fig|500.00|0.00|+500.00|new [   gg] -> k"},
        {0, 0, true, "Fig|0.00|0.00|0.00| [     ] -> k"},
        {-10000, 20000, true, "Fig|(-)100.00|200.00|(-)300.00|-150.0% [   rr] -> k"},
        {20000, -10000, true, "Fig|200.00|(-)100.00|+300.00|+300.0% [   gg] -> k"},
        {123, 120, false, "Fig|123|120|+3|+2.5% [   gg] -> k"},
        {1234567, 0, false, "Fig|12,34,567|0|+12,34,567|new [   gg] -> k"},
        {5, 8, false, "Fig|5|8|-3|-37.5% [   rr] -> k"},
    };
    for (const Case& c : cases) {
        // A new section for each case, so that the row under test is the only one and rows[0] is
        // the right one.
        RSection s;
        dash_compare_row(s, "Fig", c.cur, c.prev, "k", c.money);
        ASSERT_EQ(s.rows.size(), 1u);
        EXPECT_EQ(joined(s.rows[0]), c.expected) << c.cur << " against " << c.prev;
        EXPECT_FALSE(s.rows[0].bold);
    }
    // A heading fills all five columns, four of them empty, and carries no colours or drill.
    RSection s;
    dash_heading_row(s, "TRADING");
    EXPECT_EQ(joined(s.rows[0]), "TRADING|||| []");
    EXPECT_TRUE(s.rows[0].bold && s.rows[0].heading);
}

// Checks the order, the cut to five, the share and the quantity of a top list. The customers go in
// smallest first and must come out largest first.
TEST(DashboardLines, TopRows) {
    BalanceBooks fx(true);
    std::vector<std::pair<int64_t, int64_t>> customers;
    // Customer i has i * 100000, from 1,000.00 to 7,000.00, adding up to 2800000. That total is
    // the base given to the first case, so the shares are of all seven customers, not of the five
    // shown.
    for (int i = 1; i <= 7; ++i) customers.emplace_back(fx.co.ledger("Cust " + std::to_string(i), "Sundry Debtors"), i * 100000);
    const int64_t rice = fx.co.item("Rice");
    std::map<int64_t, double> qty{{rice, 12.5}};

    struct Case {
        const char* id;
        std::vector<std::pair<int64_t, int64_t>> list;
        bool items;
        // What the shares are taken of; with zero the share cell stays empty instead of dividing
        // by it.
        int64_t base;
        std::vector<std::string> expected;
    };
    // Shares are cut off at two decimals, not rounded: 600000 of 2800000 is 21.428...% and shows
    // as 21.42%, and 500000 is 17.857...% and shows as 17.85%.
    const std::vector<Case> cases = {
        {"seven customers: the five largest", customers, false, 2800000,
         {"TOP|||| []", "  Cust 7|7,000.00|||25.00% []", "  Cust 6|6,000.00|||21.42% []",
          "  Cust 5|5,000.00|||17.85% []", "  Cust 4|4,000.00|||14.28% []", "  Cust 3|3,000.00|||10.71% []"}},
        {"one item with its quantity; no sales, no share", {{rice, 50000}}, true, 0,
         {"TOP|||| []", "  Rice|500.00|12.5 Nos|| []"}},
        {"a missing party (id 0) has an empty name", {{0, 10000}}, false, 10000, {"TOP|||| []", "  |100.00|||100.00% []"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        RSection s;
        DashTopContext ctx{s, qty, fx.b, c.base};
        dash_top_rows(ctx, "TOP", c.list, c.items);
        std::vector<std::string> got;
        for (const RRow& r : s.rows) {
            std::string text = joined(r);
            // The drill target holds an id given out at run time, so it is cut off here and its
            // prefix is checked below. A heading has no arrow; find then gives npos and substr
            // keeps the whole text.
            got.push_back(text.substr(0, text.find(" -> ")));
        }
        EXPECT_EQ(got, c.expected);
        // Starts at 1 because row 0 is the heading, which has no drill target.
        for (size_t i = 1; i < s.rows.size(); ++i)
            EXPECT_EQ(s.rows[i].drill.rfind(c.items ? "item:" : "ledger:", 0), 0u) << s.rows[i].drill;
    }
}

TEST(Dashboard, ComparesWithThePeriodBefore) {
    struct Case {
        int32_t from, to;
        const char* against;
    };
    // Whole months step back by months even when the lengths differ: the 31 days of May stand
    // against the 30 of April. Other periods step back by their number of days: 15-Feb to 14-Mar
    // is 28 days, and so is 18-Jan to 14-Feb.
    const Case cases[] = {
        {20260401, 20260630, "1-Jan-26 to 31-Mar-26"}, // whole months: as many months before
        {20260410, 20260419, "31-Mar-26 to 9-Apr-26"}, // ten days: the ten days before
        {20260501, 20260531, "1-Apr-26 to 30-Apr-26"},
        {20260215, 20260314, "18-Jan-26 to 14-Feb-26"},
        {20270101, 20271231, "1-Jan-26 to 31-Dec-26"},
    };
    BalanceBooks fx(true);
    for (const Case& c : cases) {
        const RTable t = run_report(fx.b, kit::period_query("dashboard", c.from, c.to));
        EXPECT_EQ(t.company, "Test Traders   " + fmt_date(c.from) + " to " + fmt_date(c.to) + "   against   " + c.against);
    }
}

// Checks the full table for May against April. Sales are 750.00 + 2,000.00 = 2,750.00 over two
// invoices, an average of 1,375.00. Stock falls from 1,000.00 to 500.00, so gross profit is
// 2,250.00. Margins and shares are cut off (81.818% shows as 81.81%), while Change % is rounded
// (-71.875% shows as -71.9%).
TEST(Dashboard, Table) {
    BalanceBooks fx;
    const int64_t pen = fx.stock_item("Pen", 10, 100);
    const int64_t mohan = fx.co.ledger("Mohan", "Sundry Debtors");
    // sell takes a price in whole rupees, 5 at 150 making 750.00, but post on the next line takes
    // hundredths, 200000 making 2,000.00.
    fx.sell(pen, 20260510, 5, 150);
    fx.post("Sales", 20260515, mohan, fx.sales, 200000, mohan);
    // An optional sale of 900.00 that must change nothing: were it counted, sales, the invoice
    // count, receivables and Mohan's share would all differ from the table below.
    Voucher opt = kit::voucher(fx.b, "Sales", 20260516, {kit::line_of(mohan, 90000), kit::line_of(fx.sales, -90000)}, mohan);
    opt.optional = true;
    save_voucher(fx.b, opt);

    const RTable t = run_report(fx.b, kit::period_query("dashboard", 20260501, 20260531));
    EXPECT_EQ(kit::name_keys(fx.b, kit::dump_table(fx.b, t)), R"(Dashboard
Test Traders   1-May-26 to 31-May-26   against   1-Apr-26 to 30-Apr-26
[Figure 5l|This Period 2r|Period Before 2r|Change 2r|Change % 1r]
0b.h TRADING||||
0... Sales|2,750.00|25,000.00|(-)22,250.00|-89.0% -> register~Sales colours=   rr
0... Purchases|0.00|15,000.00|(-)15,000.00|-100.0% -> register~Purchase colours=   rr
0... Gross Profit|2,250.00|10,000.00|(-)7,750.00|-77.5% -> pl colours=   rr
0... Indirect Expenses|0.00|3,000.00|(-)3,000.00|-100.0% -> pl colours=   rr
0... Indirect Incomes|0.00|1,000.00|(-)1,000.00|-100.0% -> pl colours=   rr
0... Net Profit|2,250.00|8,000.00|(-)5,750.00|-71.9% -> pl colours=   rr
0... Gross Profit % of sales|81.81%|40.00%||
0... Net Profit % of sales|81.81%|32.00%||
0b.h ACTIVITY||||
0... Sales invoices|2|1|+1|+100.0% colours=   gg
0... Average sale|1,375.00|25,000.00|(-)23,625.00|-94.5% colours=   rr
0... Purchase invoices|0|1|-1|-100.0% colours=   rr
0... Receipts|0.00|21,000.00|(-)21,000.00|-100.0% colours=   rr
0... Payments|0.00|13,000.00|(-)13,000.00|-100.0% colours=   rr
0b.h POSITION AT THE END||||
0... Cash|3,000.00|3,000.00|0.00|+0.0% -> cashbank colours=     
0... Bank|55,000.00|55,000.00|0.00|+0.0% -> cashbank colours=     
0... Receivables (Sundry Debtors)|17,750.00|15,000.00|+2,750.00|+18.3% -> receivable colours=   gg
0... Payables (Sundry Creditors)|5,000.00|5,000.00|0.00|+0.0% -> payable colours=     
0... Closing Stock|500.00|1,000.00|(-)500.00|-50.0% -> stock colours=   rr
0b.h GST||||
0... Output tax (on sales)|0.00|0.00|0.00| -> gstr3b colours=     
0... Input tax (ITC)|0.00|0.00|0.00| -> gstr3b colours=     
0... Net GST payable|0.00|0.00|0.00| -> gstr3b colours=     
0b.h TOP CUSTOMERS (sales value, share)||||
0...   Mohan|2,000.00|||72.72% -> ledger:Mohan
0...   Ram Stores|750.00|||27.27% -> ledger:Ram Stores
0b.h TOP ITEMS (taxable value, quantity, share)||||
0...   Pen|750.00|5 Nos||27.27% -> item:Pen
)");

    // Bank charges show only when one of the periods has any.
    const int64_t charges = fx.co.ledger("Bank-Charges", "Indirect Expenses");
    fx.post("Payment", 20260520, charges, fx.bank, 5000);
    const RTable c = run_report(fx.b, kit::period_query("dashboard", 20260501, 20260531));
    // Without this flag the test would pass when the row is missing, as the check inside the loop
    // would never run.
    bool found = false;
    for (const RRow& r : c.sections[0].rows)
        if (!r.cells.empty() && r.cells[0] == "Bank charges") {
            found = true;
            EXPECT_EQ(joined(r), "Bank charges|50.00|0.00|+50.00|new [   gg]");
        }
    EXPECT_TRUE(found);
}

// Net GST payable is the last row ahead of the top lists, so finding it at the end shows that
// neither list left even its heading.
TEST(Dashboard, NoSalesNoTopLists) {
    BalanceBooks fx;
    const RTable t = run_report(fx.b, kit::period_query("dashboard", 20260601, 20260630));
    ASSERT_EQ(t.sections.size(), 1u);
    EXPECT_EQ(t.sections[0].rows.back().cells[0], "Net GST payable");
}

// The expected text is the whole report, so each case also proves that no other exception is
// listed. The voucher ids start from 1 in both cases 4 and 5, which relies on each case having
// books of its own.
TEST(ExceptionReports, Cases) {
    const RQuery april = kit::period_query("exceptions", 20260401, 20260430);
    const std::string head = "Exception Reports\nTest Traders  as at 30-Apr-26\n[Exception 3l|Particulars 6l|Value 2r]\n";
    kit::run_named_cases({
        {"1 clean books", april, head + "0... |No exceptions|\n", {}, true},
        {"2 a cash ledger in credit: Negative Cash only", april,
         head + "0... Negative Cash|Cash|500.00 Cr -> ledger:Cash\n",
         [](BalanceBooks& fx) { fx.post("Payment", 20260410, fx.co.ledger("Rent", "Indirect Expenses"), fx.cash, 50000); },
         true},
        {"3 a capital ledger in debit; a debtor or a bank in credit is no exception", april,
         head + "0... Negative Ledger|Owner  (Capital Account)|100.00 Dr -> ledger:Owner\n",
         [](BalanceBooks& fx) {
             // Debit openings are positive and credit ones negative. Owner is thus 100.00 on the
             // wrong side for capital, while the debtor and the bank are in credit and must not be
             // listed.
             fx.co.ledger("Owner", "Capital Account", 10000);
             fx.co.ledger("Ram", "Sundry Debtors", -20000);
             fx.co.ledger("SBI", "Bank Accounts", -30000);
             // Brings the four openings to zero: 10000 - 20000 - 30000 + 40000.
             fx.co.ledger("Balancing", "Indirect Expenses", 40000);
         },
         true},
        {"4 optional and post-dated vouchers, a cancelled one; later in the year too", april,
         head + "0... Optional Voucher|10-Apr-26  Payment 1  Rent|250.00 -> voucher:1\n"
                "0... Cancelled Voucher|12-Apr-26  Payment 2| -> voucher:2\n"
                "0... Post-dated Voucher|1-Jan-27  Payment 3  Rent|100.00 -> voucher:3\n",
         [](BalanceBooks& fx) {
             fx.set_opening(fx.cash, 1000000);
             const int64_t rent = fx.co.ledger("Rent", "Indirect Expenses", 0);
             fx.co.ledger("Owner", "Capital Account", -1000000);
             // Returns the voucher unsaved so that its flag can be set before save_voucher. The
             // order of saving gives the numbers 1, 2 and 3 in the expected lines.
             auto pay = [&](int32_t date, int64_t amount) {
                 return kit::voucher(fx.b, "Payment", date, {kit::line_of(rent, amount), kit::line_of(fx.cash, -amount)});
             };
             Voucher a = pay(20260410, 25000);
             a.optional = true;
             save_voucher(fx.b, a);
             Voucher b = pay(20260412, 30000);
             b.cancelled = true;
             save_voucher(fx.b, b);
             // Dated well after the April asked for, yet expected in the report.
             Voucher c = pay(20270101, 10000);
             c.postdated = true;
             save_voucher(fx.b, c);
         },
         true},
        {"5 an unnumbered voucher; cancelled, it is only a cancelled one", april,
         head + "0... Voucher No. blank|11-Apr-26  Hand Paid  Rent|250.00 -> voucher:1\n"
                "0... Cancelled Voucher|13-Apr-26  Hand Paid | -> voucher:2\n",
         [](BalanceBooks& fx) {
             // The first payment below counts, so without this opening cash would be 250.00 in
             // credit and add a Negative Cash line. Owner's equal credit opening balances it, on
             // the usual side for capital.
             fx.set_opening(fx.cash, 1000000);
             const int64_t rent = fx.co.ledger("Rent", "Indirect Expenses", 0);
             fx.co.ledger("Owner", "Capital Account", -1000000);
             // With Manual numbering, and no number set on the vouchers below, both are saved with
             // a blank one.
             kit::numbered_type(fx.co, "Hand Paid", "Payment", "", 0, "", 1, "Manual", false);
             Voucher a = kit::voucher(fx.b, "Hand Paid", 20260411, {kit::line_of(rent, 25000), kit::line_of(fx.cash, -25000)});
             save_voucher(fx.b, a);
             Voucher b = kit::voucher(fx.b, "Hand Paid", 20260413, {kit::line_of(rent, 30000), kit::line_of(fx.cash, -30000)});
             b.cancelled = true;
             save_voucher(fx.b, b);
         },
         true},
    });
}

// Checks stock exceptions with a re-order level in use. Pen goes from 10 to 9.5, just under its
// level of 10. Ink was never bought, so selling 2 leaves -2; having no level set, it gets no Below
// Re-order line.
TEST(ExceptionReports, Stock) {
    BalanceBooks fx;
    const int64_t pen = fx.stock_item("Pen", 10, 100);
    {
        // Works on a copy of the item and saves it, so the level reaches the books through
        // save_item.
        Item it = *fx.b.item_by_id(pen);
        it.reorder = 10;
        save_item(fx.b, it, nullptr);
    }
    fx.sell(pen, 20260420, 0.5, 100);
    const int64_t ink = fx.co.item("Ink");
    fx.sell(ink, 20260421, 2, 50);
    const RTable t = run_report(fx.b, kit::period_query("exceptions", 20260401, 20260430));
    ASSERT_EQ(t.sections.size(), 1u);
    std::vector<std::string> got;
    for (const RRow& r : t.sections[0].rows) got.push_back(kit::name_keys(fx.b, joined(r)));
    // The godown's name is read from the books, so the expected text does not depend on what the
    // default one is called.
    const std::string godown = fx.b.godowns.front().name;
    EXPECT_EQ(got, (std::vector<std::string>{"Negative Stock|Ink  @ " + godown + "|(-)2 Nos [] -> item:Ink",
                                             "Below Re-order|Pen|9.5 Nos [] -> item:Pen"}));
}

// Without re-order levels the stock is read by place alone: the same lines, by item name.
TEST(ExceptionReports, StockWithoutReorderLevels) {
    BalanceBooks fx;
    const int64_t pen = fx.stock_item("Pen", 10, 100);
    // Sells 2.5 more than the 10 in stock, so Pen ends at -2.5. Pen is created before Ink but
    // listed after it, which shows the sorting by name.
    fx.sell(pen, 20260420, 12.5, 100);
    const int64_t ink = fx.co.item("Ink");
    fx.sell(ink, 20260421, 2, 50);
    // Nib is sold down to exactly zero, which is not negative, so it must not appear.
    const int64_t nib = fx.stock_item("Nib", 5, 10);
    fx.sell(nib, 20260422, 5, 10);
    const RTable t = run_report(fx.b, kit::period_query("exceptions", 20260401, 20260430));
    ASSERT_EQ(t.sections.size(), 1u);
    std::vector<std::string> got;
    for (const RRow& r : t.sections[0].rows) got.push_back(kit::name_keys(fx.b, joined(r)));
    const std::string godown = fx.b.godowns.front().name;
    EXPECT_EQ(got, (std::vector<std::string>{"Negative Stock|Ink  @ " + godown + "|(-)2 Nos [] -> item:Ink",
                                             "Negative Stock|Pen  @ " + godown + "|(-)2.5 Nos [] -> item:Pen"}));
}

}
