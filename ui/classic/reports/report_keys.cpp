// The keys of a report screen, its side buttons and its key bar.
#include <algorithm>
#include <charconv>

#include "app/app.h"
#include "core/voucher_io.h"
#include "print/line_totals.h"
#include "ui/classic/company/period_forms.h"
#include "ui/classic/framework/editor.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/gst/export_form.h"
#include "ui/classic/menus/voucher_launch.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/reports/report_view.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "util/dates.h"
#include "util/text.h"

namespace {

// Shift is not looked at, so Shift+Enter passes as plain too; a branch that cares about Shift must
// test k.shift itself.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }
bool ctrl_no_alt(const Key& k) { return k.ctrl && !k.alt; }
bool alt_no_ctrl(const Key& k) { return k.alt && !k.ctrl; }
// True for Ctrl or Alt but not both, so the two shortcuts share a branch while Ctrl+Alt together
// is refused.
bool one_of_ctrl_alt(const Key& k) { return k.ctrl != k.alt; }

// Decides whether side_buttons() offers Delete and Duplicate; it stops at the first voucher line
// found.
bool has_voucher_lines(const RTable& t)
{
    for (const auto& s : t.sections)
        for (const auto& r : s.rows)
            if (r.drill.rfind("voucher:", 0) == 0) return true;
    return false;
}

// The id of a "voucher:" key; 0 for any other key.
int64_t voucher_of(const RRow* r)
{
    if (!r || r->drill.rfind("voucher:", 0) != 0) return 0;
    int64_t id = 0;
    // 8 is the length of "voucher:", which the test above has found at the start.
    auto res = std::from_chars(r->drill.data() + 8, r->drill.data() + r->drill.size(), id);
    return res.ec == std::errc() ? id : 0;
}

KeyButton button(const char* label, std::string caption, int32_t vk, bool ctrl = false, bool alt = false)
{
    return {label, std::move(caption), vk, ctrl, alt, true};
}

// Dates are numbers of the form yyyymmdd. The index counts months from year 0, so that months can
// be added across a year's end: 20240401 gives 2024 * 12 + 3 = 24291, and month_first(24291) gives
// 20240401 back.
int month_index(int d) { return (d / 10000) * 12 + (d / 100 % 100) - 1; }
int month_first(int index) { return (index / 12) * 10000 + (index % 12 + 1) * 100 + 1; }

}

// Returns true when the key is used up and false to leave it to the caller. The first branch that
// fits wins, so the order matters: range keys come before the reset of the anchor, and the
// banner's keys before the general cursor keys.
bool ReportScreen::key(const Key& k)
{
    if (!loaded) load();
    App& app = app_ref;
    // A key that works on the whole report builds it first; built behind the wait screen,
    // the key acts when it is.
    if (needs_whole(k)) {
        // The place is marked before the rest is loaded. If the build goes on behind the wait
        // screen, the key is kept in after_whole and this call ends without acting on it.
        mark_place();
        load_rest();
        if (building) {
            after_whole = k;
            return true;
        }
        before_build.reset();
    }

    if (k.shift && plain(k) && (k.vk == VK_UP || k.vk == VK_DOWN) && current_row()) {
        extend_range(k.vk == VK_DOWN ? 1 : -1);
        app.status(std::to_string(selected_count()) + " lines selected", false);
        return true;
    }
    // Shift+End or Ctrl+End: the range goes on to the last line.
    if (!k.alt && (k.ctrl || k.shift) && k.vk == VK_END && k.ch == 0 && current_row()) {
        select_to_end();
        app.status(std::to_string(selected_count()) + " lines selected", false);
        return true;
    }
    // Any other key ends the range, so the next Shift+arrow starts a new one. Shift, Ctrl and Alt
    // arrive as keys of their own and are left out, or pressing Shift again would lose the anchor.
    if (k.vk != VK_SHIFT && k.vk != VK_CONTROL && k.vk != VK_MENU) anchor = -1;
    if (k.ch == u' ' && current_row()) {
        // With a cursor per section, the line is the one of the active section; otherwise the flat
        // cursor counts through the lines of all sections.
        const LineRef line = per_section() ? LineRef{section, cursor[size_t(section)]} : all_lines()[size_t(flat_cursor)];
        // By voucher: the line's voucher, with its lines.
        if (by_voucher() && line.first == 0 && size_t(line.second) < page_keys.size() &&
            page_keys[size_t(line.second)].id != 0) {
            picks.toggle(page_keys[size_t(line.second)]);
            // A line without a voucher key is toggled by itself below: erase() returns 0 when the
            // line was not selected, and it is then inserted.
            show_picks();
        } else if (!selected.erase(line)) {
            selected.insert(line);
        }
        return true;
    }
    // From here on keys are told by their code alone. Typed characters stop here, so a shortcut
    // below works only if it arrives with ch at 0.
    if (k.ch != 0) return false;

    const int corrections = table.corrections;
    if (ctrl_no_alt(k) && k.vk == 'C') {
        copy_targets();
        return true;
    }
    // Esc undoes one thing at a time: first the banner's focus, then the selection, and only then
    // does it leave the screen.
    if (plain(k) && k.vk == VK_ESCAPE) {
        if (banner_focus) {
            banner_focus = false;
        } else if (any_selected()) {
            clear_selection();
            app.status("Selection cleared", false);
        } else {
            app.pop();
        }
        return true;
    }
    if (ctrl_no_alt(k) && k.vk == 'Q') {
        app.pop();
        return true;
    }
    // Up from the first line goes to the corrections banner, when there is something to correct.
    // This must stand before the general Up branch, which would take the key.
    if (plain(k) && k.vk == VK_UP && corrections >= 1 && !banner_focus && cursor_index() == 0) {
        banner_focus = true;
        return true;
    }
    if (plain(k) && (k.vk == VK_RETURN || k.vk == VK_F9) && banner_focus) {
        banner_focus = false;
        open_corrections();
        return true;
    }
    if (plain(k) && k.vk == VK_DOWN && banner_focus) {
        banner_focus = false;
        return true;
    }
    // Nothing lies above the banner, so Up is used up here; otherwise the cursor would move while
    // the banner has the focus.
    if (plain(k) && k.vk == VK_UP && banner_focus) return true;
    if (plain(k) && (k.vk == VK_DOWN || k.vk == VK_UP)) {
        move_cursor(k.vk == VK_DOWN ? 1 : -1);
        return true;
    }
    if (plain(k) && (k.vk == VK_NEXT || k.vk == VK_PRIOR)) {
        period_step(k.vk == VK_NEXT ? 1 : -1);
        return true;
    }
    if (ctrl_no_alt(k) && (k.vk == VK_NEXT || k.vk == VK_PRIOR)) {
        move_cursor(k.vk == VK_NEXT ? 20 : -20);
        return true;
    }
    if (plain(k) && (k.vk == VK_HOME || k.vk == VK_END)) {
        // The loading comes before the jump, so that move_cursor works on the lines it leaves in
        // the table.
        if (k.vk == VK_END)
            load_end();
        else
            load_start();
        move_cursor(k.vk == VK_END ? 100000 : -100000);
        return true;
    }
    if (plain(k) && (k.vk == VK_LEFT || k.vk == VK_RIGHT) && side_by_side()) {
        section = k.vk == VK_LEFT ? 0 : 1;
        return true;
    }
    if (!k.ctrl && k.vk == VK_F2) {
        ReportScreen* self = this;
        // The form is given the addresses of this screen's own dates, so the screen has to outlive
        // it. The selection is cleared before loading, since it belongs to the lines of the old
        // period.
        app.push(make_period(app, &query.from, &query.to, [self] {
            self->clear_selection();
            self->load();
        }));
        return true;
    }
    if (!k.ctrl && k.alt && k.vk == VK_F5) {
        // Through the guard every reload takes: stale kept figures are worked out behind the
        // wait screen first, and the refresh follows.
        ReportScreen* self = this;
        App* a = &app;
        // The key is used up while a wait is on, so a second refresh is not started on top of it.
        if (app.waiting()) return true;
        app.keep_figures_first([self, a] {
            self->mark_place();
            // The masters are read again before the report, so that load() works with the fresh
            // ones.
            a->books.load_masters();
            self->load();
            a->status("Refreshed", false);
        });
        return true;
    }
    if (!k.ctrl && k.alt && k.vk == VK_F1) {
        mark_place();
        query.detailed = !query.detailed;
        load();
        return true;
    }
    const RRow* row = current_row();
    if (plain(k) && k.vk == VK_RETURN && row && !row->drill.empty()) {
        // A copy, because gst_fix() may reload the report while it works, and the text must not
        // hang on a row of the old table.
        const std::string drill = row->drill;
        if (drill.rfind("gstfix:", 0) == 0)
            gst_fix(drill);
        else
            drill_report_line(app, query, drill);
        return true;
    }
    if (ctrl_no_alt(k) && k.vk == VK_RETURN && row && !row->drill.empty()) {
        alter_master();
        return true;
    }
    // F9 also opens the list at a count of 0, where the side button is not shown; a count below 0
    // leaves the key unused.
    if (plain(k) && k.vk == VK_F9 && corrections >= 0) {
        open_corrections();
        return true;
    }
    if (ctrl_no_alt(k) && k.vk == 'F') {
        ReportScreen* self = this;
        app.push(make_input(app, "Filter", "Contains text", query.filter, [self](const std::string& text) {
            self->mark_place();
            self->query.filter = text;
            self->clear_selection();
            self->load();
        }));
        return true;
    }
    if (one_of_ctrl_alt(k) && k.vk == 'E') {
        // The lines selected by voucher are read afresh for the file.
        if (const std::optional<ReportPieces> picked = picked_report())
            export_report(app, table, picked);
        else
            export_report(app, selection_table(), long_report());
        return true;
    }
    if (one_of_ctrl_alt(k) && k.vk == 'P') {
        // Ctrl+P passes true, which prints the selected lines; Alt+P passes false.
        print(k.ctrl);
        return true;
    }
    if (alt_no_ctrl(k) && k.vk == 'D') {
        delete_vouchers();
        return true;
    }
    // Steps hidden by voucher are undone before those hidden line by line, which the later Ctrl+U
    // branch handles.
    if (ctrl_no_alt(k) && k.vk == 'U' && !hidden_steps.empty()) {
        unhide_vouchers(false);
        app.status("Last hidden line(s) shown again", false);
        return true;
    }
    if (alt_no_ctrl(k) && k.vk == 'U' && !hidden_steps.empty() && hidden.empty()) {
        unhide_vouchers(true);
        app.status("Hidden lines shown again", false);
        return true;
    }
    if (ctrl_no_alt(k) && k.vk == 'U' && !hide_batches.empty()) {
        // hidden keeps the lines in the order they were hidden and hide_batches the size of each
        // step. With 5 lines hidden in steps of 3 and 2, this cuts hidden back to 3. The min keeps
        // the subtraction from going below 0.
        const size_t n = std::min(hidden.size(), size_t(hide_batches.back()));
        hidden.resize(hidden.size() - n);
        hide_batches.pop_back();
        load();
        app.status("Last hidden line(s) shown again", false);
        return true;
    }
    if (alt_no_ctrl(k) && k.vk == 'U' && !hidden.empty()) {
        hidden.clear();
        hide_batches.clear();
        load();
        app.status("Hidden lines shown again", false);
        return true;
    }
    if (one_of_ctrl_alt(k) && k.vk == 'R') {
        hide_targets();
        return true;
    }
    if (ctrl_no_alt(k) && k.vk == VK_SPACE) {
        select_all();
        return true;
    }
    if (alt_no_ctrl(k) && k.vk == '2') {
        // voucher_of gives 0 for no line as well as for a line of another kind, so both get the
        // message.
        const int64_t id = voucher_of(row);
        if (id != 0)
            app.push(make_duplicate_voucher(app, id));
        else
            app.status("Alt+2 duplicates a voucher: put the cursor on a voucher line", true);
        return true;
    }
    if (plain(k) && k.vk == VK_F4 && query.kind == "daybook" && !query.vtype.empty()) {
        month_wise();
        return true;
    }
    if (plain(k) && k.vk == VK_F6 && (query.kind == "daybook" || query.kind == "register")) {
        change_vtype_menu();
        return true;
    }
    if (alt_no_ctrl(k) && (k.vk == 'A' || k.vk == 'I') && (query.kind == "daybook" || query.kind == "ledger")) {
        add_voucher();
        return true;
    }
    return false;
}

void ReportScreen::extend_range(int delta)
{
    if (anchor == -1) {
        anchor = cursor_index();
        range_base = selected;
        picks_base = picks;
    }
    move_cursor(delta);
    const int now = cursor_index();
    if (by_voucher()) {
        // The vouchers of the range's lines, added to those picked before it.
        picks = picks_base;
        for (int i = std::min(anchor, now); i <= std::max(anchor, now); ++i)
            if (i >= 0 && size_t(i) < page_keys.size() && page_keys[size_t(i)].id != 0) picks.add(page_keys[size_t(i)]);
        show_picks();
        return;
    }
    selected = range_base;
    const auto lines = all_lines();
    for (int i = std::min(anchor, now); i <= std::max(anchor, now); ++i) {
        if (per_section())
            selected.insert({section, i});
        else if (i >= 0 && size_t(i) < lines.size())
            selected.insert(lines[size_t(i)]);
    }
}

void ReportScreen::copy_targets()
{
    auto lines = target_lines();
    // Sorted by section and row, so the text follows the report's order and not the order of
    // selecting. Tabs part the cells and a line break ends each row, which spreadsheets paste as a
    // grid.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const LineRef& l : lines) {
        const RRow& r = table.sections[size_t(l.first)].rows[size_t(l.second)];
        for (size_t i = 0; i < r.cells.size(); ++i) {
            if (i) text += '\t';
            text += trim(r.cells[i]);
        }
        text += "\r\n";
    }
    copy_to_clipboard(text);
    app_ref.status(std::to_string(lines.size()) + " line(s) copied", false);
}

// Moves the period by its own length, so that pages join without a gap. A period starting on the
// 1st moves by months, another by days.
void ReportScreen::period_step(int dir)
{
    int32_t from = query.from, to = query.to;
    if (from % 100 == 1) {
        // For 20240401 to 20240630 the span is 3, and one step on gives 20240701 to 20240930.
        // Whole months are counted: 20240401 to 20240415 has a span of 1 and goes on to 20240501
        // to 20240531.
        const int span = month_index(to) - month_index(from) + 1;
        const int first = month_index(from) + dir * span;
        from = month_first(first);
        to = month_end(month_first(first + span - 1));
    } else {
        // Both ends count, hence the + 1: 20240410 to 20240416 is 7 days, and the next period is
        // 20240417 to 20240423.
        const int len = days_from_date(to) - days_from_date(from) + 1;
        from = add_days(from, dir * len);
        to = add_days(to, dir * len);
    }
    mark_place();
    query.from = from;
    query.to = to;
    clear_selection();
    load();
    app_ref.status(fmt_date(from) + " to " + fmt_date(to) + "   (Page Up: previous, Page Down: next)", false);
}

// By voucher, the hidden vouchers are recorded and the report is loaded again. Otherwise the rows
// are taken out of the table in place, and their identities are kept so that they can be shown
// again later.
void ReportScreen::hide_targets()
{
    // By voucher: the vouchers selected, else that of the cursor's line.
    if (by_voucher()) {
        VoucherPicks step = picks;
        if (step.empty()) {
            const int at = cursor_index();
            if (at < 0 || size_t(at) >= page_keys.size() || page_keys[size_t(at)].id == 0) return;
            step.toggle(page_keys[size_t(at)]);
        }
        hidden_steps.push_back(std::move(step));
        // step has been moved from by now, so the picks are read from the list's last entry. Each
        // step stays separate in hidden_steps for Ctrl+U, while hidden_picks holds them together.
        hidden_picks.add(hidden_steps.back());
        ++hide_count;
        clear_selection();
        load();
        return;
    }
    // The table as it was before the erasing, which the new totals are worked out against.
    const RTable before = table;
    auto lines = target_lines();
    std::sort(lines.begin(), lines.end(), [](const LineRef& a, const LineRef& b) {
        // Within a section the last row comes first, as erasing a row moves up those below it:
        // with rows 2 and 5, erasing 5 first leaves 2 in its place.
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    int n = 0;
    for (const LineRef& l : lines) {
        if (l.first < 0 || size_t(l.first) >= table.sections.size()) continue;
        auto& rows = table.sections[size_t(l.first)].rows;
        if (l.second < 0 || size_t(l.second) >= rows.size()) continue;
        // The identity is read from the row's position, so it must be taken before the erase puts
        // another row there.
        hidden.push_back(line_identity(*this, l.first, l.second));
        rows.erase(rows.begin() + l.second);
        ++n;
    }
    // One count for the whole step, so that Ctrl+U brings all its lines back together.
    if (n > 0) hide_batches.push_back(n);
    if (n > 0) table = with_totals_of_lines(before, std::move(table));  // the totals of the lines left
    // The selection holds row positions, which no longer fit after the erasing.
    selected.clear();
    renumber();
}

// Closes the gaps in the serial numbers after rows are taken out, without a reload.
void ReportScreen::renumber()
{
    if (app_ref.screen_option(options_prefix(), "sr", "Yes") != "Yes") return;
    if (table.sections.empty() || query.kind == "bs" || query.kind == "pl" || query.kind == "dashboard" ||
        side_by_side())
        return;
    for (RSection& s : table.sections) {
        // The first cell is overwritten below, so a section is touched only if that column is
        // "Sr".
        if (s.headers.empty() || s.headers[0] != "Sr") continue;
        const bool any_drill =
            std::any_of(s.rows.begin(), s.rows.end(), [](const RRow& r) { return !r.drill.empty(); });
        int n = 0;
        for (RRow& r : s.rows) {
            if (r.cells.empty()) continue;
            // Where some row of the section opens something, the rows that open nothing are left
            // blank: a line, a subtotal without a key and another line get "1", "" and "2". Where
            // none does, all rows of level 0 are numbered.
            const bool numbered = r.level == 0 && (!r.drill.empty() || !any_drill);
            r.cells[0] = numbered ? std::to_string(++n) : std::string();
        }
    }
}

void ReportScreen::select_to_end()
{
    if (!by_voucher()) {
        extend_range(100000);
        return;
    }
    if (anchor == -1) {
        anchor = cursor_index();
        range_base = selected;
        picks_base = picks;
    }
    // From the line's voucher, counting the vouchers listed from its own line on.
    if (anchor < 0 || size_t(anchor) >= page_keys.size() || page_keys[size_t(anchor)].id == 0) return;
    int line = anchor;
    while (line > 0 && page_keys[size_t(line - 1)] == page_keys[size_t(anchor)]) --line;
    picks = picks_base;
    // The key and the count are taken from the present page, so this must come before load_end()
    // puts another page in its place. Starting again from picks_base keeps a repeated key from
    // adding to the earlier range.
    picks.add_to_end(page_keys[size_t(anchor)], vouchers_from(line));
    load_end();
    move_cursor(100000);
    show_picks();
    // The page is now the last one: a range goes on from its cursor.
    anchor = cursor_index();
    picks_base = picks;
}

// Works as a switch: when everything is already selected, the selection is cleared instead. An
// empty table counts as fully selected, since 0 equals 0.
void ReportScreen::select_all()
{
    if (by_voucher()) {
        const int64_t all = vouchers_in_all();
        if (picks.count() == all) {
            clear_selection();
        } else {
            picks = VoucherPicks{};
            // By voucher, the range starts from an empty key and carries the count of all
            // vouchers, so the keys need not be loaded to select them.
            picks.add_to_end(VoucherKey{}, all);
            show_picks();
        }
        app_ref.status(picks.empty() ? std::string("Selection cleared") : std::to_string(picks.count()) + " lines selected",
                       false);
        return;
    }
    size_t total = 0;
    for (const auto& s : table.sections) total += s.rows.size();
    if (selected.size() == total) {
        selected.clear();
    } else {
        // In order, each at the end: a long report's lines are added in one pass.
        for (size_t si = 0; si < table.sections.size(); ++si)
            for (size_t r = 0; r < table.sections[si].rows.size(); ++r) selected.emplace_hint(selected.end(), int(si), int(r));
    }
    app_ref.status(selected.empty() ? std::string("Selection cleared")
                                    : std::to_string(selected.size()) + " lines selected",
                   false);
}

void ReportScreen::open_corrections()
{
    // A copy of the query, so the list keeps this report's period and its other settings; only the
    // kind and the id change.
    RQuery q = query;
    q.kind = "gstfix_list";
    q.id = 0;
    app_ref.push(make_report_screen(app_ref, q));
}

void ReportScreen::add_voucher()
{
    const int64_t id = voucher_of(current_row());
    if (id == 0) {
        open_vtype(app_ref, "Sales", nullptr);
        return;
    }
    const Voucher v = load_voucher(app_ref.books, id);
    // The type may not be found, and the name "Sales" is then used.
    const VoucherType* vt = app_ref.books.vtype_by_id(v.vtype);
    app_ref.push(make_new_voucher(app_ref, vt ? vt->name : std::string("Sales"), v.date));
}

std::vector<KeyButton> ReportScreen::side_buttons() const
{
    std::vector<KeyButton> out;
    out.push_back(button("F2", "Period", VK_F2));
    // One button stands for both keys but carries the code of Page Up.
    out.push_back(button("PgUp/PgDn", "Prev / Next period", VK_PRIOR));
    out.push_back(button("Alt+F1", query.detailed ? "Condensed" : "Detailed", VK_F1, false, true));
    out.push_back(button("Ctrl+F", "Filter", 'F', true));
    out.push_back(button("Alt+F5", "Refresh", VK_F5, false, true));
    out.push_back(button("Alt+P", "Print", 'P', false, true));
    out.push_back(button("Ctrl+P", "Print selected", 'P', true));
    if (table.corrections >= 1)
        out.push_back(button("F9", "Correction Needed (" + std::to_string(table.corrections) + ")", VK_F9));
    out.push_back(button("Alt+E", any_selected() ? "Export selected" : "Export", 'E', false, true));
    out.push_back(button("Ctrl+R", "Hide Line", 'R', true));
    out.push_back(button("Ctrl+U", "Unhide Last", 'U', true));
    out.push_back(button("Alt+U", "Unhide All", 'U', false, true));
    out.push_back(KeyButton{});
    // No key code, since key() knows Space by its character and not by its code.
    out.push_back(button("Space", "Select line", 0));
    out.push_back(button("Ctrl+Space", "Select all", VK_SPACE, true));
    if (has_voucher_lines(table)) {
        out.push_back(button("Alt+D", any_selected() ? "Delete selected" : "Delete Vch", 'D', false, true));
        out.push_back(button("Alt+2", "Duplicate Vch", '2', false, true));
    }
    const bool day_book = query.kind == "daybook";
    if (day_book || query.kind == "register") out.push_back(button("F6", "Change Vch Type", VK_F6));
    if (day_book && !query.vtype.empty()) out.push_back(button("F4", "Month-wise", VK_F4));
    if (day_book || query.kind == "ledger") {
        out.push_back(button("Alt+A", "Add Vch", 'A', false, true));
        out.push_back(button("Alt+I", "Insert Vch", 'I', false, true));
    }
    out.push_back(KeyButton{});
    // key() has no branch for Alt+G or F12 and returns false for them, so it is up to its caller
    // to act on them.
    out.push_back(button("Alt+G", "Go To", 'G', false, true));
    out.push_back(button("F12", "Configure", VK_F12));
    return out;
}

std::vector<KeyButton> ReportScreen::key_bar() const
{
    return {button("Esc", any_selected() ? "Clear selection" : "Back", VK_ESCAPE),
            button("Enter", "Drill down", VK_RETURN), button("Ctrl+Enter", "Alter master", VK_RETURN, true)};
}
