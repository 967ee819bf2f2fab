// The Classic frame: a header with the product mark, the base screen's title,
// the period and date and the company pill; a button panel down the right
// side with the top screen's side buttons over a fixed set of global
// buttons; a key bar along the bottom; and the content area, where ordinary
// Classic screens sit on a rounded card. Every button and key-bar pill is a
// hot zone, so a mouse user can press every key a keyboard user presses.
#include <algorithm>

#include "app/app.h"
#include "app/frames.h"
#include "app/painter.h"
#include "util/dates.h"
#include "util/text.h"

namespace {

constexpr int kPanelW = 212;

bool separator(const KeyButton& b) { return b.key_label.empty() && b.caption.empty(); }

bool mouse_in(const App& app, int x0, int x1, int y0, int y1)
{
    return app.mouse_x >= x0 && app.mouse_x < x1 && app.mouse_y >= y0 && app.mouse_y < y1;
}

// One button of the panel at y with row height h; y advances by h.
void paint_side_button(App& app, Painter& p, const KeyButton& b, int panel_x, int& y, int h)
{
    const int bx = panel_x + 10;
    const bool hovered = mouse_in(app, bx, panel_x + 202, y, y + h - 4);
    if (!b.enabled)
        p.round_rect(bx, y, 192, h - 4, 7, Palette::page);
    else if (hovered)
        p.round_rect(bx, y, 192, h - 4, 7, Palette::soft, Palette::accent_border);
    else
        p.round_rect(bx, y, 192, h - 4, 7, Palette::panel, Palette::border);
    const int lw = p.text_width(b.key_label, kFontSmallBold);
    p.text(panel_x + 20, y, lw + 2, h - 4, b.key_label, b.enabled ? accent_ink() : Palette::text_muted,
           kFontSmallBold, 'l');
    p.text(panel_x + lw + 28, y, 166 - lw, h - 4, b.caption, b.enabled ? Palette::text : Palette::text_muted,
           kFontSmall, 'l');
    if (b.enabled)
        app.hot_zones.push_back(
            HotZone{Rect{bx, y, panel_x + 202, y + h - 4}, b.key_label, b.caption, b.vk, b.ctrl, b.alt, b.enabled});
    y += h;
}

void paint_header(App& app, Painter& p, int W, Screen* base, int& tb)
{
    p.fill(0, 0, W, 52, Palette::panel);
    p.hline(0, W, 51, Palette::border);
    p.round_rect(14, 10, 32, 32, 8, Palette::soft);
    p.image(17, 15, 0, 22, app.settings.dark ? "LOGOD" : "LOGOC");
    p.text(54, 6, 120, 22, "Tamso ERP", accent_ink(), kFontHeading, 'l');
    p.text(54, 27, 120, 18, "Classic mode", mode_amber(), kFontSmallBold, 'l');
    p.vline(168, 12, 40, Palette::border);

    const std::string title = base ? base->title() : "";
    tb = std::min(p.text_width(title, kFontTitle) + 4, W / 2 - 120);
    p.text(180, 0, tb, 52, title, Palette::text, kFontTitle, 'l');

    paint_window_buttons(app, p, W);

    if (!app.company_open) return;
    int x = W - 160;
    const std::string period = fmt_date(app.from) + " to " + fmt_date(app.to) + "   |   " + fmt_date(app.books.today);
    const int tw = p.text_width(period, kFontSmall);
    x -= tw + 8;
    p.text(x, 0, tw + 8, 52, period, Palette::text_secondary, kFontSmall, 'l');

    // The company's name, with its GSTIN where both fit; in a narrow window the name alone,
    // cut to the room left, rather than no name at all.
    std::string pill = app.books.info.name;
    const std::string gstin = trim(app.books.info.gstin);
    if (!gstin.empty()) pill += "  \xC2\xB7  " + gstin;
    const int room = x - 12 - (tb + 200);
    int pw = std::min(p.text_width(pill, kFontSmallBold) + 28, 360);
    if (pw >= room && !gstin.empty()) {
        pill = app.books.info.name;
        pw = std::min(p.text_width(pill, kFontSmallBold) + 28, 360);
    }
    pw = std::min(pw, room - 1);
    if (pw >= 120) {
        x -= pw + 12;
        p.round_rect(x, 13, pw, 26, 13, Palette::soft, Palette::border);
        p.text(x + 14, 13, pw - 24, 26, pill, Palette::accent_hover, kFontSmallBold, 'l');
    }
}

void paint_panel(App& app, Painter& p, int W, int H, Screen* top)
{
    const int panel_x = W - kPanelW;
    p.vline(panel_x, 52, H - 36, Palette::border);

    std::vector<KeyButton> side = top ? top->side_buttons() : std::vector<KeyButton>{};
    while (!side.empty() && separator(side.back())) side.pop_back();
    const std::vector<KeyButton> global = classic_global_buttons(app, side);

    // Rows are 21 to 32 high with 10 units between groups and 28 for the global
    // buttons; in a short window they pack down to 14, 4 and 20 so that every
    // button stays above the key bar.
    const int globals = static_cast<int>(global.size());
    int gh = 28, sep = 10, y0 = 72;
    if (!side.empty()) {
        const int seps = static_cast<int>(std::count_if(side.begin(), side.end(), separator));
        const int rows = std::max(static_cast<int>(side.size()) - seps, 1);
        int slack = 126;
        if (21 * rows + 10 * seps + 28 * globals + slack > H) {
            sep = 4;
            gh = 20;
            slack = 120;
        }
        int h = (H - gh * globals - slack - sep * seps) / rows;
        h = std::clamp(h, sep == 10 ? 21 : 14, 32);
        int y = 62;
        for (const KeyButton& b : side) {
            if (separator(b))
                y += sep;
            else
                paint_side_button(app, p, b, panel_x, y, h);
        }
        y0 = y + 10;
    }
    int y = std::max(H - 46 - gh * globals, y0);
    p.hline(panel_x + 16, W - 16, y - 6, Palette::border);
    for (const KeyButton& b : global) paint_side_button(app, p, b, panel_x, y, gh);
}

}

std::vector<KeyButton> classic_global_buttons(const App& app, const std::vector<KeyButton>& side)
{
    std::vector<KeyButton> g;
    if (app.company_open) g.push_back({"Alt+F1", app.home_below() ? "Exit Company" : "Detailed", VK_F1, false, true, true});
    g.push_back({"Alt+K", "Company", 'K', false, true, true});
    g.push_back({"Alt+Y", "Data", 'Y', false, true, true});
    g.push_back({"Ctrl+N", "Calculator", 'N', true, false, true});
    g.push_back({"F1", "Help", VK_F1, false, false, true});
    std::erase_if(g, [&side](const KeyButton& b) {
        return std::any_of(side.begin(), side.end(), [&b](const KeyButton& s) { return s.key_label == b.key_label; });
    });
    return g;
}

void paint_classic_key_bar(App& app, Painter& p, int W, int H, Screen* top)
{
    p.fill(0, H - 36, W, 36, Palette::panel);
    p.hline(0, W, H - 36, Palette::border);
    if (!top) return;
    int x = 12;
    for (const KeyButton& b : top->key_bar()) {
        const int lw = p.text_width(b.key_label, kFontSmallBold);
        const int w = lw + p.text_width("  " + b.caption, kFontSmall);
        if (x + w + 26 >= W - 11) break;
        const bool hovered = mouse_in(app, x, x + w + 26, H - 31, H - 5);
        p.round_rect(x, H - 31, w + 26, 26, 13, hovered ? Palette::hover : Palette::soft, Palette::border);
        p.text(x + 12, H - 31, lw + 2, 26, b.key_label, accent_ink(), kFontSmallBold, 'l');
        p.text(x + lw + 16, H - 31, w + 2 - lw, 26, b.caption, Palette::text, kFontSmall, 'l');
        app.hot_zones.push_back(
            HotZone{Rect{x, H - 31, x + w + 26, H - 5}, b.key_label, b.caption, b.vk, b.ctrl, b.alt, b.enabled});
        x += w + 34;
    }
}

void classic_frame_paint(App& app, plat::Canvas& canvas, int client_w, int client_h)
{
    Painter p(canvas, app.scale);
    const int W = static_cast<int>(client_w / app.scale), H = static_cast<int>(client_h / app.scale);
    const int panel_x = W - kPanelW;
    app.hot_zones.clear();
    p.fill(0, 0, W, H, Palette::page);

    const size_t base_at = app.screens.empty() ? 0 : base_screen_index(app);
    Screen* base = app.screens.empty() ? nullptr : app.screens[base_at].get();
    Screen* top = app.top();

    int tb = 0;
    paint_header(app, p, W, base, tb);
    paint_panel(app, p, W, H, top);
    paint_classic_key_bar(app, p, W, H, top);

    const int B = app.calc.open ? H - 204 : H - 36;
    const bool card = base && !base->modern_frame() && !base->is_modern();
    if (base) {
        if (card) {
            p.round_rect(10, 66, panel_x - 20, B - 76, 12, Palette::shadow);
            p.round_rect(8, 62, panel_x - 16, B - 74, 12, Palette::panel, Palette::border);
            app.screen_x = 16;
            app.content_w = panel_x - 32;
            app.content_h = B - 84;
            app.screen_w = W - 18;
        } else {
            app.content_w = panel_x;
            app.content_h = B - 52;
            app.screen_w = W - 2;
        }
        // On the card the screens' origin moves right by 16 units.
        const int shift = card ? p.px(16) : 0;
        plat::Canvas::State keep(canvas);
        canvas.translate(shift, 0);
        Painter sp(canvas, app.scale, shift);
        const Rect content = card ? Rect{0, 68, panel_x - 32, B - 16} : Rect{0, 52, panel_x, B};
        const Rect clip{0, content.top, app.screen_w, content.bottom};
        // A pop-up over a card is given the whole area left of the panel; its
        // pick list may stand over the panel.
        const Rect popup_area{-16, 52, panel_x - 16, B};
        const Rect popup_clip{-16, 52, app.screen_w, B};
        for (size_t i = base_at; i < app.screens.size(); ++i) {
            const bool over_card = card && i > base_at;
            Painter::Clip c(sp, over_card ? popup_clip : clip);
            app.screens[i]->paint(sp, over_card ? popup_area : content);
        }
    } else {
        app.content_w = panel_x;
        app.content_h = B - 52;
        app.screen_w = W - 2;
    }

    if (app.calc.open) app.paint_calc(p, H - 204, panel_x);
    paint_status_toast(app, p, panel_x, B);
}
