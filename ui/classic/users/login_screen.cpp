// The company login form (a LoginForm) and its check. The password is only
// handed to the check: it is cleared from the form after every attempt and
// never written anywhere.
#include "ui/classic/users/login_screen.h"

#include <chrono>
#include <map>
#include <stdexcept>
#include <thread>

#include "app/app.h"
#include "cloud/users.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/users/users_screens.h"
#include "util/text.h"

namespace {

// One map for the whole program, keyed by the path of the books. A static inside the function is
// created on first use and outlives any login form, which is why reopening the form keeps the
// count.
std::map<std::string, int>& failures()
{
    static std::map<std::string, int> by_company;
    return by_company;
}

std::function<void(int)>& wait_hook()
{
    static std::function<void(int)> wait;
    return wait;
}

void login_wait(int ms)
{
    // An empty function tests as false, so clearing the hook brings back the real sleep.
    if (wait_hook())
        wait_hook()(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void check(FormEditor& form)
{
    App& app = *form.app;
    // A reference into the map, so the changes below are kept. The first attempt at a company
    // creates its entry with 0.
    int& failed = failures()[app.books.path];
    // Five counted failures make the sixth check wait, before the password is compared.
    if (failed > 4) login_wait(1500);
    const std::string typed = form.values["user"];
    std::string password;
    // Swapping with an empty string takes the password out of the form in one step, so the field
    // is already empty if the check throws.
    password.swap(form.values["pw"]);
    const std::string role = users::check_login(app.books.db, typed, password);
    password.assign(password.size(), '\0');
    if (role.empty()) {
        ++failed;
        if (auto* login = dynamic_cast<LoginForm*>(&form)) login->failed_attempts = failed;
        form.values["pw"].clear();
        form.focus("pw");
        throw std::runtime_error("Wrong user name or password");
    }
    failed = 0;
    // The session gets the name as the user list spells it: "ADMIN " is trimmed and matched
    // without regard to case to a stored "Admin".
    std::string name = trim(typed);
    for (const users::User& u : users::list_users(app.books.db))
        if (lower(u.name) == lower(name)) name = u.name;
    app.enter_as(name, role);
}

}

int login_failures(const std::string& path)
{
    // Uses find and not [], so asking for the count does not add an entry for the company.
    auto it = failures().find(path);
    return it == failures().end() ? 0 : it->second;
}

void set_login_wait(std::function<void(int)> wait) { wait_hook() = std::move(wait); }

std::unique_ptr<Screen> make_login(App& app)
{
    auto form = std::make_unique<LoginForm>();
    form->title_text = "Login - " + app.books.info.name;
    form->popup = true;
    form->panel_width = 600;
    form->label_width = 150;
    form->values["user"] = "";
    form->values["pw"] = "";
    form->add("user", "User name", CELL_TEXT, 0);
    form->add("pw", "Password", CELL_TEXT, 0).masked = true;
    form->notes = {"This company asks for a user name and password.", "Esc: back to Select Company."};
    form->show_notes = true;
    form->failed_attempts = login_failures(app.books.path);
    form->on_accept = check;
    return form;
}

