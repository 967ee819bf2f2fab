// FIXME: stand-in for putting a company online.
#include "app/standin_upload_company.h"

#include "app/app.h"

namespace standin {

void upload_company(App& app)
{
    if (!app.company_open || !app.online.id.empty()) return;
    app.status("Sign in first", true);
}

}
