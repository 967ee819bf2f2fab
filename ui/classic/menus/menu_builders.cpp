// Menu building: rows from entries with their hotkeys, the sub-menu and
// search-menu variants, and the report launchers.
#include "ui/classic/menus/menu_builders.h"

#include "app/app.h"
#include "ui/classic/company/company_form.h"
#include "ui/classic/company/company_switch.h"
#include "ui/classic/company/features_form.h"
#include "ui/classic/framework/form_editor.h"
#include "reports/gst_reports.h"
#include "reports/report.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/menus/master_lists.h"
#include "ui/classic/company/period_forms.h"

namespace {

// Turns lists of entries into menus and rows into report launches. An entry passes through
// rows_of, which splits headings from choices, then assign_hotkeys, and the finished screen is
// returned or, for a sub-menu, pushed. Search menus take a separate path through their own filter.
// R and RP return actions that do nothing until run, so the reports they open use the App's period
// at that time.
bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool begins(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

void select_first_plain(MenuScreen& m)
{
    if (m.shown.empty()) {
        m.selected = 0;
        return;
    }
    // Headings cannot be chosen, so the selection starts on the first row after them.
    size_t i = 0;
    while (i < m.shown.size() && m.shown[i].header) ++i;
    m.selected = int32_t(i);
}

std::vector<MenuItem> rows_of(const std::vector<MenuEntry>& entries)
{
    std::vector<MenuItem> rows;
    rows.reserve(entries.size());
    for (const MenuEntry& e : entries) {
        MenuItem m;
        m.action = e.action;
        // The mark is cut off the label, so "#Books" becomes a heading reading "Books".
        if (!e.label.empty() && e.label[0] == '#') {
            m.label = e.label.substr(1);
            m.header = true;
        } else {
            m.label = e.label;
        }
        rows.push_back(std::move(m));
    }
    return rows;
}

void open_report(App* app, const std::string& key, const std::string& vtype, int64_t id)
{
    RQuery q;
    q.kind = key;
    q.vtype = vtype;
    q.id = id;
    q.from = app->from;
    q.to = app->to;
    // This call gets the query with the App's period already filled in, and the screen is then
    // built from the query as it stands afterwards.
    open_on_return_period(q, app->books, app->entry_date());
    app->push(make_report_screen(*app, q));
}

}

void assign_hotkeys(std::vector<MenuItem>& rows, bool forced)
{
    // Letters are given in row order, each row taking the first one in its label that is still
    // free, whatever its case. After Purchase Register has P, Payment Register gets A. A row whose
    // letters are all used keeps 0 and has no hotkey.
    std::string taken;
    for (MenuItem& m : rows) {
        m.hotkey = 0;
        if (m.header) continue;
        for (char c : m.label) {
            if (!ascii_letter(c) || taken.find(fold(c)) != std::string::npos) continue;
            taken += fold(c);
            m.hotkey = c;
            break;
        }
    }
    if (!forced) return;
    // The letters these rows had stay taken: the digits only replace them.
    for (MenuItem& m : rows) {
        if (begins(m.label, "GSTR-1"))
            m.hotkey = '1';
        else if (begins(m.label, "GSTR-3B"))
            m.hotkey = '3';
        else if (begins(m.label, "CMP-08"))
            m.hotkey = '8';
    }
}

std::unique_ptr<MenuScreen> make_menu(App&, const std::string& title, const std::vector<MenuEntry>& entries,
                                      bool popup)
{
    auto m = std::make_unique<MenuScreen>();
    m->name = title;
    m->width = 360;
    m->popup = popup;
    m->shown = rows_of(entries);
    // The letters depend on the finished rows, so this follows rows_of.
    assign_hotkeys(m->shown, false);
    select_first_plain(*m);
    return m;
}

std::unique_ptr<MenuScreen> make_search_menu(App&, const std::string& title, const std::vector<MenuEntry>& entries)
{
    auto m = std::make_unique<MenuScreen>();
    m->name = title;
    m->popup = true;
    m->searchable = true;
    m->width = 420;
    // Labels are copied whole, without the heading mark being read and without hotkeys. The rows
    // go into items, and filter() must run after the last one is added.
    for (const MenuEntry& e : entries) {
        MenuItem row;
        row.label = e.label;
        row.action = e.action;
        m->items.push_back(std::move(row));
    }
    m->filter();
    return m;
}

void push_submenu(App& app, const std::string& title, const std::vector<MenuEntry>& entries,
                  const std::vector<std::string>& notes)
{
    auto m = make_menu(app, title, entries, false);
    m->width = 380;
    m->notes = notes;
    // Hotkeys are worked out a second time, now with the digits for the GST returns. That is
    // harmless, as each pass starts by clearing them.
    assign_hotkeys(m->shown, true);
    app.push(std::move(m));
}

std::function<void()> R(App* app, const std::string& key, const std::string& vtype)
{
    return [app, key, vtype] {
        // Only the register key takes the route by voucher type; any other key opens its report
        // with id 0, meaning no master was picked.
        if (key == "register")
            open_register(*app, vtype);
        else
            open_report(app, key, vtype, 0);
    };
}

std::function<void()> RP(App* app, const std::string& kind, const std::string& word, const std::string& key)
{
    // Two steps are nested here: running the row opens the pick list, and only a choice there
    // opens the report, with that id and no voucher type.
    return [app, kind, word, key] {
        open_select(*app, kind, word, [app, key](int64_t id) { open_report(app, key, {}, id); });
    };
}
