// The Modern security page and role form: the page of a company without
// users, the refusal shown to a logged-in role that may not manage users, and
// the role form's save, refusals and delete.
#include <gtest/gtest.h>

#include "cloud/users.h"
#include "tests/kit/recording_screens.h"
#include "tests/ui/modern/settings_helpers.h"
#include "ui/modern/home/sections.h"
#include "ui/modern/security/role_form.h"
#include "ui/modern/security/security.h"

namespace {

using test::click_label;

// Opens the page through the same section lookup as the app. The cast gives null when another
// screen is on top, so a test should check the result before using it.
mui::Security* open_security(test::ModernHost& host)
{
    App& app = host.app();
    app.section = "security";
    host.push(mui::open_section(app, "security"));
    return dynamic_cast<mui::Security*>(app.top());
}

// The labels of the clickable areas in the order the form holds them. The tests paint after
// changing the books, because the areas follow the last layout and not the stored data.
std::vector<std::string> labels(const mui::MScreen* s)
{
    std::vector<std::string> out;
    for (const mui::ClickArea& a : s->form.areas) out.push_back(a.label);
    return out;
}

TEST(Security, ACompanyWithoutUsers)
{
    test::ModernHost host;
    mui::Security* s = open_security(host);
    ASSERT_NE(s, nullptr);
    // The first button reads "+ First user" until a user is stored and "+ Add user" from then on;
    // the stored users and roles follow their own buttons.
    EXPECT_EQ(labels(s), (std::vector<std::string>{"+ First user", "+ New role"}));
    users::save_role(host.app().books.db, "", users::Role{"Clerk", {"sales", "view_reports"}, false});
    users::save_user(host.app().books.db, "", users::User{"Ram", "admin", false, ""}, "secret");
    host.paint();
    EXPECT_EQ(labels(s), (std::vector<std::string>{"+ Add user", "Ram", "+ New role", "Clerk"}));
    ASSERT_TRUE(click_label(host, "Ram"));
    // The user form is one of the recorded screens, so the request is checked by its text, and the
    // pop below brings the page back. The role form is a real screen and is checked by its title.
    EXPECT_EQ(kit::recording(host.app())->asked.back(), "user_form Ram");
    host.app().pop();
    host.paint();
    ASSERT_TRUE(click_label(host, "Clerk"));
    EXPECT_EQ(host.app().top()->title(), "Role - Clerk");
}

TEST(Security, ALoggedInAccountantSeesOnlyTheRefusal)
{
    test::ModernHost host;
    users::save_user(host.app().books.db, "", users::User{"Ram", "admin", true, ""}, "secret");
    users::save_user(host.app().books.db, "", users::User{"Asha", "accountant", true, ""}, "secret");
    host.app().set_local_user("Asha", "accountant");
    mui::Security* s = open_security(host);
    // No clickable area at all: neither names nor buttons may show to a role that cannot manage
    // users, and there is nothing to scroll.
    EXPECT_TRUE(labels(s).empty());
    EXPECT_EQ(s->max_scroll, 0);
}

TEST(RoleForm, NewRoleSavesTrimmedAndRefusesDuplicates)
{
    test::ModernHost host;
    App& app = host.app();
    open_security(host);
    ASSERT_TRUE(click_label(host, "+ New role"));
    auto* f = dynamic_cast<mui::RoleForm*>(app.top());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "New Role");
    EXPECT_EQ(labels(f), (std::vector<std::string>{"Save", "Cancel"}));
    // A blank name is refused with a message on the form, which stays open so the entry can be
    // completed.
    ASSERT_TRUE(click_label(host, "Save"));
    EXPECT_EQ(f->form.toast, "Give the role a name");
    EXPECT_EQ(app.top(), f);

    // The typed text goes to the name field without a click, and the spaces around it are gone
    // from the saved name.
    host.type("  Managers ");
    f->form.find("p_sales")->value = "Yes";
    host.press('S', false, true);
    EXPECT_EQ(app.status_line.text, "Role saved: Managers");
    EXPECT_EQ(users::role_permissions(app.books.db, "Managers"), (std::set<std::string>{"sales"}));

    host.paint();
    ASSERT_TRUE(click_label(host, "+ New role"));
    auto* again = dynamic_cast<mui::RoleForm*>(app.top());
    // Differs from the stored "Managers" only in case, which still counts as the same name. The
    // payments permission is ticked so that a wrongful overwrite would show in the last check.
    again->form.find("name")->value = "MANAGERS";
    again->form.find("p_payments")->value = "Yes";
    again->save();
    EXPECT_EQ(again->form.toast, "A role named MANAGERS already exists");
    EXPECT_EQ(users::role_permissions(app.books.db, "Managers"), (std::set<std::string>{"sales"}));
}

TEST(RoleForm, ARoleUsersHoldIsNotDeleted)
{
    test::ModernHost host;
    App& app = host.app();
    users::save_role(app.books.db, "", users::Role{"Managers", {"sales"}, false});
    users::save_user(app.books.db, "", users::User{"Ram", "admin", true, ""}, "secret");
    users::save_user(app.books.db, "", users::User{"Mohan", "Managers", true, ""}, "secret");
    open_security(host);
    ASSERT_TRUE(click_label(host, "Managers"));
    auto* f = dynamic_cast<mui::RoleForm*>(app.top());
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(click_label(host, "Delete"));
    // Delete asks for confirmation first, and "y" is the answer. The refusal comes after it, as an
    // error in the status line with the form still open.
    host.type("y");
    EXPECT_EQ(app.status_line.text, "Users have this role - give them another role first");
    EXPECT_TRUE(app.status_line.error);
    EXPECT_EQ(app.top(), f);

    // Giving the old name edits the existing user, which moves Mohan to "viewer". Nobody holds the
    // role any more, and the same two steps now delete it.
    users::save_user(app.books.db, "Mohan", users::User{"Mohan", "viewer", true, ""}, "");
    ASSERT_TRUE(click_label(host, "Delete"));
    host.type("y");
    EXPECT_EQ(app.status_line.text, "Role deleted");
    EXPECT_NE(app.top(), f);
    EXPECT_TRUE(users::role_permissions(app.books.db, "Managers").empty());
}

TEST(RoleForm, TheWritersRefuseARoleThatMayNotManageUsers)
{
    test::ModernHost host;
    App& app = host.app();
    // Connects the permission check of the writers to the app's logged-in user, so a save is
    // judged by role even when the page was not the way in.
    app.books.perm_check = [&app](const std::string& perm) { app.require_perm(perm); };
    users::save_role(app.books.db, "", users::Role{"Managers", {"sales"}, false});
    // The form is pushed directly, since the security page shows an accountant no role to click.
    auto* f = host.push(std::make_unique<mui::RoleForm>(app, &users::list_roles(app.books.db).back()));
    // The login comes after the role is stored and the form opened, so the save below is the step
    // that meets the refusal.
    app.set_local_user("Asha", "accountant");
    const std::string before = test::books_dump(host);
    f->form.find("p_payments")->value = "Yes";
    f->save();
    EXPECT_EQ(f->form.toast, "Your role (Accountant) cannot manage users in this company");
    // Comparing a dump of the books from before and after shows that the refused save left nothing
    // half written.
    EXPECT_EQ(test::books_dump(host), before);
}

}
