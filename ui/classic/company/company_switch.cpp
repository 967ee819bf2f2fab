// The Switch Company menu and its actions.
#include "ui/classic/company/company_switch.h"

#include <filesystem>
#include <system_error>

#include "app/app.h"
#include "core/company.h"
#include "app/online.h"

namespace fs = std::filesystem;

namespace {

// switch_company looks for "- open now" in the labels, so the two texts must change together.
constexpr const char* kOpenNow = "  - open now";

// Two ways of writing one file count as the same company.
bool same_file(const std::string& a, const std::string& b)
{
    // An empty path matches nothing, not even another empty one.
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    // Compares the files rather than the spelling of their paths. With the error code a missing
    // file does not throw but counts as different.
    const bool same = fs::equivalent(a, b, ec);
    return !ec && same;
}

// The name of the folder that holds the file: data/10001/books.db gives "10001".
std::string folder_name(const std::string& db_path) { return fs::path(db_path).parent_path().filename().string(); }

}

std::vector<MenuEntry> switch_company_entries(App& app)
{
    App* a = &app;
    std::vector<MenuEntry> e;
    const bool online = online_session(app);

    if (online && !app.account.companies.empty()) {
        e.push_back({"#Online companies", {}});
        for (const cloud::Company& c : app.account.companies) {
            const bool now = app.company_open && !app.company.online.id.empty() && app.company.online.id == c.id;
            std::string label = c.name + "  (" + std::to_string(c.number) + ")";
            if (now) label += kOpenNow;
            // The company is captured by value, so the row does not depend on the account's list
            // staying in place. For the company already open, choosing the row just leaves the
            // menu.
            e.push_back({label, [a, c, now] {
                             a->pop();
                             if (!now) open_online(*a, c);
                         }});
        }
    }

    std::vector<CompanyInfo> local;
    try {
        local = list_companies(app.settings.data_dir);
    } catch (const std::exception&) {
        // An unreadable folder lists no companies.
    }
    bool header = false;
    for (const CompanyInfo& c : local) {
        // Companies linked to an online one are left out of the local section.
        if (!c.sync_company.empty()) continue;
        // The heading waits for the first local company, so an empty section leaves no heading and
        // the whole list can come out empty, which switch_company reports.
        if (!header) {
            e.push_back({online ? std::string("#On this PC only") : "#Companies in " + app.settings.data_dir, {}});
            header = true;
        }
        const bool now = app.company_open && same_file(c.path, app.books.path);
        std::string label = c.name + "  (" + folder_name(c.path) + ")";
        if (now) label += kOpenNow;
        const std::string path = c.path;
        e.push_back({label, [a, path, now] {
                         a->pop();
                         if (now) return;
                         a->open_company(path);
                     }});
    }

    if (app.company_open) {
        e.push_back({"#Current company", {}});
        // The menu is taken off the stack before the company is closed.
        e.push_back({"Exit " + app.books.info.name + " - go to Select Company", [a] {
                         a->pop();
                         a->close_company();
                     }});
    }
    return e;
}

void switch_company(App& app)
{
    std::vector<MenuEntry> entries = switch_company_entries(app);
    if (entries.empty()) {
        app.status("No other company in " + app.settings.data_dir + " (Alt+P on Select Company to look in another folder)", true);
        return;
    }
    auto menu = make_menu(app, "Switch Company", entries, true);
    menu->width = 520;
    for (size_t i = 0; i < menu->shown.size(); ++i) {
        const MenuItem& m = menu->shown[i];
        // Starts the selection on the first company that is not the open one, so Enter switches at
        // once. With only one company, open now, it lands on the exit row.
        if (!m.header && m.label.find("- open now") == std::string::npos) {
            menu->selected = int32_t(i);
            break;
        }
    }
    for (MenuItem& m : menu->shown) m.hotkey = 0;
    app.push(std::move(menu));
}
