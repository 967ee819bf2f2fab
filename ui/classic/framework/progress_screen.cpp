// The Classic progress box: the count, bar and estimate of a step job.
#include "ui/classic/framework/progress_screen.h"

#include <algorithm>

#include "app/painter.h"
#include "platform/clock.h"

// Draws the progress box afresh from the job's current state at each paint. paint takes the clock
// reading and hands it to estimate_text, which works out the time left from the average pace so
// far, and hint_text supplies the bottom line.
std::string ProgressScreen::estimate_text(uint64_t now) const
{
    // The comparison keeps the unsigned subtraction from wrapping when now is not after start.
    const double s = now > start ? double(now - start) / 1000.0 : 0.0;
    // No estimate is given in the first 0.3 seconds or once the work is complete. The test on done
    // also keeps the division below away from zero.
    if (state.done <= 0 || state.done >= state.total || s <= 0.3) return {};
    // Average time per step times the steps left, rounded to the nearest second: 20 of 100 steps
    // in 30 seconds gives 1.5 * 80 = 120, shown as "2 min 0 sec left".
    const int64_t left = static_cast<int64_t>(s / state.done * (state.total - state.done) + 0.5);
    std::string est = left > 59 ? std::to_string(left / 60) + " min " + std::to_string(left % 60) + " sec left"
                                : std::to_string(std::max<int64_t>(left, 1)) + " sec left";
    return est + "   (" + std::to_string(static_cast<int64_t>(s)) + " sec so far)";
}

std::string ProgressScreen::hint_text() const
{
    return state.text.empty() ? std::string("Esc: stop") : state.text + "      Esc: stop";
}

void ProgressScreen::paint(Painter& p, const Rect& r)
{
    const int x = r.left + (r.width() - 560) / 2;
    // The box sits 60 above the middle but at least 40 below the top edge.
    const int y = r.top + std::max(40, (r.height() - 150) / 2 - 60);
    p.fill(x + 4, y + 4, 560, 150, Palette::shadow);
    p.fill(x, y, 560, 150, Palette::panel);
    p.frame(x, y, 560, 150, Palette::accent);
    p.fill(x, y, 560, 3, Palette::accent);
    p.text(x + 24, y + 14, 512, 26, title_text, Palette::accent_hover, kFontHeading, 'l');

    p.fill(x + 24, y + 52, 512, 18, Palette::soft);
    p.frame(x + 24, y + 52, 512, 18, Palette::border);
    if (state.total >= 1) {
        const double f = double(state.done) / state.total;
        if (f > 0) {
            // The bar is 510 wide to stay inside the one-pixel frame. Any progress shows at least
            // 2 pixels, and a count past the total is held at full width.
            const int w = f >= 1 ? 510 : std::max(2, static_cast<int>(510 * f));
            p.fill(x + 25, y + 53, w, 16, Palette::accent_border);
        }
    }
    p.text(x + 24, y + 76, 256, 20, count_text(), Palette::text, kFontBodyBold, 'l');
    const std::string est = estimate_text(plat::tick_ms());
    if (!est.empty()) p.text(x + 280, y + 76, 256, 20, est, Palette::text_secondary, kFontSmall, 'r');
    p.text(x + 24, y + 102, 512, 20, hint_text(), Palette::text_secondary, kFontSmall, 'l');
}
