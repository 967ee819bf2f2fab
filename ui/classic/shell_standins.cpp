// FIXME: the names the Classic screens call for shell operations, forwarding
// to the App's own (see shell_standins.h), and the online account's stand-ins.
#include "ui/classic/shell_standins.h"

#include <memory>

#include "app/app.h"
#include "core/books.h"
#include "ui/classic/company_select.h"

// Most calls here go straight to the App passed in, which holds the state they touch; background
// work and signing out add steps of their own, and the online calls only refuse.
Books& books_of(App& app) { return app.books; }

bool app_can(App& app, const std::string& perm) { return app.can(perm); }

void set_default_period(App& app) { app.set_default_period(); }

void enter_company(App& app) { app.enter_company(); }

void open_company(App& app, const std::string& db_path) { app.open_company(db_path); }

void run_bg(App& app, std::function<void()> work, std::function<void()> done, bool take_lock)
{
    // With no window the work runs at once on the caller's thread and take_lock is ignored; if it
    // throws, the exception reaches the caller and done is skipped.
    if (!app.window) {
        if (work) work();
        if (done) done();
        return;
    }
    app.run_bg(std::move(work), [done = std::move(done)](const std::string&) {
        if (done) done();
    }, take_lock);
}

void open_online(App& app, const cloud::Company&) { app.status("Online companies are not available yet", true); }

void sign_out(App& app)
{
    app.signed_in = false;
    app.session_admin = false;
    app.companies.clear();
    save_session(app);
    app.pop_all();
    // Pushed after pop_all, so the company list is built from the cleared sign-in state.
    app.push(classic::make_company_select(app));
}

void save_session(App&) {}

namespace cloud {

void load_profile(Client&) { throw Error("The online account is not available yet", 0); }

std::vector<Company> my_companies(Client&) { throw Error("The online account is not available yet", 0); }

}
