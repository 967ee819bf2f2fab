#include "ui/modern/entry/journal_lists.h"

#include <algorithm>
#include <stdexcept>

#include "app/app.h"
#include "core/balances.h"
#include "core/books.h"
#include "quick/masters.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/framework/mscreen.h"

namespace mui {

int64_t journal_balance(Books& books, int64_t ledger)
{
    if (!books.ledger_by_id(ledger)) return 0;
    const LedgerTotals t = ledger_totals(books, ledger, books.info.books_from, 99991231);
    return t.opening + t.debit - t.credit;
}

ChoiceList payment_account_rows(Books& books, bool employees)
{
    std::vector<int64_t> ids = quick::payment_accounts(books);
    if (employees)
        for (int64_t id : quick::employee_ledgers(books))
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    ChoiceList rows;
    rows.reserve(ids.size());
    for (int64_t id : ids) {
        const Ledger* l = books.ledger_by_id(id);
        rows.push_back({l ? l->name : std::string(), money(journal_balance(books, id), true), id, ""});
    }
    return rows;
}

ChoiceList all_ledger_rows(Books& books, bool phones)
{
    ChoiceList rows;
    rows.reserve(books.ledgers.size());
    for (const Ledger& l : books.ledgers) {
        if (l.reserved && l.name != "Cash") continue;
        const Group* g = books.group_by_id(l.grp);
        rows.push_back({l.name, g ? g->name : std::string(), l.id, phones ? l.phone : std::string()});
    }
    return rows;
}

int64_t journal_vtype(Books& books, const std::string& name)
{
    const VoucherType* vt = books.vtype_by_name(name);
    if (!vt) throw std::runtime_error("Voucher type " + name + " is missing");
    return vt->id;
}

void journal_refuse(MScreen& screen, const std::string& message)
{
    screen.form.toast = message;
    if (screen.app) screen.app->sound(1);
}

}
