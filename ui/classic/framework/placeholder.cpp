// FIXME: see placeholder.h.
#include "ui/classic/framework/placeholder.h"

#include "app/app.h"
#include "app/painter.h"

// Fills its area with a heading and one line of text, and pops itself on Esc or Ctrl+Q.
// make_placeholder returns it as a plain Screen, so a caller needs no knowledge of the class.
void PlaceholderScreen::paint(Painter& p, const Rect& r)
{
    p.fill(r.left, r.top, r.width(), r.height(), Palette::panel);
    p.text(r.left + 24, r.top + 16, r.width() - 48, 28, m_title, Palette::accent_hover, kFontHeading, 'l');
    p.text(r.left + 24, r.top + 50, r.width() - 48, 22, m_line, Palette::text_secondary, kFontBody, 'l');
}

bool PlaceholderScreen::key(const Key& k)
{
    const bool esc = k.ch == 0 && k.vk == VK_ESCAPE && !k.ctrl && !k.alt;
    const bool quit = k.ch == 0 && k.vk == 'Q' && k.ctrl && !k.alt;
    // Other keys are reported as not handled, which leaves them to whoever passed the key in.
    if (!esc && !quit) return false;
    app->pop();
    return true;
}

std::vector<KeyButton> PlaceholderScreen::key_bar() const { return {KeyButton{"Esc", "Back", VK_ESCAPE}}; }

std::unique_ptr<Screen> make_placeholder(const std::string& title, const std::string& line, bool modern)
{
    return std::make_unique<PlaceholderScreen>(title, line, modern);
}
