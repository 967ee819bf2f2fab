// The focused cell's pick list: the rows it shows (the Create and End of List
// rows, then the choices filtered by the typed text) and the pop-up column
// that draws them at the right of the screen. The list source is called
// afresh every time, so the rows always reflect the current books.
#include "ui/classic/framework/editor.h"

#include "app/app.h"
#include "app/painter.h"
#include "app/palette.h"
#include "util/utf16.h"

#include <algorithm>

std::vector<Opt> Editor::list_rows() {
    Cell* c = focused_cell();
    if (!c || !c->list) return {};
    std::vector<Opt> source = c->list();
    const std::string key = fresh ? std::string() : u16_to_utf8(edit);

    std::vector<Opt> rows;
    if (!c->create_kind.empty()) {
        Opt create;
        create.label = "Create";
        create.tag = CREATE_TAG;
        rows.push_back(std::move(create));
    }
    if (c->end_of_list && key.empty()) {
        Opt end;
        end.label = "End of List";
        end.tag = END_OF_LIST_TAG;
        rows.push_back(std::move(end));
    }
    std::vector<Opt> shown = filter_choices(std::move(source), key, list_titles, list_widths);
    for (auto& o : shown) rows.push_back(std::move(o));
    return rows;
}

Rect Editor::list_panel(const Rect& r) {
    int s = 0;
    for (int w : list_widths) s += w;
    // The frame tells how wide the screens' area was painted; the list keeps
    // inside it. A pop-up's list stands beside the pop-up, at the window's right
    // over the button panel, so that the pop-up keeps the room left of it.
    int right = r.right;
    if (app && app->screen_w > 0 && (app->screen_w < right || is_popup())) right = app->screen_w;
    // Columns that do not fit beside the names are left out, last first.
    list_columns_shown = list_widths.size();
    const int left = std::max(r.left, list_left_limit);
    while (list_columns_shown > 0 && s + 316 > right - left - 2) s -= list_widths[--list_columns_shown];
    const int W = s + 316;
    Rect panel{right - W, r.top, right, r.bottom};

    // The list never covers the cell being typed in: beside a wide cell it
    // takes the room below the cell, or above it when that is larger.
    const Cell* c = focused_cell();
    if (!c) return panel;
    const int cy = c->y + r.top - (c->fixed ? 0 : scroll);
    const int cell_left = c->value_x - 7, cell_right = c->value_x + c->width + 7;
    if (list_below_rows && !c->fixed) {
        // Rows entered above the cell stay in view: the list stands beside the
        // cell from its row down (its columns giving way), or below the cell,
        // while either holds the title and a few two-line names.
        const int least = kListLeast - (list_widths.empty() ? 20 : 0);
        if (r.bottom - (cy - 3) >= least && cell_right + 2 + 316 <= right) {
            size_t shown = list_columns_shown;
            int cols = s;
            while (shown > 0 && cols + 316 > right - std::max(left, cell_right + 2) - 2) cols -= list_widths[--shown];
            Rect beside{right - (cols + 316), std::max(cy - 3, r.top), right, r.bottom};
            // Below the boxes of the row above where they reach into the cell's row.
            for (const Cell& o : cells)
                if (!o.fixed && o.y < c->y && o.value_x + o.width + 7 > beside.left)
                    beside.top = std::max(beside.top, o.y + r.top - scroll + 24);
            if (beside.height() >= least) {
                list_columns_shown = shown;
                return beside;
            }
        }
        if (r.bottom - (cy + 25) >= least) return Rect{panel.left, cy + 25, right, r.bottom};
    }
    if (cell_right <= panel.left - 2 || cell_left >= panel.right) return panel;
    const int below = r.bottom - (cy + 25), above = (cy - 3) - r.top;
    if (std::max(below, above) < 28 + 20) return panel;
    if (below >= above)
        panel.top = cy + 25;
    else
        panel.bottom = cy - 3;
    return panel;
}

void Editor::paint_list(Painter& p, const Rect& r) {
    std::vector<Opt> rows = list_rows();
    Cell* c = focused_cell();
    const Rect panel = list_panel(r);
    const int W = panel.width();
    const int s = W - 316;
    const int x = panel.left;
    const int top = panel.top;
    const int H = panel.height();

    list_drawn_at(panel, 28, 0, 20);
    p.fill(x - 2, top, W + 2, H, Palette::border);
    p.fill(x, top, W, H, Palette::soft);

    p.fill(x, top, W, 24, bar_fill());
    std::string title = c && !c->list_title.empty() ? c->list_title : "List";
    p.text(x + 10, top, s + 296, 24, title, Palette::on_accent, 1, 'l');

    const int cx = x + W - 8 - s;
    int start = 28;
    if (list_columns_shown > 0) {
        p.fill(x, top + 24, W, 20, Palette::hover);
        int colx = cx;
        for (size_t i = 0; i < list_columns_shown; ++i) {
            p.text(colx, top + 24, list_widths[i] - 6, 20, list_titles[i], Palette::accent_hover, 3, 'r');
            colx += list_widths[i];
        }
        start = 48;
    }
    m_list_start = start;

    if (rows.empty()) {
        p.text(x + 10, top + 30, s + 296, 20, "(no match)", Palette::text_muted, 5, 'l');
        return;
    }

    // A name its room does not hold takes a second line: while any name in
    // view needs one, every row is two lines high, so names alike but for
    // their end can be told apart.
    auto tag_width = [&](const Opt& o) { return o.tag.empty() ? 0 : std::min(p.text_width(o.tag, 2) + 6, 140); };
    auto too_long = [&](const Opt& o) { return is_plain_row(o) && p.text_width(o.label, 0) > 288 - tag_width(o); };
    auto rows_in = [&](int row_h) { return std::max((H - start - 2) / row_h, 1); };
    auto scroll_to_highlight = [&](int visible) {
        if (list_highlight < list_top) list_top = list_highlight;
        if (list_highlight >= list_top + visible) list_top = list_highlight - visible + 1;
        if (list_top < 0) list_top = 0;
    };
    int row_h = 20;
    scroll_to_highlight(rows_in(row_h));
    for (int i = list_top; i < list_top + rows_in(20) && i < int(rows.size()); ++i)
        if (too_long(rows[size_t(i)])) row_h = 36;
    const int visible = rows_in(row_h);
    scroll_to_highlight(visible);
    m_list_row_h = row_h;
    m_list_shown = std::max(std::min(visible, int(rows.size()) - list_top), 0);

    for (int i = list_top; i < list_top + visible && i < int(rows.size()); ++i) {
        const Opt& o = rows[size_t(i)];
        const int y = top + start + (i - list_top) * row_h;
        const bool hl = i == list_highlight;
        if (hl) p.fill(x + 2, y, s + 312, row_h, pick_fill());
        const Colour main = hl ? pick_text() : Palette::text;
        const Colour second = hl ? pick_text() : Palette::text_secondary;
        const Colour accent = hl ? pick_text() : Palette::accent_hover;
        const Colour side = hl ? pick_text_secondary() : Palette::text_secondary;

        if (is_end_row(o)) {
            p.text(x + 10, y, s + 296, 20, "End of List", second, 5, 'l');
            continue;
        }
        if (is_create_row(o)) {
            p.text(x + 10, y, s + 296, 20, "Create  (Alt+C)", accent, 3, 'r');
            continue;
        }
        if (o.header) {
            p.text(x + 8, y, s + 300, 20, o.label, accent, 3, 'l');
            continue;
        }
        int colx = cx;
        for (size_t k = 0; k < o.columns.size() && k < list_columns_shown; ++k) {
            p.text(colx, y, list_widths[k] - 6, 20, o.columns[k], main, 2, 'r');
            colx += list_widths[k];
        }
        const int tw = tag_width(o);
        if (row_h > 20 && too_long(o)) {
            const std::vector<std::string> lines =
                wrap_lines(o.label, 2, [&](const std::string& t) { return p.text_width(t, 0) <= 288 - tw; });
            for (size_t l = 0; l < lines.size(); ++l)
                p.text(x + 14, y + 1 + 17 * int(l), 288 - (l == 0 ? tw : 0), 17, lines[l], main, 0, 'l');
        } else {
            p.text(x + 14, y, 288 - tw, 20, o.label, main, 0, 'l');
        }
        if (!o.alias.empty() && !too_long(o)) {
            int ax = x + 14 + p.text_width(o.label, 0) + 6;
            if ((x + 308 - tw) - 30 > ax)
                p.text(ax, y, (x + 308 - tw) - 10 - ax, 20, "(" + o.alias + ")", side, 2, 'l');
        }
        if (tw > 0) p.text(x + 308 - tw - 4, y, tw, 20, o.tag, side, 2, 'r');
    }
}

void Editor::list_drawn_at(const Rect& panel, int start, int shown, int row_h) {
    m_list_drawn = true;
    m_list_at = panel;
    m_list_start = start;
    m_list_shown = shown;
    m_list_row_h = std::max(row_h, 1);
}

bool Editor::click(int x, int y) {
    m_press_taken = false;
    if (!m_list_drawn || !focused_pick() || !m_list_at.contains(x, y)) return false;
    m_press_taken = true;
    const int first = m_list_at.top + m_list_start;
    if (y < first) return true;
    const int i = list_top + (y - first) / m_list_row_h;
    std::vector<Opt> rows = list_rows();
    if (i >= list_top + m_list_shown || i >= int(rows.size()) || rows[size_t(i)].header) return true;
    int at = i;
    const Opt row = rows[size_t(i)];
    if (is_plain_row(row) && !fresh) {
        // The row, not the text typed to find it, is what was chosen: the
        // cell takes the row's label as its text, as if focused on it.
        edit = utf8_to_u16(row.label);
        fresh = true;
        caret = -1;
        rows = list_rows();
        at = -1;
        for (size_t r = 0; r < rows.size() && at < 0; ++r)
            if (is_plain_row(rows[r]) && rows[r].label == row.label && opt_stored(rows[r]) == opt_stored(row))
                at = int(r);
        if (at < 0) return true;
    }
    list_highlight = at;
    list_moved = true;
    Key enter;
    enter.vk = VK_RETURN;
    key(enter);
    return true;
}

bool Editor::double_click(int x, int y) {
    if (m_press_taken) {
        m_press_taken = false;
        return true;
    }
    return click(x, y);
}

bool Editor::labelled_point(const std::string& label, int& x, int& y) const {
    if (!m_list_drawn) return false;
    std::vector<Opt> rows = const_cast<Editor*>(this)->list_rows();
    for (int i = list_top; i < list_top + m_list_shown && i < int(rows.size()); ++i)
        if (!rows[size_t(i)].header && rows[size_t(i)].label == label) {
            x = (m_list_at.left + m_list_at.right) / 2;
            y = m_list_at.top + m_list_start + (i - list_top) * m_list_row_h + m_list_row_h / 2;
            return true;
        }
    return false;
}
