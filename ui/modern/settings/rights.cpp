// Refusing a change of the company's settings to a role without "alter_company".
#include "ui/modern/settings/rights.h"

#include <stdexcept>

#include "app/app.h"

namespace mui {

bool may_alter_company(App& app)
{
    if (app.can("alter_company")) return true;
    app.status(kCannotAlterCompany, true);
    return false;
}

void require_alter_company(const App& app)
{
    if (!app.can("alter_company")) throw std::runtime_error(kCannotAlterCompany);
}

}
