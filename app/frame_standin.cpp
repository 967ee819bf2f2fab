// FIXME: plain stand-ins for the Classic and Modern frames, until the real
// frames are built: a title bar with the window buttons (and their hot
// zones), the screens from the base screen up in the content area, and the
// status toast. The Classic one adds the product mark at the left.
#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "util/dates.h"

namespace {

// The topmost screen that is not a pop-up (the bottom one when all are).
size_t base_index(const App& app)
{
    // The test reads i before lowering it, so the unsigned index stops after 0 instead of
    // wrapping. With home, a report and a pop-up on the stack, index 2 is skipped and 1 returned.
    for (size_t i = app.screens.size(); i-- > 0;)
        if (!app.screens[i]->is_popup()) return i;
    return 0;
}

// Each hot zone starts where its glyph's box starts, so the two must move together. The close zone
// runs on to W, past its 44-unit box, so the window's very edge still closes it.
void window_buttons(App& app, Painter& p, int W)
{
    Colour c = Palette::text_secondary;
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

// Painting runs from the base upwards, so a pop-up lands over the screen it belongs to; whatever
// lies below the base is not painted.
void paint_screens(App& app, Painter& p, const Rect& content)
{
    if (app.screens.empty()) return;
    for (size_t i = base_index(app); i < app.screens.size(); ++i) {
        Painter::Clip clip(p, content);
        app.screens[i]->paint(p, content);
    }
}

void status_toast(App& app, Painter& p, int width, int bottom)
{
    if (!app.status_visible()) return;
    int tw = p.text_width(app.status_text, kFontBodyBold);
    // The box leaves 24 units on either side of the text, but keeps 20 clear at both edges when
    // space is short. Text of 300 in a width of 800 gives w 348 and x 226; in a width of 300 it
    // gives 260 and 20.
    int w = std::min(tw + 48, width - 40);
    int x = (width - w) / 2;
    Colour fill = app.status_error ? Palette::error_bg : rgb(13, 27, 52);
    Colour line = app.status_error ? Palette::error : rgb(13, 27, 52);
    Colour text = app.status_error ? Palette::error : rgb(255, 255, 255);
    p.round_rect(x, bottom - 56, w, 38, 10, fill, line);
    p.text(x, bottom - 56, w, 38, app.status_text, text, kFontBodyBold, 'c');
}

}

void modern_frame_paint(App& app, plat::Canvas& canvas, int client_w, int client_h, int left)
{
    Painter p(canvas, app.scale, left);
    // Layout is in unscaled units: 1920 pixels at scale 1.5 make W 1280.
    int W = static_cast<int>(client_w / app.scale), H = static_cast<int>(client_h / app.scale);
    // Painting adds the zones again, so without this the old ones would pile up and stay clickable
    // where nothing is drawn.
    app.hot_zones.clear();
    p.fill(0, 0, W, H, Palette::page);
    Screen* base = app.screens.empty() ? nullptr : app.screens[base_index(app)].get();
    p.fill(0, 0, W, 52, Palette::panel);
    p.hline(0, W, 51, Palette::border);
    // With no company open, a Classic base screen's own title gives way to the product name; a
    // Modern one keeps its title.
    std::string title =
        !base || (!app.company_open && !base->is_modern()) ? std::string("Tamso ERP Modern") : base->title();
    p.text(24, 0, W / 2, 52, title, Palette::text, kFontTitle, 'l');
    window_buttons(app, p, W);
    std::string right = app.company_open ? "Today: " + fmt_date(app.books.today) : "Ctrl+Alt+T: Classic mode";
    int tw = p.text_width(right, kFontSmall);
    p.text(W - 160 - (tw + 20), 0, tw + 20, 52, right, Palette::text_secondary, kFontSmall, 'l');
    // The open calculator takes the bottom 168 units. With H 720, B is 552 and the content height
    // 500; the toast moves up too, as it hangs from B.
    int B = app.calc_open ? H - 168 : H;
    app.content_w = W;
    app.content_h = B - 52;
    app.screen_w = W;
    paint_screens(app, p, Rect{0, 52, W, B});
    if (app.calc_open) app.paint_calc(p, H - 168, W);
    status_toast(app, p, W, B);
}

void classic_frame_paint(App& app, plat::Canvas& canvas, int client_w, int client_h)
{
    Painter p(canvas, app.scale);
    int W = static_cast<int>(client_w / app.scale), H = static_cast<int>(client_h / app.scale);
    app.hot_zones.clear();
    p.fill(0, 0, W, H, Palette::page);
    Screen* base = app.screens.empty() ? nullptr : app.screens[base_index(app)].get();
    p.fill(0, 0, W, 52, Palette::panel);
    p.hline(0, W, 51, Palette::border);
    p.round_rect(14, 10, 32, 32, 8, Palette::soft);
    p.image(17, 15, 0, 22, app.dark ? "LOGOD" : "LOGOC");
    p.text(54, 6, 120, 22, "Tamso ERP", Palette::accent, kFontHeading, 'l');
    p.text(54, 27, 120, 18, "Classic mode", rgb(217, 138, 11), kFontSmallBold, 'l');
    p.vline(168, 12, 40, Palette::border);
    std::string title = base ? base->title() : "";
    // A long title is held to W / 2 - 120, so at W 1280 it gets 520 units and ends at 700.
    int tb = std::min(p.text_width(title, kFontTitle) + 4, W / 2 - 120);
    p.text(180, 0, tb, 52, title, Palette::text, kFontTitle, 'l');
    window_buttons(app, p, W);
    // The calculator strip is 204 units here, and paint_calc below must start at the same height.
    // With H 720, B is 516 and the content height 464.
    int B = app.calc_open ? H - 204 : H;
    app.content_w = W;
    app.content_h = B - 52;
    app.screen_w = W - 2;
    paint_screens(app, p, Rect{0, 52, W, B});
    if (app.calc_open) app.paint_calc(p, H - 204, W);
    status_toast(app, p, W, B);
}
