// The profit percentage of an item under the profit setting, and the cost of one unit.
#include "core/profit.h"

#include "core/books.h"
#include "core/save_masters.h"
#include "tests/kit/gst_fixture.h"

#include <gtest/gtest.h>

namespace {

struct ProfitTest : ::testing::Test {
    kit::GstCompany g;
    // Bound to the books inside g, so it must stay declared after g: members are initialised in
    // declaration order.
    Books& b = g.books();
};

TEST_F(ProfitTest, PercentByMode)
{
    struct Case {
        const char* id;
        const char* mode;
        const char* margin;
        const char* own; // nullptr: no key
        double want;
    };
    // Blanks around an item's own percentage are dropped, and an all-blank one gives way to the
    // margin; so does mode "Item", as the match is case-sensitive.
    const std::vector<Case> cases = {
        {"1.1", nullptr, nullptr, nullptr, 10},
        {"1.2", "item", nullptr, "  12.5 \t", 12.5},
        {"1.3", "item", "8", "   ", 8},
        {"1.4", "Item", "8", "12.5", 8},
        {"1.5", "same", "abc", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Clears the keys left by the case before, so that nullptr means an absent key.
        g.exec("DELETE FROM meta WHERE k LIKE 'profit_%'");
        if (c.mode) b.meta_set("profit_mode", c.mode);
        if (c.margin) b.meta_set("profit_margin", c.margin);
        if (c.own) b.meta_set("profit_i_42", c.own);
        EXPECT_DOUBLE_EQ(profit_percent(b, 42), c.want);
    }
}

TEST_F(ProfitTest, CostOfOneUnit)
{
    // Amounts are in paise, costs in rupees: 100000 / 4 is 25000 paise, or 250.0.
    g.post({.type = "Purchase", .date = 20260402, .party = g.supplier, .items = {{g.rice, 100000, 4}}});
    g.post({.type = "Purchase", .date = 20260402, .party = g.supplier, .items = {{g.fan, 90000, 10}}});
    // Sold at 150.0 each, which must leave the fan's cost at its purchase rate of 90.0.
    g.post({.date = 20260403, .party = g.jaipur, .items = {{g.fan, 150000, 10}}});
    Item book = *b.item_by_id(g.book);
    // No purchase is posted here for this item, so the standard rate is the expected cost.
    book.std_rate = 42.5;
    save_item(b, book);
    EXPECT_DOUBLE_EQ(item_cost_rate(b, g.rice, 20260430), 250.0);
    EXPECT_DOUBLE_EQ(item_cost_rate(b, g.fan, 20260430), 90.0);
    EXPECT_DOUBLE_EQ(item_cost_rate(b, g.book, 20260430), 42.5);
    EXPECT_DOUBLE_EQ(item_cost_rate(b, 999999, 20260430), 0.0);
}

}
