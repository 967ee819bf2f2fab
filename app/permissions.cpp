// The permission tests of the whole program. A role is active while the open
// company is linked to an online company (its role) or a local user logged in
// (that user's role); with no active role everything is allowed. Book
// functions reach require_perm through the check installed in Books.
#include "app/permissions.h"

#include <map>
#include <stdexcept>

#include "app/app.h"

std::string role_label(const std::string& role_key)
{
    if (role_key == "owner") return "Office Administrator";
    if (role_key == "admin") return "Administrator";
    if (role_key == "accountant") return "Accountant";
    if (role_key == "data_entry") return "Data Entry";
    if (role_key == "viewer") return "Viewer (reports only)";
    return role_key;
}

std::string bracketed_role(const std::string& label)
{
    std::string inner = label;
    const size_t open = inner.find(" (");
    if (open != std::string::npos && inner.back() == ')' && inner.find('(', open + 2) == std::string::npos)
        inner = inner.substr(0, open) + " - " + inner.substr(open + 2, inner.size() - open - 3);
    return "(" + inner + ")";
}

std::string import_refusal(const App& app)
{
    return "Your role " + bracketed_role(role_label(app.company.online.role)) + " cannot import data into this company";
}

std::string action_words(const std::string& perm)
{
    static const std::map<std::string, std::string> words = {
        {"sales", "make sale invoices or sale returns"},
        {"purchase", "make purchase bills or purchase returns"},
        {"payments", "receive or make payments"},
        {"expenses", "enter expenses or fixed assets"},
        {"service", "enter service jobs"},
        {"view_reports", "view reports"},
        {"enter_vouchers", "enter vouchers"},
        {"alter_vouchers", "alter saved vouchers"},
        {"delete_vouchers", "delete or cancel vouchers"},
        {"manage_masters", "create or alter masters"},
        {"import_data", "import data"},
        {"restore_data", "restore data"},
        {"backup_data", "take backups"},
        {"manage_users", "manage users"},
        {"alter_company", "alter company details"},
    };
    auto it = words.find(perm);
    return it == words.end() ? perm : it->second;
}

bool App::role_active() const { return !company.online.id.empty() || !company.login_role.empty(); }

bool App::can(const std::string& perm) const { return !role_active() || company.online.perms.count(perm) > 0; }

std::string App::refusal(const std::string& perm) const
{
    return "Your role " + bracketed_role(role_label(company.online.role)) + " cannot " + action_words(perm) +
           " in this company";
}

void App::require_perm(const std::string& perm) const
{
    if (!can(perm)) throw std::runtime_error(refusal(perm));
}
