// The wait box: an amber band over a small panel, the message with running dots.
#include "ui/classic/framework/wait_screen.h"

#include "app/painter.h"
#include "platform/clock.h"

std::string WaitScreen::line(uint64_t now) const
{
    const uint64_t dots = now >= start ? ((now - start) / 400) % 4 : 0;
    return message + std::string(size_t(dots), '.');
}

void WaitScreen::paint(Painter& p, const Rect& r)
{
    const int x = r.left + (r.width() - 460) / 2;
    p.fill(x + 3, r.top + 123, 460, 90, Palette::shadow);
    p.fill(x, r.top + 120, 460, 90, Palette::panel);
    p.frame(x, r.top + 120, 460, 90, Palette::accent);
    p.fill(x, r.top + 120, 460, 4, Palette::busy);
    p.text(x, r.top + 138, 460, 26, line(plat::tick_ms()), Palette::text, kFontHeading, 'c');
    p.text(x, r.top + 170, 460, 22, "Working online - this can take a moment", Palette::text_secondary, kFontSmall,
           'c');
}
