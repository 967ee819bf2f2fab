// Rights of a Tally import.
#include "ui/classic/tally/import_rights.h"

#include "app/app.h"
#include "core/voucher_rights.h"

#include <stdexcept>

// The check keeps `app` and `refused` by address, so both must outlive it. It answers by throwing,
// so the first missing right ends it.
TallyCheck tally_rights_check(App& app, bool* refused)
{
    App* a = &app;
    return [a, refused](const TallyMakes& makes) {
        auto refuse = [refused](const std::string& text) {
            if (refused) *refused = true;
            throw std::runtime_error(text);
        };
        if (makes.masters && !a->can("manage_masters"))
            refuse("Your role cannot alter masters: the file holds new or changed masters");
        // Masters alone need no voucher right.
        if (makes.voucher_bases.empty()) return;
        if (!a->can("enter_vouchers")) refuse(std::string(kEntryRefused) + ": the file holds vouchers");
        for (const std::string& base : makes.voucher_bases) {
            // An empty right means this kind asks nothing beyond "enter_vouchers", already checked
            // above.
            const std::string right = base_right(base);
            if (!right.empty() && !a->can(right))
                refuse(std::string(kEntryRefused) + ": the file holds " + base + " vouchers");
        }
    };
}
