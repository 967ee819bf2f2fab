// The company login form on a real company, typed as a user types it: a
// wrong password refused and emptied, the right one entering as the stored
// name, Esc back to the company list, and the wait after repeated failures
// that reopening the form does not reset.
#include <gtest/gtest.h>

#include "app/keyscript.h"
#include "tests/app/shell_kit.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/users/login_screen.h"
#include "ui/classic/users/users_screens.h"

using namespace shellkit;

namespace {

// Each test starts at the login form of a company with two users, an administrator and a viewer.
// Waits are recorded in place of being slept through.
class Login : public ::testing::Test {
protected:
    CompanyApp c;
    // Bound to the app inside c, so c has to be declared first: members are initialised in the
    // order of their declaration.
    App& app = c.app();
    std::vector<int> waits;

    void SetUp() override
    {
        app.settings.sounds = false;
        // The hooks and both users must be in place before c.open(), which is what brings up the
        // login form.
        kit::recording(app)->login = make_login;
        kit::recording(app)->users = open_company_users;
        set_login_wait([this](int ms) { waits.push_back(ms); });
        c.add_user("Ram", "admin", "secret");
        c.add_user("Sita", "viewer", "sita-pw");
        c.open();
    }
    // The wait function is kept outside the fixture and captures this, so it is cleared before the
    // fixture is destroyed.
    void TearDown() override { set_login_wait({}); }

    void keys(const std::string& script)
    {
        for (const Key& k : parse_key_script(script)) app.dispatch_key(k);
    }
    // Null when the top screen is not the login form.
    LoginForm* form() { return dynamic_cast<LoginForm*>(app.top()); }
};

TEST_F(Login, TheFormAsShown)
{
    LoginForm* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "Login - Test Traders");
    EXPECT_TRUE(f->is_popup());
    EXPECT_EQ(f->panel_width, 600);
    EXPECT_EQ(f->label_width, 150);
    ASSERT_EQ(f->fields.size(), 2u);
    EXPECT_EQ(f->fields[0].label, "User name");
    EXPECT_EQ(f->fields[1].label, "Password");
    EXPECT_TRUE(f->fields[1].masked);
    EXPECT_EQ(f->notes, (std::vector<std::string>{"This company asks for a user name and password.",
                                                  "Esc: back to Select Company."}));
    EXPECT_EQ(app.screens[0]->title(), "Select Company");
    EXPECT_FALSE(app.company_open);
}

TEST_F(Login, WrongThenRightPassword)
{
    keys("RAM{ENTER}wrong^a");
    LoginForm* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->error_text, "Wrong user name or password");
    EXPECT_EQ(f->values["user"], "RAM");
    EXPECT_EQ(f->values["pw"], "");
    EXPECT_EQ(f->focused_id, "pw");
    EXPECT_FALSE(app.company_open);
    // The failure is counted against the company's path, not in the form.
    EXPECT_EQ(login_failures(c.path()), 1);

    keys("secret^a");
    EXPECT_TRUE(app.company_open);
    EXPECT_EQ(app.company.login_user, "Ram"); // the name as stored
    EXPECT_EQ(app.company.login_role, "admin");
    EXPECT_EQ(app.status_line.text, "Welcome, Ram (Administrator)");
    // The login form and the company list beneath it have both gone.
    ASSERT_EQ(app.screens.size(), 1u);
    EXPECT_EQ(login_failures(c.path()), 0);
    EXPECT_FALSE(app.books.meta_get("x", "").size());
    Stmt st(app.books.db, "SELECT last_login FROM app_users WHERE name='Ram'");
    ASSERT_TRUE(st.step());
    EXPECT_FALSE(st.column_text(0).empty());
}

TEST_F(Login, AViewerGetsTheViewersRights)
{
    keys("sita{ENTER}sita-pw^a");
    ASSERT_TRUE(app.company_open);
    EXPECT_EQ(app.status_line.text, "Welcome, Sita (Viewer - reports only)");
    EXPECT_FALSE(app.can("enter_vouchers"));
    // The right is refused in the books too, not just in what the app offers.
    EXPECT_THROW(app.books.check_perm("enter_vouchers"), std::runtime_error);
}

TEST_F(Login, EscGoesBackToTheCompanyList)
{
    keys("{ESC}");
    EXPECT_EQ(app.top()->title(), "Select Company");
    EXPECT_EQ(app.screens.size(), 1u);
    EXPECT_FALSE(app.books.db.is_open());
    EXPECT_EQ(app.status_line.text, "Company not opened");
}

TEST_F(Login, RepeatedFailuresWaitAndReopeningDoesNotReset)
{
    for (int i = 0; i < 5; ++i) {
        // SetUp has already opened the form for the first round; later rounds reopen the company
        // after Esc.
        if (i > 0) app.open_company(c.path());
        ASSERT_NE(form(), nullptr);
        keys("ram{ENTER}bad" + std::to_string(i) + "^a{ESC}");
        ASSERT_EQ(app.top()->title(), "Select Company");
    }
    // Each round left the form; the count stayed with the company.
    EXPECT_EQ(login_failures(c.path()), 5);
    // Five failures pass without a wait, and it starts with the sixth attempt.
    EXPECT_TRUE(waits.empty());
    app.open_company(c.path());
    ASSERT_NE(form(), nullptr);
    keys("ram{ENTER}bad^a");
    EXPECT_EQ(waits, std::vector<int>{1500});
    keys("secret^a");
    // The wait depends on the failures before it, not on the password typed, so the right one
    // waits 1500 ms too before it clears the count.
    EXPECT_EQ(waits, (std::vector<int>{1500, 1500}));
    EXPECT_TRUE(app.company_open);
    EXPECT_EQ(login_failures(c.path()), 0); // a good login clears it
}

}
