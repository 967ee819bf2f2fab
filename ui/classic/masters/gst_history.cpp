// The GST details history of the master forms: reading, the entry in force,
// merging a dated change, the "applies from" question and the editor grid.
#include "ui/classic/masters/gst_history.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/grid_popup.h"
#include "ui/classic/masters/form_parts.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace {

// Compares addresses only and does not read through `s`, so it can be asked about a form that may
// have been closed since.
bool on_stack(const App& app, const Screen* s)
{
    for (const auto& p : app.screens)
        if (p.get() == s) return true;
    return false;
}

// A stable sort, so entries with the same date keep the order they came in; hist_at then takes the
// later one.
void sort_by_date(std::vector<HistEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const HistEntry& a, const HistEntry& b) { return a.date < b.date; });
}

}

std::vector<HistEntry> parse_hist(const std::string& text) { return parse_gst_hist(text); }

std::vector<std::string> hist_at(const std::string& text, int32_t date)
{
    std::vector<std::string> out;
    // Needs the entries in ascending date order, as each one that has begun replaces the one
    // before. With entries at 0, 20240401 and 20250401, the date 20241231 gets the second. The
    // first entry is taken even if it starts after the date, so only a history without entries, or
    // one whose entries hold no fields, gives an empty result.
    for (HistEntry& e : parse_hist(text))
        if (e.date <= date || out.empty()) out = std::move(e.fields);
    return out;
}

// Puts `after` in force from `from` up to and including `to`, or onwards when `to` is 0, and
// brings back afterwards whatever applied before. For example, a history of 5 from the beginning,
// changed to 12 from 20250701 to 20250930, becomes 5 at 0, 12 at 20250701 and 5 at 20251001.
std::string merge_hist(const std::string& text, int32_t from, int32_t to, const std::string& before,
                       const std::string& after)
{
    std::vector<HistEntry> entries = parse_hist(text);
    // A first change needs a starting entry with the old values; without it hist_at would give the
    // new values for earlier dates too.
    if (entries.empty()) entries.push_back(HistEntry{0, split_bar(before)});

    int32_t next = 0;
    std::vector<std::string> resume;
    if (to != 0) {
        next = add_days(to, 1);
        // Works out what applies on the day after the period. This must happen before the erase
        // below, which may remove the very entry that supplies it. The first entry's values serve
        // when none has begun by then.
        resume = entries.front().fields;
        for (const HistEntry& e : entries)
            if (e.date <= next) resume = e.fields;
    }

    // Entries that start inside the period are replaced by the new one; with `to` 0 that means
    // every dated entry from `from` on. The beginning entry, date 0, is kept.
    std::erase_if(entries, [&](const HistEntry& e) { return e.date != 0 && e.date >= from && (to == 0 || e.date <= to); });
    entries.push_back(HistEntry{from, split_bar(after)});
    // If an entry already starts on the day after, it stands as it is and no second one is added
    // for that date.
    if (to != 0 && std::none_of(entries.begin(), entries.end(), [&](const HistEntry& e) { return e.date == next; }))
        entries.push_back(HistEntry{next, resume});
    sort_by_date(entries);
    return join_hist(entries);
}

// Runs the master's accept again from outside the form, for instance once a question has been
// answered. The stack is checked before anything in the form is read, and a refusal thrown by the
// save is shown on the form itself.
void rerun_accept(App& app, FormEditor& form)
{
    if (!on_stack(app, &form) || !form.on_accept) return;
    try {
        form.on_accept(form);
    } catch (const std::exception& e) {
        form.error_text = e.what();
        app.repaint();
    }
}

std::string item_gst_change(const Item& it, const Item& before)
{
    // Rates are compared in the text form the history stores, so two rates that would be written
    // alike count as no change. When both rate and code changed, only the rate is named.
    if (fmt_qty(it.gst_rate) != fmt_qty(before.gst_rate)) return "GST rate";
    if (it.hsn != before.hsn) return "HSN/SAC";
    return "";
}

void enter_item_gst_change(Item& it, const Item& before, int32_t from, int32_t to, int32_t today)
{
    // Has to run while `it` still holds the newly typed values, since the lines below may
    // overwrite them. The order is rate, then code, matching the positions read back from
    // `fields`.
    it.gst_hist = merge_hist(it.gst_hist, from, to, fmt_qty(before.gst_rate) + "|" + before.hsn,
                             fmt_qty(it.gst_rate) + "|" + it.hsn);
    // The item itself carries what applies today. If a rate goes from 5 to 12 from 20260401 and
    // today is 20260115, the history gets both, but gst_rate is set back to 5.
    const std::vector<std::string> fields = hist_at(it.gst_hist, today);
    if (fields.empty()) return;
    it.gst_rate = leading_number(fields[0]);
    // An entry that holds only a rate leaves the typed code in place.
    if (fields.size() > 1) it.hsn = fields[1];
}

// Returns as soon as the popup is pushed; the dates arrive later through `answer`, and only when
// the popup is accepted with valid ones.
void ask_applicable(App& app, const std::string& what, std::function<void(int32_t from, int32_t to)> answer)
{
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Applicable";
    f->popup = true;
    f->panel_width = 620;
    f->confirm_text.clear();
    f->values["d"] = fmt_typed_date(typed_date_default(app));
    f->values["t"] = "";
    f->add("d", "New " + what + " applies from", CELL_DATE, 0);
    f->add("t", "up to (blank = onwards)", CELL_DATE, 0);
    App* a = &app;
    f->on_accept = [a, answer](FormEditor& form) {
        const int def = typed_date_default(*a);
        const int32_t from = parse_typed_date(form.values["d"], def);
        // Tells a blank "up to", which means onwards and is passed as 0, from typed text that
        // reads as no date, which is refused below.
        const bool has_to = !trim(form.values["t"]).empty();
        const int32_t to = has_to ? parse_typed_date(form.values["t"], def) : 0;
        if (from == 0) throw std::runtime_error("Enter a valid date");
        if (has_to && (to == 0 || from > to)) throw std::runtime_error("Up to must be on or after the From date");
        a->pop();
        if (answer) answer(from, to);
    };
    app.push(std::move(f));
    // `f` was moved into the stack by the push, so the form is reached again as the top screen.
    if (auto* top = dynamic_cast<FormEditor*>(app.top())) top->focus("d");
}

// History fields have no names, only positions, so `columns` must list them in the order in which
// the entries store them.
void edit_history(App& app, FormEditor& form, const std::vector<std::pair<std::string, std::string>>& columns,
                  std::function<std::string()> stored)
{
    auto g = std::make_unique<GridPopup>();
    g->title_text = "GST details history (each line applies from its date)";
    // Free text: "(beginning)" stands for the first entry and is read on accept.
    g->cols.push_back(GridCol{"from", "Applicable from", CELL_TEXT, 120, 'l', {}, "", ""});
    for (const auto& [key, title] : columns)
        g->cols.push_back(GridCol{key, title, CELL_TEXT, key == "gstin" ? 170 : 110, 'l', {}, "", ""});

    const std::string own = form.values["__hist"];
    // The form's value has three states: empty means not edited here, so the stored history is
    // shown; "-" means the user removed every line; anything else is the edited history. Without
    // the "-", a cleared history would come back from the record on reopening.
    const std::string text = !own.empty() && own != "-" ? own : own == "-" ? std::string() : stored ? stored() : "";
    for (const HistEntry& e : parse_hist(text)) {
        GridRow row;
        row["from"] = e.date == 0 ? "(beginning)" : fmt_date_full_year(e.date);
        // An entry with fewer fields than there are columns shows blanks for the rest.
        for (size_t i = 0; i < columns.size(); ++i) row[columns[i].first] = i < e.fields.size() ? e.fields[i] : "";
        g->rows.push_back(std::move(row));
    }

    App* a = &app;
    FormEditor* master = &form;
    // The keys are copied because `columns` belongs to the caller and may be gone by the time the
    // grid is accepted.
    std::vector<std::string> keys;
    for (const auto& c : columns) keys.push_back(c.first);
    g->on_accept = [a, master, keys](GridPopup& grid) {
        std::vector<HistEntry> entries;
        for (const GridRow& row : grid.rows) {
            auto cell = [&](const std::string& k) {
                auto it = row.find(k);
                return it == row.end() ? std::string() : trim(it->second);
            };
            const std::string from = cell("from");
            HistEntry e;
            // Text starting with a bracket, such as "(beginning)", is not read as a date. Anything
            // else must be one, so a line with a blank or unreadable date stops the accept before
            // the master is touched.
            if (!from.starts_with("(")) {
                e.date = parse_typed_date(from, typed_date_default(*a));
                if (e.date == 0) throw std::runtime_error("Not a date: " + from);
            }
            for (const std::string& k : keys) e.fields.push_back(cell(k));
            entries.push_back(std::move(e));
        }
        // Lines may be typed in any order, while hist_at relies on ascending dates.
        sort_by_date(entries);
        if (on_stack(*a, master)) {
            // Only the form's value changes here; the history reaches the books when the master is
            // saved.
            master->values["__hist"] = entries.empty() ? std::string("-") : join_hist(entries);
            master->changed = true;
        }
        a->status("History changed - saved with the master (Ctrl+A)", false);
    };
    app.push(std::move(g));
}
