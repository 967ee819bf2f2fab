// Key help: its table, the page and position text for a screen height,
// scrolling keys held in range, and leaving.
#include <gtest/gtest.h>

#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/key_help.h"

namespace {

using test::MenusHost;

// Each case paints before the keys, so the help knows its height when they arrive, and again after
// them, before the scroll and the position text are read.
TEST(Help, TableAndPage)
{
    ASSERT_EQ(help_rows().size(), 40u);
    EXPECT_EQ(help_rows().front().first, "Enter / Tab");
    EXPECT_EQ(help_rows()[6].second, "Company: create, alter, users and passwords, shut");
    EXPECT_EQ(help_rows().back().first, "Alt+K > Users and Passwords");

    struct Case {
        const char* id;
        int height;
        std::string keys;
        int scroll;
        std::string position;
    };
    // At height 514 twenty of the 40 rows fit, so the last page starts at scroll 20 and reads
    // 21-40. The text counts from scroll + 1: scroll 1 gives 2-21. At height 100 a single row
    // shows and End reaches scroll 39. With every row visible the text is blank.
    const std::vector<Case> cases = {
        {"1 first page", 514, "", 0, "1-20 of 40   (Up / Down to scroll)"},
        {"2 End shows the last page", 514, "{END}", 20, "21-40 of 40   (Up / Down to scroll)"},
        {"3 Up stops at the first row", 514, "{UP}{UP}", 0, "1-20 of 40   (Up / Down to scroll)"},
        {"4 PgUp near the top stops too", 514, "{DOWN}{DOWN}{PGUP}", 0, "1-20 of 40   (Up / Down to scroll)"},
        {"5 PgDn moves a page", 514, "{PGDN}", 20, "21-40 of 40   (Up / Down to scroll)"},
        {"6 Down moves one row", 514, "{DOWN}", 1, "2-21 of 40   (Up / Down to scroll)"},
        {"7 Home goes back", 514, "{END}{HOME}", 0, "1-20 of 40   (Up / Down to scroll)"},
        {"8 every row fits", 1000, "{DOWN}", 0, ""},
        {"9 a letter changes nothing", 514, "x", 0, "1-20 of 40   (Up / Down to scroll)"},
        {"10 a tiny area shows one row", 100, "{END}", 39, "40-40 of 40   (Up / Down to scroll)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MenusHost h;
        auto help = std::make_unique<Help>();
        // Taken before the move: the app owns the screen afterwards, and the pointer serves while
        // it stays on the stack.
        Help* p = help.get();
        h.app.push(std::move(help));
        h.paint(*p, 1000, c.height);
        h.keys(c.keys);
        h.paint(*p, 1000, c.height);
        EXPECT_EQ(p->scroll, c.scroll);
        EXPECT_EQ(p->position_text(), c.position);
        EXPECT_EQ(h.app.top(), p);
    }
}

TEST(Help, EscAndEnterLeave)
{
    // A new host per key makes the help the sole screen, so an empty stack means that it closed
    // and opened nothing in its place.
    for (const char* keys : {"{ESC}", "{ENTER}", "^q"}) {
        SCOPED_TRACE(keys);
        MenusHost h;
        h.app.push(std::make_unique<Help>());
        EXPECT_EQ(h.top_title(), "Help - Keyboard");
        h.keys(keys);
        EXPECT_TRUE(h.app.screens.empty());
    }
}

}
