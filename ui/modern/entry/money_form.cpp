// FIXME: see money_form.h.
#include "ui/modern/entry/money_form.h"

#include "app/app.h"
#include "core/voucher_io.h"
#include "ui/modern/home/entry_keys.h"
#include "ui/modern/home/not_there_yet.h"

namespace mui {

void open_money_form(App& app, const std::string& kind, int64_t voucher, int64_t)
{
    if (voucher == 0 && !may_make_entry(app, money_permission(kind))) return;
    if (voucher != 0) (void)load_voucher(app.books, voucher);
    const char* title = kind == "in" ? "Payment-In" : kind == "out" ? "Payment-Out" : "Expense Payment";
    push_not_there_yet(app, title, "money", voucher);
}

}
