// Stock values worked exactly: FIFO after a stock-out values the units sold before they
// were bought only once, and half paise round away from zero under every method. Each
// case is checked through the one item's valuation, the closing value of all stock and
// the valuation of all items together.
#include "core/stock.h"

#include "core/books.h"
#include "core/save_masters.h"
#include "tests/kit/company.h"
#include "tests/kit/stock_rows.h"

#include <gtest/gtest.h>

namespace {

struct Move {
    const char* type;
    int date;
    double qty;
    int64_t amount;
};

struct ValueCase {
    const char* name;
    const char* method;
    double std_rate;
    std::vector<Move> moves;
    double close_qty;
    int64_t close_value;
};

const ValueCase kCases[] = {
    // Sold 5 with nothing in stock, then bought 10 at 10.00: the 5 sold take 5 of the 10.
    {"FifoSaleBeforePurchase", "FIFO", 0, {{"Sales", 20260410, 5, 7000}, {"Purchase", 20260411, 10, 10000}}, 5, 5000},
    {"FifoReceiptFillsTheShortfallAcrossLayers",
     "FIFO",
     0,
     {{"Sales", 20260410, 8, 1}, {"Purchase", 20260411, 5, 5000}, {"Purchase", 20260412, 10, 12000}},
     7,
     8400},
    {"FifoStillShortAtThePoolRate", "FIFO", 0, {{"Sales", 20260410, 5, 1}, {"Purchase", 20260411, 3, 3000}}, -2, -2000},
    {"FifoReturnBeyondTheLayersIsOwed",
     "FIFO",
     0,
     {{"Purchase", 20260410, 2, 2000}, {"Debit Note", 20260411, 4, 4000}, {"Purchase", 20260412, 6, 9000}},
     4,
     6000},
    // 558 left of 1,500 bought for 10,548.75 (3,924.135) and 7 for 10.08: 3,934.215.
    {"FifoHalfPaisaRoundsAway",
     "FIFO",
     0,
     {{"Purchase", 20260410, 1500, 1054875}, {"Sales", 20260411, 942, 1}, {"Purchase", 20260412, 7, 1008}},
     565,
     393422},
    {"AverageHalfPaisaRoundsAway", "Avg. Cost", 0, {{"Purchase", 20260410, 2, 29}, {"Sales", 20260411, 1, 1}}, 1, 15},
    {"AverageNegativeHalfRoundsAway",
     "Avg. Cost",
     0,
     {{"Purchase", 20260410, 2, 29}, {"Sales", 20260411, 3, 1}},
     -1,
     -15},
    {"LastPurchaseHalfPaisaRoundsAway",
     "Last Purchase Cost",
     0,
     {{"Purchase", 20260410, 2, 57}, {"Sales", 20260411, 1, 1}},
     1,
     29},
    {"StandardCostHalfPaisaRoundsAway", "Std. Cost", 0.145, {{"Purchase", 20260410, 1, 1}}, 1, 15},
    {"FractionalQuantities", "Avg. Cost", 0, {{"Purchase", 20260410, 0.75, 1001}, {"Sales", 20260411, 0.25, 1}}, 0.5, 667},
};

class StockExactTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(StockExactTest, ValuesExactly)
{
    const ValueCase& c = GetParam();
    kit::Company co;
    Books& b = co.books();
    Item rec;
    rec.name = "Pen";
    rec.valuation = c.method;
    rec.std_rate = c.std_rate;
    const int64_t id = save_item(b, rec);
    for (const Move& m : c.moves) kit::stock_voucher(b, m.type, m.date, {{.item = id, .qty = m.qty, .amount = m.amount}});

    const StockValue one = stock_valuation(b, id, 20260401, 20270331);
    EXPECT_DOUBLE_EQ(one.close_qty, c.close_qty);
    EXPECT_EQ(one.close_value, c.close_value);
    EXPECT_EQ(closing_stock_value(b, 20270331), c.close_value);
    const std::vector<StockValue> all = all_stock_valuations(b, 20260401, 20270331);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_DOUBLE_EQ(all[0].close_qty, c.close_qty);
    EXPECT_EQ(all[0].close_value, c.close_value);
}

// The stock read for all items is kept only while the books stay as they were: a change
// through this connection or a commit of another one is seen at the next valuation.
TEST(StockKept, FollowsEveryChangeOfTheBooks)
{
    kit::Company co;
    Books& b = co.books();
    Item rec;
    rec.name = "Ink";
    const int64_t id = save_item(b, rec);
    kit::stock_voucher(b, "Purchase", 20260410, {{.item = id, .qty = 10, .amount = 5000}});
    EXPECT_EQ(closing_stock_value(b, 20270331), 5000);
    kit::stock_voucher(b, "Purchase", 20260411, {{.item = id, .qty = 10, .amount = 7000}});
    EXPECT_EQ(closing_stock_value(b, 20270331), 12000);
    kit::raw_sql(co.db_path(), "UPDATE inv SET amount=amount*2");
    EXPECT_EQ(closing_stock_value(b, 20270331), 24000);
    EXPECT_EQ(all_stock_valuations(b, 20260401, 20270331).at(0).close_value, 24000);
}

INSTANTIATE_TEST_SUITE_P(Cases, StockExactTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}
