// The users menu and the user form. Saving the first user turns the company
// login on and logs its creator in as that Administrator; a logged-in user
// who changes their own name or role gets it at once; deleting oneself is
// refused while others remain, and as the only user turns the login off.
#include "ui/classic/users/users_screens.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "cloud/users.h"
#include "ui/classic/framework/form_editor.h"
#include "util/text.h"

namespace {

// Both screens read the user list again from the open company's database when they open. The menu
// leads to the form, and a saved form closes itself and opens the menu again, so the new state
// shows at once. An empty list is what marks the first user: it changes the menu's text, the
// form's title, the roles on offer and whether saving logs the creator in. The role is checked on
// opening and once more inside the accept and delete actions, which run later.
const char* const kOnlyAdmins = "Only an Administrator can manage users";

// False, with the refusal on the status line, when the role may not manage users.
bool may_manage(App& app)
{
    if (app.can("manage_users")) return true;
    app.status(kOnlyAdmins, true);
    return false;
}

// Names match whatever their case: "Manager" and "manager" are one user here.
bool same_name(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

std::string user_row(const users::User& u)
{
    std::string label = u.name + "   -   " + users::role_title(u.role);
    if (!u.active) label += "   (switched off)";
    // The first 16 characters are shown; a shorter text appears whole, and an empty one adds
    // nothing to the row.
    if (!u.last_login.empty()) label += "   -   last login " + u.last_login.substr(0, 16);
    return label;
}

}

void open_company_users(App& app)
{
    if (!app.company_open) return;
    if (!may_manage(app)) return;
    App* a = &app;
    const std::string company = app.books.info.name;
    std::vector<MenuEntry> m;
    const std::vector<users::User> list = users::list_users(app.books.db);
    if (list.empty()) {
        m.push_back({"#No login yet: anyone using this PC can open " + company + ".", nullptr});
        m.push_back({"#Create the first user (an Administrator) to ask for a password every time it is opened.", nullptr});
        m.push_back({"Create Administrator", [a] {
                         a->pop();
                         user_form(*a, nullptr);
                     }});
    } else {
        m.push_back({"#Users of " + company, nullptr});
        for (const users::User& u : list)
            m.push_back({user_row(u), [a, u] {
                             a->pop();
                             user_form(*a, &u);
                         }});
        m.push_back({"#", nullptr});
        m.push_back({"Create User", [a] {
                         a->pop();
                         user_form(*a, nullptr);
                     }});
        m.push_back({"#A forgotten password is not read back: an Administrator sets a new one.", nullptr});
    }
    app.push(app.ui->make_menu(app, "Users and Passwords", std::move(m), true));
}

void user_form(App& app, const users::User* user)
{
    if (!app.company_open || !may_manage(app)) return;
    // Taken once, when the form opens, and captured by the callbacks, so the title, the role list
    // and the accept step agree with one another.
    const bool first = users::list_users(app.books.db).empty();
    // The name as it stood on opening is copied for the callbacks. It tells save_user and
    // delete_user which user is meant even after the name field is edited; for a new user it is
    // empty.
    const std::string remembered = user ? user->name : "";

    auto form = std::make_unique<FormEditor>();
    form->title_text = user ? "User Alteration - " + user->name : first ? "Create Administrator" : "Create User";
    form->popup = true;
    form->panel_width = 600;
    form->label_width = 200;
    form->values["name"] = remembered;
    // The field holds a role's title, and accepting turns it back into a key with role_key. The
    // first user starts as admin, later new ones as data_entry.
    form->values["role"] = users::role_title(user ? user->role : first ? "admin" : "data_entry");
    form->values["pw"] = "";
    form->values["pw2"] = "";
    form->values["active"] = user && !user->active ? "No" : "Yes";

    App* a = &app;
    form->add("name", "User name", CELL_TEXT, 0);
    FormField& role = form->add("role", "Role", CELL_LIST, 0);
    role.list_title = "Roles";
    role.list = [a, first] {
        std::vector<Opt> out;
        for (const users::Role& r : users::list_roles(a->books.db)) {
            // The first user is offered the Administrator role alone.
            if (first && r.name != "Administrator") continue;
            Opt o;
            o.label = r.name;
            out.push_back(o);
        }
        return out;
    };
    form->add("pw", user ? "New password (blank: keep)" : "Password", CELL_TEXT, 0).masked = true;
    form->add("pw2", "Repeat the password", CELL_TEXT, 0).masked = true;
    form->add("active", "Can log in", CELL_YESNO, 0);
    form->notes = {
        "Administrator: everything, including users.  Accountant: vouchers (alter, delete), masters, reports, import, "
        "backup.",
        "Data Entry: new vouchers, masters and reports; saved vouchers cannot be altered.  Viewer: reports only."};
    form->show_notes = true;

    form->on_accept = [a, first, remembered](FormEditor& f) {
        if (!a->can("manage_users")) throw std::runtime_error(kOnlyAdmins);
        if (f.values["pw"] != f.values["pw2"]) {
            // Just the repeat is emptied; the first password stays in its field.
            f.values["pw2"].clear();
            throw std::runtime_error("The two passwords are not the same");
        }
        users::User u;
        u.name = f.values["name"];
        u.role = users::role_key(f.values["role"]);
        u.active = f.values["active"] == "Yes";
        users::save_user(a->books, remembered, u, f.values["pw"]);
        // The password texts are cleared after save_user returns, so when it raises they are still
        // in the form.
        f.values["pw"].clear();
        f.values["pw2"].clear();
        const std::string name = trim(u.name);
        // The old name is compared, because a user renamed from "manager" to "office" would no
        // longer match under the new one. The test for an empty login_user matters for new users:
        // with nobody logged in, an empty `remembered` would equal the empty login name.
        if (first || (!a->company.login_user.empty() && same_name(remembered, a->company.login_user))) a->set_local_user(name, u.role);
        a->pop();
        a->status(first ? "Company login is on: " + a->books.info.name + " asks for a password from now on"
                        : std::string("User saved"),
                  false);
        open_company_users(*a);
    };
    if (user) {
        form->on_delete = [a, remembered] {
            if (!a->can("manage_users")) throw std::runtime_error(kOnlyAdmins);
            const bool self = !a->company.login_user.empty() && same_name(remembered, a->company.login_user);
            // With two users, deleting oneself is refused; with one, the size is 1 and the
            // deletion goes ahead.
            if (self && users::list_users(a->books.db).size() > 1)
                throw std::runtime_error("You cannot delete the user you are logged in as - another Administrator can");
            users::delete_user(a->books, remembered);
            // The login is cleared after the deletion, so a delete_user that raises leaves the
            // user logged in.
            if (self) a->clear_local_user();
        };
    }
    app.push(std::move(form));
}
