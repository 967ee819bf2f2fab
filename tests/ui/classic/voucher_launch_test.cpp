// Voucher type choice: the remembered type, the standard type of a base
// first, feature gates, no active type, and the list offered to callers.
#include <gtest/gtest.h>

#include "core/db.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "ui/classic/framework/pickers.h"
#include "ui/classic/menus/voucher_launch.h"

namespace {

using test::MenusHost;

// An empty string stands for a top screen that is not a voucher, so a launch that failed shows up
// as a mismatch instead of a null access.
std::string opened(MenusHost& h)
{
    auto* v = voucher_on_screen(h.app.top());
    return v ? v->vtype : std::string();
}

// Writes the row straight into the table, so the masters have to be loaded again at the end before
// a launch can be expected to see the type.
void add_type(MenusHost& h, const std::string& name, const std::string& base, bool active = true)
{
    Stmt s(h.app.books.db, "INSERT INTO vtypes(name,base,abbr,active) VALUES(?,?,?,?)");
    s.bind_text(name).bind_text(base).bind_text(name.substr(0, 4)).bind_int(active ? 1 : 0);
    s.run();
    h.app.books.load_masters();
}

TEST(VoucherLaunch, OrderPutsTheStandardTypeFirst)
{
    // Only an exact match moves to the front: "Sale" and "Sales B" stay in name order behind
    // "Sales".
    EXPECT_EQ(launch_order({"Sales B", "Sale", "Sales", "A Sales"}, "Sales"),
              (std::vector<std::string>{"Sales", "A Sales", "Sale", "Sales B"}));
    // With the standard type absent nothing is put in its place; the names are just sorted.
    EXPECT_EQ(launch_order({"Zeta", "Alpha"}, "Sales"), (std::vector<std::string>{"Alpha", "Zeta"}));
}

TEST(VoucherLaunch, RememberedTypeThenTheStandardType)
{
    MenusHost h;
    h.open_new_company();
    // "A Counter Sale" sorts ahead of "Sales", so opening "Sales" below cannot be the result of
    // plain name order.
    add_type(h, "A Counter Sale", "Sales");
    add_type(h, "Shop Sales", "Sales");
    open_voucher_entry(h.app, "acc", "Sales");
    EXPECT_EQ(opened(h), "Sales");  // no list without a callback
    h.app.pop();

    // The remembered name is matched without regard to case or outer spaces, and it wins although
    // Receipt is not of the base passed in.
    h.app.books.meta_set("cfg.last_vtype.acc", " receipt ");
    open_voucher_entry(h.app, "acc", "Sales");
    EXPECT_EQ(opened(h), "Receipt");
    h.app.pop();

    // The remembered name is still stored; being inactive is what makes the launch fall back to
    // the standard type.
    sql_exec(h.app.books.db, "UPDATE vtypes SET active=0 WHERE name='Receipt'");
    h.app.books.load_masters();
    open_voucher_entry(h.app, "acc", "Sales");
    EXPECT_EQ(opened(h), "Sales");
}

TEST(VoucherLaunch, GatesAndEmptyBases)
{
    MenusHost h;
    h.open_new_company();
    // The stack depth is compared after each refusal, to show that only the status line changed.
    const size_t depth = h.app.screens.size();
    h.app.books.meta_set("f_cdnotes", "0");
    open_vtype(h.app, "Debit Note", nullptr);
    EXPECT_EQ(h.app.status_line.text, "Enable 'Use debit and credit notes' in F11 (Company Features)");
    EXPECT_TRUE(h.app.status_line.error);
    EXPECT_EQ(h.app.screens.size(), depth);

    sql_exec(h.app.books.db, "UPDATE vtypes SET active=0 WHERE base='Stock Journal'");
    h.app.books.load_masters();
    open_voucher_entry(h.app, "inv", "Stock Journal");
    EXPECT_EQ(h.app.status_line.text, "No active voucher type of type Stock Journal");
    EXPECT_EQ(h.app.screens.size(), depth);
}

TEST(VoucherLaunch, CallbackGetsAListOrTheOnlyType)
{
    MenusHost h;
    h.open_new_company();
    std::string got;
    open_vtype(h.app, "Payment", [&got](const std::string& n) { got = n; });
    EXPECT_EQ(got, "Payment");  // one active type: at once

    add_type(h, "Bank Payment", "Payment");
    // Emptied so that the "Payment" of the first call cannot pass for an answer of the second.
    got.clear();
    open_vtype(h.app, "Payment", [&got](const std::string& n) { got = n; });
    auto* pick = h.top_as<TypePick>();
    ASSERT_NE(pick, nullptr);
    // "Payment" leads although "Bank Payment" sorts before it, and the list opens with it chosen.
    EXPECT_EQ(pick->names, (std::vector<std::string>{"Payment", "Bank Payment"}));
    EXPECT_EQ(pick->choice, "Payment");
    h.keys("Bank{ENTER}");
    EXPECT_EQ(got, "Bank Payment");
    EXPECT_EQ(h.top_as<TypePick>(), nullptr);
}

}
