// Profit Setting and the item-wise profit grid: the stored forms of the common
// percentage, the grid opened straight after choosing item-wise, the sales rate shown
// under either basis, and saves that check the permission and every row before writing
// anything.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/canvas.h"

#include "app/confirm_box.h"
#include "tests/ui/classic/gensales_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/tools/profit_grid.h"
#include "ui/classic/tools/profit_setting.h"
#include "ui/classic/tools/tools_menu.h"

namespace {

using test::GenHost;

struct ProfitTest : ::testing::Test {
    GenHost g;
    // Refers into g, so it must be declared after it: members are initialised in order of
    // declaration.
    Books& b = g.app.books;

    // Goes in through the same call as the program and takes whatever is on top. EXPECT does not
    // stop the test, so a top screen of another type comes back as null.
    FormEditor* open_form()
    {
        open_profit_setting(g.app);
        auto* f = g.h.top_as<FormEditor>();
        EXPECT_NE(f, nullptr);
        if (f) f->relayout();
        return f;
    }
    // Types into the form's field and accepts it with Ctrl+A.
    void accept_with(FormEditor* f, const std::string& key, const std::string& typed)
    {
        // The typed text replaces what the field held: "12.50" over the default 10 is stored as
        // 12.5, not joined to it.
        f->focus(key);
        g.h.keys(typed + "^a");
    }
    // An item bought at the rate (paise), ten of them.
    int64_t bought_item(const std::string& name, int64_t rate)
    {
        const int64_t id = g.g->item(name, "8471", 18);
        // A single purchase makes the average cost equal to the rate: 8000 paise gives 80.00.
        g.buy(id, 10, rate);
        return id;
    }
    // Returns null when the grid did not open, so callers should check before using it.
    ProfitGrid* open_grid()
    {
        open_profit_grid(g.app);
        auto* grid = g.h.top_as<ProfitGrid>();
        if (grid) grid->relayout();
        return grid;
    }
};

TEST_F(ProfitTest, TheFormOpensWithTheDefaults)
{
    FormEditor* f = open_form();
    EXPECT_EQ(f->title(), "Profit Setting");
    EXPECT_EQ(f->values["mode"], "Same profit % on all items");
    EXPECT_EQ(f->values["pct"], "10");
    EXPECT_EQ(f->values["basis"], "Cost");
    EXPECT_EQ(f->values["on"], "No");
    EXPECT_TRUE(f->show_notes);
    EXPECT_EQ(f->notes.size(), 3u);
}

TEST_F(ProfitTest, TheCommonPercentageIsStoredShort)
{
    struct Case {
        const char* id;
        const char* typed;
        const char* stored;
    };
    // Trailing zeros are dropped, zero is stored as an empty text, and a negative percentage is
    // accepted as a loss.
    const Case cases[] = {{"1", "12.50", "12.5"}, {"2", "0", ""}, {"3", "7", "7"}, {"4", "-5", "-5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FormEditor* f = open_form();
        accept_with(f, "pct", c.typed);
        EXPECT_EQ(g.status(), "Profit setting saved");
        // The "?" default tells a key that was never written from one stored empty, as in case 2.
        EXPECT_EQ(b.meta_get("profit_margin", "?"), c.stored);
        // The form shows long labels but stores short words: "same" for the mode, "cost" for the
        // basis and 0 or 1 for Yes/No.
        EXPECT_EQ(b.meta_get("profit_mode", "?"), "same");
        EXPECT_EQ(b.meta_get("profit_basis", "?"), "cost");
        EXPECT_EQ(b.meta_get("profit_suggest", "?"), "0");
        EXPECT_EQ(g.h.top_as<FormEditor>(), nullptr);  // the form has left
    }
}

TEST_F(ProfitTest, ItemWiseOpensTheGridAtOnce)
{
    FormEditor* f = open_form();
    f->values["mode"] = "Item-wise profit %";
    f->values["basis"] = "Sale value (margin)";
    f->values["on"] = "Yes";
    accept_with(f, "pct", "15");
    // The grid is on top as soon as the form is accepted, and the common percentage is saved even
    // though the mode is item-wise.
    EXPECT_EQ(g.h.top_title(), "Profit Setting - Item-wise");
    EXPECT_EQ(b.meta_get("profit_mode", "?"), "item");
    EXPECT_EQ(b.meta_get("profit_basis", "?"), "sale");
    EXPECT_EQ(b.meta_get("profit_suggest", "?"), "1");
    EXPECT_EQ(b.meta_get("profit_margin", "?"), "15");
}

TEST_F(ProfitTest, ARoleThatMayNotAlterTheCompanyWritesNothing)
{
    // Taken before the role changes, so the comparison at the end covers everything from here on.
    const std::string before = g.dump();
    g.app.set_local_user("Asha", "viewer");
    FormEditor* f = open_form();
    f->values["mode"] = "Item-wise profit %";
    accept_with(f, "pct", "12.50");
    EXPECT_EQ(g.app.top(), f);  // the form stays with the refusal
    EXPECT_NE(f->error_text.find("cannot"), std::string::npos) << f->error_text;
    EXPECT_EQ(g.dump(), before);
}

TEST_F(ProfitTest, TheGridsSalesRateFollowsTheBasis)
{
    const int64_t w = bought_item("Widget", 8000);
    struct Case {
        const char* id;
        const char* basis;
        const char* typed;
        const char* rate;
        const char* rule;
    };
    // At an average cost of 80, 25% on cost is 80 x 1.25 = 100.00, and 25% on sale value is 80 /
    // 0.75 = 106.67. At 99% the division would give 8000, so the cost rule is used: 80 x 1.99 =
    // 159.20. A blank cell takes the common 10%: 88.00.
    const Case cases[] = {
        {"cost", "cost", "25", "100.00", "Sales rate = average cost + profit %."},
        {"sale", "sale", "25", "106.67", "a margin on the sale value"},
        {"sale 99", "sale", "99", "159.20", "a margin on the sale value"},  // 99% and above: on cost
        {"blank", "cost", "", "88.00", "Sales rate = average cost + profit %."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        b.meta_set("profit_basis", c.basis);
        ProfitGrid* grid = open_grid();
        ASSERT_NE(grid, nullptr);
        EXPECT_DOUBLE_EQ(grid->avg_cost[w], 80.0);
        grid->focus("p" + std::to_string(w));
        // Typing an empty text would send no key at all, so the blank case presses {BACK} instead.
        g.h.keys(c.typed[0] ? std::string(c.typed) : std::string("{BACK}"));
        // The typed figure counts before the cell is left.
        EXPECT_EQ(grid->rate_text(w), c.rate);
        EXPECT_NE(grid->hint().find(c.rule), std::string::npos) << grid->hint();
        g.h.paint(*grid);
        // Leaves without saving, so the next case opens a new grid on its own basis.
        g.app.pop();
    }
}

TEST_F(ProfitTest, TheGridSavesChangedRowsAndTheModeTogether)
{
    const int64_t w = bought_item("Widget", 8000);
    b.meta_set("profit_i_" + std::to_string(g.g->fan), "30");
    // A lone space counts as no profit of its own: the book is missing from with_profit below,
    // where only the fan is listed.
    b.meta_set("profit_i_" + std::to_string(g.g->book), " ");
    ProfitGrid* grid = open_grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->with_profit, std::vector<int64_t>{g.g->fan});
    EXPECT_EQ(grid->new_head_y, 70 + 22 + 8);
    EXPECT_EQ(grid->hint(), "Blank = the common profit 10%.  Sales rate = average cost + profit %.  Ctrl+A saves.");
    grid->focus("p" + std::to_string(w));
    g.h.keys("25");
    // The picture is written only when the variable is set; no check depends on it.
    if (const char* dir = std::getenv("TAMSO_SHOT_DIR")) {
        plat::Canvas c(1366, 768);
        g.app.paint(c, 1366, 768);
        c.save_png(std::string(dir) + "/profit_grid.png");
    }
    g.h.keys("^a");
    EXPECT_EQ(g.status(), "Item-wise profit saved (Profit Setting: item-wise)");
    EXPECT_EQ(b.meta_get("profit_i_" + std::to_string(w), "?"), "25");
    // The space is still there, which shows that the save writes changed rows only and does not
    // tidy the others.
    EXPECT_EQ(b.meta_get("profit_i_" + std::to_string(g.g->book), "?"), " ");  // untouched: not rewritten
    // Saving the grid also switches the mode, though the Profit Setting form was never opened
    // here.
    EXPECT_EQ(b.meta_get("profit_mode", "?"), "item");
    EXPECT_EQ(g.h.top_as<ProfitGrid>(), nullptr);
}

TEST_F(ProfitTest, AGridRefusalWritesNothing)
{
    const int64_t w = bought_item("Widget", 8000);
    // A row that is not a number, and a role without the permission: each refuses the
    // whole save before any key is written.
    {
        const std::string before = g.dump();
        ProfitGrid* grid = open_grid();
        // A good figure beside the bad one. If rows were written as they were checked, rice could
        // be saved before Widget is refused.
        grid->values[g.g->rice] = "12";
        grid->values[w] = "abc";
        g.h.keys("^a");
        EXPECT_EQ(g.app.top(), grid);
        EXPECT_EQ(g.status(), "Error: Widget: Not a number: abc");
        EXPECT_EQ(g.dump(), before);
        g.app.pop();
    }
    {
        const std::string before = g.dump();
        g.app.set_local_user("Asha", "viewer");
        ProfitGrid* grid = open_grid();
        // The figure is valid this time, so only the missing permission can cause the refusal.
        grid->values[w] = "12";
        g.h.keys("^a");
        EXPECT_EQ(g.app.top(), grid);
        EXPECT_NE(g.status().find("cannot"), std::string::npos) << g.status();
        EXPECT_EQ(g.dump(), before);
    }
}

TEST_F(ProfitTest, TheProfitMenu)
{
    g.app.push(tools_profit(g.app));
    EXPECT_NE(g.h.top_title().find("Profit Setting"), std::string::npos);
    // Enter takes the entry highlighted when the menu opens, and that one leads to a form, not to
    // the grid.
    g.h.keys("{ENTER}");
    EXPECT_NE(g.h.top_as<FormEditor>(), nullptr);
}

}
