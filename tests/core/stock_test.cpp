// Stock movements and valuation against a real company: which lines move stock, physical
// counts, FIFO layers, the average pool and its year-end restart, last purchase and
// standard cost, opening values and the closing value of all items.
#include "core/stock.h"

#include "core/books.h"
#include "core/save_masters.h"
#include "tests/kit/company.h"
#include "tests/kit/stock_rows.h"

#include <gtest/gtest.h>

namespace {

using kit::stock_voucher;

// Runs small purchase and sales histories through a company and checks the quantities and values
// read back. The fixture gives a test its own company, so items and vouchers never carry over from
// one test to the next. A test saves an item with item(), posts lines with stock_voucher, then
// reads them through item_movements, stock_qty, batch_stock, stock_valuation or
// closing_stock_value. Amounts are whole paise while rates are in rupees, so 10 units for 5000
// cost 5.00 each. Dates are yyyymmdd integers, and the valuation method is chosen by the text
// given to item().
struct StockTest : ::testing::Test {
    kit::Company co;
    // Bound to the books inside co, so co has to stay declared above it: members are initialised
    // in declaration order.
    Books& b = co.books();
    int64_t main_godown = 0, shop = 0;

    void SetUp() override
    {
        // The lookup result is dereferenced without a check, so these tests depend on a new
        // company already having a godown of this name.
        main_godown = b.godown_by_name("Main Location")->id;
        Godown g;
        g.name = "Shop";
        shop = save_godown(b, g);
    }

    // The valuation text selects the costing method and std_rate matters to the standard cost test
    // alone. Opening rows go in by pointer so that tests without them can leave the argument out.
    int64_t item(const std::string& name, const std::string& valuation = "Avg. Cost", double std_rate = 0,
                 const std::vector<ItemOpening>* openings = nullptr)
    {
        Item i;
        i.name = name;
        i.valuation = valuation;
        i.std_rate = std_rate;
        return save_item(b, i, openings);
    }
};

TEST_F(StockTest, ItemWithNothingValuesToZero)
{
    const int64_t id = item("Empty");
    const StockValue sv = stock_valuation(b, id, 20260401, 20270331);
    EXPECT_EQ(sv.open_qty, 0);
    EXPECT_EQ(sv.open_value, 0);
    EXPECT_EQ(sv.in_qty, 0);
    EXPECT_EQ(sv.out_qty, 0);
    EXPECT_EQ(sv.close_qty, 0);
    EXPECT_EQ(sv.close_value, 0);
    // With no movement there is no godown and batch pair to report, so the map has no entries at
    // all, not one entry holding zero.
    EXPECT_TRUE(sv.by_place.empty());
    EXPECT_TRUE(item_movements(b, id, 20270331).empty());
}

TEST_F(StockTest, WhichLinesMoveStock)
{
    const int64_t id = item("Soap");
    const std::vector<ItemOpening> open{{.godown = main_godown, .qty = 4, .rate = 5}};
    // Takes a copy of the saved record, id included, so the second save adds the opening row to
    // the same item and does not create another.
    Item rec = *b.item_by_id(id);
    save_item(b, rec, &open);

    stock_voucher(b, "Purchase", 20260410, {{.item = id, .qty = 10, .amount = 5000}});
    // The optional and cancelled purchases carry 99 units, a quantity that would stand out in the
    // totals below if either were counted.
    stock_voucher(b, "Purchase", 20260411, {{.item = id, .qty = 99, .amount = 1}}, {.optional = true});
    stock_voucher(b, "Purchase", 20260412, {{.item = id, .qty = 99, .amount = 1}}, {.cancelled = true});
    // The note and the sale after it share a tracking number, so the goods leave once, with the
    // note. The tracked sale is missing from the movements altogether, while the untracked sale of
    // 2 moves stock itself.
    stock_voucher(b, "Delivery Note", 20260413, {{.item = id, .qty = 3, .amount = 2100, .tracking_no = "DN/1"}});
    stock_voucher(b, "Sales", 20260414, {{.item = id, .qty = 3, .amount = 2100, .tracking_no = "DN/1"}});
    stock_voucher(b, "Sales", 20260415, {{.item = id, .qty = 2, .amount = 1400}});
    stock_voucher(b, "Sales Order", 20260416, {{.item = id, .qty = 50, .amount = 1}});
    // Role 1 takes stock out and role 2 brings it in. The line of 7 has no role: it is still
    // listed as a movement, but with quantity 0.
    stock_voucher(b, "Stock Journal", 20260417,
                  {{.item = id, .qty = 1, .role = 1}, {.item = id, .qty = 5, .role = 2}, {.item = id, .qty = 7}});
    stock_voucher(b, "Credit Note", 20260418, {{.item = id, .qty = 1, .amount = 700}});
    stock_voucher(b, "Rejections Out", 20260419, {{.item = id, .qty = 1, .amount = 500}});
    stock_voucher(b, "Purchase", 20260501, {{.item = id, .qty = 100, .amount = 1}}); // after the date

    const auto moves = item_movements(b, id, 20260430);
    struct Want {
        const char* base;
        double qty;
    } want[] = {{"Opening", 4},     {"Purchase", 10},      {"Delivery Note", -3}, {"Sales", -2},
                {"Stock Journal", -1}, {"Stock Journal", 5}, {"Stock Journal", 0},  {"Credit Note", 1},
                {"Rejections Out", -1}};
    // Has to be an ASSERT, because the loop indexes want by the size of moves and the lines after
    // it read moves[0] and moves[1].
    ASSERT_EQ(moves.size(), std::size(want));
    for (size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(moves[i].base, want[i].base);
        EXPECT_EQ(moves[i].qty, want[i].qty);
    }
    // The opening row has no voucher behind it, so its date is 0 and it comes ahead of the dated
    // movements.
    EXPECT_EQ(moves[0].date, 0);
    EXPECT_EQ(moves[0].type_name, "Opening");
    EXPECT_EQ(moves[0].amount, 2000); // opening 4 at 5.00 stored as its value
    EXPECT_EQ(moves[1].type_name, "Purchase");
    EXPECT_EQ(moves[1].counted, 10);
    // Godown 0 takes in all places. 4 + 10 - 3 - 2 - 1 + 5 + 0 + 1 - 1 = 13, and the purchase of 1
    // May adds 100 once the date reaches it.
    EXPECT_EQ(stock_qty(b, id, 0, "", 20260430), 13);
    EXPECT_EQ(stock_qty(b, id, 0, "", 20260531), 113);
}

TEST_F(StockTest, PhysicalCountSetsTheBookQuantityOfItsPlace)
{
    const int64_t id = item("Rice");
    // Both places use the same batch name, so only the godown keeps their book quantities apart
    // when the counts arrive.
    stock_voucher(b, "Purchase", 20260410, {{.item = id, .qty = 7, .amount = 700, .godown = main_godown, .batch = "B"}});
    stock_voucher(b, "Purchase", 20260410, {{.item = id, .qty = 2, .amount = 200, .godown = shop, .batch = "B"}});
    // The amount of 999 is there to be ignored: a count corrects quantity only, and its movement
    // must show an amount of 0.
    stock_voucher(b, "Physical Stock", 20260420, {{.item = id, .qty = 10, .amount = 999, .godown = main_godown, .batch = "B"}});
    stock_voucher(b, "Physical Stock", 20260425, {{.item = id, .qty = 1, .godown = shop, .batch = "B"}});
    stock_voucher(b, "Physical Stock", 20260430, {{.item = id, .qty = 5, .godown = main_godown, .batch = "B"}});

    const auto moves = item_movements(b, id, 20260430);
    ASSERT_EQ(moves.size(), 5u);
    EXPECT_TRUE(moves[2].physical);
    // A count is stored as the quantity found, but its movement is the difference from the books
    // at that point. The raw figure stays available in counted.
    EXPECT_EQ(moves[2].qty, 3);      // 10 counted against 7 in the books
    EXPECT_EQ(moves[2].amount, 0);
    EXPECT_EQ(moves[2].counted, 10);
    EXPECT_EQ(moves[3].qty, -1);     // the shop's count does not touch the main location
    EXPECT_EQ(moves[4].qty, -5);     // a later count of 5 against 10
    EXPECT_EQ(stock_qty(b, id, main_godown, "B", 20260430), 5);
    EXPECT_EQ(stock_qty(b, id, shop, "", 20260430), 1);
    // Asked for a day between the two counts of the main location, the answer is the first count,
    // since the later one has not happened yet.
    EXPECT_EQ(stock_qty(b, id, main_godown, "B", 20260424), 10);

    const StockValue sv = stock_valuation(b, id, 20260401, 20260430);
    EXPECT_EQ(sv.in_qty, 12);        // 7 + 2 bought, 3 found on count
    EXPECT_EQ(sv.in_value, 900);     // a count brings no value
    // The shortages of both counts, 1 in the shop and 5 in the main location, are treated as
    // outward quantity.
    EXPECT_EQ(sv.out_qty, 6);
    EXPECT_EQ(sv.close_qty, 6);
    // The key is a godown and batch pair. The extra parentheses are needed because the macro would
    // otherwise split its arguments at the comma inside the braces.
    EXPECT_EQ((sv.by_place.at({main_godown, "B"})), 5);
    EXPECT_EQ((sv.by_place.at({shop, "B"})), 1);
}

TEST_F(StockTest, BatchStockKeepsEmptyAndSpentBatches)
{
    const int64_t id = item("Milk");
    stock_voucher(b, "Purchase", 20260410,
                  {{.item = id, .qty = 5, .amount = 500, .batch = "A"}, {.item = id, .qty = 2, .amount = 200}});
    // Sells batch A down to exactly zero. It must still appear in the result with 0, so a caller
    // can tell a spent batch from one the item never had.
    stock_voucher(b, "Sales", 20260411, {{.item = id, .qty = 5, .amount = 700, .batch = "A"}});
    stock_voucher(b, "Purchase", 20260412, {{.item = id, .qty = 4, .amount = 400, .godown = shop, .batch = "C"}});
    const auto all = batch_stock(b, id, 0, 20260430);
    EXPECT_EQ(all, (std::map<std::string, double>{{"", 2}, {"A", 0}, {"C", 4}}));
    // Limiting the call to one godown also drops the batches that never moved there, so A is
    // absent here and not listed as 0.
    EXPECT_EQ(batch_stock(b, id, shop, 20260430), (std::map<std::string, double>{{"C", 4}}));
    EXPECT_EQ(stock_qty(b, id, 0, "C", 20260430), 4);
}

TEST_F(StockTest, FifoKeepsTheNewestLayers)
{
    const int64_t id = item("Pen", "FIFO");
    stock_voucher(b, "Purchase", 20260410, {{.item = id, .qty = 10, .amount = 5000}});
    stock_voucher(b, "Purchase", 20260411, {{.item = id, .qty = 10, .amount = 6000}});
    // The 15 sold use up the 10 bought at 5.00 and then 5 of those bought at 6.00. Average cost
    // would have left 5 at 5.50, or 2750.
    stock_voucher(b, "Sales", 20260412, {{.item = id, .qty = 15, .amount = 15000}});
    const StockValue sv = stock_valuation(b, id, 20260401, 20270331);
    EXPECT_EQ(sv.close_qty, 5);
    EXPECT_EQ(sv.close_value, 3000); // 5 left of the 6.00 layer
    EXPECT_EQ(sv.in_qty, 20);
    EXPECT_EQ(sv.in_value, 11000);
    EXPECT_EQ(sv.out_qty, 15);
    EXPECT_EQ(sv.out_value, 15000);  // the sale's amount, not its cost
}

TEST_F(StockTest, FifoPurchaseReturnLeavesFromTheNewestLayer)
{
    const int64_t fifo = item("Ink", "FIFO");
    const int64_t avg = item("Ink Avg");
    // The same three vouchers go to both items, so any difference between the two results could
    // come only from the valuation method.
    for (int64_t id : {fifo, avg}) {
        stock_voucher(b, "Purchase", 20260410, {{.item = id, .qty = 10, .amount = 5000}});
        stock_voucher(b, "Purchase", 20260411, {{.item = id, .qty = 10, .amount = 6000}});
        // Taking the 4 returned units from the oldest layer would leave 6 at 5.00 and 10 at 6.00,
        // or 9000. Treating them as a plain issue at average cost would leave 16 at 5.50, or 8800.
        // The expected 8600 rules out both.
        stock_voucher(b, "Debit Note", 20260412, {{.item = id, .qty = 4, .amount = 2400}});
    }
    EXPECT_EQ(stock_valuation(b, fifo, 20260401, 20270331).close_value, 8600); // 10 at 5.00 + 6 at 6.00
    // The return lowers the pool by its quantity and amount: 86.00 for 16.
    EXPECT_EQ(stock_valuation(b, avg, 20260401, 20270331).close_value, 8600);
}

TEST_F(StockTest, FifoNegativeStockAtTheAverageRate)
{
    const int64_t id = item("Cup", "FIFO");
    stock_voucher(b, "Purchase", 20260410, {{.item = id, .qty = 10, .amount = 5000}});
    stock_voucher(b, "Sales", 20260411, {{.item = id, .qty = 15, .amount = 9000}});
    const StockValue sv = stock_valuation(b, id, 20260401, 20270331);
    EXPECT_EQ(sv.close_qty, -5);
    // No layer is left to price the 5 units oversold, so they take the average purchase rate: -5
    // at 5.00. The sale's own rate of 6.00 would have given -3000.
    EXPECT_EQ(sv.close_value, -2500);
}

TEST_F(StockTest, AverageCostIgnoresIssues)
{
    const int64_t id = item("Bulb");
    stock_voucher(b, "Purchase", 20260410, {{.item = id, .qty = 10, .amount = 5000}});
    stock_voucher(b, "Purchase", 20260411, {{.item = id, .qty = 10, .amount = 6000}});
    // The sale lowers the closing quantity but leaves the pool at 20 units for 110.00, so the rate
    // stays 5.50 whatever price the goods were sold at.
    stock_voucher(b, "Sales", 20260412, {{.item = id, .qty = 5, .amount = 4000}});
    const StockValue sv = stock_valuation(b, id, 20260401, 20270331);
    EXPECT_EQ(sv.close_qty, 15);
    EXPECT_EQ(sv.close_value, 8250); // 15 at 5.50
}

TEST_F(StockTest, AveragePoolRestartsAtEachYearEnd)
{
    const int64_t id = item("Fan");
    stock_voucher(b, "Purchase", 20260410, {{.item = id, .qty = 10, .amount = 5000}});
    stock_voucher(b, "Purchase", 20260510, {{.item = id, .qty = 10, .amount = 6000}});
    stock_voucher(b, "Sales", 20260610, {{.item = id, .qty = 5, .amount = 4000}});
    stock_voucher(b, "Purchase", 20270510, {{.item = id, .qty = 5, .amount = 4000}});

    const StockValue y1 = stock_valuation(b, id, 20260401, 20270331);
    EXPECT_EQ(y1.close_qty, 15);
    EXPECT_EQ(y1.close_value, 8250);

    // The second year starts from 15 at 5.50 (not from the 20 bought at 5.50 in the
    // first year): 82.50 + 40.00 for 20 units gives 6.125, so 122.50, not 120.00.
    const StockValue y2 = stock_valuation(b, id, 20270401, 20280331);
    // The second year must open with exactly what the first closed with, although the two
    // valuations are separate calls.
    EXPECT_EQ(y2.open_qty, 15);
    EXPECT_EQ(y2.open_value, 8250);
    EXPECT_EQ(y2.in_qty, 5);
    EXPECT_EQ(y2.close_qty, 20);
    EXPECT_EQ(y2.close_value, 12250);

    // A valuation into the second year with nothing bought there re-costs at the year end.
    const int64_t still = item("Still");
    // Unlike the Fan checks, this item is valued over one range that crosses the year end, so the
    // restart has to happen inside a single call.
    stock_voucher(b, "Purchase", 20260410, {{.item = still, .qty = 10, .amount = 5000}});
    stock_voucher(b, "Purchase", 20260510, {{.item = still, .qty = 10, .amount = 6000}});
    stock_voucher(b, "Sales", 20260610, {{.item = still, .qty = 20, .amount = 1}});
    // Without a restart the pool would hold 24 units for 138.00, a rate of 5.75, and the 4 left
    // would be worth 2300.
    stock_voucher(b, "Purchase", 20270510, {{.item = still, .qty = 4, .amount = 2800}});
    // The year closed empty, so the pool restarted from nothing: 4 at 7.00.
    EXPECT_EQ(stock_valuation(b, still, 20260401, 20270630).close_value, 2800);
}

TEST_F(StockTest, YearEndFollowsTheFinancialYearStart)
{
    // Alters a copy of the current settings, so that only the start of the financial year changes
    // and the rest of the company goes back as it was.
    CompanyInfo info = b.info;
    info.fy_from = 20260101; // calendar years, books from 1 April: the first year ends 31 December
    b.alter_company(info);
    const int64_t id = item("Lamp");
    stock_voucher(b, "Purchase", 20260410, {{.item = id, .qty = 10, .amount = 5000}});
    stock_voucher(b, "Purchase", 20260510, {{.item = id, .qty = 10, .amount = 6000}});
    // The sale falls before 31 December, so under calendar years only 10 units, worth 55.00, are
    // carried over to join the January purchase of 70.00.
    stock_voucher(b, "Sales", 20261210, {{.item = id, .qty = 10, .amount = 1}});
    stock_voucher(b, "Purchase", 20270110, {{.item = id, .qty = 10, .amount = 7000}});
    // 10 at 5.50 carried into January, then 10 at 7.00: 6.25 a unit.
    EXPECT_EQ(stock_valuation(b, id, 20260401, 20270331).close_value, 12500);

    info.fy_from = 0; // a damaged setting counts as April
    b.alter_company(info);
    // The same vouchers now lie within one April to March year, so the pool never restarts: 30
    // bought for 180.00 is 6.00 a unit, and 20 remain.
    EXPECT_EQ(stock_valuation(b, id, 20260401, 20270331).close_value, 12000);
}

TEST_F(StockTest, LastPurchaseAndStandardCost)
{
    const int64_t last = item("Last", "Last Purchase Cost");
    const int64_t std_cost = item("Std", "Std. Cost", 7.25);
    for (int64_t id : {last, std_cost}) {
        stock_voucher(b, "Purchase", 20260410, {{.item = id, .qty = 10, .amount = 5000}});
        stock_voucher(b, "Purchase", 20260411, {{.item = id, .qty = 10, .amount = 6000}});
        // The free units add to the quantity, but their zero amount must not become the last
        // purchase rate, or all 25 would be valued at nothing.
        stock_voucher(b, "Purchase", 20260412, {{.item = id, .qty = 5, .amount = 0}}); // free goods
    }
    EXPECT_EQ(stock_valuation(b, last, 20260401, 20270331).close_value, 15000);     // 25 at 6.00
    EXPECT_EQ(stock_valuation(b, std_cost, 20260401, 20270331).close_value, 18125); // 25 at 7.25
}

TEST_F(StockTest, ZeroQuantityLineWithAnAmountIsAnIssue)
{
    const int64_t id = item("Tea");
    stock_voucher(b, "Purchase", 20260410, {{.item = id, .qty = 10, .amount = 5000}});
    // With no quantity to give a sign, the line's direction has to come from the Sales voucher.
    // Its amount joins the outward value and the stock stays as it was.
    stock_voucher(b, "Sales", 20260411, {{.item = id, .qty = 0, .amount = 300}});
    const StockValue sv = stock_valuation(b, id, 20260401, 20270331);
    EXPECT_EQ(sv.out_qty, 0);
    EXPECT_EQ(sv.out_value, 300);
    EXPECT_EQ(sv.close_qty, 10);
}

TEST_F(StockTest, OpeningValueFromOpeningRowsOrFromEarlierValuation)
{
    // One row gives a rate and the other an amount. They come to 40.00 and 30.00, so 15 units open
    // at 70.00.
    const std::vector<ItemOpening> open{{.qty = 10, .rate = 4}, {.godown = 0, .batch = "X", .qty = 5, .amount = 3000}};
    const int64_t id = item("Salt", "Avg. Cost", 0, &open);
    stock_voucher(b, "Purchase", 20260510, {{.item = id, .qty = 5, .amount = 2500}});
    stock_voucher(b, "Sales", 20260610, {{.item = id, .qty = 3, .amount = 2000}});

    const StockValue from_start = stock_valuation(b, id, 20260401, 20260630);
    EXPECT_EQ(from_start.open_qty, 15);
    EXPECT_EQ(from_start.open_value, 7000); // the opening rows' amounts
    EXPECT_EQ(from_start.close_qty, 17);

    // This range starts after the books do, so the opening rows alone are not enough: the May
    // purchase must be in too, giving 70.00 + 25.00 = 95.00 for 20 units.
    const StockValue june = stock_valuation(b, id, 20260601, 20260630);
    EXPECT_EQ(june.open_qty, 20);
    EXPECT_EQ(june.open_value, 9500);        // valued up to 31 May: 20 at 4.75
    EXPECT_EQ(june.out_qty, 3);
    EXPECT_EQ(june.close_qty, 17);
    EXPECT_EQ(june.close_value, 8075);       // 17 at 4.75
}

TEST_F(StockTest, ClosingStockValueAddsEveryItem)
{
    // A company without items must give a plain zero, so this runs before the first item is saved.
    EXPECT_EQ(closing_stock_value(b, 20270331), 0);
    const int64_t a = item("A", "FIFO");
    const int64_t c = item("C");
    stock_voucher(b, "Purchase", 20260410, {{.item = a, .qty = 10, .amount = 5000}, {.item = c, .qty = 2, .amount = 300}});
    stock_voucher(b, "Purchase", 20260610, {{.item = a, .qty = 1, .amount = 100}});
    // Items are valued by their own methods and then added: 50.00 under FIFO and 3.00 at average
    // cost. The June purchase enters only with the later date.
    EXPECT_EQ(closing_stock_value(b, 20260430), 5300);
    EXPECT_EQ(closing_stock_value(b, 20270331), 5400);
}

TEST_F(StockTest, UseCountAndAnyRows)
{
    const int64_t id = item("Nib");
    EXPECT_EQ(item_use_count(b, id), 0);
    // A COUNT query returns a row even when nothing matches, so any_rows has to look at the number
    // in it, not at whether a row came back.
    EXPECT_FALSE(any_rows(b, id, "SELECT COUNT(*) FROM inv WHERE item=?"));
    stock_voucher(b, "Purchase", 20260410, {{.item = id, .qty = 1, .amount = 1}, {.item = id, .qty = 1, .amount = 1}});
    stock_voucher(b, "Sales", 20260411, {{.item = id, .qty = 1, .amount = 1}});
    // Uses are counted by voucher, not by line: three lines exist, but two of them belong to the
    // same purchase.
    EXPECT_EQ(item_use_count(b, id), 2);
    EXPECT_TRUE(any_rows(b, id, "SELECT COUNT(*) FROM inv WHERE item=?"));
    // The item has rows by now, but the added AND 0 matches none of them, so the condition in the
    // query must decide the answer.
    EXPECT_FALSE(any_rows(b, id, "SELECT COUNT(*) FROM inv WHERE item=? AND 0"));
}

}
