#include "ui/modern/lists/add_more.h"

#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/shell_screens.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/entry/expense_form.h"
#include "ui/modern/entry/journal_form.h"
#include "ui/modern/entry/money_form.h"
#include "ui/modern/masters/item_form.h"
#include "ui/modern/masters/party_form.h"

namespace mui {
namespace {

// A role that cannot make masters is told so at once, not after a form is filled.
bool may_make_masters(App& app)
{
    if (app.can("manage_masters")) return true;
    app.status(app.refusal("manage_masters"), true);
    return false;
}

}

void add_more_menu(App& app)
{
    App* a = &app;
    auto entry = [a](std::string label, std::function<void()> open) {
        return MenuEntry{std::move(label), [a, open = std::move(open)] {
                             a->pop();
                             open();
                         }};
    };
    std::vector<MenuEntry> entries = {
        entry("Payment-In", [a] { open_money_form(*a, "in", 0, 0); }),
        entry("Payment-Out", [a] { open_money_form(*a, "out", 0, 0); }),
        entry("Expense", [a] { open_expense_form(*a, false, 0); }),
        entry("Asset Purchase", [a] { open_expense_form(*a, true, 0); }),
        entry("Transfer (cash / bank / staff)  F4", [a] { open_journal(*a, true, 0); }),
        entry("Journal  F7", [a] { open_journal(*a, false, 0); }),
        entry("Sale Return / Credit Note", [a] { open_doc_form(*a, quick::Kind::SaleReturn, 0); }),
        entry("Purchase Return / Debit Note", [a] { open_doc_form(*a, quick::Kind::PurchaseReturn, 0); }),
        entry("Party", [a] { if (may_make_masters(*a)) open_party_form(*a, 0, "", nullptr, 0); }),
        entry("Item", [a] { if (may_make_masters(*a)) open_item_form(*a, 0, "", nullptr); }),
    };
    app.push(app.ui->make_menu(app, "Add", std::move(entries), true));
}

}
