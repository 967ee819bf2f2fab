// FIXME: the shell operations the Classic screens need before the shell
// builds them (see shell_standins.h). Opening follows the shell's own steps
// as far as this program has them: no company logins, no sync state, no
// upgrade offer.
#include "ui/classic/shell_standins.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

#include "app/app.h"
#include "core/books.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "ui/classic/company_select.h"
#include "ui/classic/gateway.h"
#include "util/dates.h"

Books& books_of(App& app) { return app.books; }

bool app_can(App& app, const std::string& perm)
{
    if (app.login_role.empty()) return true;
    return app.online.perms.count(perm) != 0;
}

void set_default_period(App& app)
{
    const Books& b = books_of(app);
    int md = b.info.fy_from % 10000;
    if (md < 101 || md > 1231) md = 401;
    const int base = std::max(b.info.books_from, b.today);
    int start = (base / 10000) * 10000 + md;
    if (start > base) start -= 10000;
    const int from = std::max(start, b.info.books_from);
    app.from = from;
    app.to = add_days((from / 10000 + 1) * 10000 + md, -1);
}

void enter_company(App& app)
{
    app.company_open = true;
    set_default_period(app);
    app.pop_all();
    app.section = "home";
    Books& b = books_of(app);
    const int today = plat::local_today();
    if (b.info.books_from <= today) {
        b.today = today;
        if (app.to < today) set_default_period(app);
    }
    // FIXME: the Modern mode's home screen once it is built; the Gateway serves both until then.
    app.push(make_gateway(app));
}

void open_company(App& app, const std::string& db_path)
{
    app.books.db.close();
    app.company_open = false;
    app.login_user.clear();
    app.login_role.clear();
    app.online = cloud::Company{};
    try {
        app.books.open(db_path);
        app.pulled.clear();
        app.pulled_waiting = false;
        enter_company(app);
    } catch (const std::exception& e) {
        if (!app.company_open) {
            app.books.db.close();
            app.pop_all();
            app.push(classic::make_company_select(app));
        }
        app.status(e.what(), true);
    }
}

namespace {

struct Finished : PostedTask {
    std::function<void()> done;
    void run(App&) override
    {
        if (done) done();
    }
};

}

void run_bg(App& app, std::function<void()> work, std::function<void()> done, bool take_lock)
{
    if (!app.window) {
        if (work) work();
        if (done) done();
        return;
    }
    app.job_started();
    std::thread([&app, work = std::move(work), done = std::move(done), take_lock]() mutable {
        try {
            if (take_lock) {
                std::unique_lock<std::shared_mutex> hold(app.lock);
                if (work) work();
            } else if (work) {
                work();
            }
        } catch (...) {
            // The work reports its own failures through what it shares with done.
        }
        auto* task = new Finished;
        task->done = std::move(done);
        if (!plat::post_wake(task)) delete task;
        app.job_finished();
    }).detach();
}

void open_online(App& app, const cloud::Company&) { app.status("Online companies are not available yet", true); }

void sign_out(App& app)
{
    app.signed_in = false;
    app.session_admin = false;
    app.companies.clear();
    save_session(app);
    app.pop_all();
    app.push(classic::make_company_select(app));
}

void save_session(App&) {}

namespace cloud {

void load_profile(Client&) { throw Error("The online account is not available yet", 0); }

std::vector<Company> my_companies(Client&) { throw Error("The online account is not available yet", 0); }

}
