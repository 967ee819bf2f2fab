// The closing value of all stock read in one pass must equal, to the paisa, the sum of
// each item's own valuation, over random books: every valuation method, openings in
// several godowns and batches, purchases, sales, returns, notes and the invoices that
// follow them, stock journals, physical counts, optional and cancelled vouchers, and
// dates on both sides of a financial year end.
#include "core/stock.h"

#include "core/books.h"
#include "core/save_masters.h"
#include "tests/core/random_stock.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using kit::RandomStock;

int64_t item_by_item(Books& b, int32_t date)
{
    int64_t sum = 0;
    for (const Item& i : std::vector<Item>(b.items)) sum += stock_valuation(b, i.id, b.info.books_from, date).close_value;
    return sum;
}

TEST(StockAllItems, OnePassEqualsItemByItemOnRandomBooks)
{
    const std::vector<int32_t> dates{20260301, 20260331, 20260401, 20260615, 20260930, 20261231, 20270331,
                                     20270401, 20270531, 20271010, 20280331, 20290331};
    for (unsigned seed : {1u, 7u, 42u, 2026u, 99u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomStock r(seed, seed == 99u);
        const std::vector<int64_t> all = closing_stock_values(r.b, dates);
        ASSERT_EQ(all.size(), dates.size());
        bool any = false;
        for (size_t k = 0; k < dates.size(); ++k) {
            SCOPED_TRACE("date " + std::to_string(dates[k]));
            const int64_t want = item_by_item(r.b, dates[k]);
            EXPECT_EQ(all[k], want);
            EXPECT_EQ(closing_stock_value(r.b, dates[k]), want);
            any = any || want != 0;
        }
        EXPECT_TRUE(any);
    }
}

// Every item's whole valuation of a period (figures, values and places) from the one pass
// equals the item's own valuation.
TEST(StockAllItems, AllItemsOfAPeriodEqualItemByItem)
{
    const std::pair<int32_t, int32_t> periods[] = {
        {20260401, 20270331}, {20260615, 20270531}, {20270401, 20280331}, {20260101, 20260301}};
    for (unsigned seed : {3u, 11u}) {
        RandomStock r(seed);
        for (const auto& [from, to] : periods) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " period " + std::to_string(from) + "-" + std::to_string(to));
            const std::vector<StockValue> all = all_stock_valuations(r.b, from, to);
            ASSERT_EQ(all.size(), r.b.items.size());
            for (size_t i = 0; i < all.size(); ++i) {
                const StockValue one = stock_valuation(r.b, r.b.items[i].id, from, to);
                EXPECT_EQ(all[i].open_value, one.open_value) << r.b.items[i].name;
                EXPECT_EQ(all[i].in_value, one.in_value) << r.b.items[i].name;
                EXPECT_EQ(all[i].out_value, one.out_value) << r.b.items[i].name;
                EXPECT_EQ(all[i].close_value, one.close_value) << r.b.items[i].name;
                EXPECT_NEAR(all[i].open_qty, one.open_qty, 1e-9);
                EXPECT_NEAR(all[i].in_qty, one.in_qty, 1e-9);
                EXPECT_NEAR(all[i].out_qty, one.out_qty, 1e-9);
                EXPECT_NEAR(all[i].close_qty, one.close_qty, 1e-9);
                ASSERT_EQ(all[i].by_place.size(), one.by_place.size());
                for (auto a = all[i].by_place.begin(), b = one.by_place.begin(); a != all[i].by_place.end(); ++a, ++b) {
                    EXPECT_EQ(a->first, b->first);
                    EXPECT_NEAR(a->second, b->second, 1e-9);
                }
            }
        }
    }
}

TEST(StockAllItems, DatesInAnyOrderAndRepeated)
{
    RandomStock r(5);
    const std::vector<int32_t> dates{20270331, 20260430, 20270331, 20260101};
    const std::vector<int64_t> all = closing_stock_values(r.b, dates);
    ASSERT_EQ(all.size(), 4u);
    for (size_t k = 0; k < dates.size(); ++k) EXPECT_EQ(all[k], item_by_item(r.b, dates[k])) << dates[k];
    EXPECT_TRUE(closing_stock_values(r.b, {}).empty());
}

// Books whose voucher ids lie far apart, with a voucher type and a line's place beyond four
// bytes: the one pass reads them the slower ways and still equals item by item.
TEST(StockAllItems, IdsFarApartAndWidePlaces)
{
    for (int wide : {0, 1, 2}) {
        SCOPED_TRACE("case " + std::to_string(wide));
        RandomStock r(13);
        Db& db = r.b.db;
        const int64_t v = db.scalar_int("SELECT voucher FROM inv i JOIN vouchers v ON v.id=i.voucher WHERE "
                                        "v.optional=0 AND v.cancelled=0 ORDER BY i.id LIMIT 1");
        const std::string id = wide == 0 ? "4000000000" : std::to_string(v + 1000000);
        const std::string seq = wide == 1 ? "3000000000" : "seq";
        sql_exec(db, "INSERT INTO vouchers(id,vtype,number,date,party,posting) SELECT " + id +
                         ", vtype, 'far', date, party, posting FROM vouchers WHERE id=" + std::to_string(v) +
                         "; INSERT INTO inv(voucher,entry,seq,item,godown,batch,qty,rate,amount,tracking_no,role) "
                         "SELECT " + id + ", entry, " + seq + ", item, godown, batch, qty, rate, amount, tracking_no, "
                         "role FROM inv WHERE voucher=" + std::to_string(v));
        if (wide == 2)
            sql_exec(db, "INSERT INTO vtypes(id,name,base) SELECT 3000000000, 'Far '||name, base FROM vtypes WHERE "
                         "id=(SELECT vtype FROM vouchers WHERE id=" + id + "); UPDATE vouchers SET vtype=3000000000 "
                         "WHERE id=" + id);
        r.b.load_masters();
        for (int32_t date : {20260930, 20270331})
            EXPECT_EQ(closing_stock_values(r.b, {date}).front(), item_by_item(r.b, date)) << date;
    }
}

}
