// FIXME: see tally_screens.h.
#include "ui/classic/tally/tally_screens.h"

#include "app/app.h"
#include "ui/classic/framework/placeholder.h"

namespace {

constexpr const char* kLater = "Not available in this version.";

}

std::unique_ptr<Screen> make_tally_live(App&, bool new_company)
{
    return make_placeholder(new_company ? "New Company from Tally (running Tally)" : "Import from Tally (running Tally)",
                            kLater);
}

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
