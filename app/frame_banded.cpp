// The earlier arrangement of the Classic frame, kept beside the current one
// and called by nothing: a header band 32 units high with the logo, the
// window buttons and the period; a second band 24 units high in the accent
// colour with the base screen's title, the company and its GSTIN, and an Esc
// zone; a right panel 196 units wide of flat buttons whose key labels end in
// ":"; the key bar; and the status line as a filled, outlined rectangle.
#include <algorithm>

#include "app/app.h"
#include "app/frames.h"
#include "app/painter.h"
#include "util/dates.h"
#include "util/text.h"

namespace {

constexpr int kPanelW = 196;
constexpr int kBand1 = 32;  // the header band
constexpr int kBand2 = 24;  // the title band under it
// 32 + 24 = 56: the button panel and the screens' content both start here.
constexpr int kTop = kBand1 + kBand2;

// An entry with neither key label nor caption is a gap: button_panel adds 8 units for it and drops
// those at the end of the list.
bool separator(const KeyButton& b) { return b.key_label.empty() && b.caption.empty(); }

bool mouse_in(const App& app, int x0, int x1, int y0, int y1)
{
    // The right and bottom edges are excluded, so two areas that share an edge never both contain
    // the mouse.
    return app.mouse_x >= x0 && app.mouse_x < x1 && app.mouse_y >= y0 && app.mouse_y < y1;
}

// Three cells of 36 units, counted back from the right edge; each zone must match the symbol drawn
// in its cell. The middle one shows two overlapping squares while the window is maximised, else
// one.
void window_buttons(App& app, Painter& p, int W)
{
    const Colour c = Palette::header_rule;
    p.text(W - 108, 0, 36, kBand1, "\xE2\x80\x94", c, kFontBodyBold, 'c');  // em dash
    if (app.maximized) {
        p.frame(W - 59, 13, 8, 8, c);
        p.frame(W - 56, 10, 8, 8, c);
    } else {
        p.frame(W - 59, 11, 10, 10, c);
    }
    p.text(W - 36, 0, 36, kBand1, "\xE2\x9C\x95", c, kFontBodyBold, 'c');  // multiplication x
    app.hot_zones.push_back(HotZone{Rect{W - 108, 0, W - 72, kBand1}, "", "", kZoneMinimise});
    app.hot_zones.push_back(HotZone{Rect{W - 72, 0, W - 36, kBand1}, "", "", kZoneMaximise});
    app.hot_zones.push_back(HotZone{Rect{W - 36, 0, W, kBand1}, "", "", kZoneQuit});
}

void header_band(App& app, Painter& p, int W)
{
    p.fill(0, 0, W, kBand1, Palette::header);
    p.hline(0, W, kBand1 - 1, Palette::header_rule);
    p.image(8, 5, 0, 22, banded_logo(app));
    p.text(44, 0, 160, kBand1, "Tamso ERP", Palette::on_accent, kFontHeading, 'l');
    window_buttons(app, p, W);
    if (!app.company_open) return;
    const std::string period = fmt_date(app.from) + " to " + fmt_date(app.to) + "   |   Current Date: " +
                               fmt_date(app.books.today);
    // Ends at W - 120, 12 units short of the window buttons: with W = 1000 the text runs from 210
    // to 880 and the buttons start at 892.
    p.text(210, 0, W - 330, kBand1, period, Palette::header_rule, kFontSmall, 'r');
}

void title_band(App& app, Painter& p, int W, Screen* base)
{
    p.fill(0, kBand1, W, kBand2, Palette::accent);
    const std::string title = base ? base->title() : "";
    // Held to a third of the width because the company text is centred in the middle third.
    const int tw = std::min(p.text_width(title, kFontBodyBold) + 4, W / 3);
    p.text(10, kBand1, tw, kBand2, title, Palette::on_accent, kFontBodyBold, 'l');
    if (app.company_open) {
        std::string company = app.books.info.name;
        const std::string gstin = trim(app.books.info.gstin);
        if (!gstin.empty()) company += "   GSTIN: " + gstin;
        p.text(W / 3, kBand1, W / 3, kBand2, company, Palette::on_accent, kFontSmall, 'c');
    }
    p.text(W - 56, kBand1, 56, kBand2, "Esc", Palette::on_accent, kFontSmallBold, 'c');
    app.hot_zones.push_back(HotZone{Rect{W - 56, kBand1, W, kTop}, "Esc", "", VK_ESCAPE});
}

// One flat button at y, h high; y advances by h.
void flat_button(App& app, Painter& p, const KeyButton& b, int panel_x, int& y, int h)
{
    // 184 is the panel's 196 less a margin of 6 on both sides. The box is h - 3 high, so a step of
    // 26 draws 23 and leaves a gap of 3 that neither lights up nor takes clicks.
    const int bx = panel_x + 6;
    const bool hovered = b.enabled && mouse_in(app, bx, bx + 184, y, y + h - 3);
    p.fill(bx, y, 184, h - 3, hovered ? Palette::hover : Palette::soft);
    p.frame(bx, y, 184, h - 3, Palette::border);
    const std::string label = b.key_label + ":";
    const int lw = p.text_width(label, kFontSmallBold);
    p.text(bx + 8, y, lw + 2, h - 3, label, b.enabled ? accent_ink() : Palette::text_muted, kFontSmallBold, 'l');
    // The caption takes what the label leaves and stops 6 units before the box's edge: with lw =
    // 30 it starts at 44 and is 134 wide, ending at 178 of 184.
    p.text(bx + lw + 14, y, 184 - lw - 20, h - 3, b.caption, b.enabled ? Palette::text : Palette::text_muted,
           kFontSmall, 'l');
    // A disabled button is drawn muted and still takes its height, but gets no zone.
    if (b.enabled)
        app.hot_zones.push_back(
            HotZone{Rect{bx, y, bx + 184, y + h - 3}, b.key_label, b.caption, b.vk, b.ctrl, b.alt, b.enabled});
    y += h;
}

void button_panel(App& app, Painter& p, int W, int B, Screen* top)
{
    const int panel_x = W - kPanelW;
    p.fill(panel_x, kTop, kPanelW, B - kTop, Palette::panel);
    p.vline(panel_x, kTop, B, Palette::border);
    std::vector<KeyButton> side = top ? top->side_buttons() : std::vector<KeyButton>{};
    while (!side.empty() && separator(side.back())) side.pop_back();
    const std::vector<KeyButton> global = classic_global_buttons(app, side);
    int y = kTop + 6;
    for (const KeyButton& b : side) {
        if (separator(b))
            y += 8;
        else
            flat_button(app, p, b, panel_x, y, 26);
    }
    // The global buttons stand at the bottom unless the side buttons reach too far down. With B =
    // 700 and five of them they start at 700 - 6 - 130 = 564; if the side buttons end at 600, they
    // start at 608 instead.
    y = std::max(B - 6 - 26 * static_cast<int>(global.size()), y + 8);
    for (const KeyButton& b : global) flat_button(app, p, b, panel_x, y, 26);
}

// Covers B - 32 to B - 6, inside the content area, so it has to be painted after the screens or
// they would draw over it.
void status_line(App& app, Painter& p, int width, int B)
{
    if (!app.status_visible()) return;
    const bool error = app.status_line.error;
    p.fill(8, B - 32, width - 16, 26, error ? Palette::error_bg : Palette::soft);
    p.frame(8, B - 32, width - 16, 26, error ? Palette::error : Palette::border);
    p.text(18, B - 32, width - 36, 26, app.status_line.text, error ? Palette::error : Palette::text, kFontBodyBold,
           'l');
}

}

const char* banded_logo(const App& app)
{
    if (app.settings.theme == "Classic") return app.settings.dark ? "LOGOTD" : "LOGOT";
    return app.settings.dark ? "LOGOD" : "LOGOC";
}

void classic_frame_paint_banded(App& app, plat::Canvas& canvas, int client_w, int client_h)
{
    Painter p(canvas, app.scale);
    // Client pixels become layout units, fractions dropped: 1500 pixels at scale 1.5 give W =
    // 1000.
    const int W = static_cast<int>(client_w / app.scale), H = static_cast<int>(client_h / app.scale);
    const int panel_x = W - kPanelW;
    // The zones are rebuilt on every paint; left uncleared, those of earlier paints would pile up
    // at outdated places.
    app.hot_zones.clear();
    p.fill(0, 0, W, H, Palette::page);

    const size_t base_at = app.screens.empty() ? 0 : base_screen_index(app);
    Screen* base = app.screens.empty() ? nullptr : app.screens[base_at].get();
    Screen* top = app.top();
    // B is the bottom of the content and the panel. The open calculator needs 204 units below it
    // instead of 36: with H = 800, B is 596 rather than 764.
    const int B = app.calc.open ? H - 204 : H - 36;

    header_band(app, p, W);
    title_band(app, p, W, base);
    button_panel(app, p, W, B, top);
    paint_classic_key_bar(app, p, W, H, top);

    // Set before the screens paint, so that one reading these sizes gets this frame's values.
    app.content_w = panel_x;
    app.content_h = B - kTop;
    app.screen_w = panel_x;
    if (base) {
        const Rect content{0, kTop, panel_x, B};
        // Paints from the base screen up to the top one, so later screens cover earlier ones. Each
        // gets its own clip, which keeps it off the bands, the panel and the key bar.
        for (size_t i = base_at; i < app.screens.size(); ++i) {
            Painter::Clip clip(p, content);
            app.screens[i]->paint(p, content);
        }
    }

    if (app.calc.open) app.paint_calc(p, H - 204, panel_x);
    status_line(app, p, panel_x, B);
}
