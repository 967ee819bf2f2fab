// FIXME: stand-ins for closing and opening a company, the permission check and
// putting a company online.
#include "app/standin_company_life.h"

#include <exception>

#include "app/app.h"

namespace standin {

void close_company(App& app)
{
    app.books.db.close();
    app.company_open = false;
    app.online = cloud::Company{};
    app.login_user.clear();
    app.login_role.clear();
    app.pulled.clear();
    app.pulled_waiting = false;
    // The old company's screens go before the company list is pushed, so none of them stays
    // beneath it.
    app.pop_all();
    app.push(make_company_select(app));
}

void open_company(App& app, const std::string& db_path)
{
    // The previous company is let go before the new file is tried, so a failed open ends with no
    // company open, not with the old one.
    app.books.db.close();
    app.company_open = false;
    app.online = cloud::Company{};
    app.login_user.clear();
    app.login_role.clear();
    try {
        app.books.open(db_path);
        // Set only once books.open has returned; a throw leaves it false.
        app.company_open = true;
    } catch (const std::exception& e) {
        app.books.db.close();
        app.pop_all();
        app.push(make_company_select(app));
        app.status(e.what(), true);
    }
}

void require_perm(App& app, const std::string& perm) { app.books.check_perm(perm); }

void upload_company(App& app)
{
    // Does nothing without an open company, or when the company already has an online id.
    if (!app.company_open || !app.online.id.empty()) return;
    app.status("Sign in first", true);
}

}
