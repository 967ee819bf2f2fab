// The wait box: an amber band over a small panel, the message with running dots over the
// line that says why the wait may last, both wrapped to the window's width, and a stoppable
// wait's count under them.
#include "ui/classic/framework/wait_screen.h"

#include <algorithm>

#include "app/painter.h"
#include "platform/clock.h"

namespace {

constexpr int kWidest = 560;   // the box's width where the window allows it
constexpr int kMargin = 20;    // inside the box, each side
constexpr int kMostLines = 6;  // of each text; the last takes what is left

std::vector<std::string> wrapped(Painter& p, const std::string& text, int width, int font)
{
    return wrap_lines(text, kMostLines, [&](const std::string& s) { return p.text_width(s, font) <= width; });
}

}

std::string WaitScreen::line(uint64_t now) const
{
    const uint64_t dots = now >= start ? ((now - start) / 400) % 4 : 0;
    return message + std::string(size_t(dots), '.');
}

WaitScreen::Layout WaitScreen::layout(Painter& p, const Rect& r, uint64_t now) const
{
    Layout out;
    out.width = std::clamp(r.width() - 40, 200, kWidest);
    const int inner = out.width - 2 * kMargin;
    // Wrapped with all three dots, so the lines stay put while the dots run.
    out.message = wrapped(p, message + "...", inner, kFontHeading);
    if (!out.message.empty()) {
        std::string& last = out.message.back();
        last.resize(last.size() - 3);
        const uint64_t dots = now >= start ? ((now - start) / 400) % 4 : 0;
        last += std::string(size_t(dots), '.');
    }
    out.detail = wrapped(p, detail, inner, kFontSmall);
    out.count = progress_text();
    out.height = 18 + 26 * int(out.message.size()) + 6 + 22 * int(out.detail.size()) + (out.count.empty() ? 0 : 26) + 14;
    return out;
}

void WaitScreen::paint(Painter& p, const Rect& r)
{
    const Layout l = layout(p, r, plat::tick_ms());
    const int x = r.left + (r.width() - l.width) / 2;
    const int top = r.top + std::max(0, std::min(120, (r.height() - l.height) / 2));
    p.fill(x + 3, top + 3, l.width, l.height, Palette::shadow);
    p.fill(x, top, l.width, l.height, Palette::panel);
    p.frame(x, top, l.width, l.height, Palette::accent);
    p.fill(x, top, l.width, 4, Palette::busy);
    int y = top + 18;
    for (const std::string& s : l.message) {
        p.text(x + kMargin, y, l.width - 2 * kMargin, 26, s, Palette::text, kFontHeading, 'c');
        y += 26;
    }
    y += 6;
    for (const std::string& s : l.detail) {
        p.text(x + kMargin, y, l.width - 2 * kMargin, 22, s, Palette::text_secondary, kFontSmall, 'c');
        y += 22;
    }
    if (!l.count.empty()) p.text(x + kMargin, y + 4, l.width - 2 * kMargin, 22, l.count, Palette::text, kFontSmall, 'c');
}
