/*
 * Maps the entry keys to an opener and the permission it needs, then runs one common path for
 * them. That path checks the right first, wraps the opener with over_section, and asks before
 * leaving an entry that is being edited. Nothing is closed until the right is confirmed and any
 * question is answered.
 */
#include "ui/modern/home/entry_keys.h"

#include <functional>

#include "app/app.h"
#include "app/confirm_box.h"
#include "core/voucher_rights.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/entry/journal_form.h"
#include "ui/modern/entry/money_form.h"
#include "ui/modern/framework/shared.h"

namespace mui {

std::string doc_permission(quick::Kind kind)
{
    return kind == quick::Kind::Sale || kind == quick::Kind::SaleReturn ? "sales" : "purchase";
}

std::string money_permission(const std::string& kind) { return kind == "expense" ? "expenses" : "payments"; }

bool may_make_entry(App& app, const std::string& perm)
{
    if (app.can(perm)) return true;
    app.status(kEntryRefused, true);
    return false;
}

bool modern_vkey(App& app, const Key& k)
{
    if (k.ch != 0 || k.ctrl) return false;
    App* a = &app;
    std::string perm;
    std::function<void()> open;
    auto doc = [a](quick::Kind kind) { return [a, kind] { open_doc_form(*a, kind, 0); }; };
    switch (k.vk) {
    case VK_F4:
    case VK_F7:
        if (k.alt) return false;
        perm = "payments";
        // The key is read into the capture now, since the opener may run after the question, when
        // the reference k is no longer valid.
        open = [a, contra = k.vk == VK_F4] { open_journal(*a, contra, 0); };
        break;
    case VK_F5:
    case VK_F6:
        if (k.alt) return false;
        perm = "payments";
        open = [a, kind = std::string(k.vk == VK_F6 ? "in" : "out")] { open_money_form(*a, kind, 0, 0); };
        break;
    case VK_F8:
        perm = "sales";
        open = doc(k.alt ? quick::Kind::SaleReturn : quick::Kind::Sale);
        break;
    case VK_F9:
        perm = "purchase";
        open = doc(k.alt ? quick::Kind::PurchaseReturn : quick::Kind::Purchase);
        break;
    default:
        return false;
    }
    // A refused key still counts as taken, so the caller does not route it further, and the open
    // screens stay as they are.
    if (!may_make_entry(app, perm)) return true;
    std::function<void()> go = over_section(app, std::move(open));
    if (app.any_editing())
        confirm_leave_stays(app, "An entry is open and not saved. Leave it and start the new one?", go);
    else
        go();
    return true;
}

}
