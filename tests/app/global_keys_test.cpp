// App::global_key in its rule order, in-process: the voucher function-key
// table, the general keys with and without a company, the Modern section
// keys and their cycle, and the menus the keys open.
#include <gtest/gtest.h>

#include "app/global_keys.h"
#include "tests/app/shell_kit.h"

using namespace shellkit;

namespace {

// `n` is the number printed on the key: the codes of F1 to F12 follow one another, so fkey(4)
// gives VK_F1 + 3, which is VK_F4. Ctrl comes before Alt in the arguments, so Alt+F5 has to be
// written fkey(5, false, true).
Key fkey(int n, bool ctrl = false, bool alt = false) { return vk(VK_F1 + n - 1, ctrl, alt); }

// The table function is called directly, with no App behind it, so only the mapping is tested
// here; whether the key may act at the moment is for the tests of global_key below.
TEST(GlobalKeys, VoucherTypeForKey)
{
    struct Case {
        Key key;
        // The voucher type given as the current one. The table varies it for Ctrl+F6 and Ctrl+F8
        // alone: Ctrl+F6 gives Rejections Out on Purchase or Receipt Note and Rejections In on
        // Sales or with none, and Ctrl+F8 gives Purchase Order on Purchase Order but Sales Order
        // on Sales.
        const char* current;
        // The type expected, empty where the key stands for no voucher type. The last rows hold
        // such keys: a modifier too many or too few is enough, as with plain F10 beside Ctrl+F10.
        const char* type;
    };
    const Case cases[] = {
        {fkey(4), "", "Contra"},          {fkey(4, true), "", "Payroll"},
        {fkey(5), "", "Payment"},         {fkey(5, false, true), "", "Debit Note"},
        {fkey(6), "", "Receipt"},         {fkey(6, false, true), "", "Credit Note"},
        {fkey(6, true), "Purchase", "Rejections Out"}, {fkey(6, true), "Receipt Note", "Rejections Out"},
        {fkey(6, true), "Sales", "Rejections In"},     {fkey(6, true), "", "Rejections In"},
        {fkey(7), "", "Journal"},         {fkey(7, false, true), "", "Stock Journal"},
        {fkey(7, true), "", "Physical Stock"},
        {fkey(8), "", "Sales"},           {fkey(8, false, true), "", "Credit Note"},
        {fkey(8, true), "Purchase Order", "Purchase Order"}, {fkey(8, true), "Sales", "Sales Order"},
        {fkey(9), "", "Purchase"},        {fkey(9, false, true), "", "Debit Note"},
        {fkey(9, true), "", "Purchase Order"},
        {fkey(10, true), "", "Memorandum"},
        {fkey(10), "", ""},               {fkey(4, false, true), "", ""},
        {fkey(5, true), "", ""},          {fkey(8, true, true), "", ""},
        {ch(u'a'), "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(voucher_type_for_key(c.current, c.key), c.type)
            << c.key.vk << " ctrl " << c.key.ctrl << " alt " << c.key.alt << " on " << c.current;
}

// The company is never opened here. A true result means that the key was taken, and the top screen
// or the status line then shows what it did. Each menu is popped again so that the next key meets
// the same probe.
TEST(GlobalKeys, WithoutACompany)
{
    CompanyApp c;
    App& app = c.app();
    app.show_company_list();
    Probe* list = push_probe(app, "Select Company");
    list->frameless = true;

    // F4 is Contra in the voucher table, yet with no company open it is left untaken.
    EXPECT_FALSE(app.global_key(fkey(4)));
    EXPECT_FALSE(app.global_key(fkey(3)));
    EXPECT_FALSE(app.global_key(ch(u'k')));

    ASSERT_TRUE(app.global_key(vk('K', false, true)));
    EXPECT_EQ(menu_labels(app), (std::vector<std::string>{"#Company", "Create Company", "Select Company", "#Online account",
                                        "Sign in (online account)", "#", "Quit"}));
    app.pop();
    ASSERT_TRUE(app.global_key(vk('Y', false, true)));
    EXPECT_EQ(app.top()->title(), "Data");
    EXPECT_EQ(menu_labels(app),
              (std::vector<std::string>{"#Backup and Restore", "Backup", "Restore (as a new company)", "#Data Path",
                                        "Data Path / Specify Path (" + app.settings.data_dir + ")", "#Import and Export",
                                        "Import from Tally - new company (running Tally, live)",
                                        "Import from Tally - new company (XML files)"}));
    auto* data = dynamic_cast<kit::RecordedMenu*>(app.top());
    // One entry per row, in the order of the labels above: the rows starting with # have 0. Both
    // import rows begin with the same letter, so the first has i and the second m.
    EXPECT_EQ(data->hotkeys(), (std::vector<char>{0, 'b', 'r', 0, 'd', 0, 'i', 'm'}));
    app.pop();

    ASSERT_TRUE(app.global_key(fkey(1)));
    EXPECT_EQ(app.top()->title(), "Help");
    app.pop();
    ASSERT_TRUE(app.global_key(fkey(12)));
    EXPECT_EQ(app.status_line.text, "Nothing to configure on this screen (F12 works in vouchers, reports and master forms)");
    ASSERT_TRUE(app.global_key(vk('E', false, true)));
    EXPECT_EQ(app.status_line.text, "Export works in reports (Alt+E)");
    ASSERT_TRUE(app.global_key(vk('P', true)));
    EXPECT_EQ(app.status_line.text, "Print works in reports and in saved vouchers (open one from the Day Book, then Alt+P)");
    // The count is taken just before F5 and compared by difference, so reloads caused by the
    // earlier menus and pops do not matter.
    int before = list->reloads;
    ASSERT_TRUE(app.global_key(fkey(5)));
    EXPECT_EQ(app.status_line.text, "Refreshed");
    EXPECT_EQ(list->reloads, before + 1);

    // Alt+F1 with no company: the company switch.
    ASSERT_TRUE(app.global_key(fkey(1, false, true)));
    EXPECT_TRUE(kit::recording(app)->was_asked("switch_company"));
    EXPECT_EQ(app.top()->title(), "Switch Company");
}

// The steps share one App and depend on their order: the viewer set midway stays in force until
// clear_local_user, and the last step closes the company.
TEST(GlobalKeys, ClassicCompanyKeys)
{
    CompanyApp c;
    App& app = c.app();
    app.settings.classic = true;
    c.open();
    ASSERT_TRUE(app.home_below());
    Screen* home = app.top();

    // F5 on the Home menu refreshes; on another screen it opens a Payment voucher.
    ASSERT_TRUE(app.global_key(fkey(5)));
    EXPECT_EQ(app.status_line.text, "Refreshed");
    Probe* menu = push_probe(app, "Display");
    ASSERT_TRUE(app.global_key(fkey(5)));
    EXPECT_EQ(app.top()->title(), "Payment Voucher Creation");
    app.pop();
    // A viewer gets no Payment voucher from the same F5 that opened one above: the key still
    // counts as taken, but the screen stays and the status line explains.
    app.set_local_user("Sita", "viewer");
    ASSERT_TRUE(app.global_key(fkey(5)));
    EXPECT_EQ(app.top(), menu);
    EXPECT_EQ(app.status_line.text,
              "Voucher keys (F4-F10) work on the voucher screen: open Accounting / Inventory Vouchers first");
    // The next key must give the same message, so the line is emptied first; otherwise the old
    // text would let the check pass even if the key did nothing.
    app.status("", false);
    ASSERT_TRUE(app.global_key(fkey(10)));
    // rfind with position 0 matches at the start of the text only, so this is a test of the
    // prefix.
    EXPECT_EQ(app.status_line.text.rfind("Voucher keys (F4-F10)", 0), 0u);
    app.status("", false);
    ASSERT_TRUE(app.global_key(fkey(10, true)));
    EXPECT_EQ(app.status_line.text.rfind("Voucher keys (F4-F10)", 0), 0u);
    EXPECT_FALSE(app.global_key(fkey(2, true)));

    // Alt+F1 elsewhere asks the screen for its detailed view.
    ASSERT_TRUE(app.global_key(fkey(1, false, true)));
    ASSERT_FALSE(menu->keys.empty());
    // The screen is handed Alt+F5, not the Alt+F1 that was pressed. This probe was not set to take
    // keys, so the status line reports that there is no detailed view.
    EXPECT_EQ(menu->keys.back(), fkey(5, false, true));
    EXPECT_EQ(app.status_line.text, "No detailed view on this screen");

    // Alt+F3 without alter_company opens the company menu, without the rows it needs.
    ASSERT_TRUE(app.global_key(fkey(3, false, true)));
    EXPECT_EQ(menu_labels(app), (std::vector<std::string>{"#Company", "Switch Company  (Alt+F1 on Home)",
                                                          "Shut Company  (Ctrl+F3)", "#Online account",
                                                          "Sign in (online account)", "#", "Quit"}));
    app.pop();
    // With the viewer gone the same Alt+F3 opens the alteration screen instead of the menu.
    app.clear_local_user();
    ASSERT_TRUE(app.global_key(fkey(3, false, true)));
    EXPECT_EQ(app.top()->title(), "Company Alteration");
    app.pop();
    // The first pop closes the alteration screen, this one the Display probe. Home must be on top
    // again, as Alt+F1 acts differently there.
    app.pop();
    ASSERT_EQ(app.top(), home);

    // Alt+F1 on the Home menu: only the way out.
    ASSERT_TRUE(app.global_key(fkey(1, false, true)));
    EXPECT_EQ(menu_labels(app), (std::vector<std::string>{"Exit Test Traders - go to Select Company"}));
    ASSERT_TRUE(choose(app, "Exit Test Traders - go to Select Company"));
    EXPECT_FALSE(app.company_open);
    EXPECT_EQ(app.top()->title(), "Select Company");
}

// Ctrl+F3 is tried twice: n at the question keeps the company open for the steps between, and
// Enter at the end accepts and closes it.
TEST(GlobalKeys, ShutPeriodGoToImportFeatures)
{
    CompanyApp c;
    App& app = c.app();
    app.settings.classic = true;
    c.open();
    ASSERT_TRUE(app.global_key(fkey(3, true)));
    EXPECT_EQ(app.top()->title(), "Shut Test Traders?");
    app.dispatch_key(ch(u'n'));
    EXPECT_TRUE(app.company_open);
    for (auto [key, title] : std::vector<std::pair<Key, std::string>>{
             {fkey(2, false, true), "Change Period"},
             {vk('G', false, true), "Go To"},
             {vk('O', false, true), "Import into Test Traders"},
             {fkey(11), "Company Features - Test Traders"}}) {
        ASSERT_TRUE(app.global_key(key)) << title;
        EXPECT_EQ(app.top()->title(), title);
        app.pop();
    }
    Probe* opts = push_probe(app, "Ledger Vouchers");
    // One option is enough for F12 to open the configuration screen, titled after the probe, where
    // the probe without options in the test above got only a status message.
    opts->opts = {ConfigOpt{"narr", "Show narrations", "No", {}}};
    ASSERT_TRUE(app.global_key(fkey(12)));
    EXPECT_EQ(app.top()->title(), "Configuration (F12): Ledger Vouchers");
    app.pop();
    app.pop();
    ASSERT_TRUE(app.global_key(fkey(3, true)));
    app.dispatch_key(vk(VK_RETURN));
    EXPECT_FALSE(app.company_open);
}

class ModernKeys : public ::testing::Test {
protected:
    CompanyApp c;
    // Bound to the App inside `c`, so it must stay declared after `c`: members are initialised in
    // the order of their declaration.
    App& app = c.app();
    void SetUp() override
    {
        app.settings.classic = false;
        c.open();
    }
};

TEST_F(ModernKeys, SectionKeysAndTheCycle)
{
    ASSERT_TRUE(app.global_key(vk('4', true)));
    EXPECT_EQ(app.section, "sale");
    EXPECT_EQ(app.top()->title(), "Sale Invoices");
    // Alt+G leads to the reports section in Modern, while in Classic it opens Go To.
    ASSERT_TRUE(app.global_key(vk('G', false, true)));
    EXPECT_EQ(app.section, "reports");

    app.show_section("home");
    // The cycle wraps at both ends: up from home, the first section, lands on settings, the last,
    // and down from there returns to home.
    ASSERT_TRUE(app.global_key(vk(VK_UP, false, true)));
    EXPECT_EQ(app.section, "settings");
    ASSERT_TRUE(app.global_key(vk(VK_DOWN, false, true)));
    EXPECT_EQ(app.section, "home");

    // Sections switched off are stepped over. Assets and service lie between expenses and
    // cashbank, so with both set to No one step down from expenses reaches cashbank, and one step
    // up comes back.
    app.books.meta_set("qsec.assets", "No");
    app.books.meta_set("qsec.service", "No");
    app.show_section("expenses");
    ASSERT_TRUE(app.global_key(vk(VK_DOWN, false, true)));
    EXPECT_EQ(app.section, "cashbank");
    ASSERT_TRUE(app.global_key(vk(VK_UP, false, true)));
    EXPECT_EQ(app.section, "expenses");

    // An unsaved entry: the cycle and the digit keys ask first.
    Probe* entry = push_probe(app, "Sale Invoice", true);
    // The edit flag makes the probe count as an unsaved entry, which is what brings up the
    // question.
    entry->edit = true;
    ASSERT_TRUE(app.global_key(vk(VK_DOWN, false, true)));
    EXPECT_EQ(app.top()->title(), "An entry is open and not saved. Leave it?");
    EXPECT_EQ(app.section, "expenses");
    app.dispatch_key(vk(VK_ESCAPE)); // Esc keeps the entry: a stray Esc never throws it away
    EXPECT_EQ(app.top(), entry);
    EXPECT_EQ(app.section, "expenses");
    ASSERT_TRUE(app.global_key(vk(VK_DOWN, false, true)));
    app.dispatch_key(ch(u'y'));
    EXPECT_EQ(app.section, "cashbank");
    // Answering y left the first entry, so a second one is needed to try the digit key.
    entry = push_probe(app, "Sale Invoice", true);
    entry->edit = true;
    ASSERT_TRUE(app.global_key(vk('4', true)));
    EXPECT_EQ(app.top()->title(), "An entry is open and not saved. Leave it?");
    app.dispatch_key(ch(u'n')); // "No" keeps the entry
    EXPECT_EQ(app.top(), entry);
    EXPECT_EQ(app.section, "cashbank");
    ASSERT_TRUE(app.global_key(vk('4', true)));
    app.dispatch_key(ch(u'y'));
    EXPECT_EQ(app.section, "sale");
}

TEST_F(ModernKeys, EntryKeysGoToTheModernScreensFirst)
{
    std::vector<Key> seen;
    // The hook sees each key before the general rules and takes F5 alone. It holds a reference to
    // `seen`, so no key may be sent through it after the test body ends.
    kit::recording(app)->vkey = [&seen](App&, const Key& k) {
        seen.push_back(k);
        return k.vk == VK_F5;
    };
    ASSERT_TRUE(app.global_key(fkey(5)));
    EXPECT_EQ(seen.size(), 1u);
    // Refused by the hook, which still records it, and unknown to the general keys as well, so the
    // result is false.
    EXPECT_FALSE(app.global_key(ch(u'z')));
    EXPECT_EQ(seen.size(), 2u);
    // Not taken there: the general keys follow.
    ASSERT_TRUE(app.global_key(vk('K', false, true)));
    EXPECT_EQ(app.top()->title(), "Company");
}

TEST_F(ModernKeys, AltMGoesBackToTheBottomScreen)
{
    Screen* home = app.top();
    push_probe(app, "Party", true);
    push_probe(app, "Ledger", true);
    ASSERT_TRUE(app.global_key(vk('M', false, true)));
    ASSERT_EQ(app.screens.size(), 1u);
    EXPECT_EQ(app.top(), home);
    // Only the section name is changed, so Home is still the one screen on the stack. Alt+M then
    // has nothing to pop and shows the home section anew, which is why the top screen must differ
    // from the old pointer.
    app.section = "advanced";
    ASSERT_TRUE(app.global_key(vk('M', false, true)));
    EXPECT_NE(app.top(), home);
    EXPECT_EQ(app.section, "home");
}

}
