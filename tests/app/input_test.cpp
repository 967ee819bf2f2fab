// Key presses and typed characters as the screens receive them.
#include <gtest/gtest.h>

#include "app/input.h"

namespace {

// Checks the two halves of keyboard input against each other: translate_key_down picks a route for
// a pressed key, and translate_char turns a typed code point into zero, one or two Key values. A
// plain printing key is swallowed on the way down because its character arrives separately, while
// Ctrl or Alt combinations and navigation keys are dispatched as key presses. Both tests pass the
// modifier state as arguments, so no window is needed and the cases share no state.
struct DownCase {
    const char* what;
    int vk;
    bool ctrl, alt, shift;
    KeyRoute route;
    Key key;  // when dispatched
};

// Builds the expected key for a dispatched row; ch keeps its default, so the comparison also
// expects no character on a key press.
Key K(int32_t vk, bool ctrl = false, bool alt = false, bool shift = false)
{
    Key k;
    k.vk = vk;
    k.ctrl = ctrl;
    k.alt = alt;
    k.shift = shift;
    return k;
}

TEST(Input, KeyDownTable)
{
    // Ctrl+Alt together has two outcomes: T is taken as the mode switch, while Q is treated as
    // AltGr and dispatched with both flags cleared, hence K('Q') and not K('Q', true, true).
    const DownCase cases[] = {
        {"letter alone", 'A', false, false, false, KeyRoute::Swallow, {}},
        {"shift+letter", 'A', false, false, true, KeyRoute::Swallow, {}},
        {"digit", '5', false, false, false, KeyRoute::Swallow, {}},
        {"space", VK_SPACE, false, false, false, KeyRoute::Swallow, {}},
        {"numpad digit", 0x61, false, false, false, KeyRoute::Swallow, {}},
        {"oem comma", 0xBC, false, false, false, KeyRoute::Swallow, {}},
        {"oem 102", 0xE2, false, false, false, KeyRoute::Swallow, {}},
        {"ctrl+a", 'A', true, false, false, KeyRoute::Dispatch, K('A', true)},
        {"ctrl+shift+a", 'A', true, false, true, KeyRoute::Dispatch, K('A', true, false, true)},
        {"alt+k", 'K', false, true, false, KeyRoute::Dispatch, K('K', false, true)},
        {"alt+digit", '2', false, true, false, KeyRoute::Dispatch, K('2', false, true)},
        {"ctrl+alt+t", 'T', true, true, false, KeyRoute::ModeSwitch, {}},
        {"altgr (ctrl+alt+q)", 'Q', true, true, false, KeyRoute::Dispatch, K('Q')},
        {"alt+f4", VK_F4, false, true, false, KeyRoute::CloseWindow, {}},
        {"f4", VK_F4, false, false, false, KeyRoute::Dispatch, K(VK_F4)},
        {"f1", VK_F1, false, false, false, KeyRoute::Dispatch, K(VK_F1)},
        {"f10", VK_F10, false, false, false, KeyRoute::Dispatch, K(VK_F10)},
        {"f12 ctrl", VK_F12, true, false, false, KeyRoute::Dispatch, K(VK_F12, true)},
        {"enter", VK_RETURN, false, false, false, KeyRoute::Dispatch, K(VK_RETURN)},
        {"esc", VK_ESCAPE, false, false, false, KeyRoute::Dispatch, K(VK_ESCAPE)},
        {"shift+tab", VK_TAB, false, false, true, KeyRoute::Dispatch, K(VK_TAB, false, false, true)},
        {"backspace", VK_BACK, false, false, false, KeyRoute::Dispatch, K(VK_BACK)},
        {"delete", VK_DELETE, false, false, false, KeyRoute::Dispatch, K(VK_DELETE)},
        {"home", VK_HOME, false, false, false, KeyRoute::Dispatch, K(VK_HOME)},
        {"end", VK_END, false, false, false, KeyRoute::Dispatch, K(VK_END)},
        {"pgup", VK_PRIOR, false, false, false, KeyRoute::Dispatch, K(VK_PRIOR)},
        {"pgdn", VK_NEXT, false, false, false, KeyRoute::Dispatch, K(VK_NEXT)},
        {"shift+down", VK_DOWN, false, false, true, KeyRoute::Dispatch, K(VK_DOWN, false, false, true)},
        {"left", VK_LEFT, false, false, false, KeyRoute::Dispatch, K(VK_LEFT)},
        {"shift alone", VK_SHIFT, false, false, true, KeyRoute::Swallow, {}},
        {"ctrl alone", VK_CONTROL, true, false, false, KeyRoute::Swallow, {}},
        {"alt alone", VK_MENU, false, true, false, KeyRoute::Swallow, {}},
    };
    for (const DownCase& c : cases) {
        KeyDecision d = translate_key_down(c.vk, c.ctrl, c.alt, c.shift);
        EXPECT_EQ(d.route, c.route) << c.what;
        // Other routes carry no meaningful key, so their {} entries are placeholders and are not
        // compared.
        if (c.route == KeyRoute::Dispatch) {
            EXPECT_EQ(d.key, c.key) << c.what;
        }
    }
}

TEST(Input, Characters)
{
    auto one = [](char32_t c, bool ctrl = false, bool alt = false) { return translate_char(c, ctrl, alt); };
    Key a;
    a.ch = 'A';
    EXPECT_EQ(one('A'), std::vector<Key>{a});                // Shift+A arrives only as 'A'
    EXPECT_TRUE(one('a', true).empty());                      // Ctrl+letter: the key carries it
    // Dropped for its value alone, since the Ctrl flag is false here.
    EXPECT_TRUE(one(0x01).empty());                           // control characters
    EXPECT_TRUE(one(0x7F).empty());
    // Enter is already dispatched as VK_RETURN on key down; passing 0x0D as well would give two
    // keys for one press.
    EXPECT_TRUE(one(0x0D).empty());
    Key at;
    at.ch = '@';
    // Ctrl alone suppresses a character, but Ctrl with Alt lets it through, without modifiers on
    // the resulting key.
    EXPECT_EQ(one('@', true, true), std::vector<Key>{at});   // AltGr character
    Key rupee;
    rupee.ch = u'\u20B9';
    EXPECT_EQ(one(0x20B9), std::vector<Key>{rupee});
    // Above 0xFFFF a code point needs a UTF-16 surrogate pair: 0x1F600 - 0x10000 = 0xF600, whose
    // upper bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
    std::vector<Key> pair = one(0x1F600);
    // Must stop the test on a wrong size, because the next lines index both elements.
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0].ch, 0xD83D);
    EXPECT_EQ(pair[1].ch, 0xDE00);
}

}
