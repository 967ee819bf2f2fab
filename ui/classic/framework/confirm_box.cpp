// The Classic question box: clicks on its two buttons, and its panel.
#include "ui/classic/framework/confirm_box.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "ui/classic/framework/menu_screen.h"

namespace classic {

// Draws the question box centred over a dimmed screen and turns clicks into answer keys. Painting
// records both button rectangles, and clicks and labelled points are tested against those, so they
// work only once the box has been painted. A hit becomes a typed y or n handed to key, so mouse
// and keyboard share one path.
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

bool ConfirmBox::labelled_point(const std::string& label, int& x, int& y) const
{
    const Rect* b = label == "Yes" ? &yes_button : label == "No" ? &no_button : nullptr;
    // A box not painted yet has zero-width buttons and yields no point.
    if (!b || b->width() <= 0) return false;
    x = (b->left + b->right) / 2;
    y = (b->top + b->bottom) / 2;
    return true;
}

// A 500 wide text gives 580, a 700 wide one stops at 640. The screen cap comes last and so beats
// the 420 minimum: a 400 wide screen gives 360.
int confirm_box_width(int text_w, int screen_w) { return std::min(std::clamp(text_w + 80, 420, 640), screen_w - 40); }

void ConfirmBox::paint(Painter& p, const Rect& r)
{
    p.dim(r.left, r.top, r.right, r.bottom);
    const int w = confirm_box_width(p.text_width(question, kFontHeading), r.width());
    const int x = (r.left + r.right - w) / 2;
    const int c = (r.top + r.bottom - 160) / 2;
    p.round_rect(x + 2, c - 16, w, 160, 12, kPopupShadow, kNoBorder);
    p.round_rect(x, c - 20, w, 160, 12, Palette::panel, Palette::border);
    p.wrap_text(x + 28, c + 6, w - 56, 24, 2, question, Palette::text, kFontHeading);

    no_button = Rect{x + w - 280, c + 78, x + w - 160, c + 120};
    yes_button = Rect{x + w - 148, c + 78, x + w - 28, c + 120};
    p.round_rect(no_button.left, no_button.top, 120, 42, 6, Palette::panel, Palette::border);
    p.text(no_button.left, no_button.top, 120, 42, "No", Palette::text, kFontBodyBold, 'c');
    p.round_rect(yes_button.left, yes_button.top, 120, 42, 6, Palette::accent, kNoBorder);
    p.text(yes_button.left, yes_button.top, 120, 42, "Yes", Palette::on_accent, kFontBodyBold, 'c');
    p.text(x + 28, c + 78, w - 320, 42, std::string("Enter = Yes   Esc = ") + (esc_is_yes ? "Yes" : "No"),
           Palette::text_muted, kFontSmall, 'l');
}

}
