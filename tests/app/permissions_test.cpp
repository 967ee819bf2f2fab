// Roles and permissions: which rows of the company and data menus each role
// is offered, the exact refusal texts, and the guarded actions refusing on
// their own when reached with a role that lacks the right.
#include <gtest/gtest.h>

#include <map>

#include "app/permissions.h"
#include "app/shell_menus.h"
#include "tests/app/shell_kit.h"

using namespace shellkit;

namespace {

// Logs in as one role after another on a test company and checks what the menus offer and what a
// refused action says. log_in sets the role; the menu functions then push a menu whose labels are
// read back, or leave the screen alone and write to the status line. Rights are also asked for
// directly through require_perm, can and refusal, which must agree. The guard tests build a menu
// under one role and run its row under another, so hiding a row is never the only protection.
bool offered(const std::vector<std::string>& labels, const std::string& prefix)
{
    // rfind with position 0 can match only at the very start, so a row is recognised by its first
    // words even when its label goes on with something variable, such as the data folder.
    for (const std::string& l : labels)
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}

// Three kinds of login: "none" has no local user, "owner" has no local user but an online company
// with a role and its own list of rights, and any other name becomes a local user's role.
void log_in(App& app, const std::string& role)
{
    if (role == "none")
        app.clear_local_user();
    else if (role == "owner") {
        app.clear_local_user();
        app.company.online.id = "co-1";
        app.company.online.role = "owner";
        app.company.online.perms = {"alter_company", "view_reports"};
    } else {
        app.set_local_user("Someone", role);
    }
}

TEST(Permissions, MenuRowsByRole)
{
    const std::vector<std::string> rows = {
        "Create Company", "Alter Company", "Print Settings", "Users and Passwords", "Backup", "Restore",
        "Data Path", "Import into this company", "Export to Tally", "Import from Tally - new company (running",
        "Import from Tally - new company (XML"};
    // One letter per row above: Y offered, . not.
    const std::map<std::string, std::string> expected = {
        {"none", "YYYYYYYYYYY"},      {"admin", "YYYYYYYYYYY"},      {"accountant", "....Y..YYYY"},
        {"data_entry", "........Y.."}, {"viewer", "........Y.."},     {"Cashier", "..........."},
        {"owner", "YYY.....Y.."},
    };
    CompanyApp c;
    // A role made by the user, saved before the company is opened. Its single right, payments,
    // opens none of the rows listed above.
    users::save_role(c.company().books().db, "", users::Role{"Cashier", {"payments"}, false});
    c.open();
    App& app = c.app();
    // A std::map runs in key order, not as written: Cashier, accountant, admin, data_entry, none,
    // owner, viewer. The online fields that the owner login fills in are therefore still untouched
    // when "none" is checked.
    for (const auto& [role, marks] : expected) {
        log_in(app, role);
        app.pop_all();
        // Gives each role the same known screen underneath, so it can be told whether a menu was
        // put on top of it.
        push_probe(app, "Day Book");
        company_menu(app);
        std::vector<std::string> labels = menu_labels(app);
        app.pop();
        data_menu(app);
        std::vector<std::string> data = menu_labels(app);
        // Both menus go into one list, so a row counts as offered whichever of the two it is in.
        labels.insert(labels.end(), data.begin(), data.end());
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(offered(labels, rows[i]), marks[i] == 'Y') << role << ": " << rows[i];
        if (role == "Cashier") {
            // The company menu was popped before data_menu ran, so finding Day Book on top shows
            // that data_menu pushed no empty menu and only left a message.
            EXPECT_EQ(app.top()->title(), "Day Book");
            EXPECT_EQ(app.status_line.text, "Nothing here for your role");
        }
    }
}

TEST(Permissions, RefusalTexts)
{
    CompanyApp c;
    c.open();
    App& app = c.app();
    struct Case {
        const char* role;
        const char* perm;
        const char* text;
    };
    // An empty text means the right is granted. The made-up right launch_rockets shows the
    // fallbacks: a key without wording appears in the sentence as it is, while with no user logged
    // in even an unknown right is allowed.
    const Case cases[] = {
        {"viewer", "enter_vouchers", "Your role (Viewer - reports only) cannot enter vouchers in this company"},
        {"data_entry", "alter_vouchers", "Your role (Data Entry) cannot alter saved vouchers in this company"},
        {"data_entry", "delete_vouchers", "Your role (Data Entry) cannot delete or cancel vouchers in this company"},
        {"viewer", "manage_masters", "Your role (Viewer - reports only) cannot create or alter masters in this company"},
        {"viewer", "import_data", "Your role (Viewer - reports only) cannot import data in this company"},
        {"accountant", "restore_data", "Your role (Accountant) cannot restore data in this company"},
        {"viewer", "backup_data", "Your role (Viewer - reports only) cannot take backups in this company"},
        {"accountant", "manage_users", "Your role (Accountant) cannot manage users in this company"},
        {"accountant", "alter_company", "Your role (Accountant) cannot alter company details in this company"},
        {"data_entry", "import_data", "Your role (Data Entry) cannot import data in this company"},
        {"viewer", "view_reports", ""},
        {"admin", "manage_users", ""},
        {"viewer", "launch_rockets", "Your role (Viewer - reports only) cannot launch_rockets in this company"},
        {"owner", "backup_data", "Your role (Office Administrator) cannot take backups in this company"},
        {"none", "launch_rockets", ""},
    };
    for (const Case& k : cases) {
        log_in(app, k.role);
        // Stays empty unless require_perm throws, which lets granted and refused cases share one
        // comparison.
        std::string got;
        try {
            app.require_perm(k.perm);
        } catch (const std::runtime_error& e) {
            got = e.what();
        }
        EXPECT_EQ(got, k.text) << k.role << " " << k.perm;
        // can must give the same answer as require_perm, or a menu could offer a row that then
        // refuses, or hide one that would work.
        EXPECT_EQ(app.can(k.perm), std::string(k.text).empty());
    }
    EXPECT_EQ(role_label("owner"), "Office Administrator");
    // A role without a label of its own is shown by its name, which is how user-made roles appear
    // in refusals.
    EXPECT_EQ(role_label("Clerk"), "Clerk");
    EXPECT_EQ(action_words("delete_vouchers"), "delete or cancel vouchers");
}

// Every right a role can be given, refused to a role that has none of them:
// each refusal is a sentence in words, never the right's key.
TEST(Permissions, EveryRightIsRefusedInASentence)
{
    const std::map<std::string, std::string> words = {
        {"sales", "make sale invoices or sale returns"},
        {"purchase", "make purchase bills or purchase returns"},
        {"payments", "receive or make payments"},
        {"expenses", "enter expenses or fixed assets"},
        {"service", "enter service jobs"},
        {"enter_vouchers", "enter vouchers"},
        {"alter_vouchers", "alter saved vouchers"},
        {"delete_vouchers", "delete or cancel vouchers"},
        {"manage_masters", "create or alter masters"},
        {"view_reports", "view reports"},
        {"import_data", "import data"},
        {"backup_data", "take backups"},
        {"restore_data", "restore data"},
        {"alter_company", "alter company details"},
        {"manage_users", "manage users"},
    };
    CompanyApp c;
    // Two roles are needed because each holds one right: Counter can be refused everything but
    // view_reports, and Stores covers that one.
    users::save_role(c.company().books().db, "", users::Role{"Counter", {"view_reports"}, false});
    users::save_role(c.company().books().db, "", users::Role{"Stores", {"purchase"}, false});
    c.open();
    App& app = c.app();
    // Together with the lookup in the loop, this makes a right added to the catalogue fail here
    // until its wording is added to the table above.
    ASSERT_EQ(users::permission_catalogue().size(), words.size());
    for (const auto& [perm, description] : users::permission_catalogue()) {
        ASSERT_EQ(words.count(perm), 1u) << perm;
        const std::string role = perm == "view_reports" ? "Stores" : "Counter";
        log_in(app, role);
        std::string got;
        try {
            app.require_perm(perm);
        } catch (const std::runtime_error& e) {
            got = e.what();
        }
        EXPECT_EQ(got, "Your role (" + role + ") cannot " + words.at(perm) + " in this company") << perm;
        // refusal hands back as a string the same sentence that require_perm throws, for callers
        // that want to show it without an exception.
        EXPECT_EQ(app.refusal(perm), got) << perm;
    }
}

TEST(Permissions, GuardedActionsCheckAgainWhenTheyRun)
{
    CompanyApp c;
    c.open();
    App& app = c.app();
    bool users_opened = false;
    // Replaces the opening of the users screen with a flag, so the test can tell whether the
    // action got past its guard.
    kit::recording(app)->users = [&](App&) { users_opened = true; };
    Probe* below = push_probe(app, "Day Book");

    // Menus built for an Administrator, then run after the role changed.
    log_in(app, "admin");
    data_menu(app);
    log_in(app, "viewer");
    // choose is given the full label, which contains the current data folder, so the text has to
    // be put together from the settings.
    ASSERT_TRUE(choose(app, "Data Path / Specify Path (" + app.settings.data_dir + ")"));
    EXPECT_EQ(app.top(), below);
    // The data path row is guarded by the right to manage users, which is why the refusal speaks
    // of users and not of folders.
    EXPECT_EQ(app.status_line.text, "Your role (Viewer - reports only) cannot manage users in this company");

    log_in(app, "admin");
    company_menu(app);
    log_in(app, "accountant");
    ASSERT_TRUE(choose(app, "Users and Passwords (company login)"));
    EXPECT_FALSE(users_opened);
    // This action has its own wording, not the general "Your role (Accountant) cannot manage users
    // in this company".
    EXPECT_EQ(app.status_line.text, "Only an Administrator can manage users");
    EXPECT_EQ(app.top(), below);

    log_in(app, "admin");
    data_menu(app);
    log_in(app, "viewer");
    ASSERT_TRUE(choose(app, "Backup"));
    EXPECT_EQ(app.status_line.text, "Your role (Viewer - reports only) cannot take backups in this company");
    // A refused action also leaves no menu or form behind: the screen from before the menu is on
    // top again.
    EXPECT_EQ(app.top(), below);

    // The counterpart to the refusal above: with the role unchanged the same row does set the
    // flag, so the earlier false came from the guard and not from a row that does nothing.
    log_in(app, "admin");
    company_menu(app);
    ASSERT_TRUE(choose(app, "Users and Passwords (company login)"));
    EXPECT_TRUE(users_opened);
}

TEST(Permissions, ImportMenuRefusesWithItsOwnWords)
{
    CompanyApp c;
    c.open();
    App& app = c.app();
    Probe* below = push_probe(app, "Day Book");
    log_in(app, "viewer");
    import_menu(app);
    EXPECT_EQ(app.top(), below);
    // Says "into this company", where the general refusal for import_data says "in this company";
    // the two texts are separate and both are fixed by tests.
    EXPECT_EQ(app.status_line.text, "Your role (Viewer - reports only) cannot import data into this company");
    log_in(app, "accountant");
    import_menu(app);
    EXPECT_EQ(app.top()->title(), "Import into Test Traders");
    EXPECT_EQ(menu_labels(app), (std::vector<std::string>{"From running Tally (live)", "From Tally XML export files",
                                                          "Excel and bank statements",
                                                          "Auto Entry (Generate Sales, profit, depreciation)"}));
    auto* m = dynamic_cast<kit::RecordedMenu*>(app.top());
    // Listed in row order. The first two rows both begin with "From", so the second answers to r,
    // its second letter, to keep the keys distinct.
    EXPECT_EQ(m->hotkeys(), (std::vector<char>{'f', 'r', 'e', 'a'}));
    m->key(Key{'E', u'e'});
    EXPECT_TRUE(kit::recording(app)->was_asked("import_tools_menu"));
    // Opened afresh for the second choice, because the first key has already run its row.
    import_menu(app);
    dynamic_cast<kit::RecordedMenu*>(app.top())->key(Key{'A', u'a'});
    EXPECT_TRUE(kit::recording(app)->was_asked("tools_section auto"));
    EXPECT_EQ(app.top()->title(), "Tools auto");
}

}
