// FIXME: see expense_form.h.
#include "ui/modern/entry/expense_form.h"

#include "app/app.h"
#include "core/voucher_io.h"
#include "quick/extras.h"
#include "ui/modern/entry/money_form.h"
#include "ui/modern/home/entry_keys.h"
#include "ui/modern/home/not_there_yet.h"

namespace mui {

void open_expense_form(App& app, bool asset, int64_t voucher)
{
    if (voucher == 0 && !may_make_entry(app, "expenses")) return;
    if (voucher != 0 && !quick::is_expense(app.books, voucher)) {
        open_money_form(app, "expense", voucher, 0);
        return;
    }
    if (voucher != 0) (void)load_voucher(app.books, voucher);
    push_not_there_yet(app, asset ? "Asset Purchase" : "Expense", "expense", voucher);
}

}
