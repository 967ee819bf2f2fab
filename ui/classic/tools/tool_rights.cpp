/*
 * Turns a missing right into the text shown to the user: the list is checked in order, the first
 * right lacking decides, and others get kEntryRefused.
 */
#include "ui/classic/tools/tool_rights.h"

#include "app/app.h"
#include "core/voucher_rights.h"

std::string tool_refusal(const App& app, const std::vector<std::string>& perms)
{
    for (const std::string& perm : perms) {
        if (app.can(perm)) continue;
        if (perm == "import_data") return import_refusal(app);
        if (perm == "delete_vouchers") return "Your role cannot delete entries";
        if (perm == "manage_masters") return "Your role cannot alter masters";
        return kEntryRefused;
    }
    return {};
}
