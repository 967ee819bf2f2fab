// Party and item lists, the dashboard figures and the fixed-asset register.
#include "core/balances.h"
#include "core/save_masters.h"
#include "core/stock.h"
#include "core/voucher_io.h"
#include "quick/extras.h"
#include "quick/foundations.h"
#include "quick/ledgers.h"
#include "quick/lists.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"
#include "tests/quick/quick_books.h"

#include <gtest/gtest.h>

namespace {

// Posts vouchers into test books, then reads them back through the party list, item list, home
// summary and asset register. The fixture's post helper builds a voucher and stores it with the
// ordinary core save, so the figures under test come from saved entries. Expected values are
// either worked out by hand or recomputed with ledger_totals and stock_valuation. Amounts are
// whole hundredths, debits positive and credits negative; dates are integers in yyyymmdd form, and
// 99991231 serves as an open end.
class QuickLists : public QuickBooks {
protected:
    // Runs after the QuickBooks base is built, so the books already exist when the ledger is
    // looked up.
    int64_t purchase = quick::ledger_id(b, "Purchase");

    // Returns the saved voucher's id. The lines must balance, as 2000 and -2000 do; a party of 0
    // leaves the voucher without one.
    int64_t post(const std::string& type, int32_t date, std::vector<Entry> lines, int64_t party = 0)
    {
        Voucher v = kit::voucher(b, type, date, std::move(lines), party);
        return save_voucher(b, v);
    }
};

// In plain byte order "Bee" would precede "ant", so the expected order shows that case is ignored.
// The walk-in ledger is asked for too, yet two rows are expected: it does not count as a party
// here.
TEST_F(QuickLists, PartiesInNameOrderWithBalances)
{
    const int64_t bee = co.ledger("Bee Traders", "Sundry Creditors", -5000);
    const int64_t ant = co.ledger("ant stores", "Sundry Debtors");
    quick::walkin_ledger(b);
    post("Sales", 20260410, {kit::line_of(ant, 2000), kit::line_of(sales, -2000)}, ant);
    const std::vector<quick::PartyRow> rows = quick::party_list(b, 99991231);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, ant);
    EXPECT_EQ(rows[0].balance, 2000);
    EXPECT_EQ(rows[1].id, bee);
    EXPECT_EQ(rows[1].balance, -5000);
    // Ties the list to the core totals: for the creditor -5000 + 0 - 0, for the debtor 0 + 2000 -
    // 0.
    for (const quick::PartyRow& r : rows) {
        const LedgerTotals t = ledger_totals(b, r.id, b.info.books_from, 99991231);
        EXPECT_EQ(r.balance, t.opening + t.debit - t.credit) << r.name;
    }
}

TEST_F(QuickLists, ItemsValuedInOnePassAgreeWithEachItem)
{
    const int64_t pen = co.item("Pen"), ink = co.item("Ink");
    {
        ::Item svc = *b.item_by_id(co.item("Repair"));
        // A service stays in the item list but has no stock to value, which the loop below relies
        // on.
        svc.kind = "Services";
        save_item(b, svc);
    }
    {
        ::Item i = *b.item_by_id(ink);
        // Gives the ink a valuation method of its own, so the one-pass list has to respect the
        // setting per item.
        i.valuation = "FIFO";
        i.reorder = 5;
        save_item(b, i);
    }
    const int64_t ravi = kit::party(co, "Ravi", 0, "Sundry Creditors");
    Entry buy = kit::line_of(purchase, 16000);
    // The stock rows hang under the purchase line and add up to it: 10000 for ten pens and 6000
    // for six inks make 16000.
    buy.inv = {kit::stock(pen, 10, 10, 10000), kit::stock(ink, 6, 10, 6000)};
    post("Purchase", 20260405, {kit::line_of(ravi, -16000, {kit::bill("New Ref", "P1", -16000)}), buy}, ravi);
    Entry sell = kit::line_of(sales, -1500);
    // One ink sold out of six leaves 5, exactly the reorder level set above.
    sell.inv = {kit::stock(ink, 1, 15, 1500)};
    post("Sales", 20260406, {kit::line_of(cash, 1500), sell}, cash);

    const std::vector<quick::ItemRow> rows = quick::item_list(b, 99991231);
    ASSERT_EQ(rows.size(), 3u);
    for (const quick::ItemRow& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.services) {
            EXPECT_EQ(r.closing_qty, 0);
            continue;
        }
        // The core valuation of a single item is the reference for the list's combined pass.
        const StockValue sv = stock_valuation(b, r.id, b.info.books_from, 99991231);
        EXPECT_EQ(r.closing_qty, sv.close_qty);
        EXPECT_EQ(r.closing_value, sv.close_value);
    }
    EXPECT_EQ(rows[0].name, "Ink");
    // Ink at 5 with a reorder level of 5 counts as low, so reaching the level is enough.
    const quick::Summary s = quick::home_summary(b, 20260415);
    EXPECT_EQ(s.low_stock, 1) << "ink: 5 left, reorder level 5";
    // The summary stops at 15 April and the list has an open end; they agree because the last
    // stock movement is on 6 April.
    EXPECT_EQ(s.stock_value, rows[0].closing_value + rows[1].closing_value + rows[2].closing_value);
}

TEST_F(QuickLists, MonthlyChart)
{
    struct Case {
        int32_t date;
        const char *first, *last;
    };
    // The chart covers six months ending with the month of the date. For February, 2 - 5 = -3
    // wraps round to September of the year before.
    const Case cases[] = {{20270315, "Oct", "Mar"}, {20270215, "Sep", "Feb"}, {20260415, "Nov", "Apr"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const quick::Summary s = quick::home_summary(b, c.date);
        ASSERT_EQ(s.monthly_sales.size(), 6u);
        EXPECT_EQ(s.monthly_sales.front().first, c.first);
        EXPECT_EQ(s.monthly_sales.back().first, c.last);
    }
}

TEST_F(QuickLists, MonthFigures)
{
    const int64_t ram = kit::party(co, "Ram");
    const int64_t rent = co.ledger("Rent", "Indirect Expenses");
    // Sits under Indirect Expenses like Rent, but the tax type set below must keep it out of the
    // expenses figure.
    const int64_t gst = co.ledger("Input GST", "Indirect Expenses");
    {
        Ledger l = *b.ledger_by_id(gst);
        l.duty_head = "IGST";
        l.tax_type = "GST";
        b.save_ledger(l);
    }
    post("Sales", 20260410, {kit::line_of(ram, 10000, {kit::bill("New Ref", "S1", 10000)}), kit::line_of(sales, -10000)}, ram);
    // Dated after the summary's 15 April: outside the sales and receivable figures, yet inside the
    // chart's April.
    post("Sales", 20260420, {kit::line_of(ram, 3000, {kit::bill("New Ref", "S2", 3000)}), kit::line_of(sales, -3000)}, ram);
    const int64_t exp = post("Purchase", 20260411, {kit::line_of(purchase, 2000), kit::line_of(ram, -2000, {kit::bill("New Ref", "E1", -2000)})}, ram);
    // The mark is stored against the voucher id, so the bill has to be saved first. It remains a
    // Purchase voucher, and the mark alone tells it from the next one.
    quick::set_expense_mark(b, exp, quick::ExpenseMark{false, 0, false, 0, 2000, ram});
    post("Purchase", 20260412, {kit::line_of(purchase, 4000), kit::line_of(ram, -4000, {kit::bill("New Ref", "P1", -4000)})}, ram);
    post("Payment", 20260413, {kit::line_of(rent, 700), kit::line_of(gst, 100), kit::line_of(cash, -800)});

    const quick::Summary s = quick::home_summary(b, 20260415);
    EXPECT_EQ(s.sales, 10000);
    EXPECT_EQ(s.purchases, 4000) << "the expense bill is left out";
    EXPECT_EQ(s.expenses, 700) << "tax ledgers under Indirect Expenses are left out";
    EXPECT_EQ(s.cash, -800);
    // Ram's balance on 15 April: 10000 - 2000 - 4000 = 4000. The expense bill lowers it like any
    // other purchase.
    EXPECT_EQ(s.receivable, 4000);
    // 10000 + 3000: the chart takes the sale of the 20th as well.
    EXPECT_EQ(s.monthly_sales.back().second, 13000) << "the whole month";
}

TEST_F(QuickLists, SummaryKeptUntilAWrite)
{
    const int64_t ram = kit::party(co, "Ram");
    post("Sales", 20260410, {kit::line_of(ram, 10000), kit::line_of(sales, -10000)}, ram);
    const quick::Summary first = quick::home_summary(b, 20260415);
    // A change made behind the program's back is not seen: the figures are kept.
    const int64_t changes = b.db.total_changes();
    EXPECT_EQ(quick::home_summary(b, 20260415), first);
    // total_changes counts rows written through this connection, so an equal count shows that the
    // repeated call stored nothing.
    EXPECT_EQ(b.db.total_changes(), changes);
    post("Sales", 20260411, {kit::line_of(ram, 500), kit::line_of(sales, -500)}, ram);
    // Saving the voucher must drop the kept figures, otherwise this would still read 10000.
    EXPECT_EQ(quick::home_summary(b, 20260415).sales, 10500);
    // The kept figures belong to one date: up to 10 April the sale of the 11th is left out.
    EXPECT_EQ(quick::home_summary(b, 20260410).sales, 10000) << "another date";
}

TEST_F(QuickLists, SummaryFollowsAnotherCopysSave)
{
    const int64_t ram = kit::party(co, "Ram");
    post("Sales", 20260410, {kit::line_of(ram, 10000), kit::line_of(sales, -10000)}, ram);
    // Fills the kept figures first; without this call the later one could not show stale numbers.
    EXPECT_EQ(quick::home_summary(b, 20260415).sales, 10000);
    Books other;
    // A second set of books on the same database file. Its save goes past b, so b has to notice
    // the change from the database itself.
    other.open(co.db_path());
    Voucher v = kit::voucher(other, "Sales", 20260411, {kit::line_of(ram, 700), kit::line_of(sales, -700)}, ram);
    save_voucher(other, v);
    const quick::Summary s = quick::home_summary(b, 20260415);
    EXPECT_EQ(s.sales, 10700) << "the other copy's sale counts";
    EXPECT_EQ(s.receivable, 10700);
}

TEST_F(QuickLists, AssetRegister)
{
    const int64_t van = co.ledger("Van", "Fixed Assets");
    // Has neither an opening nor a movement, so it gets no row and the register holds two.
    co.ledger("Idle Asset", "Fixed Assets");
    const int64_t pc = co.ledger("Computer", "Fixed Assets", 50000);
    // A credit to an asset without an opening: it counts as a reduction and the closing goes below
    // zero instead of stopping there.
    post("Journal", 20260420, {kit::line_of(cash, 2000000), kit::line_of(van, -2000000)});
    post("Journal", 20260501, {kit::line_of(pc, 30000), kit::line_of(cash, -30000)});
    const std::vector<quick::AssetRow> rows = quick::asset_register(b, 20260401, 20270331);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Computer");
    EXPECT_EQ(rows[0].opening, 50000);
    EXPECT_EQ(rows[0].additions, 30000);
    EXPECT_EQ(rows[0].first_addition, 20260501);
    EXPECT_EQ(rows[0].addition_count, 1);
    EXPECT_EQ(rows[1].name, "Van");
    EXPECT_EQ(rows[1].reductions, 2000000);
    EXPECT_EQ(rows[1].closing, -2000000);
    // Starting on 25 April, the van's credit of the 20th moves into the opening, while the
    // computer's addition of 1 May stays inside the period.
    const std::vector<quick::AssetRow> later = quick::asset_register(b, 20260425, 20270331);
    EXPECT_EQ(later[1].opening, -2000000);
    EXPECT_EQ(later[0].opening, 50000);
}

}
