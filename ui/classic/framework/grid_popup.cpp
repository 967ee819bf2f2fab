// The grid pop-up: cells per row and column, the panel, cells and caret, and
// accepting (dropping empty rows; a refusal keeps the grid open).
#include "ui/classic/framework/grid_popup.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "core/db.h"
#include "util/money.h"
#include "util/utf16.h"

// A row number out of range or a missing key reads as empty text, and nothing is added to the row.
// Cells keep bare row numbers, so one left over from a removed row still reads harmlessly.
std::string GridPopup::cell_text(int r, const std::string& key) const
{
    if (r < 0 || r >= int(rows.size())) return {};
    auto it = rows[size_t(r)].find(key);
    return it == rows[size_t(r)].end() ? std::string() : it->second;
}

// Columns 100 and 60 wide give 40 + 116 + 76 = 232, unless min_width is larger.
int GridPopup::panel_width() const
{
    int w = 40;
    for (const GridCol& c : cols) w += c.width + 16;
    return std::max(w, int(min_width));
}

void GridPopup::layout(std::vector<Cell>& out)
{
    if (cols.empty()) return;
    const std::string& first_key = cols[0].key;
    // Keeps one row to type into at the end. Only the first column counts: while it is empty in
    // the last row, no further row is added.
    if (rows.empty() || !cell_text(int(rows.size()) - 1, first_key).empty()) rows.emplace_back();

    int y = 76;
    for (int r = 0; r < int(rows.size()); ++r) {
        const bool last = r + 1 == int(rows.size());
        int x = 60;
        for (size_t ci = 0; ci < cols.size(); ++ci) {
            const GridCol& col = cols[ci];
            // The last row offers just its first column until that is filled and a new row follows
            // it. In the rows above, `skip` can leave out single cells.
            const bool make = last ? ci == 0 : !(skip && skip(r, col));
            if (make) {
                Cell c;
                c.id = std::to_string(r) + ":" + col.key;
                c.kind = col.kind;
                c.value_x = x;
                c.label_x = x;
                c.y = y;
                c.width = col.width;
                c.align = col.align;
                const std::string key = col.key;
                // The getter and setter hold the row number and a copy of the key, never a
                // reference into `rows`, because adding or erasing rows moves them.
                c.get = [this, r, key] { return cell_text(r, key); };
                const uint32_t kind = col.kind;
                c.set = [this, r, key, kind](const std::string& t) {
                    // A setter kept from before rows were erased may point past the end.
                    if (r >= int(rows.size())) return;
                    std::string v = t;
                    if (kind == CELL_AMOUNT && !t.empty()) {
                        // The commit has checked the number; zero shows as empty.
                        v = fmt_amount(parse_amount(t), true);
                    }
                    rows[size_t(r)][key] = v;
                    if (on_change) on_change(*this, r, key);
                };
                if (col.list) {
                    auto list = col.list;
                    c.list = [list, r] { return list(r); };
                }
                c.list_title = col.list_title;
                c.create_kind = col.create_kind;
                c.font = 0;
                if (ci == 0) {
                    c.group = "g";
                    c.end_of_list = true;
                }
                out.push_back(std::move(c));
            }
            // Moves on for a skipped cell too, so the columns stay aligned with their titles.
            x += col.width + 16;
        }
        y += 22;
    }
}

// Removes the unfilled rows before on_accept runs, so the action sees only rows whose first column
// has text. A row with an empty first column goes even if its other columns are filled.
void GridPopup::accept()
{
    if (!cols.empty()) {
        const std::string& first_key = cols[0].key;
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const GridRow& row) {
                                      auto it = row.find(first_key);
                                      return it == row.end() || it->second.empty();
                                  }),
                   rows.end());
    }
    // The pop-up closes only if on_accept returns normally. When it throws, its message is shown
    // and relayout builds new cells for the shortened rows, adding the blank last row again. The
    // focus moves to the first field if its cell is gone.
    try {
        if (on_accept) on_accept(*this);
        app->pop();
    } catch (const std::exception& e) {
        error_text = e.what();
        relayout();
        if (!focused_cell()) first_field();
    }
}

bool GridPopup::extra_key(const Key& k)
{
    // Character input is left to the focused cell; only key presses are compared with the extra
    // keys.
    if (k.ch != 0) return false;
    for (const FormKey& fk : keys)
        if (fk.vk == k.vk && fk.ctrl == k.ctrl && fk.alt == k.alt) {
            // The action is run from a copy, since it may change `keys` or close the pop-up that
            // owns them.
            std::function<void()> action = fk.action;
            if (action) action();
            return true;
        }
    return false;
}

std::vector<KeyButton> GridPopup::side_buttons() const
{
    std::vector<KeyButton> b;
    for (const FormKey& k : keys) b.push_back(KeyButton{k.key_label, k.caption, k.vk, k.ctrl, k.alt, k.enabled});
    return b;
}

std::vector<KeyButton> GridPopup::key_bar() const
{
    return {KeyButton{"Enter", "Next", 0}, KeyButton{"Ctrl+A", "Accept", 'A', true, false}};
}

void GridPopup::paint_body(Painter& p, const Rect& r)
{
    const int w = panel_width();
    // Each row takes 22, as in layout, and 110 covers the title, column titles and footer: three
    // rows give 176.
    const int h = 22 * int(rows.size()) + 110;
    p.fill(40, r.top + 20, w, h, Palette::panel);
    p.frame(40, r.top + 20, w, h, Palette::accent);
    p.fill(40, r.top + 20, w, 26, Palette::accent);
    p.text(52, r.top + 20, w - 24, 26, title_text, Palette::on_accent, kFontBodyBold, 'l');
    // The start at 60 and the step of width + 16 repeat those in layout; change them together or
    // the titles leave their columns.
    int x = 60;
    for (const GridCol& c : cols) {
        p.text(x, r.top + 50, c.width, 22, c.title, Palette::text_secondary, kFontSmallBold, c.align);
        x += c.width + 16;
    }
    p.hline(52, w + 28, r.top + 72, Palette::border);
    if (footer) p.text(60, r.top + 20 + h - 30, w - 40, 22, footer(), Palette::accent_hover, kFontBodyBold, 'l');
}

void GridPopup::paint_grid_cell(Painter& p, const Cell& c, int y)
{
    const bool focused = c.id == focused_id;
    // The focused cell shows the edit buffer, so text not yet committed is visible; the others
    // show their stored value.
    std::string text = focused ? u16_to_utf8(edit) : (c.get ? c.get() : std::string());
    if (focused) {
        p.fill(c.value_x - 3, y + 1, c.width + 6, 20, Palette::editing);
        p.hline(c.value_x - 3, c.value_x + c.width + 3, y + 20, Palette::cursor);
    }
    p.text(c.value_x, y, c.width, 22, text, Palette::text, kFontBody, c.align);
    // No caret is drawn while the cell is `fresh` and has text.
    if (focused && !(fresh && !text.empty())) {
        const int tw = p.text_width(text, kFontBody);
        // Starts from the end of the text and steps back by the width of what follows the caret,
        // which works for either alignment. In a right-aligned "1234" with caret 2, it stands the
        // width of "34" left of the cell's right edge. A caret outside the text stays at the end.
        int cx = c.align == 'r' ? c.value_x + c.width : c.value_x + std::min(tw, c.width) + 1;
        if (caret >= 0 && caret < int(edit.size()))
            cx -= p.text_width(u16_to_utf8(edit.substr(size_t(caret))), kFontBody);
        p.fill(cx, y + 4, 1, 14, Palette::text);
    }
}

// The order matters: the panel goes under the cells, and the pick list and error strip are drawn
// last so that they cover them.
void GridPopup::paint(Painter& p, const Rect& r)
{
    body = r;
    if (cells.empty()) first_field();
    paint_body(p, r);
    for (const Cell& c : cells) {
        const int y = c.y + r.top - scroll;
        paint_grid_cell(p, c, y);
    }
    if (focused_pick()) paint_list(p, r);
    if (!error_text.empty()) {
        const int w = panel_width();
        p.fill(40, r.bottom - 30, w, 28, Palette::error_bg);
        p.text(52, r.bottom - 30, w - 24, 28, db_failure_words(error_text), Palette::error, kFontBodyBold, 'l');
    }
}
