// The company, data and import menus. Rows are offered by the role's
// permissions, and each guarded action checks the same permission again when
// it runs, so a row reached some other way refuses as the menu would.
#include "app/shell_menus.h"

#include <cctype>

#include "app/app.h"
#include "app/online.h"
#include "platform/window.h"

namespace {

// Builds the shell's popup menus as lists of labels and actions, chosen from the App's state at
// that moment: whether a company is open, what the role may do and whether the online account is
// signed in. The finished list goes to app.ui, which makes the screen, and the result is pushed on
// the stack. A menu does not follow later changes, so its actions look at the App again when they
// run. They usually pop the menu first, so that a new screen or a refusal appears over what lay
// beneath it. A label starting with "#" marks a header, which the two list helpers treat apart
// from the rows.
bool is_header(const MenuEntry& e) { return !e.label.empty() && e.label[0] == '#'; }

// False, with the refusal on the status line, when the role lacks perm.
bool allowed(App& app, const std::string& perm)
{
    if (app.can(perm)) return true;
    // The error flag gives the refusal the exclamation sound and keeps it on the line for 6000 ms
    // instead of 3500.
    app.status(app.refusal(perm), true);
    return false;
}

void push_menu(App& app, const std::string& title, std::vector<MenuEntry> entries)
{
    app.push(app.ui->make_menu(app, title, std::move(entries), true));
}

}

// Gives each row the first letter of its label that no earlier row has taken, in lower case. The
// order of rows therefore matters: after "Switch Company" takes s, "Shut Company" gets h and "Sign
// in" gets i.
std::vector<char> menu_hotkeys(const std::vector<MenuEntry>& entries)
{
    std::vector<char> keys;
    std::string taken;
    for (const MenuEntry& e : entries) {
        char key = 0;
        if (!is_header(e)) {
            for (char c : e.label) {
                // The cast is needed because std::isalpha is undefined for a negative char, which
                // a byte of a non-ASCII label can be. Digits, spaces and brackets are passed over.
                if (!std::isalpha(static_cast<unsigned char>(c))) continue;
                const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (taken.find(l) != std::string::npos) continue;
                key = l;
                taken += l;
                break;
            }
        }
        // Headers, and rows whose letters are all taken, get 0, so that keys[i] always belongs to
        // entries[i].
        keys.push_back(key);
    }
    return keys;
}

std::vector<MenuEntry> drop_empty_sections(std::vector<MenuEntry> entries)
{
    std::vector<MenuEntry> out;
    for (size_t i = 0; i < entries.size(); ++i) {
        // A header goes when it is last or another header follows it. Looking ahead is sound
        // although entries are moved out, since only those up to i have been moved.
        if (is_header(entries[i]) && (i + 1 == entries.size() || is_header(entries[i + 1]))) continue;
        out.push_back(std::move(entries[i]));
    }
    // The result either holds at least one row or is empty, so the caller need only test empty().
    for (const MenuEntry& e : out)
        if (!is_header(e)) return out;
    return {};
}

void company_menu(App& app)
{
    // The actions run after this function has returned, so they capture this pointer by value; the
    // App must outlive the menu.
    App* a = &app;
    const bool entered = app.company_open;
    std::vector<MenuEntry> m;
    m.push_back({"#Company", nullptr});
    // With no company open the row is offered without asking the role, but the action still asks
    // when it is chosen.
    if (!entered || app.can("alter_company"))
        m.push_back({"Create Company", [a] {
                         // pop() only moves the menu to `retired`, so an action the menu holds can
                         // go on using its captures after this call.
                         a->pop();
                         if (allowed(*a, "alter_company")) a->push(a->ui->make_company_form(*a, false));
                     }});
    if (!entered) {
        // Retiring the menu shows the company list beneath.
        m.push_back({"Select Company", [a] { a->pop(); }});
    } else {
        m.push_back({"Switch Company  (Alt+F1 on Home)", [a] {
                         a->pop();
                         a->ui->switch_company(*a);
                     }});
        if (app.can("alter_company")) {
            m.push_back({"Alter Company  (Alt+F3)", [a] {
                             a->pop();
                             if (allowed(*a, "alter_company")) a->push(a->ui->make_company_form(*a, true));
                         }});
            m.push_back({"Print Settings (what to print, page, copies)", [a] {
                             a->pop();
                             if (allowed(*a, "alter_company")) a->ui->print_settings(*a);
                         }});
        }
        // Offered only to a role that may manage users; the users menu checks again.
        if (app.can("manage_users"))
            m.push_back({"Users and Passwords (company login)", [a] {
                             a->pop();
                             // The same test as allowed(), made by hand to give a fixed message in
                             // place of app.refusal().
                             if (!a->can("manage_users")) {
                                 a->status("Only an Administrator can manage users", true);
                                 return;
                             }
                             a->ui->open_company_users(*a);
                         }});
        // Closing retires every screen, the menu with them.
        m.push_back({"Shut Company  (Ctrl+F3)", [a] { a->close_company(); }});
    }
    m.push_back({"#Online account", nullptr});
    if (!app.account.signed_in) {
        m.push_back({"Sign in (online account)", [a] {
                         a->pop();
                         // When online_configured returns false, the menu is already closed and no
                         // sign-in screen is pushed.
                         if (online_configured(*a)) a->push(a->ui->make_sign_in(*a));
                     }});
    } else {
        m.push_back({"Sign out (" + app.account.email + ")", [a] {
                         a->pop();
                         sign_out(*a);
                     }});
    }
    if (entered && app.account.signed_in && !app.company.online.id.empty() && app.can("manage_users"))
        m.push_back({"Online users of this company", [a] {
                         a->pop();
                         // The permission and the company's online id are tested again; if either
                         // is gone, the menu just closes without a message.
                         if (!a->can("manage_users") || a->company.online.id.empty()) return;
                         a->push(a->ui->make_online_users(*a));
                     }});
    // A bare "#" is a header without text, which sets Quit apart from the account rows and gets no
    // hotkey.
    m.push_back({"#", nullptr});
    m.push_back({"Quit", [a] {
                     a->pop();
                     // The question is pushed after the menu is gone, so answering No returns to
                     // the screen beneath. With no window, Yes does nothing.
                     a->confirm("Quit Tamso ERP?", [a] { if (a->window) a->window->request_quit(); }, nullptr);
                 }});
    push_menu(app, "Company", std::move(m));
}

// Headers are added without conditions and the empty ones removed at the end. For an open company
// and a role with only view_reports, the list is three headers and the export row; the first two
// headers go and "#Import and Export" stays with its row.
void data_menu(App& app)
{
    App* a = &app;
    const bool entered = app.company_open;
    std::vector<MenuEntry> m;
    m.push_back({"#Backup and Restore", nullptr});
    if (!entered || app.can("backup_data"))
        m.push_back({"Backup", [a] {
                         a->pop();
                         if (allowed(*a, "backup_data")) backup_company(*a);
                     }});
    if (!entered || app.can("restore_data"))
        m.push_back({"Restore (as a new company)", [a] {
                         a->pop();
                         if (allowed(*a, "restore_data")) restore_company(*a);
                     }});
    m.push_back({"#Data Path", nullptr});
    // The data folder holds every company: only a role that may manage users moves it.
    if (app.can("manage_users"))
        m.push_back({"Data Path / Specify Path (" + app.settings.data_dir + ")", [a] {
                         a->pop();
                         if (allowed(*a, "manage_users")) change_data_path(*a);
                     }});
    m.push_back({"#Import and Export", nullptr});
    if (entered && app.can("import_data"))
        m.push_back({"Import into this company", [a] {
                         a->pop();
                         // No allowed() here: import_menu makes the check itself and words its own
                         // refusal.
                         import_menu(*a);
                     }});
    if (entered && app.can("view_reports"))
        m.push_back({"Export to Tally (XML for Tally's Import Data)", [a] {
                         if (!a->can("view_reports")) {
                             a->pop();
                             // Called for its message alone; the permission was found missing just
                             // above, so the result is not needed.
                             allowed(*a, "view_reports");
                             return;
                         }
                         // The export retires the menu itself.
                         a->ui->export_tally_files(*a);
                     }});
    if (!entered || app.can("import_data")) {
        // True asks for a new company; import_menu passes false to the same screen to import into
        // the open one.
        m.push_back({"Import from Tally - new company (running Tally, live)", [a] {
                         a->pop();
                         if (allowed(*a, "import_data")) a->push(a->ui->make_tally_live(*a, true));
                     }});
        m.push_back({"Import from Tally - new company (XML files)", [a] {
                         a->pop();
                         if (allowed(*a, "import_data")) a->ui->new_company_from_xml(*a);
                     }});
    }
    m = drop_empty_sections(std::move(m));
    // This happens only with a company open, since without one the backup and restore rows are
    // always present. The line is shown as plain status, not as an error.
    if (m.empty()) {
        app.status("Nothing here for your role", false);
        return;
    }
    push_menu(app, "Data", std::move(m));
}

void import_menu(App& app)
{
    // Returns without a message when no company is open, as there is nothing to import into. The
    // role is tested here before the menu is built, so a caller need not do it first.
    if (!app.company_open) return;
    if (!app.can("import_data")) {
        app.status(import_refusal(app), true);
        return;
    }
    App* a = &app;
    std::vector<MenuEntry> m;
    m.push_back({"From running Tally (live)", [a] {
                     a->pop();
                     a->push(a->ui->make_tally_live(*a, false));
                 }});
    m.push_back({"From Tally XML export files", [a] {
                     a->pop();
                     a->push(a->ui->make_import(*a));
                 }});
    m.push_back({"Excel and bank statements", [a] {
                     a->pop();
                     a->ui->import_tools_menu(*a);
                 }});
    m.push_back({"Auto Entry (Generate Sales, profit, depreciation)", [a] {
                     a->pop();
                     a->push(a->ui->tools_section(*a, "auto"));
                 }});
    push_menu(app, "Import into " + app.books.info.name, std::move(m));
}
