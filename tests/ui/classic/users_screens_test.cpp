// The users menu and the user form on a real company: the first
// Administrator turning the login on, the rows of the menu, the role
// choices, password checks, changing and deleting oneself, and the refusal
// for roles that may not manage users.
#include <gtest/gtest.h>

#include "tests/app/shell_kit.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/users/login_screen.h"
#include "ui/classic/users/users_screens.h"

using namespace shellkit;

namespace {

// Drives the users menu and the user form on a real company without key presses: tests open a
// screen by its function, choose a menu row or call save(), and then compare the screen on top,
// the status line and the users table. save() turns the exception a form throws into a string, so
// an empty string means the form accepted. The login of the moment lives in the app
// (company.login_user and login_role), apart from the users table, so tests set it with
// set_local_user() where they need a certain role.
class UsersScreens : public ::testing::Test {
protected:
    CompanyApp c;
    App& app = c.app();

    void SetUp() override
    {
        app.settings.sounds = false;
        // The real login and users screens are put in place before c.open(), so they are there for
        // whatever opening the company calls.
        kit::recording(app)->login = make_login;
        kit::recording(app)->users = open_company_users;
        c.open();
    }
    FormEditor* form() { return dynamic_cast<FormEditor*>(app.top()); }
    // Fills the form's values and runs its accept action; the message it raised, if any.
    std::string save(std::map<std::string, std::string> values)
    {
        FormEditor* f = form();
        // Without a form on top the text differs from what any test expects, so the check fails
        // with a readable message and not a crash.
        if (!f) return "no form";
        // Only the named values are replaced; the rest keep what the form already holds, which
        // lets a test correct one field and save again.
        for (auto& [k, v] : values) f->values[k] = v;
        try {
            f->on_accept(*f);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    // Reads the labels the user sees, such as Administrator, not the stored role names such as
    // admin. A form must be on top.
    std::vector<std::string> role_choices()
    {
        std::vector<std::string> out;
        for (const FormField& f : form()->fields)
            if (f.key == "role")
                for (const Opt& o : f.list()) out.push_back(o.label);
        return out;
    }
};

TEST_F(UsersScreens, TheFirstAdministratorTurnsTheLoginOn)
{
    open_company_users(app);
    EXPECT_EQ(app.top()->title(), "Users and Passwords");
    EXPECT_EQ(menu_labels(app),
              (std::vector<std::string>{"#No login yet: anyone using this PC can open Test Traders.",
                                        "#Create the first user (an Administrator) to ask for a password every time "
                                        "it is opened.",
                                        "Create Administrator"}));
    ASSERT_TRUE(choose(app, "Create Administrator"));
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->title(), "Create Administrator");
    EXPECT_EQ(form()->values["role"], "Administrator");
    EXPECT_EQ(form()->values["active"], "Yes");
    // The first user can only be an Administrator, since somebody has to be able to manage the
    // others once the login is on.
    EXPECT_EQ(role_choices(), std::vector<std::string>{"Administrator"});

    // The passwords differ only in the case of the last letter, so the comparison must heed case.
    // The repeat is emptied, and no user is saved.
    EXPECT_EQ(save({{"name", " Ram "}, {"pw", "secret"}, {"pw2", "secreT"}}), "The two passwords are not the same");
    EXPECT_EQ(form()->values["pw2"], "");
    EXPECT_FALSE(users::active_count(app.books.db));
    // Only the repeated password is given again; the name and the first password are still in the
    // form. The name " Ram " is saved without its blanks.
    EXPECT_EQ(save({{"pw2", "secret"}}), "");
    EXPECT_TRUE(users::active_count(app.books.db));
    // The first Administrator is logged in at once, with no need to reopen the company.
    EXPECT_EQ(app.company.login_user, "Ram");
    EXPECT_EQ(app.company.login_role, "admin");
    EXPECT_EQ(app.status_line.text, "Company login is on: Test Traders asks for a password from now on");
    EXPECT_EQ(menu_labels(app),
              (std::vector<std::string>{"#Users of Test Traders", "Ram   -   Administrator", "#", "Create User",
                                        "#A forgotten password is not read back: an Administrator sets a new one."}));
}

TEST_F(UsersScreens, OtherUsersRolesAndRows)
{
    c.add_user("Ram", "admin", "secret");
    users::save_role(app.books.db, "", users::Role{"Cashier", {"payments"}, false});
    app.set_local_user("Ram", "admin");
    user_form(app, nullptr);
    EXPECT_EQ(form()->title(), "Create User");
    EXPECT_EQ(form()->values["role"], "Data Entry");
    // The four built-in roles come first, then the company's own, here the Cashier saved above.
    EXPECT_EQ(role_choices(), (std::vector<std::string>{"Administrator", "Accountant", "Data Entry",
                                                        "Viewer (reports only)", "Cashier"}));
    EXPECT_EQ(save({{"name", "Sita"}, {"role", "Cashier"}, {"pw", "abcd"}, {"pw2", "abcd"}, {"active", "No"}}), "");
    EXPECT_EQ(app.status_line.text, "User saved");
    // Creating a further user leaves the login as it was, unlike creating the first one.
    EXPECT_EQ(app.company.login_user, "Ram");
    // The name is given in small letters and still matches Ram. This login is what puts the "last
    // login" text on his row below.
    users::check_login(app.books.db, "ram", "secret");
    app.pop();
    open_company_users(app);
    std::vector<std::string> rows = menu_labels(app);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1].rfind("Ram   -   Administrator   -   last login ", 0), 0u) << rows[1];
    // The time of the login varies from run to run, so only its length of 16 characters is
    // checked.
    EXPECT_EQ(rows[1].size(), std::string("Ram   -   Administrator   -   last login ").size() + 16);
    EXPECT_EQ(rows[2], "Sita   -   Cashier   (switched off)");

    ASSERT_TRUE(choose(app, rows[2]));
    EXPECT_EQ(form()->title(), "User Alteration - Sita");
    EXPECT_EQ(form()->values["active"], "No");
    EXPECT_EQ(form()->fields[2].label, "New password (blank: keep)");
}

TEST_F(UsersScreens, ChangingAndDeletingOneself)
{
    c.add_user("Ram", "admin", "secret");
    // A second Administrator, so one remains when Ram takes the Accountant role.
    c.add_user("Sita", "admin", "secret");
    app.set_local_user("Ram", "admin");
    users::User ram{"Ram", "admin", true, ""};
    user_form(app, &ram);
    EXPECT_EQ(save({{"name", "Ramesh"}, {"role", "Accountant"}}), "");
    EXPECT_EQ(app.company.login_user, "Ramesh");
    EXPECT_EQ(app.company.login_role, "accountant");
    EXPECT_FALSE(app.can("manage_users")); // the new role holds at once
    EXPECT_EQ(app.status_line.text, "Only an Administrator can manage users");

    // Makes Ramesh an Administrator again directly in the database, as the form is no longer open
    // to an Accountant.
    users::save_user(app.books.db, "Ramesh", users::User{"Ramesh", "admin", true, ""}, "");
    app.set_local_user("Ramesh", "admin");
    users::User self{"Ramesh", "admin", true, ""};
    user_form(app, &self);
    ASSERT_TRUE(form()->on_delete);
    EXPECT_THROW(form()->on_delete(), std::runtime_error);
    // EXPECT_THROW does not show the message, so the refused delete is run a second time to read
    // it; the first refusal changed nothing.
    try {
        form()->on_delete();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "You cannot delete the user you are logged in as - another Administrator can");
    }
    // With Sita gone, Ramesh is the last user, and the same call that was refused above now goes
    // through.
    users::delete_user(app.books.db, "Sita");
    form()->on_delete(); // the only user may go: the login is off at once
    EXPECT_TRUE(app.company.login_user.empty());
    EXPECT_FALSE(app.role_active());
    EXPECT_FALSE(users::active_count(app.books.db));
}

TEST_F(UsersScreens, RolesWithoutTheRightAreRefused)
{
    c.add_user("Ram", "admin", "secret");
    for (const char* role : {"accountant", "data_entry", "viewer"}) {
        app.set_local_user("Sita", role);
        app.pop_all();
        // A screen with a known title at the bottom: if it is still on top afterwards, the refused
        // call pushed nothing.
        push_probe(app, "Gateway");
        open_company_users(app);
        EXPECT_EQ(app.top()->title(), "Gateway") << role;
        EXPECT_EQ(app.status_line.text, "Only an Administrator can manage users");
        users::User ram{"Ram", "admin", true, ""};
        // The form checks the right on its own, so calling it without going through the menu does
        // not get round the refusal.
        user_form(app, &ram);
        EXPECT_EQ(app.top()->title(), "Gateway") << role;
    }
    // An online role without the right is refused the same way.
    app.clear_local_user();
    // With no local user set, the role of the online company is the one that decides.
    app.company.online.id = "co-1";
    app.company.online.role = "accountant";
    open_company_users(app);
    EXPECT_EQ(app.top()->title(), "Gateway");
}

}
