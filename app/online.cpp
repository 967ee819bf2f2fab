// FIXME: see online.h.
#include "app/online.h"

#include "app/app.h"

void open_online(App& app, const cloud::Company&) { app.status("Online companies are not available yet", true); }

void sign_out(App& app)
{
    app.account.signed_in = false;
    app.account.admin = false;
    app.account.companies.clear();
    save_session(app);
    app.pop_all();
    app.push(app.ui->make_company_select(app));
}

void save_session(App&) {}

bool online_session(const App& app) { return app.account.signed_in && !app.account.pending; }
