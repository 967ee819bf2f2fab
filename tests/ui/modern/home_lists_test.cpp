// The Modern home and lists in process: the period ranges, the section opener,
// the entry keys with their role and modifier rules, the dashboard's figures
// and newest rows, the transaction lists (search, tiles, money notes), opening
// a listed voucher and the read-only voucher view.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/palette.h"
#include "platform/canvas.h"

#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "quick/extras.h"
#include "tests/kit/recording_screens.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/modern/modern_host.h"
#include "ui/modern/entry/expense_form.h"
#include "ui/modern/entry/money_form.h"
#include "ui/modern/home/entry_titles.h"
#include "ui/modern/home/home.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/home/sections.h"
#include "ui/modern/lists/add_more.h"
#include "ui/modern/lists/mvoucher.h"
#include "ui/modern/lists/open_txn.h"
#include "ui/modern/lists/periods.h"
#include "ui/modern/lists/txn_list.h"
#include "ui/modern/masters/master.h"

namespace {

// The host's company with the ledgers the vouchers below post to.
struct Shop {
    // Declared before b and the ledger ids, because members are initialised in this order and b
    // refers to the books inside the host.
    test::ModernHost host;
    ::Books& b = host.app().books;
    int64_t sales = 0, cash = 0;

    Shop()
    {
        // An existing ledger of that name is reused, so the helper works whether or not the host's
        // company already has one.
        sales = b.ledger_by_name("Sales") ? b.ledger_by_name("Sales")->id : ledger("Sales", "Sales Accounts");
        cash = b.ledger_by_name("Cash") ? b.ledger_by_name("Cash")->id : ledger("Cash", "Cash-in-Hand");
    }
    // The group must already be in the books, because the result of the lookup is dereferenced at
    // once. Returns the id of the new ledger, which the vouchers post to.
    int64_t ledger(const std::string& name, const std::string& group, bool billwise = false)
    {
        Ledger l;
        l.name = name;
        l.grp = b.group_by_name(group)->id;
        l.billwise = billwise;
        return b.save_ledger(l);
    }
    // Takes the entries by value and moves them into the voucher. The lines passed in should add
    // up to zero, and party is 0 for the journals below, which have no party of their own.
    int64_t save(const std::string& type, int32_t date, std::vector<Entry> entries, int64_t party,
                 const std::string& number = "")
    {
        Voucher v = kit::voucher(b, type, date, std::move(entries), party, number);
        return save_voucher(b, v);
    }
    // Posts a two-line sale in paise: 15075 (150.75) goes to the party as +15075 and to Sales as
    // -15075, so the voucher balances. When a bill name is given, the whole amount becomes a new
    // reference on the party's line, which a later receipt can settle by that name.
    int64_t sale(int64_t party, int32_t date, int64_t paise, const std::string& number = "",
                 const std::string& bill = "")
    {
        std::vector<BillAlloc> bills;
        if (!bill.empty()) bills.push_back(kit::bill("New Ref", bill, paise));
        return save("Sales", date, {kit::line_of(party, paise, bills), kit::line_of(sales, -paise)}, party, number);
    }
    // A stock item in Nos.
    int64_t item(const std::string& name)
    {
        Item it;
        it.name = name;
        // The unit is found by its symbol. Without a match the item keeps its default unit.
        for (const Unit& u : b.units)
            if (u.symbol == "Nos") it.unit = u.id;
        return save_item(b, it);
    }
    App& app() { return host.app(); }
};

TEST(PeriodRange, TextsBecomeDates)
{
    struct Row {
        const char* id;
        int32_t date;
        const char* period;
        int32_t from, to;
    };
    // Dates are integers in the form yyyymmdd. Quarters follow the calendar, so 15 February gives
    // January to March. The financial year turns on 1 April: 10 March 2026 still belongs to the
    // year from 20250401, while 1 April 2026 already starts the next one.
    const std::vector<Row> rows = {
        {"1 quarter", 20260215, "This Quarter", 20260101, 20260331},
        {"2 last month over the year", 20260105, "Last Month", 20251201, 20251231},
        {"3 leap February", 20280229, "This Month", 20280201, 20280229},
        {"4 year before April", 20260310, "This Financial Year", 20250401, 20260331},
        {"5 year on 1 April", 20260401, "This Financial Year", 20260401, 20270331},
        {"6 all", 20260401, "All", 20240401, 99991231},
        {"7 empty text", 20260401, "", 20240401, 99991231},
        {"8 last quarter", 20261115, "This Quarter", 20261001, 20261231},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        int32_t from = 0, to = 0;
        // The third date is where "All" begins, and its end stays open as 99991231. The financial
        // year is worked out from the first date, not copied from the second: row 5 expects
        // 20260401 although 20250401 is passed.
        mui::period_range_on(r.date, 20250401, 20240401, r.period, &from, &to);
        EXPECT_EQ(from, r.from);
        EXPECT_EQ(to, r.to);
    }
}

// Reports need a real closing date in place of the open end 99991231. It is the later of the
// company's period end and the working date, which is 10 June 2025 in this host.
TEST(PeriodRange, ReportsCloseTheOpenEndAtTheCurrentPeriod)
{
    test::ModernHost host;
    App& app = host.app();
    EXPECT_EQ(mui::current_period_end(app), 20260331); // the period ends after the working date
    app.to = 20250430;
    EXPECT_EQ(mui::current_period_end(app), 20250610); // the working date is later

    mui::Home screen; // any screen with "from" and "to" fields
    // The screen is never pushed on the host, so its app pointer and the two date fields that the
    // call writes to are set by hand.
    screen.app = &app;
    screen.form.fields.push_back(mui::make_field(mui::FK::text, "from"));
    screen.form.fields.push_back(mui::make_field(mui::FK::text, "to"));
    mui::Field period = mui::make_field(mui::FK::pick, "period", "", "All");
    // The starting values 1 and 2 are no dates, so a range that was left untouched would show up
    // in the checks below.
    int32_t from = 1, to = 2;
    bool loaded = true;
    // Choosing "All" has three effects: the two integers get the range, the form fields get the
    // same dates as text, and loaded is cleared so that the report is read again.
    mui::report_period_changed(screen, period, from, to, loaded);
    EXPECT_EQ(from, 20250401);
    EXPECT_EQ(to, 20250610);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(screen.form.value("to"), "10-Jun-25");
    // "Custom" leaves the range to the user, so the earlier start stays and nothing is marked for
    // reading again.
    period.value = "Custom";
    loaded = true;
    mui::report_period_changed(screen, period, from, to, loaded);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(from, 20250401);
}

TEST(OpenSection, EveryKeyGetsItsScreen)
{
    struct Row {
        const char* key;
        const char* title;
        const char* kind; // "home", "master", "list", "other"
        // Index of the focused field right after opening, -1 for none. Only the two master screens
        // start with a field focused.
        int focused;
    };
    // Sixteen known keys and two unknown ones. An unknown key still opens a list, with the key
    // itself as its title; "Sale" with a capital counts as unknown.
    const std::vector<Row> rows = {
        {"home", "Home", "home", -1},
        {"parties", "Parties", "master", 0},
        {"items", "Items", "master", 0},
        {"sale", "Sale Invoices", "list", -1},
        {"payin", "Payment-In", "list", -1},
        {"salert", "Sale Return / Credit Note", "list", -1},
        {"purchase", "Purchase Bills", "list", -1},
        {"payout", "Payment-Out", "list", -1},
        {"purrt", "Purchase Return / Debit Note", "list", -1},
        {"expenses", "Expenses", "list", -1},
        {"assets", "Fixed Assets", "other", -1},
        {"service", "Service Jobs", "other", -1},
        {"cashbank", "Cash & Bank", "other", -1},
        {"reports", "Reports", "other", -1},
        {"settings", "Settings", "other", -1},
        {"security", "Security - Users and Roles", "other", -1},
        {"Sale", "Sale", "list", -1}, // compared exactly
        {"zzz", "zzz", "list", -1},
    };
    test::ModernHost host;
    // Ties the table to the real set of sections: a section added there fails here until it gets a
    // row above.
    EXPECT_EQ(mui::section_titles().size(), 16u);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        // The screen is opened but not pushed, so s owns it and the pointers below are good for
        // this round only. It also means that open_section itself must have set the app pointer
        // checked further down.
        std::unique_ptr<Screen> s = mui::open_section(host.app(), r.key);
        auto* m = dynamic_cast<mui::MScreen*>(s.get());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->title(), r.title);
        EXPECT_TRUE(m->is_home());
        EXPECT_EQ(m->app, &host.app());
        EXPECT_EQ(m->form.focused, r.focused);
        const std::string kind = r.kind;
        // Comparing both sides as booleans also checks the negative case: an "other" row must be
        // neither a home, a master nor a list.
        EXPECT_EQ(dynamic_cast<mui::Home*>(m) != nullptr, kind == "home");
        EXPECT_EQ(dynamic_cast<mui::Master*>(m) != nullptr, kind == "master");
        auto* list = dynamic_cast<mui::TxnList*>(m);
        EXPECT_EQ(list != nullptr, kind == "list");
        if (list) {
            EXPECT_EQ(list->key, r.key);
            EXPECT_EQ(m->form.value("period"), "This Financial Year");
            ASSERT_NE(m->form.find("q"), nullptr);
            EXPECT_EQ(m->form.find("q")->hint, "Search party, number");
        }
    }
    auto parties = mui::open_section(host.app(), "parties");
    EXPECT_EQ(static_cast<mui::MScreen*>(parties.get())->form.find("q")->hint, "Search parties (name, phone, GSTIN)");
}

TEST(ModernKeys, ModifiersAndRolesDecide)
{
    struct Row {
        const char* id;
        int32_t vk;
        bool shift, ctrl, alt;
        const char* opened; // title of the new top screen; empty: nothing opened
        bool taken;
    };
    // Shift makes no difference to F8, while Ctrl turns a key away. Alt picks the return document
    // for F8 and F9, but Alt+F4 is not taken, as Windows uses it to close the window.
    const std::vector<Row> rows = {
        {"1 F8", VK_F8, false, false, false, "Sale Invoice - New", true},
        {"2 Alt+F8", VK_F8, false, false, true, "Sale Return - New", true},
        {"3 Ctrl+F8", VK_F8, false, true, false, "", false},
        {"4 Shift+F8", VK_F8, true, false, false, "Sale Invoice - New", true},
        {"5 F9", VK_F9, false, false, false, "Purchase Bill - New", true},
        {"6 Alt+F9", VK_F9, false, false, true, "Purchase Return - New", true},
        {"7 F4", VK_F4, false, false, false, "Transfer - New", true},
        {"8 Alt+F4", VK_F4, false, false, true, "", false},
        {"9 F5", VK_F5, false, false, false, "Payment-Out", true},
        {"10 F6", VK_F6, false, false, false, "Payment-In", true},
        {"11 F7", VK_F7, false, false, false, "Journal - New", true},
        {"12 Ctrl+F7", VK_F7, false, true, false, "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        // A new host for each row, because the entry opened by one key would otherwise still be on
        // the stack for the next.
        test::ModernHost host;
        App& app = host.app();
        host.push(mui::open_section(app, "sale"));
        Key k;
        k.vk = r.vk;
        k.shift = r.shift;
        k.ctrl = r.ctrl;
        k.alt = r.alt;
        EXPECT_EQ(mui::modern_vkey(app, k), r.taken);
        // The sale list pushed above is the one screen that is there from the start, so a second
        // one means that the key opened something.
        EXPECT_EQ(app.screens.size(), std::string(r.opened).empty() ? 1u : 2u);
        // The size check above does not stop the test, so this guard keeps the title from being
        // compared with that of the list underneath.
        if (app.screens.size() == 2) {
            EXPECT_EQ(app.top()->title(), r.opened);
        }
    }
    // A key carrying a character is never taken.
    test::ModernHost host;
    // The same F8 that opens a sale in the table, now with a character set, must be left to
    // whoever handles typed text.
    Key typed;
    typed.vk = VK_F8;
    typed.ch = u'x';
    EXPECT_FALSE(mui::modern_vkey(host.app(), typed));
}

TEST(ModernKeys, AChangedEntryAsksFirst)
{
    test::ModernHost host;
    App& app = host.app();
    app.section = "sale";
    host.push(mui::open_section(app, "sale"));
    host.press(VK_F6);
    ASSERT_EQ(app.top()->title(), "Payment-In");
    // Stands in for a change typed by the user. This flag is what makes the next entry key ask
    // instead of replacing the screen.
    static_cast<mui::MScreen*>(app.top())->unsaved = true;
    host.press(VK_F8);
    // The question is a screen of its own on top of the stack, and its text is its title.
    EXPECT_EQ(app.top()->title(), "An entry is open and not saved. Leave it and start the new one?");
    // "n" removes only the question, so the changed entry is on top again and the same key asks
    // once more.
    host.type("n");
    EXPECT_EQ(app.top()->title(), "Payment-In");
    host.press(VK_F8);
    host.type("y");
    EXPECT_EQ(app.top()->title(), "Sale Invoice - New");
    EXPECT_EQ(app.screens.size(), 2u); // the Payment-In went with its screen
    // An unchanged entry is closed without a question.
    host.press(VK_F9);
    EXPECT_EQ(app.top()->title(), "Purchase Bill - New");
    EXPECT_EQ(app.screens.size(), 2u);
}

// Every way to a new entry refuses a role without the entry's right.
TEST(ModernKeys, EveryOpenerChecksTheRole)
{
    struct Row {
        const char* id;
        const char* section;
        std::function<void(test::ModernHost&)> act;
    };
    // Makes an action that presses the key on the host it is given. The arguments of press after
    // the key are shift, ctrl and alt, in that order.
    auto key = [](int32_t vk, bool alt) {
        return [vk, alt](test::ModernHost& h) { h.press(vk, false, false, alt); };
    };
    // Makes an action that finds a button by its label and clicks at the point reported for it.
    // The ASSERT works here because the inner lambda returns void, and on failure it leaves only
    // that lambda.
    auto click = [](const char* label) {
        return [label](test::ModernHost& h) {
            int x = 0, y = 0;
            ASSERT_TRUE(h.app().top()->labelled_point(label, x, y)) << label;
            h.app().top()->click(x, y);
            h.paint();
        };
    };
    const std::vector<Row> rows = {
        {"1 F8", "home", key(VK_F8, false)},
        {"2 Home + Add Sale", "home", click("+ Add Sale")},
        {"3 Home Alt+S", "home", key('S', true)},
        {"4 list add button", "sale", click("+ Add Sale")},
        {"5 list Insert", "sale", key(VK_INSERT, false)},
        {"6 list Alt+N", "salert", key('N', true)},
        {"7 Add menu Sale Return", "home",
         [](test::ModernHost& h) {
             mui::add_more_menu(h.app());
             auto* menu = dynamic_cast<kit::RecordedMenu*>(h.app().top());
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(menu->title(), "Add");
             ASSERT_EQ(menu->entries().size(), 10u);
             // Position 6 is checked by its label first, so a reordered menu fails here and does
             // not run another entry's action.
             EXPECT_EQ(menu->entries()[6].label, "Sale Return / Credit Note");
             // The action is copied out of the menu before it runs, so it stays alive even if the
             // call removes the menu that holds it.
             auto action = menu->entries()[6].action;
             action();
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        test::ModernHost host;
        App& app = host.app();
        // A signed-in clerk whose rights cover payments and reports but no sales. Every row tries
        // to start a sale or a sale return, so each must be refused.
        app.company.login_user = "Clerk";
        app.company.login_role = "clerk";
        app.company.online.perms = {"payments", "view_reports"};
        host.push(mui::open_section(app, r.section));
        r.act(host);
        // A refusal has two signs: the text in the status line and the section screen still on
        // top. Checking both catches an opener that reports the refusal but opens the entry all
        // the same.
        EXPECT_EQ(app.status_line.text, "Your role cannot make this entry");
        EXPECT_TRUE(app.top()->is_home());
    }
}

TEST(HomeScreen, FiguresChartAndNewestRows)
{
    Shop t;
    App& app = t.app();
    const int64_t ravi = t.ledger("Ravi", "Sundry Debtors");
    // One month's sales of 150.75 as the only sales, then nine more vouchers later.
    t.sale(ravi, 20250505, 15075);
    // Nine sales of 1.00 dated 1 to 9 June and numbered S0 to S8, so date order and number order
    // agree.
    for (int i = 0; i < 9; ++i) t.sale(ravi, 20250601 + i, 0 + 100, "S" + std::to_string(i));
    app.company.login_user = "Asha";
    auto* home = t.host.push(mui::open_section(app, "home"));
    auto* h = dynamic_cast<mui::Home*>(home);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->loaded);
    EXPECT_EQ(h->greeting(), "Hello, Asha");
    // Ten vouchers are stored but only the eight newest are kept: S8 down to S1. S0 and the sale
    // from May drop out.
    ASSERT_EQ(h->recent.size(), 8u);
    EXPECT_EQ(h->recent.front().number, "S8");
    EXPECT_EQ(h->recent.back().number, "S1");
    // Six months ending with the working month, June, at index 5. May is therefore index 4 and
    // holds only the single sale of 15075 paise.
    ASSERT_EQ(h->months.size(), 6u);
    EXPECT_EQ(h->months[4].first, "May");
    EXPECT_EQ(h->months[4].second, 15075);
    // The second argument is the largest value of the chart: a bar equal to it gets the full
    // height of 176, and a negative value gets no bar.
    EXPECT_EQ(mui::Home::bar_height(15075, 15075), 176);
    // Labels drop the paise and do not round: 15075 is 150.75 and shows as 150.00. The same holds
    // below zero, where -5050 shows as (-)50.00.
    EXPECT_EQ(mui::Home::bar_label(15075), "150.00");
    EXPECT_EQ(mui::Home::bar_height(-5000, 15075), 0);
    EXPECT_EQ(mui::Home::bar_label(-5050), "(-)50.00");
    // The figure is overwritten by hand because the text is built from it on each call. At zero
    // there is no text at all.
    h->figures.low_stock = 3;
    EXPECT_EQ(h->low_stock_text(), "3 item(s) at or below the low-stock level");
    h->figures.low_stock = 0;
    EXPECT_EQ(h->low_stock_text(), "");
    // Without a login name the greeting falls back to the name of the company.
    app.company.login_user.clear();
    EXPECT_EQ(h->greeting(), "Hello, Test Traders");

    // An entry opened from the dashboard closing reads it again.
    t.host.press('S', false, false, true);
    EXPECT_EQ(app.top()->title(), "Sale Invoice - New");
    // Saved straight into the books while the entry covers the dashboard, and dated after all the
    // others. It can only come first in the list if the dashboard reads the books again after the
    // pop.
    t.sale(ravi, 20250610, 100, "S9");
    app.pop();
    t.host.paint();
    EXPECT_EQ(h->recent.front().number, "S9");
}

// A company without vouchers must open with zero figures and no rows, and the dashboard keys must
// work there too.
TEST(HomeScreen, EmptyBooksAndKeys)
{
    test::ModernHost host;
    App& app = host.app();
    auto* h = dynamic_cast<mui::Home*>(host.push(mui::open_section(app, "home")));
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->recent.empty());
    EXPECT_EQ(h->figures.sales, 0);
    EXPECT_EQ(h->greeting(), "Hello, Test Traders");
    host.press('S', false, true, true); // Ctrl+Alt+S: nothing here
    EXPECT_EQ(app.screens.size(), 1u);
    host.press('E', false, false, true);
    EXPECT_EQ(app.top()->title(), "Expense");
}

TEST(TxnListScreen, SearchTilesAndEmptyPeriod)
{
    Shop t;
    App& app = t.app();
    const int64_t ravi = t.ledger("Ravi", "Sundry Debtors");
    const int64_t mohan = t.ledger("Mohan", "Sundry Debtors");
    t.sale(ravi, 20250505, 50000, "INV 12");
    t.sale(mohan, 20250506, 20000, "INV 13");
    auto* list = dynamic_cast<mui::TxnList*>(t.host.push(mui::open_section(app, "sale")));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows.size(), 2u);
    struct Row {
        const char* q;
        size_t found;
    };
    // The search ignores case and looks at both party and number. The typed text has to occur as
    // one piece: "ravi12" finds nothing, although "ravi" is in the party and "12" in the number of
    // the same row.
    for (const Row& r : std::vector<Row>{{"inv 12", 1}, {"RAVI", 1}, {"i", 2}, {"ravi12", 0}, {"", 2}}) {
        SCOPED_TRACE(r.q);
        list->form.find("q")->value = r.q;
        EXPECT_EQ(list->matching().size(), r.found);
    }
    list->form.find("q")->value = "ravi";
    // The tiles add up the rows that match the search, not the loaded ones: two sales are loaded,
    // but with "ravi" the total counts one and shows 50000.
    const auto tiles = list->tiles();
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[0], (std::pair<std::string, int64_t>{"Total (1)", 50000}));
    EXPECT_EQ(tiles[1].first, "Received");
    EXPECT_EQ(tiles[2].first, "Balance due");

    // A period without vouchers.
    list->form.find("q")->value = "";
    // The working date lies in June 2025 and both sales in May, so this period has none.
    list->form.find("period")->value = "This Month";
    // The value was written straight into the field, so the list is marked as not loaded to make
    // the next paint read the new period.
    list->loaded = false;
    t.host.paint();
    EXPECT_TRUE(list->rows.empty());
    EXPECT_EQ(list->tiles()[0], (std::pair<std::string, int64_t>{"Total (0)", 0}));
}

TEST(TxnListScreen, MoneyRowsCarryModeAndBills)
{
    Shop t;
    App& app = t.app();
    // Bill-wise, because the three sales open the references B1 to B3 on this ledger and the
    // receipt settles them.
    const int64_t ravi = t.ledger("Ravi", "Sundry Debtors", true);
    const int64_t staff = t.ledger("Ram Staff", "Sundry Creditors");
    for (int i = 1; i <= 3; ++i) t.sale(ravi, 20250501, 10000, "B" + std::to_string(i), "B" + std::to_string(i));
    // One receipt of 30000 paise against three bills of 10000 each. The three allocations add up
    // to the party's line of -30000.
    const int64_t receipt =
        t.save("Receipt", 20250510,
               {kit::line_of(t.cash, 30000),
                kit::line_of(ravi, -30000,
                             {kit::bill("Agst Ref", "B1", -10000), kit::bill("Agst Ref", "B2", -10000),
                              kit::bill("Agst Ref", "B3", -10000)})},
               ravi);
    quick::set_money_by(app.books, receipt, staff);
    // A Journal saved as a Payment-In money entry is listed; a plain Journal is not.
    const int64_t rent = t.ledger("Rent", "Indirect Expenses");
    const int64_t journal = t.save("Journal", 20250511, {kit::line_of(rent, 500), kit::line_of(ravi, -500)}, 0);
    quick::set_money_mark(app.books, journal, quick::MoneyMark{"in", "", 0, "Cash", ""});
    t.save("Journal", 20250512, {kit::line_of(rent, 700), kit::line_of(ravi, -700)}, 0);

    auto* list = dynamic_cast<mui::TxnList*>(t.host.push(mui::open_section(app, "payin")));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows.size(), 2u);
    // The newest comes first: the marked journal of 11 May, then the receipt of 10 May. The plain
    // journal of 12 May would head the list if it were let in.
    EXPECT_EQ(list->rows[0].voucher, journal);
    EXPECT_EQ(list->rows[1].voucher, receipt);
    const auto& n = list->notes.at(receipt);
    EXPECT_NE(n.first.find("  (by Ram Staff)"), std::string::npos) << n.first;
    // Of the three settled bills two are only counted, hence the ending "  +2". The substr call
    // needs a note of at least four characters.
    EXPECT_EQ(n.second.substr(n.second.size() - 4), "  +2") << n.second;
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(n.second.rfind("Against ", 0), 0u) << n.second;
    EXPECT_EQ(mui::txn_by_text(app, receipt), "  (by Ram Staff)");
    EXPECT_EQ(mui::txn_by_text(app, journal), "");
}

TEST(OpenTxn, EachVoucherFindsItsScreen)
{
    Shop t;
    App& app = t.app();
    const int64_t ravi = t.ledger("Ravi", "Sundry Debtors");
    const int64_t rent = t.ledger("Rent", "Indirect Expenses");
    // Only the voucher id is filled in, so open_txn has to work out the right form from the books
    // and not from the row's type or party.
    auto row = [&](int64_t id) {
        quick::Txn r;
        r.voucher = id;
        return r;
    };
    const int64_t purchase = t.save("Purchase", 20250510, {kit::line_of(rent, 1000), kit::line_of(ravi, -1000)}, ravi);
    // The mark, not the voucher type, decides here: with it a Purchase opens in the expense form.
    // In the same way the money mark below sends a Journal to the money form.
    quick::set_expense_mark(app.books, purchase, quick::ExpenseMark{});
    const int64_t receipt = t.save("Receipt", 20250510, {kit::line_of(t.cash, 500), kit::line_of(ravi, -500)}, ravi);
    const int64_t journal = t.save("Journal", 20250511, {kit::line_of(rent, 500), kit::line_of(ravi, -500)}, 0);
    quick::set_money_mark(app.books, journal, quick::MoneyMark{"in", "", 0, "Cash", ""});
    const int64_t sale = t.sale(ravi, 20250512, 900);
    struct Row {
        const char* id;
        int64_t voucher;
        const char* opener;
    };
    for (const Row& r : std::vector<Row>{{"1 expense-form purchase", purchase, "expense"},
                                         {"2 Classic receipt", receipt, "money"},
                                         {"3 journal money entry", journal, "money"},
                                         {"4 sale", sale, "doc"}}) {
        SCOPED_TRACE(r.id);
        mui::open_txn(app, row(r.voucher));
        const std::string opener = r.opener;
        if (opener == "money") {
            auto* f = dynamic_cast<mui::MoneyForm*>(app.top());
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->voucher, r.voucher);
        } else if (opener == "expense") {
            auto* f = dynamic_cast<mui::ExpenseForm*>(app.top());
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->voucher, r.voucher);
        } else {
            auto* d = dynamic_cast<mui::DocForm*>(app.top());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->voucher, r.voucher);
        }
        // Removes the opened form, so the top screen in the next round can only come from its own
        // call.
        app.pop();
    }
    EXPECT_THROW(mui::open_txn(app, row(99999)), std::runtime_error);

    // Three steps to the label of a payment. Rent is a ledger under Indirect Expenses, so the
    // payment is an Expense; Ravi is a debtor, so it is a Payment-Out; with the id of the marked
    // purchase it is an Expense again, although the party is still Ravi.
    quick::Txn pay;
    pay.base = "Payment";
    pay.party = "Rent";
    EXPECT_EQ(mui::txn_type_label(app, pay), "Expense");
    pay.party = "Ravi";
    EXPECT_EQ(mui::txn_type_label(app, pay), "Payment-Out");
    pay.voucher = purchase;
    EXPECT_EQ(mui::txn_type_label(app, pay), "Expense");
    // These are the short names for entries, not the longer section titles such as "Sale Return /
    // Credit Note". An unknown key comes back unchanged.
    EXPECT_EQ(mui::entry_key_title("salert"), "Sale Return");
    EXPECT_EQ(mui::entry_key_title("zz"), "zz");
}

TEST(OpenTxn, ASalesOrderOpensReadOnlyAndNoKeepsIt)
{
    Shop t;
    App& app = t.app();
    const int64_t ravi = t.ledger("Ravi", "Sundry Debtors");
    const int64_t widget = t.item("Widget");
    // The order has no ledger lines, only a stock line, so it posts no amounts to accounts.
    Voucher o = kit::voucher(app.books, "Sales Order", 20250512, {}, ravi, "4");
    o.inv = {kit::stock(widget, 2, 5, 1000)};
    const int64_t order = save_voucher(app.books, o);
    EXPECT_THROW(mui::open_txn(app, quick::Txn{}), std::runtime_error); // voucher 0 is not stored
    quick::Txn r;
    r.voucher = order;
    r.base = "Sales Order";
    // The list lies under the voucher view, so one screen is left once the view and its question
    // are gone.
    t.host.push(mui::open_section(app, "sale"));
    mui::open_txn(app, r);
    auto* v = dynamic_cast<mui::MVoucher*>(app.top());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->title(), "Sales Order No. 4");
    t.host.paint();
    int x = 0, y = 0;
    ASSERT_TRUE(v->labelled_point("Delete", x, y));
    v->click(x, y);
    t.host.paint();
    EXPECT_EQ(app.top()->title(), "Delete this voucher?");
    t.host.type("n");
    // Compares pointers: after "n" the very same view is on top, not a newly opened one, so v can
    // still be used.
    EXPECT_EQ(app.top(), v);
    EXPECT_NO_THROW(load_voucher(app.books, order));
    // Asks directly this time, without going through the button. After "y" the view is no longer
    // on the stack, so v must not be used past this point.
    v->ask_delete();
    t.host.type("y");
    EXPECT_EQ(app.screens.size(), 1u);
    EXPECT_EQ(app.status_line.text, "Deleted");
    EXPECT_THROW(load_voucher(app.books, order), std::runtime_error);
}

}

namespace {

// Home, the sale list and a voucher view with a few vouchers, painted in both colour
// sets at the largest and the smallest window; written as PNG files into
// TAMSO_GALLERY_DIR when it is set, to be looked at.
void shoot(const std::string& name, int w, int h, bool dark)
{
    apply_theme("Default", dark);
    {
        // The inner block ends the life of the host before the theme is set back, so the host
        // lives under one theme from start to end.
        test::ModernHost host(w, h);
        App& app = host.app();
        ::Books& b = app.books;
        auto ledger = [&b](const std::string& n, const std::string& g) {
            Ledger l;
            l.name = n;
            l.grp = b.group_by_name(g)->id;
            return b.save_ledger(l);
        };
        const int64_t sales = b.ledger_by_name("Sales") ? b.ledger_by_name("Sales")->id : ledger("Sales", "Sales Accounts");
        const int64_t parties[] = {ledger("Ravi Kumar & Sons, Jaipur", "Sundry Debtors"), ledger("Mohan", "Sundry Debtors")};
        for (int i = 0; i < 12; ++i) {
            const int64_t party = parties[i % 2];
            const int64_t amount = 150075 + i * 23000;
            // Spreads the sales over April, May and June and keeps the dates valid: i = 0 gives
            // 20250410, i = 5 gives 20250615 and i = 11 gives 20250621. The day is always between
            // 10 and 21.
            Voucher v = kit::voucher(b, "Sales", 20250410 + (i % 3) * 100 + i,
                                     {kit::line_of(party, amount), kit::line_of(sales, -amount)}, party,
                                     "INV " + std::to_string(100 + i));
            save_voucher(b, v);
        }
        Item widget;
        widget.name = "Widget";
        for (const Unit& u : b.units)
            if (u.symbol == "Nos") widget.unit = u.id;
        save_item(b, widget);
        Voucher order = kit::voucher(b, "Sales Order", 20250601, {}, parties[0], "4");
        order.inv = {kit::stock(widget.id, 2, 25, 5000)};
        order.narration = "Deliver before the festival";
        const int64_t order_id = save_voucher(b, order);
        app.section = "home";
        host.push(mui::open_section(app, "home"));
        // Joins the picture's name and the run's name, as in home-light-1366.png. Without the
        // variable it does nothing; with it, a picture that cannot be written fails the test.
        auto save = [&](const std::string& what) {
            if (const char* dir = std::getenv("TAMSO_GALLERY_DIR")) {
                EXPECT_TRUE(host.t.paint().save_png(std::string(dir) + "/" + what + "-" + name + ".png")) << name;
            }
        };
        save("home");
        // Clears the stack, so the sale list takes the place of Home and does not lie on top of
        // it.
        app.pop_all();
        host.push(mui::open_section(app, "sale"));
        // A list opens on "This Financial Year". The wider period is written straight into the
        // field, so loaded is cleared and the paint below reads the rows again before the picture
        // is saved.
        static_cast<mui::MScreen*>(app.top())->form.find("period")->value = "All";
        static_cast<mui::TxnList*>(app.top())->loaded = false;
        host.paint();
        save("sale-list");
        quick::Txn r;
        r.voucher = order_id;
        mui::open_txn(app, r);
        host.paint();
        save("voucher");
    }
    apply_theme("Default", false);
}

// With no picture folder set, nothing is compared, yet all four runs still fill the books and
// paint the three screens, so an exception on the way fails the test.
TEST(ModernPictures, HomeListAndVoucherView)
{
    shoot("light-1366", 1366, 768, false);
    shoot("dark-1366", 1366, 768, true);
    shoot("light-900", 900, 600, false);
    shoot("dark-900", 900, 600, true);
}

}
