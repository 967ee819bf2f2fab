// The Modern screen base: paint frame, key and click routing, the Save step,
// view mode and leaving the screen.
#include "ui/modern/framework/mscreen.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "app/app.h"
#include "app/confirm_box.h"
#include "app/painter.h"
#include "core/db.h"
#include "platform/window.h"
#include "ui/modern/framework/kit.h"

namespace mui {

namespace {

bool plain(const Key& k) { return !k.ctrl && !k.alt; }
bool is(const Key& k, int32_t vk) { return k.ch == 0 && k.vk == vk; }

constexpr const char* kViewBadge = "Viewing - press E or Enter to edit";

}

int toast_top(int bottom, bool status_shown)
{
    // The status line's box takes bottom - 56 to bottom - 18: the form's own
    // message stands above it while both are shown.
    return bottom - (status_shown ? 100 : 50);
}

void MScreen::want_save(std::function<void()> save)
{
    save_action = std::move(save);
    form.on_end = [this] {
        save_focus = true;
        form.focused = -1;
        form.close_list();
    };
}

void MScreen::view_first(const std::string& perm)
{
    form.view_mode = true;
    form.focused = -1;
    edit_perm = perm;
    form.edit_action = [this] { edit_step(); };
}

void MScreen::edit_step()
{
    if (app && !app->can(edit_perm)) {
        app->status(edit_perm == "manage_masters" ? "Your role cannot alter masters" : "Your role cannot alter entries", true);
        return;
    }
    form.view_mode = false;
    form.focused = -1;
    form.next_field(+1);
}

Rect MScreen::dialog_rect() const
{
    const int bw = app ? app->content_w : 1084, bh = app ? app->content_h : 690;
    const int w = std::min(bw - 40, dialog_w), h = std::min(dialog_h, bh - 30);
    const int left = (bw - w) / 2, top = std::max((bh - h) / 2 - 10, 14);
    return Rect{left, top, left + w, top + h};
}

bool MScreen::can_load() const
{
    if (!app || app->waiting()) return false;
    {
        std::shared_lock<std::shared_mutex> hold(app->lock, std::try_to_lock);
        if (!hold.owns_lock()) return false;
    }
    // Kept figures that a bulk change left stale (another copy's import, say) are worked out
    // behind the wait screen first, whatever the route here (a section, a reload, Alt+M);
    // its end reloads the screen then on top.
    return !app->keep_figures_first(nullptr);
}

void MScreen::paint(Painter& p, const Rect& a)
{
    form.app = app;
    form.begin_paint();
    form.focused_button = save_focus ? "Save" : "";
    Rect r{};
    if (!popup) {
        p.fill(a.left, a.top, a.width(), a.height(), page_bg());
    } else {
        p.dim(a.left, a.top, a.right, a.bottom);
        r = dialog_rect();
        p.round_rect(r.left + 2, r.top + a.top + 4, r.width(), r.height(), 10, rgb(5, 10, 20));
        p.round_rect(r.left, r.top + a.top, r.width(), r.height(), 10, card_bg(), border());
    }
    // A full screen in view mode keeps a strip at its top for the badge, so
    // the badge never covers a label of the first row.
    Rect body = a;
    if (form.view_mode && !popup) body.top += 30;
    draw(p, body);
    if (form.view_mode) {
        const int w = p.text_width(kViewBadge, kFontSmallBold) + 28;
        const int x = popup ? r.right - w - 16 : a.right - w - 20;
        const int y = popup ? a.top + r.top + 12 : a.top + 8;
        p.round_rect(x, y, w, 26, 13, tone_fill(Tone::amber));
        p.text(x, y, w, 26, kViewBadge, tone_ink(Tone::amber), kFontSmallBold, 'c');
    }
    if (form.relayout) {
        form.relayout = false;
        form.begin_paint();
        draw(p, body);
        form.next_field(+1);
        form.begin_paint();
        draw(p, body);
    }
    form.end_paint();
    // A drop-down list stays inside the pop-up it belongs to.
    form.list_bounds = popup ? Rect{r.left, r.top + a.top, r.right, r.bottom + a.top} : Rect{0, 0, 0, 0};
    form.draw_list(p);
    if (!form.toast.empty()) {
        // A database failure is shown in the program's words, never SQLite's;
        // words too long for one line take two.
        const std::string toast = db_failure_words(form.toast);
        const int room = a.right - 80;
        const std::vector<std::string> lines =
            wrap_lines(toast, 2, [&](const std::string& s) { return p.text_width(s, kFontBodyBold) <= room; });
        int widest = 0;
        for (const std::string& l : lines) widest = std::max(widest, p.text_width(l, kFontBodyBold));
        const int h = lines.size() > 1 ? 54 : 34;
        const int w = std::min(widest + 40, a.right - 40);
        const int x = (a.right - w) / 2, y = toast_top(a.bottom, app && app->status_visible()) - (h - 34);
        p.round_rect(x, y, w, h, 8, error_bg(), error_text());
        if (lines.size() > 1)
            for (size_t i = 0; i < lines.size(); ++i)
                p.text(x, y + 7 + static_cast<int>(i) * 20, w, 20, lines[i], error_text(), kFontBodyBold, 'c');
        else
            p.text(x, y, w, 34, toast, error_text(), kFontBodyBold, 'c');
    }
}

bool MScreen::on_key(const Key&) { return false; }

void MScreen::leave_save_step()
{
    save_focus = false;
    for (int i = static_cast<int>(form.fields.size()) - 1; i >= 0; --i)
        if (form.fields[i].reachable()) {
            form.focus(i);
            return;
        }
}

bool MScreen::key(const Key& k)
{
    form.app = app;
    // A key that follows another faster than the window repaints still
    // reaches the fields the last one brought in (a new item row): they are
    // laid out first. Only the top screen's layout is wanted here.
    if (app && app->window && app->top() == this && form.layout_stale()) paint_window(*app);
    ++form.moves; // a table brings the focused row back into view

    if (form.view_mode) {
        const bool edit = k.ch == u'E' || k.ch == u'e' || (is(k, VK_RETURN) && plain(k)) || (is(k, 'E') && !k.ctrl);
        if (edit) {
            if (form.edit_action) {
                auto action = form.edit_action;
                action();
            }
            return true;
        }
        if (on_key(k) || (app && modern_vkey(*app, k))) return true;
        if (is(k, VK_ESCAPE) && plain(k)) back();
        return true;
    }
    if (save_focus) {
        if (is(k, VK_RETURN) && plain(k)) {
            save_focus = false;
            if (save_action) {
                auto action = save_action;
                action();
            }
            return true;
        }
        if ((plain(k) && (is(k, VK_BACK) || is(k, VK_UP) || is(k, VK_ESCAPE))) || (is(k, VK_TAB) && k.shift && plain(k))) {
            leave_save_step();
            return true;
        }
        if (!on_key(k) && app) modern_vkey(*app, k);
        return true;
    }
    if (form.key(k) || on_key(k)) return true;
    if (is(k, VK_F5) && k.alt && !k.ctrl) {
        reload();
        if (app) app->status("Refreshed", false);
        return true;
    }
    if (app && modern_vkey(*app, k)) return true;
    if (k.ch != 0) return false;
    if (is(k, VK_ESCAPE) && plain(k)) {
        form.toast.clear();
        back();
        return true;
    }
    if (is(k, VK_DOWN) && plain(k) && form.focused < 0) {
        form.next_field(+1);
        return true;
    }
    return false;
}

void MScreen::back()
{
    if (!app) return;
    App* a = app;
    if (home) {
        if (a->section == "home")
            a->confirm("Quit Tamso ERP?", [a] { if (a->window) a->window->request_quit(); }, nullptr);
        else
            a->show_section("home");
        return;
    }
    if (unsaved) {
        confirm_leave_stays(*a, "Close without saving?", [a] { a->pop(); });
        return;
    }
    a->pop();
}

bool MScreen::click(int x, int y)
{
    save_focus = false;
    form.app = app;
    return form.click(x, y);
}

bool MScreen::double_click(int x, int y)
{
    save_focus = false;
    form.app = app;
    return form.double_click(x, y);
}

bool MScreen::hover(int x, int y) { return form.hover(x, y); }

bool MScreen::wheel(int delta)
{
    // The wheel scrolls what is under the pointer: the open list, a table's
    // rows, else the list or the page as before.
    const bool over_list = form.list_open && form.list_rect.contains(form.mouse_x, form.mouse_y);
    if (!over_list && form.wheel(delta)) return true;
    if (form.list_open) {
        form.list_scroll = std::max(form.list_scroll + (delta < 1 ? 3 : -3), 0);
        return true;
    }
    scroll = std::clamp(scroll + (delta > 0 ? -60 : 60), 0, std::max(max_scroll, 0));
    return true;
}

bool MScreen::masked_input() const
{
    return form.focused >= 0 && form.focused < static_cast<int>(form.fields.size()) && form.fields[form.focused].masked;
}

bool MScreen::labelled_point(const std::string& label, int& x, int& y) const { return form.area_centre(label, x, y); }

bool entry_form_keys(MScreen& s, const Key& k, bool locked, const std::function<void()>& save)
{
    if (is_save_key(k)) {
        if (s.form.view_mode || locked) return true;
        s.form.commit();
        save();
        return true;
    }
    if (k.vk == 'Q' && k.ctrl && !k.alt && k.ch == 0) {
        s.unsaved = false;
        s.app->pop();
        return true;
    }
    return false;
}

}
