// Saving, deleting and sharing a money entry. The save is one savepoint: an
// expense head it makes, the voucher (with a change of its type, which deletes
// the stored one) and who handled the money all stay, or none does; once it has
// posted, the form closes and never posts again.
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "core/master_batch.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "quick/doc_save.h"
#include "quick/extras.h"
#include "quick/ledgers.h"
#include "quick/modes.h"
#include "quick/money.h"
#include "ui/modern/entry/money_form.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/framework/shared.h"
#include "ui/modern/settings/mcfg.h"
#include "ui/modern/share/share.h"
#include "util/dates.h"
#include "util/text.h"

namespace mui {

// Builds the entry afresh from the fields on each try, checks the bill amounts against it and
// passes it to quick::save_money. A refusal is thrown, shown as a toast and leaves the form open
// with its texts, so they can be corrected and saved again.
void MoneyForm::save()
{
    if (posted || form.view_mode) return;
    Books& books = app->books;
    quick::Money m;
    m.id = voucher;
    m.kind = kind;
    int64_t saved = 0;
    try {
        save_masters_together(books, [&] {
            const Field* party = form.find("party");
            // This lookup can make the head, so it has to run inside the savepoint: a refusal
            // further down then takes the new head back too.
            if (kind == "expense") m.party = quick::expense_head(books, form.value("party"));
            else m.party = party && !trim(party->value).empty() ? party->id : 0;
            m.amount = text_to_paise(form.value("amount"));
            // A hidden discount counts as 0, so text left in the field cannot be posted. The
            // reference below follows the same rule.
            m.discount = disc_shown ? text_to_paise(form.value("disc")) : 0;
            const Field* account = form.find("ledger");
            m.account = account ? account->id : 0;
            m.date = parse_typed_date(form.value("date"), app->entry_date());
            m.note = trim(form.value("note"));
            m.mode = form.value("mode");
            m.ref = ref_shown ? trim(form.value("ref")) : std::string();
            if (kind != "expense") {
                const std::string ptype = form.value("ptype");
                if (!uses_bills() || ptype == "On account") m.settlement = "account";
                else if (ptype == "Advance") m.settlement = "advance";
                else m.settlement = "invoice";
                if (m.settlement == "invoice") {
                    // Amounts are in paise. With 400.00 received and 50.00 discount, bills of
                    // 300.00 and 150.00 add up to 45000 and pass; one paisa more is refused. A
                    // smaller sum passes this check.
                    Paise sum = 0;
                    for (size_t i = 0; i < bills.size(); ++i) {
                        const quick::OpenBill& b = bills[i];
                        const Paise a = text_to_paise(form.value("al_" + b.name));
                        // A bill with a blank, zero or negative amount is left out of the entry.
                        if (a < 1) continue;
                        // The open amount can carry either sign, so its size is compared.
                        const Paise pending = std::llabs(b.amount);
                        if (pending < a)
                            throw std::runtime_error(quick::bill_label(books, b) + ": only " + fmt_amount(pending) +
                                                     " is pending");
                        m.bills.emplace_back(b.name, a);
                        sum += a;
                    }
                    if (sum > m.amount + m.discount)
                        throw std::runtime_error("The bills (" + fmt_amount(sum) + ") are more than the amount (" +
                                                 fmt_amount(m.amount + m.discount) + ")");
                }
            }
            // An edited entry keeps its stored number, which the form does not supply.
            if (voucher != 0) m.number = quick::load_money(books, voucher).number;
            // The id returned can differ from voucher when the type changed, so the steps below
            // use saved.
            saved = quick::save_money(books, m);
            int64_t by = 0;
            // The id counts only while the field still has text, since the two are kept apart.
            // With no one named, 0 is passed on.
            if (by_shown)
                if (const Field* f = form.find("by"); f && f->id != 0 && !trim(f->value).empty()) by = f->id;
            quick::set_money_by(books, saved, by);
        });
    } catch (const std::exception& e) {
        form.toast = e.what();
        app->sound(1);
        return;
    }
    // Posted: from here on nothing may leave a form that could post it again.
    posted = true;
    voucher = saved;
    unsaved = false;
    // The app pointer and the status text are taken before pop(), so nothing after it reads a
    // member of the closed form.
    App* a = app;
    // 0 stands for "same as the entry date"; another date is kept for the next new entry.
    a->company.last_entry_date = m.date == a->entry_date() ? 0 : m.date;
    const std::string done = title() + " of " + money(m.amount, false) + " saved";
    a->pop();
    a->status(done, false);
}

void MoneyForm::ask_delete()
{
    App* a = app;
    if (a->role_active() && !a->can("delete_vouchers")) {
        a->status("Your role cannot delete entries", true);
        return;
    }
    // The id is copied so that the deletion itself needs no member of the form.
    const int64_t id = voucher;
    a->confirm("Delete this " + title() + "?", [a, id, this] {
        try {
            save_masters_together(a->books, [&] {
                delete_voucher(a->books, id);
                quick::clear_voucher_extras(a->books, id);
            });
        } catch (const std::exception& e) {
            a->status(e.what(), true);
            return;
        }
        // The members are touched only if this form is still the top screen.
        if (a->top() == this) {
            unsaved = false;
            a->pop();
        }
        a->status("Deleted", false);
    }, nullptr);
}

std::string MoneyForm::receipt_text()
{
    // The number and the settlement notes come from the books, the date and amount from the
    // fields. The asterisks make the first line bold in WhatsApp.
    Books& books = app->books;
    const Voucher v = load_voucher(books, voucher);
    std::string text = "*" + books.info.name + "*\n" + title() + " No. " + v.number + " dated " + form.value("date") +
                       "\nAmount: " + money(std::llabs(text_to_paise(form.value("amount"))), false) + "\n";
    for (const std::string& note : quick::settlement_notes(books, voucher)) text += note + "\n";
    return text + "\nThank you!";
}

void MoneyForm::share_receipt()
{
    const Field* party = form.find("party");
    // Without a party field or a matching ledger the phone is passed on empty.
    const Ledger* l = party ? app->books.ledger_by_id(party->id) : nullptr;
    share_whatsapp(*app, l ? l->phone : std::string(), receipt_text(), std::string());
}

}
