// The Classic question box behind App::confirm and App::confirm_leave: which
// keys answer yes or no for both kinds of question, its title, width, footer
// and buttons, clicks on them, and an answer that asks again.
#include <gtest/gtest.h>

#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/confirm_box.h"

namespace {

using test::ch;
using test::MenusHost;
using test::vk;

// Each key is checked twice: straight through confirm_answer, whose flag tells whether Esc means
// yes, and then through a real box, so the key table and the box's handling of the answer cannot
// drift apart.
TEST(ConfirmBox, Answers)
{
    struct Case {
        const char* id;
        Key key;
        Answer confirm; // Esc answers no
        Answer leave;   // Esc answers yes
    };
    // The two flags of vk are Ctrl, then Alt. A modifier turns an answering key into no answer, as
    // Enter does with Ctrl or Alt; Ctrl+A is the one combination here that answers.
    const std::vector<Case> cases = {
        {"1 y", ch(u'y'), Answer::Yes, Answer::Yes},
        {"2 Y", ch(u'Y'), Answer::Yes, Answer::Yes},
        {"3 n", ch(u'n'), Answer::No, Answer::No},
        {"4 Enter", vk(VK_RETURN), Answer::Yes, Answer::Yes},
        {"5 Ctrl+A", vk('A', true), Answer::Yes, Answer::No}, // keeps unsaved work
        {"6 Backspace", vk(VK_BACK), Answer::No, Answer::No},
        {"7 Esc", vk(VK_ESCAPE), Answer::No, Answer::Yes},
        {"8 Alt+Enter", vk(VK_RETURN, false, true), Answer::None, Answer::None},
        {"9 Ctrl+Enter", vk(VK_RETURN, true), Answer::None, Answer::None},
        {"10 Ctrl+N", vk('N', true), Answer::None, Answer::None},
        {"11 Ctrl+Alt+A", vk('A', true, true), Answer::None, Answer::None},
        {"12 Alt+Esc", vk(VK_ESCAPE, false, true), Answer::None, Answer::None},
        {"13 another letter", ch(u'x'), Answer::None, Answer::None},
        {"14 Ctrl+Esc", vk(VK_ESCAPE, true), Answer::None, Answer::None},
        {"15 Ctrl+Backspace", vk(VK_BACK, true), Answer::None, Answer::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(confirm_answer(c.key, false), c.confirm);
        EXPECT_EQ(confirm_answer(c.key, true), c.leave);

        // A new host for each kind of question, since a key that answers nothing leaves its box on
        // the stack.
        for (bool leave : {false, true}) {
            SCOPED_TRACE(leave ? "confirm_leave" : "confirm");
            MenusHost h;
            std::string said;
            if (leave)
                h.app.confirm_leave("Leave this entry?", [&said] { said = "yes"; });
            else
                h.app.confirm("Delete?", [&said] { said = "yes"; }, [&said] { said = "no"; });
            ASSERT_NE(h.top_as<classic::ConfirmBox>(), nullptr); // the Classic box stands behind App::confirm
            h.key(c.key);
            const Answer a = leave ? c.leave : c.confirm;
            // confirm_leave takes no callback for no, so No and None both leave `said` empty
            // there. Ctrl+A and Alt+Enter on a leave question both want "", and only the stack
            // check below tells them apart: empty after the first, still holding the box after the
            // second.
            const std::string want = a == Answer::Yes ? "yes" : a == Answer::No && !leave ? "no" : "";
            EXPECT_EQ(said, want);
            EXPECT_EQ(h.app.screens.empty(), a != Answer::None); // unanswered, it stays on top
        }
    }
}

TEST(ConfirmBox, WidthFooterAndButtons)
{
    // 100 is raised to the least width, 420; 500 gets 80 more, 580; 2000 stops at 640. In a window
    // 500 wide the limit is 460, 40 less than the window, and it wins over 640.
    EXPECT_EQ(classic::confirm_box_width(100, 1366), 420);
    EXPECT_EQ(classic::confirm_box_width(500, 1366), 580);
    EXPECT_EQ(classic::confirm_box_width(2000, 1366), 640);
    EXPECT_EQ(classic::confirm_box_width(2000, 500), 460);

    MenusHost h;
    std::string said;
    h.app.confirm_leave("Quit Tamso ERP?", [&said] { said = "yes"; });
    auto* b = h.top_as<classic::ConfirmBox>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->title(), "Confirm");
    EXPECT_EQ(b->question, "Quit Tamso ERP?");
    EXPECT_TRUE(b->esc_is_yes);
    EXPECT_TRUE(b->is_popup());
    // Painted before the buttons are read, as their places depend on the window: (1000 - 420) / 2
    // = 290 is the box's left edge.
    h.paint(*b, 1000, 600);
    // A 420-wide box centred at x 290; its buttons sit 78 below the middle line c = 220.
    EXPECT_EQ(b->no_button, (Rect{290 + 420 - 280, 298, 290 + 420 - 160, 340}));
    EXPECT_EQ(b->yes_button, (Rect{290 + 420 - 148, 298, 290 + 420 - 28, 340}));
    // A click outside both buttons is not taken and leaves the box open for the next click.
    EXPECT_FALSE(b->click(10, 10));
    EXPECT_TRUE(b->click(b->yes_button.left + 5, b->yes_button.top + 5));
    EXPECT_EQ(said, "yes");
    EXPECT_TRUE(h.app.screens.empty());

    // A click on No answers no.
    h.app.confirm("Delete this entry?", [&said] { said = "yes"; }, [&said] { said = "no"; });
    // The first box left the stack with its answer, so the pointer is fetched again.
    b = h.top_as<classic::ConfirmBox>();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->esc_is_yes);
    h.paint(*b, 1000, 600);
    EXPECT_TRUE(b->click(b->no_button.left + 5, b->no_button.top + 5));
    EXPECT_EQ(said, "no");
    EXPECT_TRUE(h.app.screens.empty());
}

TEST(ConfirmBox, AnAnswerMayAskAgain)
{
    MenusHost h;
    int asked = 0;
    App* a = &h.app;
    // The function hands itself on as the yes answer: calls 1 and 2 pass `ask`, call 3 passes
    // nullptr, which ends the chain.
    std::function<void()> ask = [&] {
        ++asked;
        a->confirm("Again?", asked < 3 ? ask : nullptr, nullptr);
    };
    ask();
    h.keys("yy");
    EXPECT_EQ(asked, 3);
    // Two yes answers leave just the third box: each answered box goes without taking along the
    // one its callback opened.
    EXPECT_EQ(h.app.screens.size(), 1u);
    // This box has no callback for either answer, and Esc must still close it.
    h.keys("{ESC}");
    EXPECT_TRUE(h.app.screens.empty());
}

TEST(ConfirmBox, TheShellAsksThroughWhicheverBoxTheScreensMake)
{
    MenusHost h;
    // Set before the question is asked, so that the box comes from these screens and is a plain
    // ConfirmBox, not the Classic one.
    h.app.ui = std::make_unique<kit::RecordingScreens>();
    std::string said;
    h.app.confirm("Delete?", [&said] { said = "yes"; }, [&said] { said = "no"; });
    ASSERT_NE(h.top_as<::ConfirmBox>(), nullptr);
    EXPECT_EQ(h.top_as<classic::ConfirmBox>(), nullptr);
    h.keys("{ESC}");
    EXPECT_EQ(said, "no");
    EXPECT_TRUE(h.app.screens.empty());
}

}
