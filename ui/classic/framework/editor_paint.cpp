// Painting of an Editor: background, the subclass's body, the cells (the
// focused one with its edit text, replace mark and caret), the fixed footer,
// the open pick list and the error strip, in that order.
// Colour roles: the focused box is outlined in the accent, a fresh text sits
// on the marker colour (Palette::match), errors use the error colours.
#include "ui/classic/framework/editor.h"

#include "app/app.h"
#include "app/painter.h"
#include "app/palette.h"
#include "core/db.h"
#include "util/utf16.h"

#include <algorithm>

namespace {

std::string bullets(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += "\xE2\x80\xA2";  // •
    return s;
}

}  // namespace

void Editor::paint(Painter& p, const Rect& r) {
    body = r;
    m_list_drawn = false;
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
        p.text(r.left + 12, r.bottom - 28, w - 24, 28, db_failure_words(error_text), Palette::error, 1, 'l');
    }
}

void Editor::paint_cell(Painter& p, const Cell& c, int y) {
    if (!c.label.empty()) {
        // A caption its room cannot hold even condensed takes the small font.
        const int room = c.value_x - c.label_x - 14;
        const int font = p.fit_text(c.label, 0, p.px(room)).ellipsis ? kFontSmall : 0;
        p.text(c.label_x, y, room, 22, c.label, Palette::text_secondary, font, 'l');
    }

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

    // Units of edit text beyond which a text surely overflows the cell: no character
    // that shows is a quarter of a unit wide. Longer texts are never measured whole, so
    // painting stays linear in the text however long it grows.
    const size_t n = edit.size();
    const size_t cap = size_t(std::max(c.width, 0)) * 4 + 64;
    auto piece = [&](size_t from, size_t count) {
        return c.masked ? bullets(count) : u16_to_utf8(std::u16string_view(edit).substr(from, count));
    };
    std::string text;
    int full = 0;
    if (c.align == 'r' || c.align == 'c') {
        // Painter::text cuts these at their end; only the width of what shows is needed.
        text = piece(0, std::min(n, cap));
        full = n > cap ? c.width + 1 : p.text_width(text, c.font);
    } else {
        // A long left-aligned text keeps its end in view behind "…": the longest end that
        // fits after "…" (at least one character). Ends twice as long are tried until one
        // overflows, then the length is halved in between, so only texts about as wide as
        // the cell are measured.
        auto tail = [&](size_t k) { return "\xE2\x80\xA6" + piece(n - k, k); };
        auto fits = [&](size_t k) { return p.text_width(tail(k), c.font) <= c.width; };
        size_t good = 0, bad = 0;
        for (size_t k = std::min<size_t>(n, 16); k > 0;) {
            if (!fits(k)) {
                bad = k;
                break;
            }
            good = k;
            if (k == n) break;
            k = std::min(n, k * 2);
        }
        // Whether the whole text fits: measured when it is not far longer than what fits.
        bool whole = bad == 0;
        if (!whole && n <= std::max<size_t>(bad, 16) * 4) whole = p.text_width(piece(0, n), c.font) <= c.width;
        if (whole) {
            text = piece(0, n);
            full = p.text_width(text, c.font);
        } else {
            size_t lo = std::max<size_t>(good, 1), hi = bad - 1;
            while (lo < hi) {
                const size_t mid = lo + (hi - lo + 1) / 2;
                if (fits(mid))
                    lo = mid;
                else
                    hi = mid - 1;
            }
            // Never start inside a surrogate pair.
            if (lo > 1 && lo < n && edit[n - lo] >= 0xDC00 && edit[n - lo] <= 0xDFFF) --lo;
            text = tail(lo);
            full = p.text_width(text, c.font);
        }
    }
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
        const size_t from = size_t(caret);
        const int w = n - from > cap ? tw + 1 : p.text_width(piece(from, n - from), c.font);
        cx = std::max(x0, x0 + tw - w + 1);
    }
    p.fill(cx, y + 4, 1, 14, Palette::text);
}
