// The question box: answers, clicks on its two buttons, and its panel.
#include "ui/classic/confirm_box.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "ui/classic/menu_screen.h"

namespace classic {

// Characters are judged first, and any character other than Y or N ends the matter, so the
// virtual-key tests below see only keys that carry no character. Enter, Backspace and Esc count
// only without Ctrl and Alt.
Answer confirm_answer(const Key& k, bool esc_is_yes)
{
    if (k.ch == u'y' || k.ch == u'Y') return Answer::Yes;
    if (k.ch == u'n' || k.ch == u'N') return Answer::No;
    if (k.ch != 0) return Answer::None;
    const bool plain = !k.ctrl && !k.alt;
    if (k.vk == VK_RETURN && plain) return Answer::Yes;
    if (k.vk == 'A' && k.ctrl && !k.alt) return Answer::Yes;
    if (k.vk == VK_BACK && plain) return Answer::No;
    if (k.vk == VK_ESCAPE && plain) return esc_is_yes ? Answer::Yes : Answer::No;
    return Answer::None;
}

ConfirmBox::ConfirmBox(std::string q, std::function<void()> y, std::function<void()> n, bool esc)
    : question(std::move(q)), yes(std::move(y)), no(std::move(n)), esc_is_yes(esc)
{
}

bool ConfirmBox::key(const Key& k)
{
    const Answer a = confirm_answer(k, esc_is_yes);
    // True is returned for a key that answers nothing as well, so the box swallows it.
    if (a == Answer::None) return true;
    // The action is copied before the pop, so that nothing after it needs a member of a box that
    // may be gone.
    std::function<void()> action = a == Answer::Yes ? yes : no;
    app->pop();
    if (action) action();
    return true;
}

// A click is turned into the matching letter and takes the same path as the keyboard. The
// rectangles come from the last paint; a click outside both leaves the box open.
bool ConfirmBox::click(int x, int y)
{
    Key k;
    if (yes_button.contains(x, y))
        k.ch = u'y';
    else if (no_button.contains(x, y))
        k.ch = u'n';
    else
        return false;
    return key(k);
}

// The screen limit is applied last and wins over the minimum of 420. Text 300 wide gives 420 and
// text 500 gives 580, but on a screen 400 wide the box is at most 360.
int confirm_box_width(int text_w, int screen_w) { return std::min(std::clamp(text_w + 80, 420, 640), screen_w - 40); }

void ConfirmBox::paint(Painter& p, const Rect& r)
{
    p.dim(r.left, r.top, r.right, r.bottom);
    const int w = confirm_box_width(p.text_width(question, kFontHeading), r.width());
    const int x = (r.left + r.right - w) / 2;
    const int c = (r.top + r.bottom - 160) / 2;
    // The shadow goes first, offset by 2 and 4, so that the panel covers all but its edge.
    p.round_rect(x + 2, c - 16, w, 160, 12, kPopupShadow, kNoBorder);
    p.round_rect(x, c - 20, w, 160, 12, Palette::panel, Palette::border);
    p.wrap_text(x + 28, c + 6, w - 56, 24, 2, question, Palette::text, kFontHeading);

    // click tests these same rectangles, so the drawing below must keep to their size of 120 by
    // 42.
    no_button = Rect{x + w - 280, c + 78, x + w - 160, c + 120};
    yes_button = Rect{x + w - 148, c + 78, x + w - 28, c + 120};
    p.round_rect(no_button.left, no_button.top, 120, 42, 6, Palette::panel, Palette::border);
    p.text(no_button.left, no_button.top, 120, 42, "No", Palette::text, kFontBodyBold, 'c');
    p.round_rect(yes_button.left, yes_button.top, 120, 42, 6, Palette::accent, kNoBorder);
    p.text(yes_button.left, yes_button.top, 120, 42, "Yes", Palette::on_accent, kFontBodyBold, 'c');
    // The hint's width of w - 320 ends it 12 short of the No button.
    p.text(x + 28, c + 78, w - 320, 42, std::string("Enter = Yes   Esc = ") + (esc_is_yes ? "Yes" : "No"),
           Palette::text_muted, kFontSmall, 'l');
}

}
