// FIXME: see online.h.
#include "app/online.h"

#include "app/app.h"

void open_online(App& app, const cloud::Company&) { app.status("Online companies are not available yet", true); }

void sign_out(App& app)
{
    app.signed_in = false;
    app.session_admin = false;
    app.companies.clear();
    save_session(app);
    app.pop_all();
    app.push(app.ui->make_company_select(app));
}

void save_session(App&) {}

bool online_session(const App& app) { return app.signed_in && !app.online_pending; }
