// FormEditor: lays its fields out in two columns and full-width rows (hints
// take a strip above their field, hidden fields take no room), paints the
// panel, title, hints and notes behind the cells, asks "Accept?" before the
// accept action, runs extra keys and Alt+D, and has a display-only mode.
// All geometry is in unscaled units from the screen area's top-left.
#include "ui/classic/framework/form_editor.h"

#include "app/app.h"
#include "app/painter.h"
#include "app/palette.h"
#include "app/sound.h"

#include <algorithm>
#include <stdexcept>

namespace {

int row_height(const FormField& f) { return f.hint.empty() ? 24 : 54; }

bool upper_field(const FormField& f) {
    return f.caps || f.key == "gstin" || f.key == "pan" || f.key == "ifsc";
}

void to_upper_ascii(std::string& s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

}  // namespace

FormEditor::FormEditor() = default;
FormEditor::~FormEditor() = default;

FormField& FormEditor::add(const std::string& key, const std::string& label, uint32_t kind, uint32_t column) {
    FormField f;
    f.key = key;
    f.label = label;
    f.kind = kind;
    f.column = column;
    fields.push_back(std::move(f));
    return fields.back();
}

bool FormEditor::is_yes(const std::string& key) { return values[key] == "Yes"; }

std::string FormEditor::title() const { return title_text; }

int FormEditor::panel_height() {
    int left = 0, right = 0, full = 0;
    for (const FormField& f : fields) {
        if (!f.visible()) continue;
        int h = row_height(f);
        if (f.column == 0)
            left += h;
        else if (f.column == 1)
            right += h;
        else
            full += h;
    }
    int h = 60 + (one_column() ? left + right : std::max(left, right)) + full + extra_height;
    if (!notes.empty() && (show_notes || danger)) h += 20 * (int(notes.size()) + m_note_wraps) + 24;
    if (popup && mouse_buttons()) h += kButtonStrip;
    return h;
}

bool FormEditor::mouse_buttons() const { return app && !app->settings.classic; }

// A pop-up with list fields keeps clear of the pick list, which opens as a
// column at the right of the screen: the form is laid out in the area left of
// the widest of its lists (a list gives up columns before it grows past 420
// units), so no cell is ever under the list.
void FormEditor::measure_lists() {
    m_list_room = 0;
    if (!popup) return;
    for (const FormField& f : fields) {
        if ((f.kind != CELL_LIST && f.kind != CELL_LIST_FREE) || !f.list || !f.visible()) continue;
        int s = 0;
        for (const Opt& o : f.list()) {
            if (o.tag != COLUMN_HEADS_TAG) continue;
            std::vector<std::string> titles;
            std::vector<int> widths;
            filter_choices({o}, "", titles, widths);
            for (int w : widths) s += w;
        }
        m_list_room = std::max(m_list_room, std::min(316 + s, 420) + 2 + 8);
    }
}

int FormEditor::area_right() const {
    const int W = app ? app->content_w : 1084;
    if (!popup || m_list_room == 0 || !app || app->screen_w <= 0) return W;
    return std::min(W, app->screen_w - m_list_room);
}

int FormEditor::left_margin() const {
    if (!popup) return 0;
    return std::max((area_right() - panel_w()) / 2 + 16, 40);
}

int FormEditor::caption_width() const {
    if (!popup) return label_width;
    constexpr int kLeastBox = 100;
    const int room = std::min(panel_w() - 34, area_right() - 16 - left_margin()) - 24 - kLeastBox;
    return std::clamp(room, 100, label_width);
}

int FormEditor::top_offset() {
    if (!popup) return 0;
    int H = app ? app->content_h : 690;
    return std::max((H - panel_height()) / 2 - 40, 0);
}

bool FormEditor::one_column() const {
    if (!app) return false;
    int right = 0;
    bool any = false;
    for (const FormField& f : fields) {
        if (f.column != 1 || !f.visible()) continue;
        right = std::max(right, f.width);
        any = true;
    }
    // A pop-up's right column needs room for its captions and a box of 160 units.
    if (popup) return any && left_margin() + right_x + right_label_width + 160 + 7 + 16 > area_right();
    // The right column's boxes end 7 units past their width, inside the card's 12-unit margin.
    return any && right_x + right_label_width + right + 7 + 12 > app->content_w;
}

std::vector<PlacedField> FormEditor::place_fields(int* bottom) {
    std::vector<PlacedField> placed;
    const int start = popup ? top_offset() + 36 : 50;
    const bool single = one_column();
    int col_y[2] = {start, start};
    for (const FormField& f : fields) {
        if (f.column > 1 || !f.visible()) continue;
        int& y = col_y[single ? 0 : f.column];
        if (!f.hint.empty()) y += 30;
        placed.push_back({&f, y});
        y += 24;
    }
    int y = std::max(col_y[0], col_y[1]);
    int full = 0;
    bool any_full = false;
    for (const FormField& f : fields) {
        if (f.column > 1 && f.visible()) {
            full += row_height(f);
            any_full = true;
        }
    }
    if (!popup && any_full) {
        int H = app ? app->content_h : 690;
        if (mouse_buttons()) H -= kFullStrip;
        y = std::max(y + 20, H - full - 28);
    }
    for (const FormField& f : fields) {
        if (f.column <= 1 || !f.visible()) continue;
        if (!f.hint.empty()) y += 30;
        placed.push_back({&f, y});
        y += 24;
    }
    if (bottom) *bottom = y;
    return placed;
}

void FormEditor::layout(std::vector<Cell>& out) {
    measure_lists();
    const int x0 = left_margin();
    const int w = panel_w();
    const bool single = one_column();
    m_laid_out = {x0, top_offset(), single};
    for (const PlacedField& pf : place_fields(nullptr)) {
        const FormField& f = *pf.field;
        Cell c;
        c.id = f.key;
        c.kind = f.read_only && f.read_only() ? CELL_DISPLAY : f.kind;
        c.label = f.label;
        c.align = 'l';
        c.y = pf.y;
        if (f.column == 1 && !single) {
            c.label_x = x0 + right_x;
            c.value_x = x0 + right_x + right_label_width;
        } else {
            c.label_x = x0 + 24;
            c.value_x = x0 + caption_width() + 24;
        }
        c.width = f.width;
        if (popup) c.width = std::max(std::min({c.width, x0 + w - 34 - c.value_x, area_right() - 16 - c.value_x}), 60);

        const std::string key = f.key;
        c.get = [this, key] { return values[key]; };
        const bool upper = upper_field(f);
        auto check = f.check;
        c.set = [this, key, upper, check](const std::string& text) {
            std::string v = text;
            if (upper) to_upper_ascii(v);
            if (check) {
                std::string msg = check(v);
                if (!msg.empty()) throw std::runtime_error(msg);
            }
            // A value committed as it was changes nothing: no change rule runs for it.
            std::string& stored = values[key];
            if (stored == v) return;
            stored = v;
            if (on_change) on_change(*this, key);
        };
        c.list = f.list;
        c.list_title = f.list_title;
        c.create_kind = f.create_kind;
        c.masked = f.masked;
        c.past_dates = f.past_dates;
        c.caps = upper;
        c.after_commit = f.after_commit;
        c.focusable = c.kind != CELL_DISPLAY;
        c.font = 0;
        out.push_back(std::move(c));
    }
}

int FormEditor::box_w(const Rect& r) const {
    // The pop-up's box ends 8 units inside the area it is painted in, however wide the panel.
    const int right = std::min(r.right - 8, area_right());
    return std::max(std::min(panel_w() + 16, right - (left_margin() - 24)), 120);
}

void FormEditor::paint_body(Painter& p, const Rect& r) {
    // The cells were placed for the area of an earlier paint (keys typed ahead of the
    // first paint, a resized window): place them again for this one.
    // A note too long for the box takes further lines, which the box's height counts.
    auto note_lines = [&](const std::string& line) {
        const int nw = popup ? std::min(panel_w(), box_w(r) - 16) - 48 : 900;
        return wrap_lines(line, 3, [&](const std::string& t) { return p.text_width(t, kFontSmall) <= nw; });
    };
    m_note_wraps = 0;
    if (popup)
        for (const std::string& line : notes) m_note_wraps += std::max(int(note_lines(line).size()) - 1, 0);
    if (m_laid_out != Geometry{left_margin(), top_offset(), one_column()}) relayout();
    const bool single = one_column();
    int bottom = 0;
    std::vector<PlacedField> placed = place_fields(&bottom);
    const int x0 = left_margin();
    const int y0 = top_offset();
    const int w = panel_w();
    const int top = r.top;

    if (!popup) {
        p.fill(r.left, r.top, r.width(), r.height(), Palette::page);
        p.round_rect(12, top + 4 - scroll, r.width() - 24, std::max(bottom + 40, 200), 12, Palette::panel,
                     Palette::border);
    } else {
        p.dim(r.left, r.top, r.right, r.bottom);
        const int ph = panel_height() + 20;
        // The box scrolls with its cells in a window too short for it.
        p.round_rect(x0 - 22, top + y0 - scroll, box_w(r) - 2, ph, 12, rgb(5, 10, 20), kNoBorder);
        p.round_rect(x0 - 24, top + y0 - 4 - scroll, box_w(r), ph, 12, Palette::panel,
                     danger ? Palette::error : Palette::border);
        list_left_limit = x0 - 24 + box_w(r) + 2;
    }

    m_accept_at = m_cancel_at = Rect{};
    footer_height = 0;
    if (mouse_buttons()) {
        // The buttons stand at the box's foot, or, while the box runs past the
        // area, at the area's foot above the error strip with the cells
        // scrolling under them.
        m_strip_left = popup ? x0 - 24 : 12;
        m_strip_width = popup ? box_w(r) : r.width() - 24;
        // A full-screen form keeps them at the area's foot.
        const int foot = popup ? top + y0 - 4 - scroll + panel_height() + 20 - 46 : r.bottom;
        const int by = std::min(foot, r.bottom - 28 - 8 - 34);
        const int bw = std::max(std::min(110, (m_strip_width - 58) / 2), 60);
        const int right = m_strip_left + m_strip_width - 24;
        m_accept_at = display_only ? Rect{} : Rect{right - bw, by, right, by + 34};
        m_cancel_at = display_only ? Rect{right - bw, by, right, by + 34} : Rect{right - 2 * bw - 10, by, right - bw - 10, by + 34};
        if (by < foot)
            footer_height = r.bottom - (by - 10);
        else
            paint_buttons(p);
    }

    int title_w = 600;
    if (panel_width != 0) title_w = std::min(panel_width - 40, 700);
    if (popup) title_w = std::min(title_w, box_w(r) - 56);
    p.text(x0 + 24, top + y0 + 6 - scroll, title_w, 28, title_text, danger ? Palette::error : Palette::text, 6, 'l');

    for (const PlacedField& pf : placed) {
        const FormField& f = *pf.field;
        if (f.hint.empty()) continue;
        const bool right = f.column == 1 && !single;
        const int off = right ? right_x : 24;
        const int hx = x0 + off;
        // The strip ends where the field's box does.
        const int reach = (right ? right_label_width : caption_width()) + f.width + 7;
        const int hw = popup ? std::min({reach, w - off - 24, box_w(r) - off - 36}) : reach;
        const int y = pf.y + top - scroll;
        p.round_rect(hx - 10, y - 28, hw + 10, 24, 6, Palette::hover, kNoBorder);
        p.fill(hx - 10, y - 24, 3, 16, Palette::accent);
        p.text(hx, y - 28, hw - 10, 24, f.hint, Palette::accent_hover, 1, 'l');
    }

    if (!notes.empty() && (show_notes || danger)) {
        int y = top + bottom + extra_height + 24 - scroll;
        const int nw = popup ? std::min(panel_w(), box_w(r) - 16) - 48 : 900;
        for (const std::string& note : notes) {
            const std::vector<std::string> lines = popup ? note_lines(note) : std::vector<std::string>{note};
            for (const std::string& line : lines) {
                p.text(x0 + 24, y, nw, 20, line, danger ? Palette::error : Palette::text_secondary, 2, 'l');
                y += 20;
            }
        }
    }
}

void FormEditor::paint_extra(Painter& p, const Rect& r) {
    if (m_cancel_at.width() <= 0) return;
    // The strip hides what of the form lies below it.
    const int y = m_cancel_at.top - 10;
    const int bottom = popup ? m_cancel_at.bottom + 8 : r.bottom;
    p.fill(m_strip_left + 1, y, m_strip_width - 2, bottom - y, Palette::panel);
    p.hline(m_strip_left + 1, m_strip_left + m_strip_width - 1, y, Palette::border);
    paint_buttons(p);
}

void FormEditor::paint_buttons(Painter& p) {
    const Rect& c = m_cancel_at;
    p.round_rect(c.left, c.top, c.width(), c.height(), 6, Palette::panel, Palette::border);
    p.text(c.left, c.top, c.width(), c.height(), display_only ? "Close" : "Cancel", Palette::text, kFontBodyBold, 'c');
    if (const Rect& a = m_accept_at; a.width() > 0) {
        p.round_rect(a.left, a.top, a.width(), a.height(), 6, Palette::accent, kNoBorder);
        p.text(a.left, a.top, a.width(), a.height(), "Accept", Palette::on_accent, kFontBodyBold, 'c');
    }
}

bool FormEditor::click(int x, int y) {
    m_press_taken = false;
    if (m_accept_at.contains(x, y)) {
        m_press_taken = true;
        Key k;
        k.vk = 'A';
        k.ctrl = true;
        return key(k);
    }
    if (m_cancel_at.contains(x, y)) {
        m_press_taken = true;
        if (display_only)
            app->pop();
        else
            escape();
        return true;
    }
    if (Editor::click(x, y)) return true;
    return !display_only && click_cell(x, y);
}

bool FormEditor::labelled_point(const std::string& label, int& x, int& y) const {
    auto centre = [&](const Rect& b) {
        x = (b.left + b.right) / 2;
        y = (b.top + b.bottom) / 2;
        return true;
    };
    if (label == "Accept" && m_accept_at.width() > 0) return centre(m_accept_at);
    if (label == (display_only ? "Close" : "Cancel") && m_cancel_at.width() > 0) return centre(m_cancel_at);
    if (Editor::labelled_point(label, x, y)) return true;
    for (const Cell& c : cells) {
        int top = 0;
        if (c.label == label && cell_shown(c, top))
            return centre(Rect{c.value_x - 7, top - 1, c.value_x + c.width + 7, top + 23});
    }
    return false;
}

void FormEditor::run_accept() {
    try {
        on_accept(*this);
        app->sound(kSoundChime);  // nothing when sounds are off
    } catch (const std::exception& e) {
        error_text = e.what();
        app->repaint();
    }
}

void FormEditor::accept() {
    if (!on_accept) {
        app->pop();
        return;
    }
    if (!confirm_text.empty() && !accepting) {
        app->confirm(confirm_text, [this] { run_accept(); }, {});
        return;
    }
    run_accept();
}

// Display-only mode: every key is taken; only moving and leaving do anything.
bool FormEditor::display_key(const Key& k) {
    if (k.ch != 0) return true;
    const bool plain = !k.ctrl && !k.alt;
    if ((k.vk == VK_ESCAPE && plain) || ((k.vk == 'Q' || k.vk == 'A') && k.ctrl && !k.alt)) {
        app->pop();
        return true;
    }
    if ((k.vk == VK_RETURN || k.vk == VK_DOWN || k.vk == VK_TAB) && plain) {
        if (cells.empty()) relayout();
        int at = find_cell(focused_id);
        for (size_t i = size_t(at + 1); i < cells.size(); ++i) {
            if (cells[i].focusable && cells[i].kind != CELL_DISPLAY) {
                focus(cells[i].id);
                return true;
            }
        }
        app->pop();
        return true;
    }
    if (k.vk == VK_UP && plain) move(-1);
    return true;
}

bool FormEditor::extra_key(const Key& k) {
    if (display_only) return display_key(k);
    if (k.ch != 0) return false;

    for (const FormKey& fk : keys) {
        if (fk.vk != k.vk || fk.ctrl != k.ctrl || fk.alt != k.alt) continue;
        if (focused_cell() && !fresh && !commit(false)) return true;
        auto action = fk.action;  // the action may change the key list
        if (action) action();
        return true;
    }

    if (k.vk == 'D' && k.alt && !k.ctrl) {
        if (!on_delete) return false;
        App* a = app;
        auto del = on_delete;
        a->confirm("Delete?", [a, del] {
            try {
                del();
            } catch (const std::exception& e) {
                a->status(e.what(), true);
                return;
            }
            a->pop();
            a->status("Deleted", false);
        }, {});
        return true;
    }
    return false;
}

std::vector<KeyButton> FormEditor::side_buttons() const {
    std::vector<KeyButton> out;
    if (display_only) return out;
    for (const FormKey& fk : keys) out.push_back({fk.key_label, fk.caption, fk.vk, fk.ctrl, fk.alt, fk.enabled});
    return out;
}

std::vector<KeyButton> FormEditor::key_bar() const {
    if (display_only) return {{"Esc", "Back", VK_ESCAPE, false, false, true}};
    std::vector<KeyButton> out = {{"Q", "Quit", 'Q', true, false, true}, {"A", "Accept", 'A', true, false, true}};
    if (on_delete) out.push_back({"D", "Delete", 'D', false, true, true});
    return out;
}
