// The menu screen: hotkeys and first letters, the search filter, arrows over
// headers, leaving, both layouts (the Gateway's look when chained, a box
// otherwise) with their clicks, and scrolling with pinned rows.
#include <gtest/gtest.h>

#include "tests/ui/classic/menus_host.h"
#include "ui/classic/menus/gateway.h"
#include "ui/classic/framework/menu_screen.h"

namespace {

using test::ch;
using test::MenusHost;
using test::vk;

// A menu whose rows record in `ran` which of them ran.
struct Menu {
    // Stays valid after `owned` is moved into the app, because the move hands over the screen
    // without relocating it. It must not be used once that screen has closed.
    MenuScreen* m = nullptr;
    std::vector<std::string> ran;

    // Puts the rows straight into `shown`, so no filter runs and the indexes in the tests are
    // those of the list passed in. The actions given to the rows are replaced, and they capture
    // `this`: the Menu must stay where it is for as long as its rows can run.
    MenuScreen* make(std::vector<MenuItem> rows)
    {
        auto menu = std::make_unique<MenuScreen>();
        menu->name = "Books";
        for (MenuItem& r : rows)
            if (!r.header) {
                const std::string label = r.label;
                r.action = [this, label] { ran.push_back(label); };
            }
        menu->shown = std::move(rows);
        m = menu.get();
        owned = std::move(menu);
        return m;
    }
    // Holds the screen until a test pushes it; empty afterwards.
    std::unique_ptr<MenuScreen> owned;
};

// A plain row. With hotkey 0 it can still be reached by the first letter of its label.
MenuItem row(const std::string& label, char hotkey = 0)
{
    MenuItem r;
    r.label = label;
    r.hotkey = hotkey;
    return r;
}

MenuItem head(const std::string& label)
{
    MenuItem r;
    r.label = label;
    r.header = true;
    return r;
}

TEST(MenuScreen, HotkeysRunRowsAndFirstLettersSelectThem)
{
    struct Case {
        const char* id;
        Key key;
        int selected;
        std::vector<std::string> ran;
    };
    // The selection starts on row 1, so a 1 with nothing run means the key did nothing. In case 4
    // both "Cash Book" and "cheques" begin with the letter typed, but only the first has it as its
    // hotkey, so it runs and the selection does not go on to row 4.
    const std::vector<Case> cases = {
        {"1 hotkey runs", ch(u'l'), 2, {"Ledger"}},
        {"2 hotkey without case", ch(u'L'), 2, {"Ledger"}},
        {"3 first letter selects only", ch(u'g'), 3, {}},
        {"4 hotkey wins over first letter", ch(u'c'), 1, {"Cash Book"}},
        {"5 neither changes nothing", ch(u'x'), 1, {}},
        {"6 a letter past 127 is swallowed", ch(u'\u00e9'), 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MenusHost h;
        Menu menu;
        menu.make({head("Books"), row("Cash Book", 'C'), row("Ledger", 'L'), row("Group Summary"), row("cheques")});
        menu.m->selected = 1;
        h.app.push(std::move(menu.owned));
        h.key(c.key);
        EXPECT_EQ(menu.m->selected, c.selected);
        EXPECT_EQ(menu.ran, c.ran);
        EXPECT_EQ(h.app.top(), menu.m); // taken, not passed on
    }
}

TEST(MenuScreen, SearchNarrowsTheRowsAsTyped)
{
    struct Case {
        const char* id;
        std::string script;
        std::vector<std::string> rows; // after the search row
        int selected;
        std::string search;
    };
    // Matching looks anywhere in the label and ignores case: "ur" finds both Purchase and Journal.
    // In case 8 the accented letter is two bytes; if backspace removed only one, the byte left in
    // front of the "a" would match no row.
    const std::vector<Case> cases = {
        {"1 nothing typed lists every row", "", {"Ledger", "#Sales", "Purchase", "Journal"}, 1, ""},
        {"2 anywhere in the label", "ur", {"Purchase", "Journal"}, 1, "ur"},
        {"3 without case", "LED", {"Ledger"}, 1, "LED"},
        {"4 no match leaves the search row", "zz", {}, 0, "zz"},
        {"5 backspace widens again", "zz{BS}{BS}", {"Ledger", "#Sales", "Purchase", "Journal"}, 1, ""},
        {"6 backspace on empty is harmless", "{BS}", {"Ledger", "#Sales", "Purchase", "Journal"}, 1, ""},
        {"7 a hash label is a plain row", "#", {"#Sales"}, 1, "#"},
        {"8 a whole character goes", "\xC3\xA9{BS}a", {"#Sales", "Purchase", "Journal"}, 1, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MenusHost h;
        auto menu = std::make_unique<MenuScreen>();
        menu->searchable = true;
        menu->popup = true;
        // The "Registers" header is in none of the expected lists, since the filter drops headers.
        // "#Sales" is an ordinary row, because the hash means nothing at this level.
        menu->items = {row("Ledger"), head("Registers"), row("#Sales"), row("Purchase"), row("Journal")};
        // Builds `shown` from `items`. Rows set by hand, as here, are not listed until it has run.
        menu->filter();
        MenuScreen* m = menu.get();
        h.app.push(std::move(menu));
        h.keys(c.script);
        ASSERT_FALSE(m->shown.empty());
        EXPECT_TRUE(m->shown[0].header);
        // The search row is a header, so the arrows pass over it. It is told from other headers by
        // this hotkey value, and its label is the text typed so far.
        EXPECT_EQ(m->shown[0].hotkey, kSearchRow);
        EXPECT_EQ(m->shown[0].label, c.search);
        std::vector<std::string> rest = test::labels(m->shown);
        rest.erase(rest.begin());
        EXPECT_EQ(rest, c.rows);
        // The first match is selected after each change, or the search row itself, 0, when nothing
        // matches.
        EXPECT_EQ(m->selected, c.selected);
        EXPECT_EQ(m->pinned, 1);
    }
}

TEST(MenuScreen, EnterOnAnEmptySearchDoesNothing)
{
    MenusHost h;
    auto menu = std::make_unique<MenuScreen>();
    menu->searchable = true;
    int runs = 0;
    MenuItem r = row("Ledger");
    r.action = [&runs] { ++runs; };
    menu->items = {r};
    menu->filter();
    MenuScreen* m = menu.get();
    h.app.push(std::move(menu));
    // "q" is not in "Ledger", so only the search row is left and Enter has no row to run. The
    // backspace below brings the row back already selected, and Enter runs it without an arrow
    // key.
    h.keys("q{ENTER}");
    EXPECT_EQ(runs, 0);
    h.keys("{BS}{ENTER}");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(m->selected, 1);
}

TEST(MenuScreen, ArrowsWrapAndSkipHeaders)
{
    struct Case {
        const char* id;
        int from;
        const char* script;
        int to;
    };
    // The rows are 0 header, 1 One, 2 header, 3 Two, 4 Three. A step goes on past headers and
    // round the ends: down from 4 comes to header 0 and stops on 1, up from 1 passes the same
    // header and stops on 4.
    const std::vector<Case> cases = {
        {"1 down skips a header", 1, "{DOWN}", 3},
        {"2 down from the last wraps to the first", 4, "{DOWN}", 1},
        {"3 up from the first wraps to the last", 1, "{UP}", 4},
        {"4 up skips a header", 3, "{UP}", 1},
        {"5 a selection past the rows starts at the top", 9, "{DOWN}", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MenusHost h;
        Menu menu;
        menu.make({head("A"), row("One"), head("B"), row("Two"), row("Three")});
        menu.m->selected = c.from;
        h.app.push(std::move(menu.owned));
        h.keys(c.script);
        EXPECT_EQ(menu.m->selected, c.to);
    }
    MenusHost h;
    Menu menu;
    // With headers alone the search for the next row has to give up after one round, or the arrow
    // keys would never return.
    menu.make({head("A"), head("B")});
    h.app.push(std::move(menu.owned));
    h.keys("{DOWN}{UP}{ENTER}");
    EXPECT_EQ(menu.m->selected, 0); // nothing selectable: nothing moves
}

TEST(MenuScreen, EscAndCtrlQCloseAltEscIsNotTaken)
{
    MenusHost h;
    Menu menu;
    menu.make({row("One")});
    h.app.push(std::move(menu.owned));
    // Calls the screen directly to see its answer: false means the key was not taken. Neither
    // Alt+Esc nor Ctrl+Enter may close the menu or run its row.
    EXPECT_FALSE(menu.m->key(vk(VK_ESCAPE, false, true)));
    EXPECT_FALSE(menu.m->key(vk(VK_RETURN, true)));
    EXPECT_EQ(h.app.screens.size(), 1u);
    h.keys("{ESC}");
    EXPECT_TRUE(h.app.screens.empty());

    Menu second;
    second.make({row("One")});
    h.app.push(std::move(second.owned));
    h.keys("^q");
    EXPECT_TRUE(h.app.screens.empty());
}

TEST(MenuScreen, ChainedOverTheGatewayTakesItsLookAndPath)
{
    MenusHost h;
    h.open_new_company();
    ASSERT_EQ(h.top_title(), "Home");

    Menu first;
    first.make({head("Books"), row("Cash Book", 'C'), row("Ledger", 'L')});
    first.m->name = "Account Books";
    first.m->selected = 1;
    h.app.push(std::move(first.owned));
    EXPECT_EQ(h.top_title(), "Home  >  Account Books");

    Menu second;
    second.make({row("Monthly")});
    second.m->name = "Registers";
    h.app.push(std::move(second.owned));
    EXPECT_EQ(h.top_title(), "Home  >  Account Books  >  Registers");

    Menu popup;
    popup.make({row("Yes")});
    popup.m->name = "Choose";
    popup.m->popup = true;
    h.app.push(std::move(popup.owned));
    EXPECT_EQ(h.top_title(), "Choose");
    // A popup breaks the chain even over chained menus, so its title is its own name without the
    // path.
    EXPECT_FALSE(popup.m->chained());
    h.app.pop();

    // The Gateway-style layout: the box stands in the right 35 per cent; its rows are clicked by band.
    h.app.pop();
    // Painting sets list_x and list_y, which the clicks below are measured from, so it has to come
    // first.
    h.paint(*first.m, 1366, 690);
    EXPECT_GE(first.m->list_x, 1366 * 65 / 100);
    EXPECT_TRUE(first.m->zones.empty());
    const int first_row = first.m->list_y + 36 + 34; // the caption, then "Cash Book"
    // Level with a row but one unit left of the box, so the click is not taken.
    EXPECT_FALSE(first.m->click(first.m->list_x - 1, first_row + 5));
    // Rows are 26 high: this point is 5 units into the second one, "Ledger". A click selects its
    // row as well as running it.
    EXPECT_TRUE(first.m->click(first.m->list_x + 40, first_row + 26 + 5));
    EXPECT_EQ(first.ran, (std::vector<std::string>{"Ledger"}));
    EXPECT_EQ(first.m->selected, 2);
    EXPECT_FALSE(first.m->click(first.m->list_x + 40, first_row + 2 * 26 + 5)); // below the last row
}

TEST(MenuScreen, BoxedLayoutClicksRunTheirRows)
{
    MenusHost h;
    Menu menu;
    menu.make({head("Books"), row("Cash Book"), row("Ledger")});
    h.app.push(std::move(menu.owned));
    h.paint(*menu.m, 1000, 600);
    // The header gets no zone, so a click on it can run nothing; each zone carries the index of
    // its row in `shown`.
    ASSERT_EQ(menu.m->zones.size(), 2u);
    EXPECT_EQ(menu.m->zones[0].row, 1);
    EXPECT_EQ(menu.m->zones[1].row, 2);
    // The box is centred, 420 wide at the least; rows start 62 below its top (24 here).
    EXPECT_EQ(menu.m->zones[0].x0, (1000 - 420) / 2 + 12);
    // The last 40 is the height of the "Books" header, which puts the first zone at 126.
    EXPECT_EQ(menu.m->zones[0].y0, 24 + 62 + 40);
    const MenuZone z = menu.m->zones[1];
    EXPECT_TRUE(menu.m->click(z.x0 + 1, z.y0 + 1));
    EXPECT_EQ(menu.ran, (std::vector<std::string>{"Ledger"}));
    // The right edge is exclusive: x1 itself is already outside the row.
    EXPECT_FALSE(menu.m->click(z.x1, z.y0 + 1));
}

TEST(MenuScreen, LongListsScrollWithPinnedRowsInPlace)
{
    // 30 rows of 40 units: a screen 500 high fits (500 - 140) / 40 = 9 of them.
    struct Case {
        const char* id;
        int pinned;
        int selected;
        int top_before;
        int top_after;
    };
    // Pinned rows use up part of the 9, so one pinned row leaves 8 that scroll. When the selection
    // is below them the new top is selected - 8 + 1: 12 gives 5 and 29 gives 22. With two pinned,
    // 20 - 7 + 1 gives 14. Above the window, the selection itself becomes the top.
    const std::vector<Case> cases = {
        {"1 the selection in view keeps the top", 1, 5, 1, 1},
        {"2 below the window moves the top down", 1, 12, 1, 5},
        {"3 above the window moves the top up", 1, 3, 10, 3},
        {"4 the last row ends the window", 1, 29, 1, 22},
        {"5 a pinned row selected goes back to the top", 1, 0, 10, 1},
        {"6 two pinned rows", 2, 20, 2, 14},
        {"7 no pinned rows", 0, 29, 0, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MenusHost h;
        std::vector<MenuItem> rows;
        for (int i = 0; i < 30; ++i) rows.push_back(row("Row " + std::to_string(i)));
        Menu menu;
        menu.make(rows);
        menu.m->pinned = c.pinned;
        menu.m->selected = c.selected;
        menu.m->top = c.top_before;
        h.app.push(std::move(menu.owned));
        // The top is corrected while painting, not when the selection moves.
        h.paint(*menu.m, 1000, 500);
        EXPECT_EQ(menu.m->top, c.top_after);
        std::vector<int> drawn;
        for (const MenuZone& z : menu.m->zones) drawn.push_back(z.row);
        // The pinned rows first, then the scrolled ones without a gap. Case 2 expects 0 and then 5
        // to 12.
        std::vector<int> want;
        for (int i = 0; i < c.pinned; ++i) want.push_back(i);
        for (int i = c.top_after; i < c.top_after + 9 - c.pinned; ++i) want.push_back(i);
        EXPECT_EQ(drawn, want);
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), c.selected), drawn.end());
    }
}

TEST(MenuScreen, ShortListsShowEveryRow)
{
    MenusHost h;
    Menu menu;
    menu.make({row("A"), row("B"), row("C")});
    menu.m->pinned = 1;
    // A top left over from a longer list. Since all three rows fit, painting puts it back to the
    // first row after the pinned one.
    menu.m->top = 7;
    h.app.push(std::move(menu.owned));
    h.paint(*menu.m, 1000, 500);
    EXPECT_EQ(menu.m->zones.size(), 3u);
    EXPECT_EQ(menu.m->top, 1);
}

TEST(MenuScreen, RowsMayReplaceTheirOwnMenu)
{
    MenusHost h;
    auto menu = std::make_unique<MenuScreen>();
    App* a = &h.app;
    MenuItem r = row("Replace", 'R');
    // The action closes the menu that holds it and then goes on working, so the menu and this
    // closure must outlive the pop until the action returns. One screen at the end shows that the
    // menu was replaced, not covered.
    r.action = [a] {
        a->pop();
        auto next = std::make_unique<MenuScreen>();
        next->name = "Next";
        a->push(std::move(next));
    };
    menu->shown = {r};
    h.app.push(std::move(menu));
    h.keys("r");
    EXPECT_EQ(h.top_title(), "Next");
    EXPECT_EQ(h.app.screens.size(), 1u);
}

}
