// Menu builders: hotkeys (taken letters, digits forced on GST rows, headers),
// the first selection, search menus, and the report launchers opening
// reports over the period current when they run.
#include <gtest/gtest.h>

#include "tests/ui/classic/menus_host.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/menus/gateway_menus.h"
#include "ui/classic/menus/menu_builders.h"
#include "ui/classic/framework/pickers.h"

namespace {

using test::MenusHost;

// Writes one character for each shown row, in order, so the hotkeys of a whole menu compare as a
// single string. A header gives '-' whatever its hotkey is, and a hotkey of 0 gives '.'.
std::string hotkeys(const MenuScreen& m)
{
    std::string s;
    for (const MenuItem& r : m.shown) s += r.header ? '-' : (r.hotkey ? r.hotkey : '.');
    return s;
}

TEST(MenuBuilders, HotkeysAndFirstSelection)
{
    MenusHost h;
    struct Case {
        std::vector<std::string> labels;
        std::string keys;  // '-' header, '.' none
        int selected;
    };
    // Letters are dealt from the top row down, and a letter counts as taken in either case. In the
    // first case P has gone to "Purchase Register", so "Payment Register" gets its 'a'; "Credit
    // Note Register" finds both C and R taken and ends with 'e'. The key keeps the case it has in
    // the label.
    const Case cases[] = {
        {{"#Books", "Cash/Bank Book(s)", "Ledger", "Group Summary", "#Registers", "Sales Register",
          "Purchase Register", "Journal Register", "Payment Register", "Receipt Register", "Contra Register",
          "Credit Note Register", "Debit Note Register", "Voucher Register (any voucher type)"},
         "-CLG-SPJaRoeDV", 1},
        {{"1. 2 Alpha", "Aa", "aaa"}, "A..", 0},      // digits and points skipped; letters taken stay taken
        {{"#One", "#Two", "Zed"}, "--Z", 2},          // past two headers
        {{"#One", "#Two"}, "--", 2},                  // nothing selectable
        {{"", "Q"}, ".Q", 0},                         // an empty label is still a row
    };
    for (const Case& c : cases) {
        std::vector<MenuEntry> e;
        for (const std::string& l : c.labels) e.push_back({l, {}});
        auto m = make_menu(h.app, "T", e, false);
        EXPECT_EQ(hotkeys(*m), c.keys) << c.labels[0];
        EXPECT_EQ(m->selected, c.selected) << c.labels[0];
        EXPECT_EQ(m->width, 360);
    }
    // With no selectable row the selection equals the number of rows: 2 for the two headers above,
    // 0 here. Code that uses it as an index has to check it first.
    auto empty = make_menu(h.app, "T", {}, true);
    EXPECT_EQ(empty->selected, 0);
    EXPECT_TRUE(empty->popup);
    auto headers = make_menu(h.app, "T", {{"#Books", {}}}, false);
    EXPECT_EQ(headers->shown[0].label, "Books");
}

TEST(MenuBuilders, SubmenuForcesGstDigitsAndKeepsTheirLetters)
{
    MenusHost h;
    push_submenu(h.app, "GST Reports",
                 {{"GSTR-1", {}}, {"GSTR-3B", {}}, {"CMP-08 (quarterly statement)", {}},
                  {"Correction Needed (entries to fix before filing)", {}}, {"GST Rate Setup (items and ledgers)", {}}},
                 {"a note"});
    auto* m = h.top_as<MenuScreen>();
    ASSERT_NE(m, nullptr);
    // The digits replace the keys of the three return rows, but the letters those rows would have
    // had stay reserved. CMP-08 answers to 8 and still holds C, so "Correction Needed" gets 'o'; G
    // and S are held too, which leaves T for the last row.
    EXPECT_EQ(hotkeys(*m), "138oT");
    EXPECT_EQ(m->width, 380);
    EXPECT_EQ(m->notes, std::vector<std::string>{"a note"});
    EXPECT_FALSE(m->popup);
}

TEST(MenuBuilders, SearchMenuKeepsHashLabels)
{
    MenusHost h;
    int ran = 0;
    auto m = make_search_menu(h.app, "Find", {{"#Not a header", [&ran] { ++ran; }}, {"Other", {}}});
    EXPECT_TRUE(m->searchable);
    EXPECT_TRUE(m->popup);
    EXPECT_EQ(m->width, 420);
    ASSERT_EQ(m->shown.size(), 3u); // the search row, then both entries
    EXPECT_EQ(m->shown[1].label, "#Not a header");
    EXPECT_FALSE(m->shown[1].header);
    EXPECT_EQ(m->shown[1].hotkey, 0);
    // The index counts the shown rows with the search row as 0, so 1 is the first entry.
    m->run_item(1);
    EXPECT_EQ(ran, 1);
}

TEST(MenuBuilders, LaunchersReadThePeriodWhenRun)
{
    MenusHost h;
    h.open_new_company();
    // Built before the period is set below. A launcher that copied the dates here would open the
    // report over the old period.
    auto tb = R(&h.app, "tb");
    h.app.from = 20260501;
    h.app.to = 20260531;
    tb();
    auto* r = report_query(h.app.top());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, "tb");
    EXPECT_EQ(r->from, 20260501);
    EXPECT_EQ(r->to, 20260531);
    EXPECT_EQ(r->id, 0);

    // A register is the day book narrowed to one voucher type, hence the kind expected below.
    R(&h.app, "register", "Sales")();
    r = report_query(h.app.top());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, "daybook");
    EXPECT_EQ(r->vtype, "Sales");

    // RP: the pick list first, then the report for the chosen ledger.
    RP(&h.app, "ledger", "Ledger", "receivable")();
    EXPECT_EQ(h.top_title(), "Select Ledger");
    h.keys("Cash{ENTER}");
    r = report_query(h.app.top());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, "receivable");
    ASSERT_NE(h.app.books.ledger_by_name("Cash"), nullptr);
    EXPECT_EQ(r->id, h.app.books.ledger_by_name("Cash")->id);
    EXPECT_FALSE(dynamic_cast<PickOne*>(h.app.screens[h.app.screens.size() - 2].get())); // the list closed first
}

}
