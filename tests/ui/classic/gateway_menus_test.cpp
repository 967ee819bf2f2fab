// The report tree: rows and hotkeys by inventory, features and the
// registration type of the current period; sub-menus stack over Display More
// Reports; the per-kind masters menus.
#include <gtest/gtest.h>

#include "tests/ui/classic/menus_host.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/menus/gateway_menus.h"

namespace {

using test::MenusHost;

// Flattens a menu into one string, so a single comparison checks order, headers and hotkeys
// together. Items are joined by "|"; a header becomes "#" and its label, and a row becomes its
// label, a colon and its hotkey. A row without a hotkey ends in the bare colon, and an empty menu
// gives "".
std::string rows(const std::vector<MenuItem>& shown)
{
    std::string s;
    for (const MenuItem& r : shown) {
        if (!s.empty()) s += "|";
        s += r.header ? "#" + r.label : r.label + ":" + (r.hotkey ? std::string(1, r.hotkey) : "");
    }
    return s;
}

// Builds the entries afresh from the app's present period and registration, reads them from the
// pushed menu and pops it again. The stack ends as it began, so a test can call this after each
// change of settings.
std::string gst_rows(MenusHost& h)
{
    push_submenu(h.app, "GST Reports", gst_reports_entries(h.app), {});
    std::string s = rows(h.top_as<MenuScreen>()->shown);
    h.app.pop();
    return s;
}

TEST(GatewayMenus, DisplayMoreFollowsInventory)
{
    MenusHost h;
    h.open_new_company();
    auto m = make_display_more(h.app);
    EXPECT_EQ(m->width, 380);
    EXPECT_EQ(rows(m->shown),
              "#Accounting|Trial Balance:T|Day Book:D|Account Books:A|Statements of Accounts:S|#Inventory|"
              "Inventory Books:I|Statements of Inventory:e|#Analysis|Cash/Funds Flow:C|#Statutory|GST Reports:G|"
              "#Exception|Exception Reports:x|List of Accounts:L");
    // The menu is made again because its rows were built with the flag on. Without the inventory
    // rows, Exception Reports gets its first letter: before, Statements of Inventory held e, as S,
    // t and a had gone to earlier rows, which left x for Exception Reports.
    h.app.books.info.f_inventory = false;
    m = make_display_more(h.app);
    EXPECT_EQ(rows(m->shown),
              "#Accounting|Trial Balance:T|Day Book:D|Account Books:A|Statements of Accounts:S|#Analysis|"
              "Cash/Funds Flow:C|#Statutory|GST Reports:G|#Exception|Exception Reports:E|List of Accounts:L");
}

TEST(GatewayMenus, SubMenusStackAndOpenReports)
{
    MenusHost h;
    h.open_new_company();
    h.keys("d");  // the Gateway's Display More Reports
    EXPECT_EQ(h.top_title(), "Home  >  Display More Reports");
    h.keys("a");
    EXPECT_EQ(h.top_title(), "Home  >  Display More Reports  >  Account Books");
    h.keys("s");
    auto* r = report_query(h.app.top());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->vtype, "Sales");
    // The first Esc closes the sales report and the second Account Books, so c is answered by
    // Display More Reports and opens Cash/Funds Flow.
    h.keys("{ESC}{ESC}c");
    EXPECT_EQ(rows(h.top_as<MenuScreen>()->shown),
              "#Flow|Cash Flow:C|Funds Flow:F|#Projection|Cash Flow Projection:a");
    h.app.books.meta_set("f_costcentre", "1");
    h.app.books.meta_set("f_payroll", "1");
    // Statements of Accounts is opened after the two features are set, and its rows follow them.
    // Pay Sheet answers to a because Payables already has P.
    h.keys("{ESC}s");
    EXPECT_EQ(rows(h.top_as<MenuScreen>()->shown),
              "#Outstandings|Receivables:R|Payables:P|Ledger Outstanding:L|#Others|Statistics (vouchers by type):S|"
              "Interest Calculation:I|Budgets:B|Cost Centre Summary:C|Pay Sheet:a");
    h.keys("{ESC}");
    h.app.books.meta_set("f_costcentre", "0");
    h.keys("s");
    EXPECT_EQ(rows(h.top_as<MenuScreen>()->shown),
              "#Outstandings|Receivables:R|Payables:P|Ledger Outstanding:L|#Others|Statistics (vouchers by type):S|"
              "Interest Calculation:I|Budgets:B|Pay Sheet:a");
    // Voucher Register asks for a type and opens its register.
    h.keys("{ESC}av");
    EXPECT_EQ(h.top_title(), "Select Voucher Type");
    h.keys("Receipt{ENTER}");
    r = report_query(h.app.top());
    ASSERT_NE(r, nullptr);
    // A voucher register is the day book report narrowed to one voucher type, so the kind alone
    // does not tell them apart; vtype does.
    EXPECT_EQ(r->kind, "daybook");
    EXPECT_EQ(r->vtype, "Receipt");
}

TEST(GatewayMenus, GstReportsFollowTheRegistrationOfThePeriod)
{
    MenusHost h;
    h.open_new_company();
    // The period is fixed here because the GST rows depend on the registration in force between
    // these two dates.
    h.app.from = 20260401;
    h.app.to = 20270331;
    EXPECT_EQ(gst_rows(h), "#Regular|GSTR-1:1|GSTR-3B:3|Correction Needed (entries to fix before filing):C|#Setup|"
                           "GST Rate Setup (items and ledgers):T");

    CompanyInfo c = h.app.books.info;
    c.gst_reg_type = "Composition";
    // The history is a list of start date and type: Regular from the beginning, Composition from
    // 1-Jul-26. The year from 1-Apr-26 to 31-Mar-27 covers both, so both groups of returns are
    // listed.
    c.gst_reg_hist = "0|Regular;20260701|Composition";
    h.app.books.alter_company(c);
    EXPECT_EQ(gst_rows(h), "#Regular|GSTR-1:1|GSTR-3B:3|#Composition|CMP-08 (quarterly statement):8|"
                           "Correction Needed (entries to fix before filing):o|#Setup|"
                           "GST Rate Setup (items and ledgers):T");
    // A period starting on 1-Aug-26 lies wholly after the change of 1-Jul-26, so the Regular group
    // goes, although the company's history still holds it.
    h.app.from = 20260801;
    EXPECT_EQ(gst_rows(h), "#Composition|CMP-08 (quarterly statement):8|"
                           "Correction Needed (entries to fix before filing):o|#Setup|"
                           "GST Rate Setup (items and ledgers):G");

    c.gst_reg_type = "Unregistered";
    // With no history the type alone decides. The old entries must be cleared along with the type,
    // and an unregistered company then has neither group of returns.
    c.gst_reg_hist = "";
    h.app.books.alter_company(c);
    EXPECT_EQ(gst_rows(h), "Correction Needed (entries to fix before filing):C|#Setup|"
                           "GST Rate Setup (items and ledgers):G");
}

TEST(GatewayMenus, MasterMenusByKind)
{
    MenusHost h;
    h.open_new_company();
    master_menu(h.app, "ledger", "Ledger", "Ledgers", true);
    // Create and Alter stand in both groups, yet a hotkey must pick one row. The first pair takes
    // C and A, and the second moves on to the next letter of each label, r and l.
    EXPECT_EQ(rows(h.top_as<MenuScreen>()->shown),
              "#Single Ledger|Create:C|Alter:A|#Multiple Ledgers|Create:r|Alter:l");
    EXPECT_EQ(h.top_as<MenuScreen>()->name, "Ledgers");
    h.keys("a");
    EXPECT_EQ(h.top_title(), "Select Ledger");
    h.keys("{ESC}{ESC}");

    // The three features are set outright, so the expected rows do not rest on what a new company
    // starts with. Payroll and godowns are off and must add no row.
    h.app.books.meta_set("f_payroll", "0");
    h.app.books.meta_set("f_godowns", "0");
    h.app.books.meta_set("f_costcentre", "1");
    auto acc = make_accounts_info(h.app);
    EXPECT_EQ(rows(acc->shown), "#Accounting Masters|Groups:G|Ledgers:L|Voucher Types:V|Cost Centres:C|Budgets:B");
    auto inv = make_inventory_info(h.app);
    EXPECT_EQ(rows(inv->shown), "#Inventory Masters|Stock Groups:S|Stock Items:t|Units of Measure:U|Voucher Types:V");
    h.app.books.meta_set("f_godowns", "1");
    // The menu is made anew to pick up the godowns feature. Its row comes in before Voucher Types,
    // and the other hotkeys stay as they were.
    inv = make_inventory_info(h.app);
    EXPECT_EQ(rows(inv->shown),
              "#Inventory Masters|Stock Groups:S|Stock Items:t|Units of Measure:U|Godowns / Locations:G|Voucher Types:V");
}

}
