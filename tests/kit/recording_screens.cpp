/*
 * Gives the shell plain screens in place of the real ones, so a test can drive it by keys and see
 * what it asked for. Most requests append a line to asked, made of the method's name and its
 * telling arguments, which was_asked() searches; they then return or push a screen with little
 * more than a title. Menus and forms still run the actions they were given, so control flows on
 * into the app's own code. The login, users and vkey hooks let a test put its own behaviour in,
 * and the PDF methods write tiny files for callers that need a path.
 */
#include "tests/kit/recording_screens.h"

#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>

#include "app/shell_menus.h"
#include "app/sidebar.h"
#include "cloud/users.h"
#include "core/company.h"

namespace kit {

namespace {

// A label starting with "#" is a heading: it is shown among the rows but can't be selected or run.
// An empty label is an ordinary row.
bool is_header(const MenuEntry& e) { return !e.label.empty() && e.label[0] == '#'; }

// Shift is not looked at, so Shift+Esc counts as plain.
bool plain_esc(const Key& k) { return k.vk == VK_ESCAPE && !k.ctrl && !k.alt; }

// Only painting is replaced, here and in the two classes below; the handling of keys and answers
// is inherited.
class RecordedConfirm : public ConfirmBox {
public:
    void paint(Painter&, const Rect&) override {}
};

class RecordedWait : public WaitScreenBase {
public:
    void paint(Painter&, const Rect&) override {}
};

class RecordedProgress : public ProgressScreenBase {
public:
    void paint(Painter&, const Rect&) override {}
};

// The sidebar's caption of a section (its last row wins: "sale" is "Sale Invoices").
std::string section_title(const std::string& key)
{
    // A key without a sidebar row serves as its own title.
    std::string title = key;
    for (const NavEntry& e : nav_entries())
        if (e.key == key) title = e.label;
    return title;
}

}

RecordedMenu::RecordedMenu(std::string title, std::vector<MenuEntry> entries, bool popup)
    : m_title(std::move(title)), m_entries(std::move(entries)), m_hotkeys(menu_hotkeys(m_entries)), m_popup(popup)
{
    // Selection starts on the first row that isn't a heading. With headings alone m_selected keeps
    // its initial value.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!is_header(m_entries[i])) {
            m_selected = int(i);
            break;
        }
}

// Out-of-range rows and headings are ignored, so callers may pass m_selected or a hotkey's index
// unchecked. A row without an action is selected and nothing more.
void RecordedMenu::run(int row)
{
    if (row < 0 || row >= int(m_entries.size()) || is_header(m_entries[size_t(row)])) return;
    m_selected = row;
    std::function<void()> action = m_entries[size_t(row)].action;  // the action may retire the menu
    if (action) action();
}

// Moves by 1 or -1, wraps at both ends and skips headings.
void RecordedMenu::step(int by)
{
    if (m_selected < 0) return;
    const int n = int(m_entries.size());
    int i = m_selected;
    for (int tries = 0; tries < n; ++tries) {
        // Adding n keeps the remainder from going negative: from row 0 of 5, a step of -1 gives (0
        // - 1 + 5) % 5 = 4. The n-th try is back at the starting row, so a lone selectable row
        // stays selected.
        i = (i + by + n) % n;
        if (!is_header(m_entries[size_t(i)])) {
            m_selected = i;
            return;
        }
    }
}

bool RecordedMenu::key(const Key& k)
{
    if (k.ch != 0) {
        // Characters beyond ASCII become 0, and 0 never matches, so they can't trigger a row that
        // has no hotkey. "S" and "s" find the same row; if two rows share a hotkey the first one
        // runs.
        const char c = char(std::tolower(k.ch < 128 ? int(k.ch) : 0));
        for (size_t i = 0; i < m_hotkeys.size(); ++i)
            if (c != 0 && m_hotkeys[i] == c) {
                run(int(i));
                return true;
            }
        // A typed character counts as handled even when no row has it, so it doesn't reach
        // whatever lies behind the menu.
        return true;
    }
    if (k.ctrl || k.alt) return false;
    switch (k.vk) {
    case VK_UP: step(-1); return true;
    case VK_DOWN: step(1); return true;
    case VK_RETURN: run(m_selected); return true;
    // pop() may destroy this menu, so no member is touched after it.
    case VK_ESCAPE: app->pop(); return true;
    default: return false;
    }
}

// Ctrl+A accepts. Other keys, Esc among them, are swallowed without effect, so the form doesn't
// close itself on a key.
bool RecordedForm::key(const Key& k)
{
    if (k.vk == 'A' && k.ctrl && !k.alt) accept();
    return true;
}

void RecordedForm::accept()
{
    try {
        auto run = form.accept;  // the action may retire this form
        // An exception from the action ends up as text in message instead of passing into the key
        // handling. An empty accept throws std::bad_function_call and ends the same way.
        run(form.values);
    } catch (const std::exception& e) {
        message = e.what();
    }
}

// Only plain Esc is handled and closes the screen; false leaves other keys to the caller.
bool RecordedScreen::key(const Key& k)
{
    if (!plain_esc(k)) return false;
    app->pop();
    return true;
}

// Matches the beginning of a line, so "make_goto" finds a request of any mode. By the same rule
// "voucher_pdf 1" also finds "voucher_pdf 12".
bool RecordingScreens::was_asked(const std::string& what) const
{
    for (const std::string& a : asked)
        if (a.compare(0, what.size(), what) == 0) return true;
    return false;
}

std::unique_ptr<Screen> RecordingScreens::make_menu(App&, const std::string& title, std::vector<MenuEntry> entries,
                                                    bool popup)
{
    asked.push_back("make_menu " + title);
    return std::make_unique<RecordedMenu>(title, std::move(entries), popup);
}

// Confirm, wait and progress screens leave no line in asked, so a test has to look for the screen
// itself.
std::unique_ptr<ConfirmBox> RecordingScreens::make_confirm_box(App&) { return std::make_unique<RecordedConfirm>(); }

std::unique_ptr<WaitScreenBase> RecordingScreens::make_wait_screen(App&) { return std::make_unique<RecordedWait>(); }

std::unique_ptr<ProgressScreenBase> RecordingScreens::make_progress_screen(App&)
{
    return std::make_unique<RecordedProgress>();
}

std::unique_ptr<Screen> RecordingScreens::make_form(App&, ShellForm form)
{
    // The title is read before form is moved from on the next line.
    asked.push_back("make_form " + form.title);
    return std::make_unique<RecordedForm>(std::move(form));
}

std::unique_ptr<Screen> RecordingScreens::make_help(App&)
{
    asked.push_back("make_help");
    return std::make_unique<RecordedScreen>("Help");
}

std::unique_ptr<Screen> RecordingScreens::make_goto(App&, const std::string& mode)
{
    asked.push_back("make_goto " + mode);
    return std::make_unique<RecordedScreen>("Go To");
}

std::unique_ptr<Screen> RecordingScreens::make_company_select(App&)
{
    asked.push_back("make_company_select");
    return std::make_unique<RecordedScreen>("Select Company");
}

std::unique_ptr<Screen> RecordingScreens::make_gateway(App&)
{
    asked.push_back("make_gateway");
    return std::make_unique<RecordedScreen>("Home", false, true);
}

// A menu of the data folder's companies, as the real switch lists them.
void RecordingScreens::switch_company(App& app)
{
    asked.push_back("switch_company");
    std::vector<MenuEntry> entries;
    for (const CompanyInfo& c : list_companies(app.settings.data_dir)) {
        const std::string path = c.path;
        App* a = &app;
        // Captures the path by value, because the list is gone by the time a row is chosen. The
        // menu is popped first so that the company doesn't open beneath it; RecordedMenu::run()
        // works on a copy of the action, which keeps path alive after the pop.
        entries.push_back({c.name, [a, path] {
                               a->pop();
                               a->open_company(path);
                           }});
    }
    app.push(std::make_unique<RecordedMenu>("Switch Company", std::move(entries), true));
}

std::unique_ptr<Screen> RecordingScreens::make_company_form(App&, bool alter)
{
    asked.push_back(alter ? "make_company_form alter" : "make_company_form create");
    return std::make_unique<RecordedScreen>(alter ? "Company Alteration" : "Company Creation");
}

std::unique_ptr<Screen> RecordingScreens::make_features(App& app)
{
    asked.push_back("make_features");
    return std::make_unique<RecordedScreen>("Company Features - " + app.books.info.name);
}

// The date pointers and the callback are ignored: the period stays as it was and nobody is told of
// a change.
std::unique_ptr<Screen> RecordingScreens::make_period(App&, int32_t*, int32_t*, std::function<void()>)
{
    asked.push_back("make_period");
    return std::make_unique<RecordedScreen>("Change Period");
}

std::unique_ptr<Screen> RecordingScreens::make_voucher_screen(App&, const std::string& vtype, int64_t id)
{
    // An id of 0 stands for a new voucher: "Sales" with 0 records "make_voucher_screen Sales 0"
    // and is titled "Sales Voucher Creation".
    asked.push_back("make_voucher_screen " + vtype + " " + std::to_string(id));
    return std::make_unique<RecordedScreen>(vtype + (id == 0 ? " Voucher Creation" : " Voucher Alteration"));
}

// Returns nothing, so it pushes its screen itself, unlike the make_ methods, whose caller gets the
// screen.
void RecordingScreens::print_settings(App& app)
{
    asked.push_back("print_settings");
    app.push(std::make_unique<RecordedScreen>("Print Settings"));
}

std::unique_ptr<Screen> RecordingScreens::make_config(App&, Screen& of)
{
    asked.push_back("make_config " + of.title());
    // Takes over the modern flag of the screen it configures.
    return std::make_unique<RecordedScreen>("Configuration (F12): " + of.title(), of.is_modern());
}

std::unique_ptr<Screen> RecordingScreens::make_tally_live(App&, bool new_company)
{
    asked.push_back(new_company ? "make_tally_live new" : "make_tally_live import");
    return std::make_unique<RecordedScreen>(new_company ? "New Company from Tally (running Tally)"
                                                        : "Import from Tally (running Tally)");
}

std::unique_ptr<Screen> RecordingScreens::make_import(App&)
{
    asked.push_back("make_import");
    return std::make_unique<RecordedScreen>("Import Tally XML");
}

void RecordingScreens::new_company_from_xml(App& app)
{
    asked.push_back("new_company_from_xml");
    app.push(std::make_unique<RecordedScreen>("New Company from Tally XML"));
}

void RecordingScreens::export_tally_files(App& app)
{
    asked.push_back("export_tally_files");
    // Removes whatever is on top, so the data menu must be the top screen when this is called.
    app.pop();  // the export retires the data menu itself
    app.push(std::make_unique<RecordedScreen>("Export to Tally"));
}

// Recorded only: no screen appears and nothing is uploaded. The import and template methods below
// do the same.
void RecordingScreens::upload_company(App&) { asked.push_back("upload_company"); }

void RecordingScreens::import_tools_menu(App&) { asked.push_back("import_tools_menu"); }

void RecordingScreens::import_excel(App&, bool items)
{
    asked.push_back(items ? "import_excel items" : "import_excel ledgers");
}

void RecordingScreens::save_import_template(App&, bool items)
{
    asked.push_back(items ? "save_import_template items" : "save_import_template ledgers");
}

std::unique_ptr<Screen> RecordingScreens::open_section(App&, const std::string& section)
{
    // The line holds the key while the screen shows the caption: "sale" is recorded, "Sale
    // Invoices" is the title.
    asked.push_back("open_section " + section);
    return std::make_unique<RecordedScreen>(section_title(section), true, section == "home");
}

// Not recorded in asked. Without a hook it answers false, as for a key it didn't take.
bool RecordingScreens::modern_vkey(App& app, const Key& k) { return vkey ? vkey(app, k) : false; }

std::unique_ptr<Screen> RecordingScreens::tools_section(App&, const std::string& key)
{
    asked.push_back("tools_section " + key);
    return std::make_unique<RecordedScreen>("Tools " + key);
}

std::unique_ptr<Screen> RecordingScreens::make_login(App& app)
{
    asked.push_back("make_login");
    // Without the hook there is no login screen, and the caller gets a null pointer.
    return login ? login(app) : nullptr;
}

void RecordingScreens::open_company_users(App& app)
{
    asked.push_back("open_company_users");
    // A hook replaces the default screen altogether; whether anything is pushed is then up to the
    // hook.
    if (users)
        users(app);
    else
        app.push(std::make_unique<RecordedScreen>("Users and Passwords"));
}

void RecordingScreens::export_report(App&, const RTable& table)
{
    asked.push_back("export_report " + table.title);
    // print_report() stores into the same field, so report holds the table of whichever came last;
    // asked tells which it was.
    report = table;
}

void RecordingScreens::print_report(App&, const RTable& table)
{
    asked.push_back("print_report " + table.title);
    report = table;
}

std::unique_ptr<Screen> RecordingScreens::make_search_menu(App&, const std::string& title,
                                                           std::vector<MenuEntry> entries)
{
    asked.push_back("make_search_menu " + title);
    // An ordinary popup menu without a search: typed letters act as hotkeys here too.
    return std::make_unique<RecordedMenu>(title, std::move(entries), true);
}

// A null user means a new one, recorded as "user_form" with no name after it.
void RecordingScreens::user_form(App& app, const users::User* user)
{
    asked.push_back(user ? "user_form " + user->name : std::string("user_form"));
    app.push(std::make_unique<RecordedScreen>(user ? "User - " + user->name : std::string("New User")));
}

namespace {

std::string recorded_pdf(App& app, const std::string& name)
{
    // A stream doesn't create folders, so the exports folder has to exist before the file is
    // opened.
    std::filesystem::create_directories(app.exports_dir);
    std::string path = app.exports_dir + "/" + name + ".pdf";
    // Just the PDF header and end marker: enough for code that passes the path on or checks that
    // the file is there, but there are no pages to render. A file of the same name is overwritten.
    std::ofstream(path, std::ios::binary) << "%PDF-1.4\n%%EOF\n";
    return path;
}

}

std::string RecordingScreens::voucher_pdf(App& app, int64_t voucher)
{
    asked.push_back("voucher_pdf " + std::to_string(voucher));
    return recorded_pdf(app, "Voucher-" + std::to_string(voucher));
}

std::vector<PageShot> RecordingScreens::voucher_pages(App&, int64_t voucher)
{
    asked.push_back("voucher_pages " + std::to_string(voucher));
    // One page for whatever voucher is asked, with only its size set.
    PageShot shot;
    shot.pixel_width = 992;
    shot.pixel_height = 1403;
    return {shot};
}

void RecordingScreens::print_voucher_now(App&, int64_t voucher)
{
    asked.push_back("print_voucher_now " + std::to_string(voucher));
}

void RecordingScreens::ledger_pdf(App& app, int64_t ledger, int32_t from, int32_t to,
                                  std::function<void(const std::string& path)> done)
{
    asked.push_back("ledger_pdf " + std::to_string(ledger) + " " + std::to_string(from) + " " + std::to_string(to));
    // The period isn't part of the file name, so two periods of ledger 5 both write Ledger-5.pdf;
    // only the line in asked tells them apart.
    const std::string path = recorded_pdf(app, "Ledger-" + std::to_string(ledger));
    // Runs before ledger_pdf() returns, so the caller must have everything done needs ready
    // beforehand.
    if (done) done(path);
}

std::unique_ptr<Screen> RecordingScreens::make_sign_in(App&)
{
    asked.push_back("make_sign_in");
    return std::make_unique<RecordedScreen>("Sign in");
}

std::unique_ptr<Screen> RecordingScreens::make_online_users(App&)
{
    asked.push_back("make_online_users");
    return std::make_unique<RecordedScreen>("Users and Roles");
}

// Null when the app runs on other screens or has none. The object stays owned by app.ui, so the
// pointer is good only as long as that is not replaced.
RecordingScreens* recording(App& app) { return dynamic_cast<RecordingScreens*>(app.ui.get()); }

}
