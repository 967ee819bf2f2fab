// Editor focus and cell bookkeeping: rebuilding the cells, focusing a cell by
// id (with its pick-list highlight and scrolling), moving forward and back,
// leaving, coming back on top, and creating a master from a list cell.
#include "ui/classic/framework/editor.h"

#include "app/app.h"
#include "app/confirm_box.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/masters/master_form.h"
#include "util/text.h"
#include "util/utf16.h"

// Tracks which form cell has the focus while the cell list is rebuilt around it. A rebuild empties
// the list and lets the subclass fill it again, which invalidates pointers and indexes into it, so
// the focus is held as an id and looked up afresh. Focusing loads the stored value into the edit
// text and marks it fresh; moving, clicks, calculator answers and newly created masters all end in
// that step or in accepting the form.
void Editor::relayout() {
    cells.clear();
    layout(cells);
}

int Editor::find_cell(std::string_view id) const {
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].id == id) return int(i);
    return -1;
}

Cell* Editor::focused_cell() {
    int i = find_cell(focused_id);
    return i < 0 ? nullptr : &cells[size_t(i)];
}

bool Editor::masked_input() const {
    int i = find_cell(focused_id);
    return i >= 0 && cells[size_t(i)].masked;
}

bool Editor::focused_pick() {
    Cell* c = focused_cell();
    return c && (c->kind == CELL_LIST || c->kind == CELL_LIST_FREE) && c->list;
}

void Editor::focus(const std::string& id) {
    // The id is kept even when no cell bears it; move then restarts at the first field.
    focused_id = id;
    int i = find_cell(id);
    edit.clear();
    if (i >= 0 && cells[size_t(i)].get) edit = utf8_to_u16(cells[size_t(i)].get());
    fresh = true;
    caret = -1;
    list_highlight = 0;
    list_top = 0;
    list_moved = false;
    if (i < 0) return;

    if (focused_pick()) {
        std::vector<Opt> rows = list_rows();
        const std::string t = lower(u16_to_utf8(edit));
        int taken = -1;
        // An empty value highlights the end row, any other the row whose label matches without
        // regard to case.
        for (size_t r = 0; r < rows.size() && taken < 0; ++r) {
            const Opt& o = rows[r];
            if (o.header) continue;
            if (t.empty()) {
                if (is_end_row(o)) taken = int(r);
            } else if (!is_create_row(o) && lower(o.label) == t) {
                taken = int(r);
            }
        }
        if (taken < 0) {
            // Without a match the first row that is neither header nor Create is highlighted, or
            // row 0 when there is none.
            taken = 0;
            for (size_t r = 0; r < rows.size(); ++r) {
                if (!rows[r].header && !is_create_row(rows[r])) {
                    taken = int(r);
                    break;
                }
            }
        }
        list_highlight = taken;
    }

    const Cell& c = cells[size_t(find_cell(id))];
    if (c.fixed) return;
    int h = body.bottom - body.top - footer_height;
    if (h <= 0) return;
    int r = c.y - scroll;
    // Scrolls down when the cell is too near the footer: with h 400, y 500 and scroll 0, r is 500,
    // so scroll becomes 188 and r 312.
    if (r >= h - 65) {
        scroll = c.y - h + 88;
        r = c.y - scroll;
    }
    // Tested on the updated r, so in a view under 110 high this rule has the last word and keeps
    // the cell near the top.
    if (r <= 21) scroll = std::max(c.y - 44, 0);
}

void Editor::focus_first() {
    for (const Cell& c : cells) {
        if (c.takes_focus()) {
            focus(c.id);
            return;
        }
    }
}

void Editor::first_field() {
    relayout();
    focus_first();
}

void Editor::move(int step) {
    int at = find_cell(focused_id);
    if (at < 0) {
        first_field();
        return;
    }
    int i = at + step;
    // Going back from the first cell leaves the focus where it is.
    if (i < 0) return;
    while (i < int(cells.size())) {
        if (cells[size_t(i)].takes_focus()) {
            focus(cells[size_t(i)].id);
            return;
        }
        i += step;
        if (i < 0) return;
    }
    if (step >= 1) accept();
}

void Editor::escape() {
    if (!changed) {
        app->pop();
        return;
    }
    // The callback captures the App pointer by value and does not reach through this editor.
    App* a = app;
    // Esc on the question answers no: a second Esc never throws the work away.
    confirm_leave_stays(*a, "Quit without saving?", [a] { a->pop(); });
}

void Editor::reload() {
    if (!advance_on_return) return;
    // Cleared before moving, so one request advances the focus once.
    advance_on_return = false;
    if (find_cell(focused_id) >= 0) move(+1);
}

void Editor::resume() {
    // Focusing reloads the edit text from the getter, so typed text that was not stored is dropped
    // here.
    std::string id = focused_id;
    relayout();
    if (find_cell(id) >= 0)
        focus(id);
    else
        focus_first();
}

void Editor::create_master(const std::string& kind, std::function<void(const std::string&)> done) {
    // Fresh text is the stored value and not something typed, so the form then opens with an empty
    // name.
    std::string name = fresh ? std::string() : u16_to_utf8(edit);
    app->push(make_master_form(*app, kind, 0, std::move(done), name));
}

bool Editor::take_calc_result(const std::string& id, const std::string& text) {
    if (find_cell(id) < 0) return false;
    // focus overwrites edit and sets fresh, so the answer must go in afterwards. The result
    // reports only that the cell exists, not that the commit succeeded.
    focus(id);
    edit = utf8_to_u16(text);
    fresh = false;
    commit(true);
    return true;
}

// Alt+C's done action: store the new master's name and move on.
void Editor::created_from_key(const std::string& id, const std::string& name) {
    relayout();
    int i = find_cell(id);
    if (i < 0 || !cells[size_t(i)].set) {
        relayout();
        focus(id);
        return;
    }
    try {
        // A setter that throws keeps the focus on this cell with its message, and neither changed
        // nor the follow-up action is touched.
        cells[size_t(i)].set(name);
    } catch (const std::exception& e) {
        error_text = e.what();
        relayout();
        focus(id);
        return;
    }
    changed = true;
    relayout();
    focus(id);
    if (Cell* c = focused_cell(); c && c->after_commit) {
        // Copied first, because the action may rebuild the cells and destroy the function it is
        // running from.
        auto action = c->after_commit;
        action();
    }
    relayout();
    // The action may have removed the cell.
    if (find_cell(id) >= 0) {
        focus(id);
        move(+1);
    }
}

// The Create row's done action: store the name (a failure shows in the
// error strip) and move on whatever happened.
void Editor::created_from_row(const std::string& id, const std::string& name) {
    relayout();
    int i = find_cell(id);
    if (i >= 0 && cells[size_t(i)].set) {
        try {
            cells[size_t(i)].set(name);
            changed = true;
        } catch (const std::exception& e) {
            error_text = e.what();
        }
    }
    relayout();
    focus(id);
    // Unlike the Alt+C path, this runs after a failed store too.
    if (Cell* c = focused_cell(); c && c->after_commit) {
        auto action = c->after_commit;
        action();
    }
    relayout();
    move(+1);
}

bool Editor::cell_shown(const Cell& c, int& top) const {
    if (!c.takes_focus()) return false;
    if (c.fixed) {
        top = c.y + body.top;
        return footer_height != 0;
    }
    top = c.y + body.top - scroll;
    if (top < body.top - 1 || top > body.bottom - 22) return false;
    // The 21 high row must end above the footer: with body.bottom 500 and a footer of 60, the last
    // top that passes is 418.
    return footer_height == 0 || top + 21 < body.bottom - footer_height;
}

bool Editor::click_cell(int x, int y) {
    std::string id;
    for (const Cell& c : cells) {
        int top = 0;
        const int left = c.label.empty() ? c.value_x - 7 : c.label_x;
        if (cell_shown(c, top) && x >= left && x < c.value_x + c.width + 7 && y >= top - 1 && y < top + 23) {
            // Copied, since the commit below may rebuild the cells.
            id = c.id;
            break;
        }
    }
    if (id.empty()) return false;
    m_press_taken = true;
    if (id == focused_id) {
        Cell* c = focused_cell();
        if (c && c->kind == CELL_YESNO) {
            edit = c->get && c->get() == "Yes" ? u"No" : u"Yes";
            fresh = false;
            commit(false);
        }
        return true;
    }
    // What was typed into the field being left is kept as moving on would keep it.
    if (focused_cell() && !fresh && !commit(false)) return true;
    if (app->top() != this) return true;  // the commit opened a screen
    const int i = find_cell(id);
    // Looked up again, as the commit may have removed the clicked cell or stopped it taking focus.
    if (i >= 0 && cells[size_t(i)].takes_focus()) focus(id);
    return true;
}
