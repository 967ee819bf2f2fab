// The menu screen: keys, clicks, the search filter and the two layouts (the
// Gateway's look for menus chained over it, a centred box otherwise, which
// scrolls with its first `pinned` rows held in place).
#include "ui/classic/framework/menu_screen.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "util/text.h"
#include "util/utf16.h"

namespace {

// Runs a menu: keys and clicks move the selection or run a row's action, and painting uses one of
// two layouts. Both `paint` and `click` choose the layout by `chained`, which looks down the
// screen stack for a MenuAnchor. Selection, hit tests and painters all index `shown`, which
// `filter` rebuilds from `items` as the search text changes. Painting also records what the mouse
// code reads later: `list_x`, `list_y` and `m_lines` in the Gateway style, `zones`, `m_box` and
// `m_close` in the boxed one, so a click relies on the last paint.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

// Folds ASCII letters only; any other character must match exactly.
char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool is_spacer(const MenuItem& m) { return m.header && m.cols.empty() && m.hotkey == 0 && m.label.empty(); }

// Removes the last character (all its UTF-8 bytes) of a text.
void drop_last_char(std::string& s)
{
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
    // The loop removed the continuation bytes and this removes the lead byte: for "é" (C3 A9), A9
    // goes above and C3 here.
    if (!s.empty()) s.pop_back();
}

// The screen right below `s` on its App's stack, or none.
Screen* screen_below(const Screen* s)
{
    if (!s->app) return nullptr;
    const auto& st = s->app->screens;
    for (size_t i = st.size(); i-- > 0;)
        if (st[i].get() == s) return i > 0 ? st[i - 1].get() : nullptr;
    return nullptr;
}

// Heights of the Gateway-style layout: a plain row (taller when its label takes
// `lines` lines), a caption, a spacer.
int gateway_row_height(const MenuItem& m, int lines = 1)
{
    // Each line after the first adds 18, so three lines take 62. A count below 1 is treated as one
    // line.
    if (!m.header) return 26 + 18 * (std::max(lines, 1) - 1);
    return m.label.empty() ? 10 : 34;
}

// The lines of a Gateway-style row's label in a row `w` wide, at most `max_lines`: a
// long name (a company's, say) wraps onto further lines rather than being cut.
std::vector<std::string> gateway_label_wrap(Painter& p, const std::string& label, int w, int max_lines = 6)
{
    // The 56 units are the 34 before the label and 22 after it. `menu_row_paint` draws with the
    // same width, so the lines counted here agree with the room it has.
    const auto fits = [&](const std::string& line) { return p.text_width(line, kFontBody) <= w - 56; };
    return wrap_lines(label, max_lines, fits);
}

int gateway_label_lines(Painter& p, const MenuItem& m, int w)
{
    if (m.header || p.text_width(m.label, kFontBody) <= w - 56) return 1;
    return int(gateway_label_wrap(p, m.label, w).size());
}

// The widths of the columns of multi-column rows in `room` units. Each column
// starts from what its widest text needs; room left over is shared by the
// weights (2 for the first column and 1 for the rest unless given). When the
// texts do not all fit, a column empty in every row gives up its room (its
// heading too), and the first column, whose names may take two lines, shares
// what is left with the others by weight, each column that needs less than
// its share keeping just what it needs.
std::vector<int> column_widths(Painter& p, const std::vector<MenuItem>& rows, const std::vector<int32_t>& weights,
                               int room)
{
    size_t n = 0;
    for (const MenuItem& m : rows) n = std::max(n, m.cols.size());
    std::vector<int> wt(n, 1), need(n, 0), width(n, 0);
    std::vector<bool> filled(n, false);
    if (n == 0) return width;
    // Safe to index only because the case of no columns has already returned.
    wt[0] = 2;
    // Raising weights to at least 1 gives every column some share and keeps the sums above zero.
    for (size_t c = 0; c < n && c < weights.size(); ++c) wt[c] = std::max(int(weights[c]), 1);
    for (const MenuItem& m : rows)
        for (size_t c = 0; c < m.cols.size(); ++c) {
            if (m.cols[c].empty()) continue;
            // These are the fonts `paint_boxed` draws with, so the measured width is the drawn
            // one. The 10 added below covers the 8 units it leaves between columns.
            const int font = m.header ? kFontSmallBold : c == 0 ? kFontBodyBold : kFontSmall;
            need[c] = std::max(need[c], p.text_width(m.cols[c], font) + 10);
            // A heading alone does not count as content, so a column with only a heading can be
            // dropped when room is short.
            if (!m.header) filled[c] = true;
        }
    // Shares `rest` among the columns in `take` by weight, on top of `base`.
    auto share = [&](const std::vector<bool>& take, int rest, const std::vector<int>& base) {
        int sum = 0;
        for (size_t c = 0; c < n; ++c)
            if (take[c]) sum += wt[c];
        // Division rounds down, so the widths may fall a little short of the room but do not
        // exceed it through rounding. Columns not taken keep their base width.
        for (size_t c = 0; c < n; ++c) width[c] = take[c] ? base[c] + (sum > 0 ? rest * wt[c] / sum : 0) : base[c];
    };
    std::vector<bool> all(n, true);
    const bool any_filled = std::find(filled.begin(), filled.end(), true) != filled.end();
    int total = 0;
    for (int w : need) total += w;
    if (!any_filled || total <= room) {
        // With needs of 100 and 50, weights 2 and 1 and a room of 210, the spare 60 is split 40
        // and 20, giving 140 and 70. If no row has content, the headings' needs are ignored and
        // the whole room is shared by weight.
        share(all, std::max(room - (any_filled ? total : 0), 0), any_filled ? need : std::vector<int>(n, 0));
        return width;
    }
    std::vector<bool> kept(n);
    // The first column stays even when it is empty in every row.
    for (size_t c = 0; c < n; ++c) kept[c] = filled[c] || c == 0;
    std::vector<int> base(n, 0);
    total = 0;
    for (size_t c = 0; c < n; ++c)
        if (kept[c]) total += need[c];
    if (total <= room) {
        // A dropped column gets a base of 0 and no share, so its width is 0 and `paint_boxed`
        // skips it.
        for (size_t c = 0; c < n; ++c) base[c] = kept[c] ? need[c] : 0;
        share(kept, room - total, base);
        return width;
    }
    // Too narrow for every text: columns needing less than their share take
    // what they need, until the others' shares hold none of them whole.
    std::vector<bool> open = kept;
    // Settling one column changes the others' shares, hence the repeats. Room 300, weights 2, 1, 1
    // and needs 400, 40, 80: the first share is 75, so 40 settles; the next is 260 / 3 = 86, so 80
    // settles too. The first column never settles and gets the remaining 180. Each repeat follows
    // at least one settled column, so the loop ends.
    for (bool settled = false; !settled;) {
        settled = true;
        int rest = room, sum = 0;
        for (size_t c = 0; c < n; ++c) {
            if (kept[c] && !open[c]) rest -= need[c];
            if (open[c]) sum += wt[c];
        }
        for (size_t c = 0; c < n && sum > 0; ++c)
            if (open[c] && c != 0 && need[c] <= rest * wt[c] / sum) {
                open[c] = false;
                settled = false;
            }
    }
    int rest = room;
    for (size_t c = 0; c < n; ++c)
        if (kept[c] && !open[c]) {
            base[c] = need[c];
            rest -= need[c];
        }
    share(open, std::max(rest, 0), base);
    return width;
}

}

// ---- operations ----

MenuAnchor* MenuScreen::anchor() const
{
    // A pop-up is never chained, and it also cuts the chain for menus opened above it.
    if (popup) return nullptr;
    Screen* below = screen_below(this);
    if (auto* a = dynamic_cast<MenuAnchor*>(below)) return a;
    // Each menu asks the one below it, so every screen down to the anchor must be a menu that is
    // not a pop-up.
    auto* menu = dynamic_cast<MenuScreen*>(below);
    return menu ? menu->anchor() : nullptr;
}

bool MenuScreen::chained() const { return anchor() != nullptr; }

std::string MenuScreen::title() const
{
    // The screen below builds its own title the same way, so nested menus read as a path from the
    // anchor down to this name.
    if (chained())
        if (Screen* below = screen_below(this)) return below->title() + "  >  " + name;
    return name;
}

std::vector<KeyButton> MenuScreen::key_bar() const { return {KeyButton{"Esc", "Back", VK_ESCAPE}}; }

void MenuScreen::run_item(int index)
{
    if (index < 0 || index >= int(shown.size())) return;
    // A copy, because the action may close this screen or rebuild `shown`, which would destroy the
    // function while it runs. Callers likewise touch no member after this call.
    std::function<void()> action = shown[size_t(index)].action;
    if (action) action();
}

void MenuScreen::filter()
{
    // `items` is left alone, so shortening the search brings rows back. Row 0 becomes the search
    // box, and headers from `items` are left out.
    shown.clear();
    MenuItem row;
    row.header = true;
    row.hotkey = kSearchRow;
    row.label = search;
    shown.push_back(row);
    const std::string key = lower(search);
    for (const MenuItem& m : items)
        if (!m.header && (key.empty() || lower(m.label).find(key) != std::string::npos)) shown.push_back(m);
    pinned = 1;
    // Selects the first match, or the search box itself when nothing matches; Enter does not run
    // that row.
    selected = shown.size() > 1 ? 1 : 0;
}

bool MenuScreen::move_selection(int step)
{
    const int n = int(shown.size());
    if (searchable && n < 2) return true;
    if (std::none_of(shown.begin(), shown.end(), [](const MenuItem& m) { return !m.header; })) return true;
    // A selection that rests outside the rows starts just before the first or after the last.
    int i = selected;
    if (i < 0 || i >= n) i = step > 0 ? -1 : n;
    for (int tries = 0; tries < n; ++tries) {
        // C++ remainders can be negative, so `n` is added before the second one: from row 0 of 5,
        // a step of -1 gives 4. The number of tries is bounded so that the walk visits each row at
        // most once.
        i = ((i + step) % n + n) % n;
        if (!shown[size_t(i)].header) {
            selected = i;
            break;
        }
    }
    return true;
}

bool MenuScreen::key(const Key& k)
{
    if (searchable && k.ch >= 32) {
        // A character beyond U+FFFF arrives as two keys. The first half waits in `m_high` and is
        // joined to the second before conversion to UTF-8.
        if (k.ch >= 0xD800 && k.ch < 0xDC00) {
            m_high = k.ch; // the rest of the character follows
            return true;
        }
        std::u16string typed(1, k.ch);
        if (k.ch >= 0xDC00 && k.ch < 0xE000 && m_high) typed.insert(typed.begin(), m_high);
        // Cleared after every typed character, so an old half cannot join a later one.
        m_high = 0;
        search += u16_to_utf8(typed);
        filter();
        return true;
    }
    if (searchable && k.ch == 0 && k.vk == VK_BACK) {
        if (!plain(k)) return false;
        if (!search.empty()) {
            // A whole character goes, never half of one.
            drop_last_char(search);
            filter();
        }
        return true;
    }
    if (k.ch != 0) {
        // Hotkeys and first letters are compared as single bytes, so a character above 127 could
        // wrongly match one byte of a longer UTF-8 character.
        if (!searchable && k.ch > 127) return true;
        const char16_t c = fold(k.ch);
        // Hotkeys are tried over all rows before first letters. A hotkey runs its row, while a
        // first letter only selects the topmost row that matches.
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].hotkey != 0 && fold(char16_t(static_cast<unsigned char>(shown[i].hotkey))) == c) {
                selected = int(i);
                run_item(int(i));
                return true;
            }
        for (size_t i = 0; i < shown.size(); ++i) {
            const MenuItem& m = shown[i];
            if (!m.header && !m.label.empty() && fold(char16_t(static_cast<unsigned char>(m.label[0]))) == c) {
                selected = int(i);
                break;
            }
        }
        return true;
    }
    switch (k.vk) {
    case VK_RETURN:
        if (!plain(k)) return false;
        // In a searchable menu row 0 is the search box, so the first row that can run is 1.
        if (selected >= (searchable ? 1 : 0) && selected < int(shown.size())) run_item(selected);
        return true;
    case VK_DOWN:
    case VK_UP:
        if (!plain(k)) return false;
        return move_selection(k.vk == VK_DOWN ? 1 : -1);
    case VK_ESCAPE:
        if (!plain(k)) return false;
        app->pop();
        return true;
    case 'Q':
        if (!k.ctrl || k.alt) return false;
        app->pop();
        return true;
    default:
        return false;
    }
}

bool MenuScreen::closes_by_mouse() const { return popup && app && !app->settings.classic; }

bool MenuScreen::click(int x, int y)
{
    // `m_box` has no width unless the last boxed paint allowed closing by mouse; without that test
    // every point would count as outside the box.
    if (closes_by_mouse() && m_box.width() > 0 && (m_close.contains(x, y) || !m_box.contains(x, y))) {
        app->pop();
        return true;
    }
    if (!chained()) {
        for (const MenuZone& z : zones)
            if (z.x0 <= x && x < z.x1 && z.y0 <= y && y < z.y1) {
                // Copied out first, because the action may change `zones`, which `z` refers to.
                int row = z.row;
                selected = row;
                run_item(row);
                return true;
            }
        return false;
    }
    if (x < list_x) return false;
    // Follows the same offset and row heights as `paint_gateway_style`; a change to one must be
    // made in both or clicks land on the wrong row.
    int ry = list_y + 36;
    for (size_t i = 0; i < shown.size(); ++i) {
        // Falls back to one line for rows that have no line count from the last paint.
        const int h = gateway_row_height(shown[i], i < m_lines.size() ? m_lines[i] : 1);
        if (!shown[i].header && ry <= y && y < ry + h) {
            selected = int(i);
            run_item(int(i));
            return true;
        }
        ry += h;
    }
    return false;
}

bool MenuScreen::labelled_point(const std::string& label, int& x, int& y) const
{
    if (label == "Close (Esc)" && m_close.width() > 0) {
        x = (m_close.left + m_close.right) / 2;
        y = (m_close.top + m_close.bottom) / 2;
        return true;
    }
    // The row is checked against `shown`, which may have become shorter since the zones were
    // recorded.
    for (const MenuZone& z : zones)
        if (z.row >= 0 && z.row < int(shown.size()) && shown[size_t(z.row)].label == label) {
            x = (z.x0 + z.x1) / 2;
            y = (z.y0 + z.y1) / 2;
            return true;
        }
    return false;
}

// ---- painting ----

void MenuScreen::paint(Painter& p, const Rect& r)
{
    if (chained())
        paint_gateway_style(p, r);
    else
        paint_boxed(p, r);
}

void MenuScreen::paint_gateway_style(Painter& p, const Rect& r)
{
    const int W = r.width(), H = r.height();
    p.fill(r.left, r.top, W, H, Palette::page);
    const int split = W * 65 / 100;
    // The side panel needs at least 240 units: a width of 1000 gives a split of 650 and a panel of
    // 614, while a width of 424 gives 239 and no panel.
    if (split - 36 >= 240)
        if (MenuAnchor* a = anchor()) a->paint_side_panel(p, r.left + 20, split - 36, r.top + 16);

    int widest = 340, bh = 50;
    for (const MenuItem& m : shown)
        if (!m.header) widest = std::max(widest, p.text_width(m.label, kFontBody) + 80);
    const int bw = std::min(W - split - 24, widest);
    m_lines.assign(shown.size(), 1);
    for (size_t i = 0; i < shown.size(); ++i) {
        // Line counts depend on the final box width, so they are found after `bw` and before the
        // box height is used. They are kept for `click`.
        m_lines[i] = gateway_label_lines(p, shown[i], bw);
        bh += gateway_row_height(shown[i], m_lines[i]);
    }
    const int x = r.left + split + (W - split - bw) / 2;
    // Centred, unless fewer than 22 units are spare; then the box starts 10 below the top.
    const int y = H - bh < 22 ? r.top + 10 : r.top + (H - bh) / 2;
    list_x = x;
    list_y = y;
    // Clicks in this layout do not use zones; clearing them keeps `labelled_point` from finding
    // rows of an earlier boxed paint.
    zones.clear();

    paint_title_box(p, x, y, bw, bh, name);
    int ry = y + 36;
    for (size_t i = 0; i < shown.size(); ++i) {
        const MenuItem& m = shown[i];
        if (!m.header)
            menu_row_paint(p, x, ry, bw, m, m.hotkey, int(i) == selected, m_lines[i]);
        else if (!m.label.empty())
            paint_section_rule(p, x, ry, bw, m.label);
        ry += gateway_row_height(m, m_lines[i]);
    }
}

void MenuScreen::paint_boxed(Painter& p, const Rect& r)
{
    const int W = r.width(), H = r.height();
    if (popup)
        p.dim(r.left, r.top, r.right, r.bottom);
    else
        p.fill(r.left, r.top, W, H, Palette::page);
    zones.clear();

    const bool any_cols = std::any_of(shown.begin(), shown.end(), [](const MenuItem& m) { return !m.cols.empty(); });
    const int rh = any_cols ? 38 : 40;
    int wide = std::max(420, int(width));
    for (const MenuItem& m : shown)
        if (!m.header) wide = std::max(wide, p.text_width(m.label, kFontBody) + 100);
    const int bw = std::min(wide, W - 60);

    // Which rows fit: the pinned ones, then a window that keeps the selection in view.
    const int n = int(shown.size());
    const int v = std::max(4, (H - 140) / rh);
    const int pin = std::min(int(pinned), n);
    const int window = std::max(1, v - pin);
    std::vector<int> rows;
    if (n <= v) {
        for (int i = 0; i < n; ++i) rows.push_back(i);
        top = pin;
    } else {
        const int s = selected;
        if (s >= pin) {
            // The window moves only as far as needed. With one pinned row, a window of 13 and
            // `top` at 1, selecting row 14 moves `top` to 2.
            if (s < top) top = s;
            else if (s >= top + window) top = s - window + 1;
        } else {
            // Pinned rows are drawn in any case, so selecting one returns the window to its start.
            top = s >= window + pin ? s - window + 1 : pin;
        }
        // Brings back a `top` left past the last full window, as when the list has become shorter.
        top = std::clamp(int(top), pin, n - window);
        for (int i = 0; i < pin; ++i) rows.push_back(i);
        for (int i = top; i < top + window && i < n; ++i) rows.push_back(i);
    }

    const std::vector<int> colw = any_cols ? column_widths(p, shown, weights, bw - 48) : std::vector<int>();
    // 62 units above the rows and 24 below. A spacer counts as a full row here though it is drawn
    // at a third of one.
    const int bh = rh * int(rows.size()) + 86;
    const int x = r.left + (W - bw) / 2;
    const int y = popup ? r.top + std::max(20, (H - bh) / 2 - 20) : r.top + 24;
    p.round_rect(x + 2, y + 4, bw, bh, 12, popup ? kPopupShadow : Palette::shadow, kNoBorder);
    p.round_rect(x, y, bw, bh, 12, Palette::panel, Palette::border);
    // Reset on each paint, so a box that the mouse may not close leaves no old rectangles for
    // `click` and `labelled_point`.
    m_box = m_close = Rect{};
    if (closes_by_mouse()) {
        const std::string close = "Close (Esc)";
        const int cw = p.text_width(close, kFontSmallBold) + 24;
        m_box = Rect{x, y, x + bw, y + bh};
        m_close = Rect{x + bw - 16 - cw, y + 16, x + bw - 16, y + 46};
        p.round_rect(m_close.left, m_close.top, cw, 30, 6, Palette::panel, Palette::border);
        p.text(m_close.left, m_close.top, cw, 30, close, Palette::text_secondary, kFontSmallBold, 'c');
        p.text(x + 24, y + 16, bw - 64 - cw, 30, name, Palette::text, kFontTitle, 'l');
    } else {
        p.text(x + 24, y + 16, bw - 48, 30, name, Palette::text, kFontTitle, 'l');
    }

    int ry = y + 62;
    for (int idx : rows) {
        const MenuItem& m = shown[size_t(idx)];
        const bool sel = idx == selected;
        if (!m.cols.empty()) {
            if (sel && !m.header) p.round_rect(x + 12, ry + 2, bw - 24, rh - 4, 6, band_fill(), kNoBorder);
            if (m.header) p.hline(x + 12, x + bw - 12, ry + rh - 2, Palette::border);
            int cx = x + 24;
            for (size_t c = 0; c < m.cols.size() && c < colw.size(); ++c) {
                const int cw = colw[c];
                // Advanced before the skip, so the columns after a dropped one still start in the
                // right place.
                cx += cw;
                if (cw <= 10) continue; // a column that gave its room away
                const int at = cx - cw;
                const char align = c + 1 == m.cols.size() ? 'r' : 'l';
                if (m.header) {
                    p.text(at, ry, cw - 8, rh, m.cols[c], Palette::text_secondary, kFontSmallBold, align);
                    continue;
                }
                const Colour ink = sel ? band_text() : Palette::text;
                // A first-column name too wide for its cell gets two lines of 17, centred in the
                // row: a height of 38 leaves 2 above them.
                if (c == 0 && p.text_width(m.cols[c], kFontBodyBold) > cw - 8)
                    p.wrap_text(at, ry + (rh - 34) / 2, cw - 8, 17, 2, m.cols[c], ink, kFontBodyBold); // a name on two lines
                else
                    p.text(at, ry, cw - 8, rh, m.cols[c], ink, c == 0 ? kFontBodyBold : kFontSmall, align);
            }
            // The zone holds the index in `shown`, not the place on screen, so clicks stay right
            // when the list is scrolled.
            if (!m.header) zones.push_back(MenuZone{x + 12, ry, x + bw - 12, ry + rh, idx});
            ry += rh;
        } else if (m.header && m.hotkey == kSearchRow) {
            // Tested before the caption case, since the search text is kept in the label and would
            // otherwise be drawn as a caption.
            p.round_rect(x + 16, ry + 3, bw - 32, rh - 6, 6, Palette::panel, Palette::accent_border);
            if (m.label.empty())
                p.text(x + 30, ry, bw - 60, rh, "Type to search", Palette::text_muted, kFontBody, 'l');
            else
                p.text(x + 30, ry, bw - 60, rh, m.label + "|", Palette::text, kFontBody, 'l');
            ry += rh;
        } else if (m.header && m.hotkey == kDataFolderRow) {
            p.text(x + 24, ry, bw - 200, rh, "Data folder:  " + m.label, Palette::text_secondary, kFontSmall, 'l');
            p.text(x + bw - 180, ry, 156, rh, "Alt+P to change", Palette::text_muted, kFontSmall, 'r');
            ry += rh;
        } else if (m.header && !m.label.empty()) {
            p.text(x + 24, ry + 8, bw - 48, rh - 8, m.label, Palette::text_secondary, kFontSmallBold, 'l');
            ry += rh;
        } else if (is_spacer(m)) {
            ry += rh / 3;
        } else {
            if (sel) p.round_rect(x + 12, ry + 2, bw - 24, rh - 4, 6, band_fill(), kNoBorder);
            const Colour ink = sel ? band_text() : (m.style == 'r' ? accent_ink() : Palette::text);
            p.text(x + 30, ry, bw - 60, rh, m.label, ink, m.style == 'r' ? kFontBodyBold : kFontBody, 'l');
            zones.push_back(MenuZone{x + 12, ry, x + bw - 12, ry + rh, idx});
            ry += rh;
        }
    }

    for (const std::string& note : notes)
        if (note.rfind("[upgrade]", 0) == 0) {
            // Skips the nine characters of the tag and the one after it. The size check matters
            // because `substr` throws when it starts beyond the end.
            p.text(x, y + bh + 10, bw, 20, note.size() > 10 ? note.substr(10) : std::string(), Palette::text_secondary,
                   kFontSmall, 'l');
            break;
        }
}

// ---- the Gateway-style painters ----

void paint_title_box(Painter& p, int x, int y, int w, int h, const std::string& text)
{
    p.round_rect(x + 2, y + 4, w, h + 8, 14, Palette::shadow, kNoBorder);
    p.round_rect(x, y, w, h + 8, 14, Palette::panel, Palette::border);
    p.text(x + 22, y + 4, w - 44, 32, text, Palette::text, kFontHeading, 'l');
}

void paint_section_rule(Painter& p, int x, int y, int w, const std::string& text)
{
    p.text(x + 22, y + 10, w - 44, 20, text, Palette::text_secondary, kFontSmallBold, 'l');
    const int from = x + 22 + p.text_width(text, kFontSmallBold) + 10;
    // The rule fills what the caption leaves of the line and is left out when the caption reaches
    // the right margin.
    if (from < x + w - 22) p.hline(from, x + w - 22, y + 20, Palette::border);
}

void menu_row_paint(Painter& p, int x, int y, int w, const MenuItem& item, char hotkey, bool selected, int lines)
{
    const int h = gateway_row_height(item, lines);
    if (selected) p.round_rect(x + 10, y + 1, w - 20, h - 2, 7, band_fill(), kNoBorder);
    const Colour ink = selected ? band_text() : Palette::text;
    if (lines > 1)
        p.wrap_text(x + 34, y + 4, w - 56, 18, lines, item.label, ink, kFontBody);
    else
        p.text(x + 34, y, w - 56, 26, item.label, ink, kFontBody, 'l');
    if (hotkey == 0) return;
    // The position found in the lowered text is used on the original label, so `lower` must keep
    // byte positions unchanged for the right letter to be marked.
    const std::string folded = lower(item.label);
    const char want = lower(std::string(1, hotkey))[0];
    const size_t at = folded.find(want);
    // A hotkey that does not occur in the label still works; the row just shows no marked letter.
    if (at == std::string::npos) return;
    int ty = y, th = 26;
    if (lines > 1) {
        // Drawn only where it falls on the first line.
        if (at >= gateway_label_wrap(p, item.label, w, lines).front().size()) return;
        ty = y + 4;
        th = 18;
    }
    // Measures the text before the letter, so the bold copy lands over the one already drawn. The
    // label must therefore be painted first.
    const int lx = x + 34 + p.text_width(std::string_view(item.label).substr(0, at), kFontBody);
    p.text(lx, ty, 14, th, item.label.substr(at, 1), selected ? band_hotkey() : accent_ink(), kFontBodyBold, 'l');
}
