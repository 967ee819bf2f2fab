// The Modern report screen: running the report, its visible lines, keys,
// wheel and drill-down. Drawing is in mreport_draw.cpp.
#include "ui/modern/reports/mreport.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "app/app.h"
#include "reports/catalogue.h"
#include "reports/drill.h"
#include "reports/run.h"
#include "ui/modern/framework/fixed_lists.h"
#include "ui/modern/lists/open_txn.h"
#include "ui/modern/lists/periods.h"
#include "ui/modern/masters/item_form.h"
#include "ui/modern/masters/party_form.h"
#include "util/dates.h"
#include "util/text.h"

namespace mui {

namespace {

// The keypad's + and - when they arrive as key codes without a character; on_key treats them like
// the typed signs.
constexpr int32_t kPadAdd = 107, kPadSubtract = 109;

bool plain(const Key& k) { return !k.ctrl && !k.alt; }
bool is(const Key& k, int32_t vk) { return k.ch == 0 && k.vk == vk; }

// A line matches when one of its cells contains the text, whatever the case of its letters. Text
// spread over two cells does not match.
bool holds(const RRow& r, const std::string& q)
{
    for (const std::string& c : r.cells)
        if (contains_nocase(c, q)) return true;
    return false;
}

}

// The field callbacks capture `this`, so the screen must stay at one address; make_mreport creates
// it on the heap. The first run comes last, when app and the form are ready.
MReport::MReport(App& a, const RQuery& q) : query(q)
{
    app = &a;
    form.app = &a;
    Field period = make_field(FK::pick, "period", "Period", "Custom");
    // "Custom" is added to the shared periods because date_changed writes that value into the
    // field when a date is set by hand.
    period.choices = [] {
        ChoiceList rows = period_choices();
        rows.push_back(Choice{"Custom", {}, 0, {}});
        return rows;
    };
    period.side_list = false;
    period.on_change = [this](Field& f) { period_changed(f); };
    form.fields.push_back(std::move(period));
    Field from = make_field(FK::date, "from", "From", fmt_date(query.from));
    from.on_change = [this](Field& f) { date_changed(f, true); };
    form.fields.push_back(std::move(from));
    Field to = make_field(FK::date, "to", "To", fmt_date(query.to));
    to.on_change = [this](Field& f) { date_changed(f, false); };
    form.fields.push_back(std::move(to));
    Field search = make_field(FK::text, "q", "Search");
    search.hint = "Search in the report";
    search.on_change = [this](Field& f) {
        cursor = -1;
        search_changed(f.value);
    };
    form.fields.push_back(std::move(search));
    title_text = "Report";
    run();
}

std::unique_ptr<MReport> make_mreport(App& app, const RQuery& q) { return std::make_unique<MReport>(app, q); }

// Asks the job for the table of the current query. True means a result is in place; false means
// the kept figures or the table itself are still being worked out, and built() takes over when a
// build ends.
bool MReport::run()
{
    // Kept figures a bulk change left stale (day totals, parties' nets, stock) are worked out
    // behind the wait screen first, whichever way the report is run; its end runs it again.
    if (!can_load()) {
        loaded = false;
        return false;
    }
    try {
        RQuery asked = query;
        // Only reports that can be built in pages get the line limit; the others are asked for
        // whole.
        if (builds_pages(query.kind)) asked.page = page;
        RTable fresh;
        if (!job.table(*app, asked, fresh, [this] { built(); })) {
            // Built behind the wait screen; its end has the screen run it again. The table
            // shown before goes back should Esc stop the build.
            if (!before) before = Before{query, page, {}, false, searched, cursor, top};
            if (!before->has_table && !placeholder) {
                before->table = std::move(table);
                before->has_table = true;
            }
            placeholder = true;
            table = RTable{};
            table.title = report_title(query.kind);
            title_text = table.title;
            // Marked as loaded though the table is empty: the build is under way, and built()
            // clears the mark so that the report is run again.
            loaded = true;
            return false;
        }
        table = std::move(fresh);
        placeholder = false;
        before.reset();
        form.toast.clear();
    } catch (const std::exception& e) {
        table = RTable{};
        table.title = "Report";
        placeholder = false;
        before.reset();
        form.toast = e.what();
    }
    title_text = table.title.empty() ? "Report" : table.title;
    loaded = true;
    return true;
}

// Called when the build behind the wait screen ends. Clearing loaded has the finished table
// fetched, either by the run here when an export or print is waiting, or later by the screen.
void MReport::built()
{
    if (job.stopped()) {
        build_stopped();
        return;
    }
    loaded = false;
    // The waiting request is taken out and cleared before the run, so it is carried out once at
    // most. It is given up if the table still lacks lines, since a part must not go out as the
    // whole report.
    const Then asked = then;
    then = Then::Nothing;
    if (asked == Then::Nothing || !run() || table.unlisted != 0) return;
    if (asked == Then::Export) app->ui->export_report(*app, table);
    else app->ui->print_report(*app, table);
}

void MReport::export_or_print(bool print)
{
    // A new request replaces one still waiting for a build.
    then = Then::Nothing;
    // A long Day Book shown a page at a time: its file is written as it is read afresh.
    if (!print && loaded && query.kind == "daybook" && page != 0 && table.unlisted != 0 && query.holds.empty()) {
        RQuery whole = query;
        whole.page = 0;
        app->ui->export_report_pieces(*app, table, ReportPieces{whole, false});
        return;
    }
    if (load_rest()) {
        if (print) app->ui->print_report(*app, table);
        else app->ui->export_report(*app, table);
    } else if (loaded) {
        then = print ? Then::Print : Then::Export; // its worker builds the whole
    }
}

// Makes the table whole, with no page limit and no search kept in the query. False means the
// report is not loaded or is still being built; export_or_print then leaves its request for
// built() to carry out.
bool MReport::load_rest()
{
    if (!loaded) return false;
    if (table.unlisted == 0 && query.holds.empty()) return true;
    // The whole report: every line, the search box showing those that hold its text.
    query.holds.clear();
    page = 0;
    return run();
}

void MReport::search_changed(const std::string& value)
{
    const std::string text = lower(trim(value));
    // The old text is needed further down: if the search is stopped, the box must show it again.
    const std::string was = searched;
    searched = value;
    // Other reports have no search of their own in the query: the whole table is loaded and
    // visible_rows filters it.
    if (query.kind != "daybook") {
        if (!text.empty()) load_rest();
        return;
    }
    // A table kept for "ram" also holds every line with "rama", so the longer text can be filtered
    // from it. Going back to "ra" needs a new search, because lines with "ra" but not "ram" were
    // left out.
    if (!text.empty() && (query.holds.empty() ? table.unlisted == 0 : text.find(query.holds) != std::string::npos)) {
        // Every line the text can show is in the table already: the whole book, or a search
        // that kept all it found for a text this one holds.
        if (table.unlisted == 0) return;
        // Or the first lines a search kept hold a long page of those this text shows: the
        // rest come as the cursor moves.
        if (static_cast<int>(visible_rows(0).size()) >= kReportFirstPage) return;
    }
    // An emptied box ends the search and goes back to the first page of the book. If the query
    // held no search, the lines are all there and visible_rows simply stops filtering.
    if (text.empty()) {
        if (query.holds.empty()) return;
        query.holds.clear();
        page = kReportFirstPage;
        loaded = false;
        return;
    }
    // A book short enough is built whole at once, as ever, and searched as it is.
    RQuery whole = query;
    whole.page = 0;
    whole.holds.clear();
    if (!builds_slowly(app->books, whole)) {
        load_rest();
        return;
    }
    // Saved before the query changes, so that Esc can return to this state. run() adds the table
    // if the search goes behind the wait screen, and drops the whole record if it is answered at
    // once.
    before = Before{query, page, {}, false, was, cursor, top};
    query.holds = text;
    page = kSearchPage;
    run();
}

void MReport::build_stopped()
{
    then = Then::Nothing;
    std::optional<Before> b = std::move(before);
    before.reset();
    if (!b || !b->has_table) {
        // Nothing was shown before the build: the screen it would have filled goes.
        app->remove_screen(this);
        app->status("Stopped", true);
        return;
    }
    // All of this goes back together: cursor and top count lines of the old table, and the search
    // box must hold the text that table was filtered by. Setting the field's value directly does
    // not call its on_change.
    query = std::move(b->query);
    page = b->page;
    table = std::move(b->table);
    cursor = b->cursor;
    top = b->top;
    searched = b->text;
    if (Field* f = form.find("q")) f->value = b->text;
    title_text = table.title.empty() ? "Report" : table.title;
    loaded = true;
    app->status("Stopped - the report is as it was", true);
}

// Fetches more lines when line `at` comes near the end of a table that was cut short. The cursor
// and top are left alone, since the longer table begins with the same lines.
void MReport::near_line(int at)
{
    // Farther from the page's end than any screen shows lines.
    constexpr int kLinesAhead = 60;
    if (table.unlisted == 0 || page == 0 || table.sections.size() != 1) return;
    // A search's lines: those of its page that the search box shows.
    const int shown = query.holds.empty() ? static_cast<int>(table.sections[0].rows.size())
                                          : static_cast<int>(visible_rows(0).size());
    if (at + kLinesAhead < shown) return;
    // The box may hold a longer text than the one the table was searched for, so the larger search
    // uses the present text.
    if (!query.holds.empty()) query.holds = lower(trim(form.value("q")));
    // The page grows fourfold, 200 to 800 to 3200, so even a long book needs few runs. From 2^28
    // on it becomes 0, the whole report, before the product could overflow an int.
    page = page < (1 << 28) ? page * 4 : 0;
    run();
}

// The lines of section s in the order shown, marked 0 lead, 1 row, 2 total and 3 closing. Search
// and level hide only the rows; the total remains that of the whole table. The result points into
// table, so it must not be used after a run() has replaced it.
std::vector<MReport::Line> MReport::visible_rows(int s) const
{
    std::vector<Line> out;
    if (s < 0 || s >= static_cast<int>(table.sections.size())) return out;
    const RSection& sec = table.sections[s];
    const std::string q = lower(trim(form.value("q")));
    for (const RRow& r : sec.lead) out.push_back(Line{&r, 0, s});
    for (const RRow& r : sec.rows) {
        if (!q.empty() && !holds(r, q)) continue;
        // Level 2 shows the rows of levels 0 and 1; 99 stands for no limit.
        if (query.detailed && level != 99 && r.level >= level) continue;
        out.push_back(Line{&r, 1, s});
    }
    if (sec.has_total) out.push_back(Line{&sec.total, 2, s});
    for (const RRow& r : sec.closing) out.push_back(Line{&r, 3, s});
    return out;
}

int MReport::max_level() const
{
    int m = 0;
    for (const RSection& sec : table.sections)
        for (const RRow& r : sec.rows) m = std::max(m, static_cast<int>(r.level));
    return m;
}

void MReport::period_changed(const Field& f) { report_period_changed(*this, f, query.from, query.to, loaded); }

void MReport::date_changed(const Field& f, bool from)
{
    // Only a finished date counts: the field's commit writes it in the
    // date's own form, while a half-typed text ("3", "31-2") is left alone.
    int32_t& date = from ? query.from : query.to;
    // The present date is handed to the parser along with the text.
    const Date d = parse_typed_date(f.value, date);
    if (d == 0 || fmt_date(d) != f.value) return;
    date = d;
    // The dates no longer come from a listed period, so the field must not go on naming one.
    if (Field* p = form.find("period")) p->value = "Custom";
    loaded = false;
}

void MReport::toggle_detailed()
{
    query.detailed = !query.detailed;
    // The depth chosen earlier belongs to the other form of the report, so all levels show again.
    level = 99;
    loaded = false;
}

bool MReport::key(const Key& k)
{
    // Typed characters go through the form first, so + and - can be typed into the search box.
    if (k.ch != 0) return MScreen::key(k);
    const Field* f = form.focused >= 0 && form.focused < static_cast<int>(form.fields.size()) ? &form.fields[form.focused]
                                                                                              : nullptr;
    if (f && f->key == "period" && form.list_open) return MScreen::key(k);
    // The arrows and page keys move through the lines even while the search box has the focus. In
    // the other fields they keep their usual meaning.
    const bool moves = is(k, VK_DOWN) || is(k, VK_UP) || is(k, VK_NEXT) || is(k, VK_PRIOR);
    if (moves && plain(k) && (!f || f->key == "q")) return on_key(k);
    return MScreen::key(k);
}

bool MReport::on_key(const Key& k)
{
    if (table.sections.empty()) return false;
    int count = static_cast<int>(visible_rows(0).size());
    const bool several = table.sections.size() > 1;
    if (k.ch == u'+' || (is(k, kPadAdd) && plain(k))) {
        if (!query.detailed) return false;
        // With rows down to level 3, + goes from 1 to 2 to 3, and then 4 is above the deepest
        // level and becomes 99, everything.
        if (level != 99) level = std::min(level + 1, 99);
        if (level > max_level()) level = 99;
        return true;
    }
    if (k.ch == u'-' || (is(k, kPadSubtract) && plain(k))) {
        if (!query.detailed) return false;
        // From 99 the first - goes to the deepest level, here 3, which hides the rows of level 3;
        // then 2 and 1. It stops at 1, where the rows of level 0 still show.
        level = level == 99 ? std::max(max_level(), 1) : std::max(level - 1, 1);
        return true;
    }
    if (k.ch != 0) return false;
    if (plain(k)) {
        if (k.vk == VK_DOWN || k.vk == VK_NEXT) {
            // More lines are fetched before the cursor moves, looking ahead by the 12 lines of a
            // page step. The count is taken again because the table may have grown, and the old
            // one would stop the cursor too early.
            near_line(std::max(cursor, top) + 12);
            count = static_cast<int>(visible_rows(0).size());
        }
        switch (k.vk) {
        case VK_DOWN: cursor = std::min(cursor + 1, count - 1); return true;
        case VK_UP: cursor = std::max(cursor - 1, 0); return true;
        case VK_NEXT:
            // The cursor moves only in the first section, so with several sections the page keys
            // also scroll the screen to reach the others.
            if (several) top += 12;
            cursor = std::min(cursor + 12, count - 1);
            return true;
        case VK_PRIOR:
            if (several) top = std::max(top - 12, 0);
            cursor = std::max(cursor - 12, 0);
            return true;
        case VK_RETURN: {
            if (cursor < 0 || cursor >= count) return false;
            // Copied, because the row lives in table and what opens next could replace it.
            const std::string drill = visible_rows(0)[cursor].row->drill;
            open_line(drill);
            return true;
        }
        case VK_F2: form.focus_key("from"); return true;
        default: break;
        }
        return false;
    }
    if (k.alt && !k.ctrl) {
        if (k.vk == 'E') {
            export_or_print(false);
            return true;
        }
        if (k.vk == 'P') {
            export_or_print(true);
            return true;
        }
        if (k.vk == VK_F1) {
            toggle_detailed();
            app->status(query.detailed ? "Detailed - + / - : more / fewer levels" : "Condensed", false);
            return true;
        }
        if (k.vk == VK_F5) {
            // The query and page stay as they are; only the table is read again.
            loaded = false;
            app->status("Refreshed", false);
            return true;
        }
    }
    if (k.ctrl && !k.alt && k.vk == 'R') {
        loaded = false;
        app->status("Refreshed", false);
        return true;
    }
    return false;
}

bool MReport::wheel(int delta)
{
    const int step = delta > 0 ? -3 : 3;
    if (form.list_open) {
        form.list_scroll = std::max(form.list_scroll + step, 0);
        return true;
    }
    if (table.sections.size() == 1) {
        // Only a turn downwards can reach the end of the lines, so only that one fetches more.
        if (step > 0) near_line(std::max(cursor, top) + step);
        const int count = static_cast<int>(visible_rows(0).size());
        // With one section the cursor moves along with the view. If no line was chosen it starts
        // from the top line: with top at 10, one notch down puts it on 13.
        cursor = std::max(std::min((cursor >= 0 ? cursor : top) + step, count - 1), 0);
    }
    top = std::max(top + step, 0);
    return true;
}

void MReport::open_line(const std::string& drill)
{
    if (drill.empty()) return;
    // A drill key has the form "voucher:42", kind and id. Without a colon the whole text is the
    // kind, and id stays 0, as it does when no number follows.
    const size_t colon = drill.find(':');
    const std::string kind = drill.substr(0, colon);
    int64_t id = 0;
    if (colon != std::string::npos) {
        const char* b = drill.data() + colon + 1;
        std::from_chars(b, drill.data() + drill.size(), id);
    }
    if (kind == "voucher") {
        quick::Txn t;
        t.voucher = id;
        open_txn(*app, t);
    } else if (kind == "lalter") {
        // Only parties have a form here; for another ledger the status line tells where it can be
        // altered.
        if (app->books.is_party(id))
            open_party_form(*app, id, {}, {}, 0);
        else
            app->status("Ledger details: Classic mode (Ctrl+Alt+T) > Alter", false);
    } else if (kind == "ialter") {
        open_item_form(*app, id, {}, {});
    } else if (kind == "galter" || kind == "valter") {
        return;
    } else {
        // Any other kind is a further report. parse_drill_key gets the present query along with
        // the key, and a result without a kind means the line opens nothing.
        const RQuery next = parse_drill_key(query, drill);
        if (next.kind.empty()) return;
        app->push(make_mreport(*app, next));
    }
}

}
