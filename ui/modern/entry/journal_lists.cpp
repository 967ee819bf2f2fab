/*
 * Looks up the voucher type, deletes a stored voucher and shows a refusal for the journal screens,
 * turning a failed delete into a status message, not an exception.
 */
#include "ui/modern/entry/journal_lists.h"

#include <algorithm>
#include <stdexcept>

#include "app/app.h"
#include "core/balances.h"
#include "core/books.h"
#include "core/voucher_delete.h"
#include "quick/masters.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/framework/mscreen.h"

namespace mui {

int64_t journal_vtype(Books& books, const std::string& name)
{
    const VoucherType* vt = books.vtype_by_name(name);
    if (!vt) throw std::runtime_error("Voucher type " + name + " is missing");
    return vt->id;
}

void delete_and_close(MScreen& form, int64_t voucher)
{
    App* a = form.app;
    try {
        delete_voucher(a->books, voucher);
    } catch (const std::exception& e) {
        a->status(e.what(), true);
        return;
    }
    form.unsaved = false;
    // Another screen may be on top by now, and popping then would close that one instead.
    if (a->top() == &form) a->pop();
    a->status("Deleted", false);
}

void journal_refuse(MScreen& screen, const std::string& message)
{
    screen.form.toast = message;
    if (screen.app) screen.app->sound(1);
}

}
