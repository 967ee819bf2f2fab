// Master lists: the Masters menu rows by features, the alteration list's
// title, and choices going to the master forms.
#include <gtest/gtest.h>

#include "tests/ui/classic/menus_host.h"
#include "ui/classic/menus/master_lists.h"
#include "ui/classic/framework/menu_screen.h"

namespace {

using test::MenusHost;

// Flattens the shown rows into one string, so a single comparison checks labels, order, headers
// and hotkeys together. A header gets a leading "#", a choice its hotkey after a colon:
// "#Accounting Masters|Group:G".
std::string rows(const MenuScreen& m)
{
    std::string s;
    for (const MenuItem& r : m.shown) {
        if (!s.empty()) s += "|";
        s += r.header ? "#" + r.label : r.label + ":" + std::string(1, r.hotkey);
    }
    return s;
}

TEST(MasterLists, KindsTable)
{
    ASSERT_EQ(master_kinds().size(), 12u);
    // Pins the position as well as the key, so a kind inserted ahead of "item" fails here.
    EXPECT_EQ(master_kinds()[7].key, "item");
    EXPECT_EQ(master_caption("sgroup"), "Stock Group");
    EXPECT_EQ(master_caption("nothing"), "");
}

TEST(MasterLists, MastersMenuFollowsFeatures)
{
    MenusHost h;
    h.open_new_company();
    for (const char* k : {"f_costcentre", "f_godowns", "f_payroll"}) h.app.books.meta_set(k, "1");
    masters_menu(h.app, false);
    EXPECT_EQ(h.top_title(), "Home  >  Master Creation");
    EXPECT_EQ(rows(*h.top_as<MenuScreen>()),
              "#Accounting Masters|Group:G|Ledger:L|Voucher Type:V|Cost Centre:C|Budget:B|#Inventory Masters|"
              "Stock Group:S|Stock Category:t|Stock Item:o|Unit:U|Godown:d|#Payroll Masters|Employee:E|Pay Head:P|"
              "#Many Masters at Once|Accounts Info.:A|Inventory Info.:I");
    h.app.pop();

    // Payroll's header must go along with its rows, while the remaining choices keep their
    // hotkeys: Stock Category stays "t" even with Cost Centre gone.
    h.app.books.meta_set("f_costcentre", "0");
    h.app.books.meta_set("f_godowns", "0");
    h.app.books.meta_set("f_payroll", "0");
    masters_menu(h.app, true);
    EXPECT_EQ(h.top_as<MenuScreen>()->name, "Master Alteration");
    EXPECT_EQ(rows(*h.top_as<MenuScreen>()),
              "#Accounting Masters|Group:G|Ledger:L|Voucher Type:V|Budget:B|#Inventory Masters|Stock Group:S|"
              "Stock Category:t|Stock Item:o|Unit:U|#Many Masters at Once|Accounts Info.:A|Inventory Info.:I");
    h.app.pop();

    // Inventory off outranks godowns on: the Godown row stays hidden with the rest of its section,
    // and Inventory Info. goes too.
    h.app.books.info.f_inventory = false;
    h.app.books.meta_set("f_godowns", "1");
    masters_menu(h.app, true);
    EXPECT_EQ(rows(*h.top_as<MenuScreen>()), "#Accounting Masters|Group:G|Ledger:L|Voucher Type:V|Budget:B|#Many Masters at Once|"
                                               "Accounts Info.:A");
}

TEST(MasterLists, AlterListThenForm)
{
    MenusHost h;
    h.open_new_company();
    masters_menu(h.app, true);
    h.keys("l");
    EXPECT_EQ(h.top_title(), "Select Ledger");
    h.keys("Cash{ENTER}");
    const std::string form = h.top_title();
    EXPECT_EQ(form, "Ledger Alteration");
    // One Escape must lead from the form straight to the menu, without stopping at the ledger
    // list.
    h.keys("{ESC}");
    EXPECT_EQ(h.top_title(), "Home  >  Master Alteration");
    // An unknown kind still opens a list; its empty caption leaves the title as "Select " with the
    // trailing space.
    open_alter_list(h.app, "unknown");
    EXPECT_EQ(h.top_title(), "Select ");
}

}
