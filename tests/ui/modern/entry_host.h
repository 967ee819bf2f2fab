// A Modern host for the money and expense entry tests: the company of
// modern_host.h in Rajasthan with the GST ledgers, the item Plain (0%), the
// bill-wise debtor P One, Cash and the bank account Bank A; makers of sales and
// a dump of the books to show that a refused save changed nothing.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>

#include "core/books.h"
#include "core/save_masters.h"
#include "quick/doc_save.h"
#include "quick/documents.h"
#include "tests/kit/run_tool.h"
#include "tests/ui/modern/modern_host.h"
#include "ui/modern/entry/expense_form.h"
#include "ui/modern/entry/money_form.h"

namespace test {

struct EntryHost : ModernHost {
    int64_t plain = 0, p_one = 0, cash = 0, bank_a = 0;

    explicit EntryHost(int w = 1366, int h = 768) : ModernHost(w, h)
    {
        Books& b = books();
        CompanyInfo info = b.info;
        info.state = "Rajasthan";
        b.alter_company(info);
        b.ensure_tax_ledgers();
        Item it;
        it.name = "Plain";
        if (const Unit* u = b.unit_by_symbol("Nos")) it.unit = u->id;
        plain = save_item(b, it);
        p_one = party("P One");
        cash = b.ledger_by_name("Cash")->id;
        bank_a = ledger("Bank A", "Bank Accounts");
    }

    Books& books() { return app().books; }

    int64_t ledger(const std::string& name, const std::string& group)
    {
        Ledger l;
        l.name = name;
        l.grp = books().group_by_name(group)->id;
        return books().save_ledger(l);
    }
    int64_t party(const std::string& name, const std::string& group = "Sundry Debtors")
    {
        Ledger l;
        l.name = name;
        l.grp = books().group_by_name(group)->id;
        l.state = "Rajasthan";
        l.reg_type = "Unregistered";
        l.billwise = true;
        return books().save_ledger(l);
    }
    // A sale (or purchase) of Plain numbered as given, dated 1-May-25.
    int64_t doc(int64_t party_id, double rupees, const std::string& number, quick::Kind kind = quick::Kind::Sale)
    {
        quick::Doc d;
        d.kind = kind;
        d.party = party_id;
        d.date = 20250501;
        d.number = number;
        d.rows = {{.item = plain, .qty = 1, .rate = rupees}};
        return quick::save_doc(books(), d);
    }

    mui::MoneyForm* money(const std::string& kind, int64_t voucher = 0, int64_t party_id = 0)
    {
        mui::open_money_form(app(), kind, voucher, party_id);
        paint();
        return dynamic_cast<mui::MoneyForm*>(app().top());
    }
    mui::ExpenseForm* expense(bool asset, int64_t voucher = 0)
    {
        mui::open_expense_form(app(), asset, voucher);
        paint();
        return dynamic_cast<mui::ExpenseForm*>(app().top());
    }

    // Ctrl+S, Ctrl+Q and the like.
    void ctrl(int32_t vk) { press(vk, false, true, false); }
    std::string status() const { return const_cast<EntryHost*>(this)->app().status_line.text; }

    std::string dump()
    {
        std::string out;
        if (kit::run_tool("sqlite3 '" + books().path + "' .dump", &out) != 0) throw std::runtime_error("sqlite3 .dump failed");
        return out;
    }
    std::string meta(const std::string& key) { return books().meta_get(key, ""); }
};

}
