// The question box: which keys answer yes or no for both kinds of question,
// its footer, its width, clicks on its buttons, and an answer that asks again.
#include <gtest/gtest.h>

#include "tests/ui/classic/menus_host.h"
#include "ui/classic/confirm_box.h"

namespace {

using classic::Answer;
using test::ch;
using test::MenusHost;
using test::vk;

TEST(ConfirmBox, Answers)
{
    struct Case {
        const char* id;
        Key key;
        Answer confirm; // Esc answers no
        Answer leave;   // Esc answers yes
    };
    const std::vector<Case> cases = {
        {"1 y", ch(u'y'), Answer::Yes, Answer::Yes},
        {"2 Y", ch(u'Y'), Answer::Yes, Answer::Yes},
        {"3 n", ch(u'n'), Answer::No, Answer::No},
        {"4 Enter", vk(VK_RETURN), Answer::Yes, Answer::Yes},
        {"5 Ctrl+A", vk('A', true), Answer::Yes, Answer::Yes},
        {"6 Backspace", vk(VK_BACK), Answer::No, Answer::No},
        {"7 Esc", vk(VK_ESCAPE), Answer::No, Answer::Yes},
        {"8 Alt+Enter", vk(VK_RETURN, false, true), Answer::None, Answer::None},
        {"9 Ctrl+Enter", vk(VK_RETURN, true), Answer::None, Answer::None},
        {"10 Ctrl+N", vk('N', true), Answer::None, Answer::None},
        {"11 Ctrl+Alt+A", vk('A', true, true), Answer::None, Answer::None},
        {"12 Alt+Esc", vk(VK_ESCAPE, false, true), Answer::None, Answer::None},
        {"13 another letter", ch(u'x'), Answer::None, Answer::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(classic::confirm_answer(c.key, false), c.confirm);
        EXPECT_EQ(classic::confirm_answer(c.key, true), c.leave);

        MenusHost h;
        std::string said;
        h.app.push(std::make_unique<classic::ConfirmBox>(
            "Delete?", [&said] { said = "yes"; }, [&said] { said = "no"; }, false));
        h.key(c.key);
        const std::string want = c.confirm == Answer::Yes ? "yes" : c.confirm == Answer::No ? "no" : "";
        EXPECT_EQ(said, want);
        EXPECT_EQ(h.app.screens.empty(), c.confirm != Answer::None); // unanswered, it stays on top
    }
}

TEST(ConfirmBox, WidthFooterAndButtons)
{
    EXPECT_EQ(classic::confirm_box_width(100, 1366), 420);
    EXPECT_EQ(classic::confirm_box_width(500, 1366), 580);
    EXPECT_EQ(classic::confirm_box_width(2000, 1366), 640);
    EXPECT_EQ(classic::confirm_box_width(2000, 500), 460);

    MenusHost h;
    std::string said;
    auto box = std::make_unique<classic::ConfirmBox>("Quit Tamso ERP?", [&said] { said = "yes"; }, nullptr, true);
    classic::ConfirmBox* b = box.get();
    EXPECT_EQ(b->title(), "Confirm");
    EXPECT_TRUE(b->is_popup());
    h.app.push(std::move(box));
    h.paint(*b, 1000, 600);
    // A 420-wide box centred at x 290; its buttons sit 78 below the middle line c = 220.
    EXPECT_EQ(b->no_button, (Rect{290 + 420 - 280, 298, 290 + 420 - 160, 340}));
    EXPECT_EQ(b->yes_button, (Rect{290 + 420 - 148, 298, 290 + 420 - 28, 340}));
    EXPECT_FALSE(b->click(10, 10));
    EXPECT_TRUE(b->click(b->yes_button.left + 5, b->yes_button.top + 5));
    EXPECT_EQ(said, "yes");
    EXPECT_TRUE(h.app.screens.empty());
}

TEST(ConfirmBox, AnAnswerMayAskAgain)
{
    MenusHost h;
    int asked = 0;
    App* a = &h.app;
    std::function<void()> ask = [&] {
        ++asked;
        a->push(std::make_unique<classic::ConfirmBox>("Again?", asked < 3 ? ask : nullptr, nullptr, false));
    };
    ask();
    h.keys("yy");
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(h.app.screens.size(), 1u);
    h.keys("{ESC}");
    EXPECT_TRUE(h.app.screens.empty());
}

}
