// The Modern frame: the painted title bar (title, the pills of a Classic
// screen's side buttons, the date, the window buttons), the screens from the
// base screen up inside the content area, the calculator and the status
// toast. Everything clickable is registered as a hot zone while painting.
#include <algorithm>

#include "app/app.h"
#include "app/frames.h"
#include "app/painter.h"
#include "util/dates.h"

size_t base_screen_index(const App& app)
{
    // While a wait shows, the screens under it are not painted: they may read the books.
    for (size_t i = app.screens.size(); i-- > 0;)
        if (dynamic_cast<const WaitScreenBase*>(app.screens[i].get())) return i;
    for (size_t i = app.screens.size(); i-- > 0;)
        if (!app.screens[i]->is_popup()) return i;
    return 0;
}

void paint_window_buttons(App& app, Painter& p, int W)
{
    const Colour c = Palette::text_secondary;
    p.text(W - 138, 0, 44, 52, "\xE2\x80\x94", c, kFontBodyBold, 'c'); // em dash
    if (app.maximized) {
        p.frame(W - 76, 23, 9, 9, c);
        p.frame(W - 73, 20, 9, 9, c);
    } else {
        p.frame(W - 75, 21, 11, 11, c);
    }
    p.text(W - 46, 0, 44, 52, "\xE2\x9C\x95", c, kFontBodyBold, 'c'); // multiplication x
    app.hot_zones.push_back(HotZone{Rect{W - 138, 0, W - 94, 52}, "", "", kZoneMinimise});
    app.hot_zones.push_back(HotZone{Rect{W - 92, 0, W - 48, 52}, "", "", kZoneMaximise});
    app.hot_zones.push_back(HotZone{Rect{W - 46, 0, W, 52}, "", "", kZoneQuit});
}

void paint_status_toast(App& app, Painter& p, int width, int bottom)
{
    if (!app.status_visible()) return;
    const int tw = p.text_width(app.status_line.text, kFontBodyBold);
    const int w = std::min(tw + 48, width - 40);
    const int x = (width - w) / 2;
    const Colour fill = app.status_line.error ? Palette::error_bg : rgb(13, 27, 52);
    const Colour line = app.status_line.error ? Palette::error : rgb(13, 27, 52);
    const Colour text = app.status_line.error ? Palette::error : rgb(255, 255, 255);
    p.round_rect(x, bottom - 56, w, 38, 10, fill, line);
    p.text(x, bottom - 56, w, 38, app.status_line.text, text, kFontBodyBold, 'c');
}

void modern_frame_paint(App& app, plat::Canvas& canvas, int client_w, int client_h, int left)
{
    Painter p(canvas, app.scale, left);
    const int W = static_cast<int>(client_w / app.scale), H = static_cast<int>(client_h / app.scale);
    app.hot_zones.clear();
    p.fill(0, 0, W, H, Palette::page);

    Screen* base = app.screens.empty() ? nullptr : app.screens[base_screen_index(app)].get();
    p.fill(0, 0, W, 52, Palette::panel);
    p.hline(0, W, 51, Palette::border);

    const std::string title = !base || (!app.company_open && !base->is_modern()) ? std::string("Tamso ERP Modern")
                                                                                 : base->title();
    p.text(24, 0, W / 2, 52, title, Palette::text, kFontTitle, 'l');

    // A Classic screen shown in the Modern frame: the top screen's side buttons as pills.
    if (base && !base->is_modern()) {
        int x = p.text_width(title, kFontTitle) + 54;
        for (const KeyButton& b : app.screens.back()->side_buttons()) {
            if (!b.enabled || b.key_label.empty()) continue;
            const std::string pill = b.caption + "  " + b.key_label;
            const int w = p.text_width(pill, kFontSmall) + 24;
            if (x + w >= W - 519) break;
            p.round_rect(x, 12, w, 28, 14, Palette::soft, Palette::border);
            p.text(x, 12, w, 28, pill, Palette::accent_hover, kFontSmall, 'c');
            app.hot_zones.push_back(HotZone{Rect{x, 12, x + w, 40}, b.key_label, b.caption, b.vk, b.ctrl, b.alt, b.enabled});
            x += w + 8;
        }
    }

    paint_window_buttons(app, p, W);

    const std::string right = app.company_open ? "Today: " + fmt_date(app.books.today) : "Ctrl+Alt+T: Classic mode";
    const int tw = p.text_width(right, kFontSmall);
    p.text(W - 160 - (tw + 20), 0, tw + 20, 52, right, Palette::text_secondary, kFontSmall, 'l');

    const int B = app.calc.open ? H - 168 : H;
    app.content_w = W;
    app.content_h = B - 52;
    app.screen_w = W;

    if (base) {
        const Rect content{0, 52, W, B};
        for (size_t i = base_screen_index(app); i < app.screens.size(); ++i) {
            Painter::Clip clip(p, content);
            app.screens[i]->paint(p, content);
        }
    }

    if (app.calc.open) app.paint_calc(p, H - 168, W);
    paint_status_toast(app, p, W, B);
}
