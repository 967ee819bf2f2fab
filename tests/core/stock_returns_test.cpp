// Goods a customer returns come back into stock at cost, not at the price on the note:
// at the average pool's rate of the day, under FIFO at the rate of the layers the last
// issue took off, at the last purchase rate when nothing else is known. Each case is
// worked out by hand and checked through the one-item valuation, the all-items pass and a
// fresh connection reading the kept steps.
#include "core/books.h"
#include "core/save_masters.h"
#include "core/stock.h"
#include "tests/kit/company.h"
#include "tests/kit/stock_rows.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kit::stock_voucher;

struct Move {
    const char* type;
    int32_t date;
    double qty;
    int64_t amount; // paise of the line
};

struct Case {
    const char* name;
    const char* method;
    std::vector<Move> moves;
    double close_qty;
    int64_t close_value; // by hand
};

// Opening 20 at 500, purchase 10 at 510, sale 3 at 600: the pool holds 30 at 503.33 and
// the sale took 3 of the opening layer at 500.
const std::vector<Move> kGhee{{"Opening", 0, 20, 1000000},
                              {"Purchase", 20260410, 10, 510000},
                              {"Sales", 20260412, 3, 180000},
                              {"Credit Note", 20260415, 1, 60000}};

const Case kCases[] = {
    // 28 at 15,603.33 / 31 (the return at 15,100.00 / 30 = 503.33).
    {"average: the return at the pool's rate", "Avg. Cost", kGhee, 28, 1409333},
    // Layers 1 at 500 (returned), 17 at 500, 10 at 510.
    {"FIFO: the return at the rate the sale took off", "FIFO", kGhee, 28, 1410000},
    // The last purchase rate stays 510: a return is no purchase.
    {"last purchase: the return sets no rate", "Last Purchase Cost", kGhee, 28, 1428000},
    {"standard cost: unchanged", "Std. Cost", kGhee, 28, 1400000},
    // Pool 15 at 1,700.00; the return of 2 at 226.67; 9 of 17 at 1,926.67.
    {"average: a sale across two layers",
     "Avg. Cost",
     {{"Opening", 0, 5, 50000}, {"Purchase", 20260410, 10, 120000}, {"Sales", 20260411, 8, 160000},
      {"Credit Note", 20260420, 2, 40000}},
     9,
     102000},
    // The sale took 5 at 100 and 3 at 120 (860.00 for 8); the return of 2 at 215.00, then 7 at 120.
    {"FIFO: a sale across two layers",
     "FIFO",
     {{"Opening", 0, 5, 50000}, {"Purchase", 20260410, 10, 120000}, {"Sales", 20260411, 8, 160000},
      {"Credit Note", 20260420, 2, 40000}},
     9,
     105500},
    // The next sale takes the returned unit first (the oldest layer): 1 at 107.50 and 2 at 120.
    {"FIFO: the returned layer goes out first",
     "FIFO",
     {{"Opening", 0, 5, 50000}, {"Purchase", 20260410, 10, 120000}, {"Sales", 20260411, 8, 160000},
      {"Credit Note", 20260420, 2, 40000}, {"Sales", 20260425, 3, 60000}},
     6,
     72000},
    // A year end empties the pool (all sold); the return next year at that year's average 50.
    {"average: the return after a year end left no stock",
     "Avg. Cost",
     {{"Purchase", 20260501, 10, 50000}, {"Sales", 20260601, 10, 90000}, {"Credit Note", 20270501, 1, 9000}},
     1,
     5000},
    {"FIFO: the return after a year end left no stock",
     "FIFO",
     {{"Purchase", 20260501, 10, 50000}, {"Sales", 20260601, 10, 90000}, {"Credit Note", 20270501, 1, 9000}},
     1,
     5000},
    // Nothing issued yet: FIFO knows no taken-off rate and takes the last purchase rate, 40.
    {"FIFO: a return before any issue",
     "FIFO",
     {{"Purchase", 20260410, 10, 40000}, {"Credit Note", 20260411, 1, 7000}},
     11,
     44000},
    {"average: a return before any issue",
     "Avg. Cost",
     {{"Purchase", 20260410, 10, 40000}, {"Credit Note", 20260411, 1, 7000}},
     11,
     44000},
    // No cost known at all: the note's amount is all there is.
    {"average: nothing known", "Avg. Cost", {{"Credit Note", 20260411, 2, 60000}}, 2, 60000},
    {"FIFO: nothing known", "FIFO", {{"Credit Note", 20260411, 2, 60000}}, 2, 60000},
    // Goods rejected by the customer come back the same way: pool 10 at 400.00, 2 back at 80.00.
    {"average: rejections in",
     "Avg. Cost",
     {{"Purchase", 20260410, 10, 40000}, {"Sales", 20260411, 4, 36000}, {"Rejections In", 20260412, 2, 18000}},
     8,
     32000},
    // Sold beyond the stock: the return makes up what was owed; 2 short at the pool's 100.
    {"FIFO: a return makes up units sold before they were bought",
     "FIFO",
     {{"Purchase", 20260410, 2, 20000}, {"Sales", 20260411, 5, 75000}, {"Credit Note", 20260412, 1, 15000}},
     -2,
     -20000},
};

TEST(StockReturns, ReturnsComeBackAtCost)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        kit::Company co;
        Books& b = co.books();
        Item item;
        item.name = "Ghee";
        item.valuation = c.method;
        item.std_rate = 500;
        std::vector<ItemOpening> openings;
        for (const Move& m : c.moves)
            if (std::string(m.type) == "Opening") openings.push_back({.qty = m.qty, .amount = m.amount});
        const int64_t id = save_item(b, item, &openings);
        for (const Move& m : c.moves)
            if (std::string(m.type) != "Opening")
                stock_voucher(b, m.type, m.date, {{.item = id, .qty = m.qty, .amount = m.amount}});

        const StockValue one = stock_valuation(b, id, 20260401, 20280331);
        EXPECT_EQ(one.close_qty, c.close_qty);
        EXPECT_EQ(one.close_value, c.close_value);
        const std::vector<StockValue> all = all_stock_valuations(b, 20260401, 20280331);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].close_value, c.close_value);
        EXPECT_EQ(closing_stock_value(b, 20280331), c.close_value);

        Books fresh;
        fresh.open(co.db_path());
        EXPECT_EQ(closing_stock_value(fresh, 20280331), c.close_value);
        Books kept; // the steps the fresh connection kept
        kept.open(co.db_path());
        EXPECT_EQ(closing_stock_value(kept, 20280331), c.close_value);
    }
}

TEST(StockReturns, InwardValueOfAReturnIsStillTheNotesAmount)
{
    // The movement columns show the lines' amounts (sales at their price, returns too);
    // only the stock's value is at cost.
    kit::Company co;
    Books& b = co.books();
    Item item;
    item.name = "Ghee";
    const std::vector<ItemOpening> openings{{.qty = 20, .amount = 1000000}};
    const int64_t id = save_item(b, item, &openings);
    for (const Move& m : kGhee)
        if (std::string(m.type) != "Opening") stock_voucher(b, m.type, m.date, {{.item = id, .qty = m.qty, .amount = m.amount}});
    const StockValue v = stock_valuation(b, id, 20260401, 20270331);
    EXPECT_EQ(v.in_value, 570000);
    EXPECT_EQ(v.out_value, 180000);
    EXPECT_EQ(v.open_value, 1000000);
    EXPECT_EQ(v.close_value, 1409333);
}

}
