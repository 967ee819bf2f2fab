// Painting of an Editor: background, the subclass's body, the cells (the
// focused one with its edit text, replace mark and caret), the fixed footer,
// the open pick list and the error strip, in that order.
// Colour roles: the focused box is outlined in the accent, a fresh text sits
// on the marker colour (Palette::match), errors use the error colours.
#include "ui/classic/framework/editor.h"

#include "app/app.h"
#include "app/painter.h"
#include "app/palette.h"
#include "util/utf16.h"

namespace {

std::string bullets(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += "\xE2\x80\xA2";  // •
    return s;
}

}  // namespace

void Editor::paint(Painter& p, const Rect& r) {
    body = r;
    if (cells.empty()) first_field();
    if (!is_popup()) p.fill(r.left, r.top, r.right - r.left, r.bottom - r.top, Palette::panel);
    paint_body(p, r);

    const int limit = r.bottom - footer_height;
    for (const Cell& c : cells) {
        if (c.fixed) continue;
        int y = c.y + r.top - scroll;
        if (y < r.top - 22 || y > r.bottom) continue;
        if (footer_height != 0 && y + 21 >= limit) continue;
        paint_cell(p, c, y);
    }
    if (footer_height != 0) {
        paint_extra(p, r);
        for (const Cell& c : cells)
            if (c.fixed) paint_cell(p, c, c.y + r.top);
    }

    const bool list_open = focused_pick();
    if (list_open) paint_list(p, r);

    if (!error_text.empty()) {
        int w = r.right - r.left - (list_open ? 120 : 0);
        p.fill(r.left, r.bottom - 28, w, 28, Palette::error_bg);
        p.text(r.left + 12, r.bottom - 28, w - 24, 28, error_text, Palette::error, 1, 'l');
    }
}

void Editor::paint_cell(Painter& p, const Cell& c, int y) {
    if (!c.label.empty())
        p.text(c.label_x, y, c.value_x - c.label_x - 14, 22, c.label, Palette::text_secondary, 0, 'l');

    const bool focused = c.id == focused_id;
    if (c.kind != CELL_DISPLAY)
        p.round_rect(c.value_x - 7, y - 1, c.width + 14, 24, 5, Palette::panel,
                     focused ? accent_ink() : Palette::border);

    if (!focused) {
        std::string text = c.get ? c.get() : std::string();
        if (c.masked) text = bullets(utf8_to_u16(text).size());
        p.text(c.value_x, y, c.width, 22, text, c.kind == CELL_DISPLAY ? Palette::text_secondary : Palette::text,
               c.font, c.align);
        return;
    }

    std::string text = c.masked ? bullets(edit.size()) : u16_to_utf8(edit);
    // A long left-aligned text keeps its end in view behind "…".
    if (c.align != 'r' && c.align != 'c' && p.text_width(text, c.font) > c.width) {
        std::u16string rest = c.masked ? std::u16string(edit.size(), u'\u2022') : edit;
        while (rest.size() > 1) {
            rest.erase(0, 1);
            text = "\xE2\x80\xA6" + u16_to_utf8(rest);
            if (p.text_width(text, c.font) <= c.width) break;
        }
    }
    const int full = p.text_width(text, c.font);
    const int tw = std::min(full, c.width);
    int x0 = c.value_x;
    if (c.align == 'r') x0 = c.value_x + c.width - tw;
    if (c.align == 'c') x0 = c.value_x + (c.width - tw) / 2;

    if (fresh && !edit.empty()) p.fill(x0 - 1, y + 3, tw + 2, 16, Palette::match);
    p.text(c.value_x, y, c.width, 22, text, Palette::text, c.font, c.align);

    if (fresh && !edit.empty()) return;
    int cx;
    if (edit.empty()) {
        cx = c.align == 'c' ? c.value_x + c.width / 2 : x0 + 1;
    } else if (caret == -1 || caret >= int(edit.size()) || c.masked) {
        cx = x0 + tw + 1;
    } else {
        std::string tail = u16_to_utf8(edit.substr(size_t(caret)));
        int w = p.text_width(tail, c.font);
        cx = std::max(x0, x0 + tw - w + 1);
    }
    p.fill(cx, y + 4, 1, 14, Palette::text);
}
