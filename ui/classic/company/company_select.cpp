// The company list: reading the folder, building the rows (head rows, the
// online and the local sections, the no-company row, the upgrade note), its
// keys, and the background fetch of the online companies.
//
// The folder is read by load() (at creation, on reload, on F5); refill()
// only rebuilds rows from what was read, so typing never reopens the
// company databases.
#include "ui/classic/company/company_select.h"

#include <set>

#include "app/app.h"
#include "core/company.h"
#include "platform/window.h"
#include "ui/classic/company/appearance_form.h"
#include "ui/classic/framework/form_editor.h"
#include "app/online.h"
#include "ui/classic/company/company_form.h"
#include "util/dates.h"
#include "util/text.h"

namespace {

// Shift is not looked at, so capitals still count as plain typing.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

// Header rows carry no action, and refill passes over them when it picks the selected row.
MenuItem header_row(const std::string& label)
{
    MenuItem m;
    m.label = label;
    m.header = true;
    return m;
}

MenuItem column_heads()
{
    // The label is a blank rather than empty; section_caption knows this row by its columns. The
    // eight heads must stay in the order of company_columns and of the weights in
    // make_company_select.
    MenuItem m = header_row(" ");
    m.cols = {"Data Name", "Proprietor", "City", "GSTIN", "Business ID", "Branch", "Data Range", "Data No."};
    return m;
}

// The search: the trimmed, lower-cased text found in any of the company's words or its number.
bool passes(const std::string& key, const std::string& name, int64_t number, const CompanyInfo& info)
{
    // The key must already be trimmed and lower-cased, as refill does; only the company's side is
    // lowered here.
    if (key.empty()) return true;
    for (const std::string* s : {&name, &info.proprietor, &info.gstin, &info.business_id, &info.city, &info.branch})
        if (lower(*s).find(key) != std::string::npos) return true;
    // The number matches on any part of its digits: "12" finds both 12 and 10012.
    return std::to_string(number).find(key) != std::string::npos;
}

std::string data_range(const CompanyInfo& info)
{
    // A last date before the books' beginning, 0 included, is replaced by the beginning, so the
    // range cannot run backwards.
    const int end = std::max(info.books_from, info.last_date);
    return fmt_date(info.books_from) + " - " + fmt_date(end);
}

std::vector<std::string> company_columns(const std::string& data_name, int64_t number, const CompanyInfo& info,
                                         const std::string& range)
{
    return {data_name, info.proprietor, info.city, info.gstin, info.business_id, info.branch, range,
            std::to_string(number)};
}

bool section_caption(const MenuItem& m)
{
    // Tells captions from the other header rows: the marked folder and search rows have a hotkey,
    // column heads have columns, and the "NO COMPANY" message is named outright. Without that last
    // test the sweep in refill would remove the message. A new header row with plain text would be
    // taken for a caption.
    return m.header && !m.label.empty() && m.hotkey == 0 && m.cols.empty() && m.label.rfind("NO COMPANY", 0) != 0;
}

}

namespace classic {

std::unique_ptr<CompanySelect> make_company_select(App& app)
{
    auto s = std::make_unique<CompanySelect>();
    s->name = "Select Company";
    s->width = 1400;
    s->weights = {30, 18, 14, 22, 15, 14, 26, 9};
    // Must be set before load and refill, which both reach the settings and the account through
    // it. The refill may already start the online fetch.
    s->app = &app;
    s->load();
    s->refill();
    return s;
}

}

// The pending mark is cleared once a fetch of the companies succeeds, or when a newer list is
// found in place.
bool CompanySelect::online() const { return app && app->account.signed_in && !app->account.pending; }

bool CompanySelect::may_create() const { return !online() || app->account.admin; }

void CompanySelect::load()
{
    skipped.clear();
    try {
        companies = list_companies(app->settings.data_dir, &skipped);
    } catch (const std::exception& e) {
        // A folder that cannot be walked shows as empty; the list stays usable.
        companies.clear();
        skipped.clear();
        app->status(e.what(), true);
    }
}

void CompanySelect::reload()
{
    // Leaves online_fetched alone, so a reload by itself starts no second fetch. online_fetch_done
    // ends in a reload; were the flag reset here, each fetch would start the next.
    load();
    refill();
}

void CompanySelect::refill()
{
    shown.clear();
    const bool on = online();
    App* a = app;

    std::set<std::string> linked;
    for (const CompanyInfo& c : companies)
        if (!c.sync_company.empty()) linked.insert(c.sync_company);

    if (may_create()) {
        MenuItem create;
        create.label = "Create Company   (Alt+C)";
        create.style = 'r';
        create.action = [a] { a->push(make_company_form(*a, false)); };
        shown.push_back(create);
    }
    MenuItem path;
    path.label = "Select from Specify Path   (Alt+P)";
    path.style = 'r';
    path.action = [a] { change_data_path(*a); };
    shown.push_back(path);
    shown.push_back(header_row(""));
    MenuItem folder = header_row(a->settings.data_dir);
    folder.hotkey = kDataFolderRow;
    shown.push_back(folder);
    // The row shows the text as typed, spaces included, while the match below uses it trimmed.
    MenuItem search_row = header_row(search_text);
    search_row.hotkey = kSearchRow;
    shown.push_back(search_row);
    // Counts the head rows so far: five with the create row, four without. The sweep of empty
    // sections starts after them.
    pinned = int32_t(shown.size());

    const std::string key = lower(trim(search_text));
    // Stays -1 until a company passes the search, which is also the test for the "NO COMPANY" row.
    int first = -1;
    int upgrades = 0;

    if (on && !a->account.companies.empty()) {
        shown.push_back(header_row("ONLINE COMPANIES"));
        shown.push_back(column_heads());
        for (const cloud::Company& oc : a->account.companies) {
            // Points into the companies vector and is used only within this pass. If two folders
            // carry the same online id, the later one is taken.
            const CompanyInfo* local = nullptr;
            for (const CompanyInfo& c : companies)
                if (!c.sync_company.empty() && c.sync_company == oc.id) local = &c;
            CompanyInfo none;
            // A books date of 0 marks a company with no local copy; its range column then shows
            // the user's role instead of dates.
            none.books_from = 0;
            const CompanyInfo& info = local ? *local : none;
            if (!passes(key, oc.name, oc.number, info)) continue;
            std::string data_name = oc.name;
            if (!local)
                data_name += "  (first open downloads it)";
            else if (local->needs_upgrade)
                data_name += "  [upgrade]";
            if (local && local->needs_upgrade) ++upgrades;
            const std::string range = info.books_from == 0 ? role_label(oc.role) : data_range(info);
            MenuItem m;
            m.label = oc.name;
            // The action keeps its own copy, because a finished fetch replaces the account's list
            // while the row may still stand.
            const cloud::Company company = oc;
            m.action = [a, company] { open_online(*a, company); };
            m.cols = company_columns(data_name, oc.number, info, range);
            // The first company row is the first one shown, so a search that
            // matches no online company still selects a local one.
            if (first < 0) first = int(shown.size());
            shown.push_back(m);
        }
    }

    bool any_local = false;
    // Looks at the folder before the search is applied, so the section may be added with no rows;
    // the sweep below then takes it out.
    for (const CompanyInfo& c : companies) any_local = any_local || c.sync_company.empty();
    if (any_local) {
        shown.push_back(header_row(on ? "ON THIS PC ONLY (not online)" : "LIST OF COMPANIES"));
        shown.push_back(column_heads());
        for (const CompanyInfo& c : companies) {
            if (!c.sync_company.empty() || !passes(key, c.name, c.number, c)) continue;
            if (first < 0) first = int(shown.size());
            std::string data_name = c.name;
            if (c.needs_upgrade) {
                data_name += "  [upgrade]";
                ++upgrades;
            }
            MenuItem m;
            m.label = c.name;
            const std::string db_path = c.path;
            m.action = [a, db_path] {
                a->open_company(db_path);
            };
            m.cols = company_columns(data_name, c.number, c, data_range(c));
            shown.push_back(m);
        }
    }

    if (first < 0)
        shown.push_back(header_row(trim(search_text).empty() ? std::string("NO COMPANY IN THIS FOLDER")
                                                             : "NO COMPANY MATCHES \"" + search_text + "\""));

    // Sections left without a company row go, caption and column heads together.
    for (size_t i = size_t(pinned); i < shown.size();) {
        if (!section_caption(shown[i])) {
            ++i;
            continue;
        }
        // Fewer than two rows follow the caption, so there can be no company under its column
        // heads and the tail goes.
        if (i + 2 >= shown.size()) {
            shown.erase(shown.begin() + long(i), shown.end());
            break;
        }
        // A header right after the column heads means an empty section. With a caption at 5, heads
        // at 6 and another caption at 7, rows 5 and 6 go and the index stays, as the next caption
        // has moved to 5.
        if (shown[i + 2].header) {
            shown.erase(shown.begin() + long(i), shown.begin() + long(i) + 2);
            // Keeps the index on the same company: two rows before it have gone, so 9 becomes 7.
            if (first > int(i)) first -= 2;
            continue;
        }
        ++i;
    }

    notes.clear();
    // Only companies that passed the search were counted, so the number can shrink while typing.
    if (upgrades != 0)
        notes.push_back("[upgrade] " + std::to_string(upgrades) + " compan" + (upgrades == 1 ? "y is" : "ies are") +
                        " in the older data structure: open it and choose Yes to upgrade (much faster with many "
                        "vouchers).");

    if (!skipped.empty()) {
        std::string line = "Not listed: ";
        // Five skipped entries give three with their reasons, then "; and 2 more".
        const size_t shown_most = 3;
        for (size_t i = 0; i < skipped.size() && i < shown_most; ++i)
            line += (i ? "; " : "") + skipped[i].entry + " (" + skipped[i].reason + ")";
        if (skipped.size() > shown_most) line += "; and " + std::to_string(skipped.size() - shown_most) + " more";
        notes.push_back(line);
    }

    // With no match the search for a row starts at the top and stops on the create row, or on the
    // path row where creating is not allowed.
    int s = first < 0 ? 0 : first;
    while (s < int(shown.size()) && shown[size_t(s)].header) ++s;
    selected = s;

    // Started once the rows stand: a fetch that ends at once rebuilds them whole.
    if (!online_fetched) {
        // Set before the fetch starts, since its end may come back here through reload and must
        // not start another.
        online_fetched = true;
        // A signed-in session fetches the list; its arrival ends working offline.
        if (a->account.signed_in) refresh_online();
    }
}

bool CompanySelect::key(const Key& k)
{
    // Printable characters, space included, go to the search, so plain letters do not reach the
    // menu's own key handling.
    if (k.ch >= 32 && k.ch <= 126 && plain(k)) {
        search_text += char(k.ch);
        refill();
        return true;
    }
    // In the cases below a break passes the key on to MenuScreen, while a return keeps it.
    if (k.ch == 0) {
        switch (k.vk) {
        case VK_BACK:
            if (!plain(k) || search_text.empty()) break;
            search_text.pop_back();
            refill();
            return true;
        case VK_ESCAPE:
            if (!plain(k)) break;
            // The first Escape clears a search; only with the search empty does it ask to quit.
            if (!search_text.empty()) {
                search_text.clear();
                refill();
            } else {
                App* a = app;
                a->confirm("Quit Tamso ERP?", [a] { if (a->window) a->window->request_quit(); }, nullptr);
            }
            return true;
        case VK_F5:
            if (k.ctrl) break;
            // Must come before the reload, whose refill looks at this flag to decide on a new
            // fetch. Alt+F5 arrives here as well; only Ctrl is turned away.
            online_fetched = false;
            reload();
            return true;
        case 'C':
            if (!k.alt || k.ctrl) break;
            // Where creating is not allowed the key is still swallowed, in step with the missing
            // row and button.
            if (may_create()) app->push(make_company_form(*app, false));
            return true;
        case 'P':
            if (!k.alt || k.ctrl) break;
            change_data_path(*app);
            return true;
        case VK_F12:
            if (!plain(k)) break;
            app->push(make_appearance_form(*app));
            return true;
        default:
            break;
        }
    }
    return MenuScreen::key(k);
}

std::vector<KeyButton> CompanySelect::side_buttons() const
{
    std::vector<KeyButton> b;
    if (may_create()) b.push_back(KeyButton{"Alt+C", "Create Company", 'C', false, true});
    b.push_back(KeyButton{"Alt+P", "Specify Path", 'P', false, true});
    b.push_back(KeyButton{"Alt+F5", "Refresh", VK_F5, false, true});
    b.push_back(KeyButton{"F12", "Appearance (theme)", VK_F12});
    return b;
}

std::vector<KeyButton> CompanySelect::key_bar() const { return {KeyButton{"Esc", "Quit", VK_ESCAPE}}; }

void CompanySelect::refresh_online()
{
    // Shared by both callbacks, so it outlives this function: the background part fills it and the
    // closing part reads it.
    auto result = std::make_shared<OnlineFetch>();
    App* a = app;
    // Taken before the work starts, to notice a list that was replaced while the fetch ran.
    const uint64_t version = a->account.companies_version;
    a->run_bg(
        [a, result] {
            try {
                cloud::load_profile(a->cloud);
                result->companies = cloud::my_companies(a->cloud);
            } catch (const cloud::Error& e) {
                result->error = e.what();
                // The status is kept because online_fetch_done treats 401 differently from other
                // failures.
                result->status = e.status;
            } catch (const std::exception& e) {
                result->error = e.what();
            }
        },
        [a, result, version](const std::string&) {
            // The list changed meanwhile (a company made online, a sync): that one is newer.
            if (result->error.empty() && a->account.companies_version != version) {
                a->account.pending = false;
                return;
            }
            online_fetch_done(*a, *result);
        },
        true);
}

void online_fetch_done(App& app, const OnlineFetch& result)
{
    if (result.status == 401) {
        app.status("Session expired - please sign in again", true);
        sign_out(app);
    } else if (!result.error.empty()) {
        // The list already held and the pending mark are left as they are.
        app.status("Working offline: " + result.error, true);
    } else {
        app.account.companies = result.companies;
        // Tells any fetch still running that its answer has been overtaken.
        ++app.account.companies_version;
        app.account.pending = false;
        save_session(app);
        // While a company is open the list is only stored.
        if (!app.company_open && app.top()) app.top()->reload();
    }
}
