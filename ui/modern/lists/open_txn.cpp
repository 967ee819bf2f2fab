#include "ui/modern/lists/open_txn.h"

#include <memory>

#include "app/app.h"
#include "core/voucher_io.h"
#include "quick/extras.h"
#include "quick/money.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/entry/expense_form.h"
#include "ui/modern/entry/journal_form.h"
#include "ui/modern/entry/money_form.h"
#include "ui/modern/lists/mvoucher.h"

namespace mui {

void open_txn(App& app, const quick::Txn& row)
{
    Books& books = app.books;
    const int64_t id = row.voucher;
    bool asset = false;
    if (quick::is_expense(books, id, &asset)) {
        open_expense_form(app, asset, id);
        return;
    }
    std::string kind;
    if (!books.meta_get("qmoney." + std::to_string(id), "").empty() && quick::money_kind(books, id, &kind)) {
        open_money_form(app, kind, id, 0);
        return;
    }
    std::string base = row.base;
    if (base.empty()) {
        const Voucher v = load_voucher(books, id);
        const VoucherType* vt = books.vtype_by_id(v.vtype);
        base = vt ? vt->base : std::string();
    }
    if (base == "Sales") return open_doc_form(app, quick::Kind::Sale, id);
    if (base == "Purchase") return open_doc_form(app, quick::Kind::Purchase, id);
    if (base == "Credit Note") return open_doc_form(app, quick::Kind::SaleReturn, id);
    if (base == "Debit Note") return open_doc_form(app, quick::Kind::PurchaseReturn, id);
    if (base == "Receipt" || base == "Payment") {
        const quick::Money m = quick::load_money(books, id);
        return open_money_form(app, m.kind, id, 0);
    }
    if (base == "Journal") return open_journal(app, false, id);
    if (base == "Contra") return open_journal(app, true, id);

    Voucher v = load_voucher(books, id);
    const VoucherType* vt = books.vtype_by_id(v.vtype);
    std::string title = (vt ? vt->name : std::string("Voucher")) + " No. " + v.number;
    app.push(std::make_unique<MVoucher>(app, id, std::move(v), std::move(title)));
}

std::function<void()> txn_opener(App& app, quick::Txn row)
{
    return [a = &app, row = std::move(row)] { open_txn(*a, row); };
}

std::function<void()> txn_editor(App& app, quick::Txn row)
{
    return [a = &app, row = std::move(row)] {
        const Screen* before = a->top();
        open_txn(*a, row);
        auto* s = dynamic_cast<MScreen*>(a->top());
        if (!s || s == before || !s->form.view_mode || !s->form.edit_action) return;
        auto edit = s->form.edit_action;
        edit();
    };
}

std::function<void()> party_payment_opener(App& app, int64_t party, int64_t balance)
{
    return [a = &app, party, balance] { open_money_form(*a, balance >= 0 ? "in" : "out", 0, party); };
}

std::function<void()> asset_opener(App& app, int64_t voucher)
{
    return [a = &app, voucher] { open_expense_form(*a, true, voucher); };
}

std::function<void()> transfer_opener(App& app, std::function<void()> after)
{
    return [a = &app, after = std::move(after)] {
        open_journal(*a, true, 0);
        if (after) after();
    };
}

}
