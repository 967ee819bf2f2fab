// FIXME: see tally_screens.h.
#include "ui/classic/tally/tally_screens.h"

#include "app/app.h"

// Acts only for an open company not linked online: "Sign in first" as an error.
void upload_company(App& app)
{
    if (!app.company_open || !app.company.online.id.empty()) return;
    app.status("Sign in first", true);
}

void create_online_company(App& app, const CompanyInfo&, std::function<void()>)
{
    app.status("Online companies are not available in this version", true);
}
