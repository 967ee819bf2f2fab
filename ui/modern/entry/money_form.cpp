// The money form: construction, the party's bills and their allocation fields,
// the keys that fill and clear them, the mode and the pickers' create rows.
#include "ui/modern/entry/money_form.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/app.h"
#include "core/balances.h"
#include "core/books.h"
#include "core/db.h"
#include "quick/doc_save.h"
#include "quick/extras.h"
#include "quick/modes.h"
#include "quick/money.h"
#include "quick/rebuild.h"
#include "ui/modern/entry/choices.h"
#include "ui/modern/entry/head_form.h"
#include "ui/modern/framework/fixed_lists.h"
#include "ui/modern/framework/shared.h"
#include "ui/modern/home/entry_keys.h"
#include "ui/modern/masters/bank_form.h"
#include "ui/modern/masters/party_form.h"
#include "ui/modern/settings/config_form.h"
#include "ui/modern/settings/mcfg.h"
#include "util/dates.h"
#include "util/paise_sums.h"
#include "util/text.h"

namespace mui {

namespace {


// The key must be longer than the prefix, so that key() can cut a bill name that is not empty from
// it with substr(3).
bool is_allocation(const Field& f) { return f.key.size() > 3 && f.key.compare(0, 3, "al_") == 0; }

// Shift is not tested here; key() looks at it separately to tell Shift+Tab from Tab.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

// The bill of the party with the name as its first own "New Ref" made it: its
// voucher and date (0 each when there is none) and the amount given.
quick::OpenBill bill_origin(Books& books, int64_t party, const std::string& name, Paise amount)
{
    quick::OpenBill b{name, 0, 0, amount};
    // Should several vouchers have opened a bill of this name for the party, the one with the
    // lowest voucher id is taken.
    Stmt st(books.db, "SELECT b.voucher, v.date FROM bills b JOIN vouchers v ON v.id=b.voucher "
                      "WHERE b.ledger=? AND b.name=? AND b.kind='New Ref' ORDER BY b.voucher LIMIT 1");
    st.bind_int(party).bind_text(name);
    if (st.step()) {
        b.voucher = st.column_int(0);
        b.date = static_cast<int32_t>(st.column_int(1));
    }
    return b;
}

}

// Builds the fields in the order the focus moves through them, then lets party_changed() insert
// one allocation field per open bill, and last writes the stored allocations into those. For a
// stored voucher the kind comes from the record and the k passed in is overwritten, so title,
// labels and pickers must be chosen after the load.
MoneyForm::MoneyForm(App& a, const std::string& k, int64_t id, int64_t party) : kind(k), voucher(id)
{
    app = &a;
    form.app = &a;
    popup = true;
    dialog_w = 900;
    dialog_h = 660;
    Books& books = a.books;

    quick::Money rec;
    if (voucher != 0) {
        rec = quick::load_money(books, voucher);
        kind = rec.kind;
    } else {
        rec.kind = kind;
        rec.date = a.company.last_entry_date != 0 ? a.company.last_entry_date : a.entry_date();
        rec.party = party;
    }
    title_text = kind == "in" ? "Payment-In" : kind == "out" ? "Payment-Out" : "Expense";
    read_options();
    // A stored discount shows its field even with the option off, because total() counts the
    // discount only while it is shown.
    disc_shown = disc_shown || rec.discount != 0;

    auto changed = [this](Field&) { unsaved = true; };
    const bool expense = kind == "expense";

    Field f = make_field(expense ? FK::pick_or_text : FK::pick, "party", expense ? "Expense category" : "Party",
                         books.ledger_name(rec.party));
    f.id = rec.party;
    f.wrap = true; // a long name shows whole on two lines of the small font
    f.hint = expense ? "Rent, Electricity, Salary ... (or type a new one)" : "Name or mobile no. (Alt+C: create)";
    f.list_title = expense ? "List of Expense Ledgers" : "List of Ledgers (parties)  -  name or mobile no.";
    App* ap = &a;
    if (expense) {
        f.choices = [ap] { return expense_head_choices(*ap); };
        f.create_label = "Create expense ledger";
        f.on_create = [this](const std::string& text) { create_head(text); };
    } else {
        f.choices = [ap] { return party_choices(*ap); };
        f.create_label = "Add Party";
        f.on_create = [this](const std::string& text) { create_party(text); };
    }
    // For an expense the handler does little more than mark the form unsaved: party_changed()
    // takes the party as 0 there, which is already loaded after construction.
    f.on_change = [this](Field&) { party_changed(true); };
    form.fields.push_back(std::move(f));

    f = make_field(FK::number, "amount", "Amount", rec.amount != 0 ? amount_field_text(rec.amount) : std::string());
    f.align = 'r';
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    f = make_field(FK::number, "disc", "Discount", rec.discount != 0 ? amount_field_text(rec.discount) : std::string());
    f.align = 'r';
    f.hint = "0";
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    // A new entry starts against invoices. A stored one with neither a settlement word nor a
    // single bill opens as On account, though a single bill found further down sets the type back
    // to Against invoices.
    std::string ptype = "Against invoices";
    if (rec.settlement == "advance") ptype = "Advance";
    else if (rec.settlement == "account") ptype = "On account";
    else if (voucher != 0 && rec.bill.empty() && rec.settlement.empty()) ptype = "On account";
    f = make_field(FK::pick, "ptype", "Payment type", ptype);
    f.side_list = false;
    f.relayout = true;
    f.choices = [] { return settlement_choices(); };
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    std::string mode = rec.mode;
    // An entry stored without a mode gets one from its account: a staff account gives Through
    // staff, a ledger under Bank Accounts gives Bank Transfer, and what is left falls to Cash.
    if (mode.empty() && rec.account != 0) {
        if (quick::is_staff_account(books, rec.account)) mode = "Through staff";
        else if (books.ledger_is_under(rec.account, "Bank Accounts")) mode = "Bank Transfer";
    }
    if (mode.empty()) mode = "Cash";
    f = make_field(FK::pick, "mode", "Mode", mode);
    f.side_list = false;
    f.relayout = true;
    f.choices = [ap] { return money_mode_choices(*ap); };
    f.on_change = [this](Field&) { mode_changed(); };
    form.fields.push_back(std::move(f));

    int64_t account = rec.account;
    // Without an account the Cash ledger is preselected; if the books have no ledger of that name
    // the id stays 0.
    if (account == 0)
        if (const Ledger* cash = books.ledger_by_name("Cash")) account = cash->id;
    f = make_field(FK::pick, "ledger", kind == "in" ? "Received in" : "Paid from", books.ledger_name(account));
    f.id = account;
    f.list_title = "Accounts";
    f.choices = [this] { return account_choices(); };
    f.create_label = "Create";
    f.on_create = [this](const std::string& text) { create_account(text); };
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    f = make_field(FK::text, "ref", "Cheque / UTR / ref. no.", rec.ref);
    f.on_change = changed;
    form.fields.push_back(std::move(f));
    f = make_field(FK::date, "date", "Date", rec.date != 0 ? fmt_date(rec.date) : std::string());
    f.on_change = changed;
    form.fields.push_back(std::move(f));
    f = make_field(FK::text, "note", "Description", rec.note);
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    int64_t by = voucher != 0 ? quick::money_by(books, voucher) : 0;
    // The id of a staff ledger that is no longer in the books is dropped, so the field does not
    // hold an id that leads nowhere.
    if (by != 0 && !books.ledger_by_id(by)) by = 0;
    f = make_field(FK::pick, "by", kind == "in" ? "Received by (staff)" : "Paid by (staff)", books.ledger_name(by));
    f.id = by;
    f.hint = "Optional";
    f.list_title = "Employees / Salesmen";
    f.choices = [ap] { return employee_choices(*ap); };
    f.create_label = "Add employee";
    f.on_create = [this](const std::string& text) { create_staff(text); };
    f.end_when_empty = true;
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    // This has to come before the stored allocations are written, since it creates the fields they
    // go into. Passing false keeps the stored payment type, and loaded_party starts at -1 so that
    // even party 0 counts as a change on this first call.
    party_changed(false);
    for (const auto& [name, amount] : rec.bills)
        if (Field* al = form.find("al_" + name)) al->value = amount_field_text(amount);
    // An entry against one single bill settled it with amount and discount together: 950 received
    // with 50 discount puts 1,000 in the bill's field.
    if (!rec.bill.empty())
        if (Field* al = form.find("al_" + rec.bill)) {
            al->value = amount_field_text(rec.amount + rec.discount);
            form.find("ptype")->value = "Against invoices";
        }

    want_save([this] { save(); });
    // Filling in the stored or default values is not an edit, so the flag is cleared after the
    // last of them.
    unsaved = false;
    if (voucher != 0) notes = quick::settlement_notes(books, voucher);
    if (voucher != 0) {
        view_first();
        classic_only = !quick::rebuilds_same(books, voucher);
        if (classic_only) form.edit_action = [ap] { ap->status(kClassicOnly, true); };
    } else {
        form.focus_key(party != 0 ? "amount" : "party");
    }
}

void MoneyForm::read_options()
{
    const std::string s = section();
    disc_shown = mcfg_on(*app, s, "discount");
    billwise = mcfg_on(*app, s, "billwise");
    ref_shown = mcfg_on(*app, s, "ref");
    by_shown = mcfg_on(*app, s, "by");
}

// Takes over changed options while the form is open. A discount other than 0 that is already typed
// keeps its field on screen, as total() would otherwise silently leave it out.
void MoneyForm::reload()
{
    const bool disc_typed = text_to_paise(form.value("disc")) != 0;
    read_options();
    disc_shown = disc_shown || disc_typed;
}

std::string MoneyForm::section() const { return kind == "in" ? "payin" : "payout"; }

// This is what the bills can absorb: with 950 in the amount and 50 in the discount, bills of 1,000
// can be settled. A hidden discount counts as 0.
Paise MoneyForm::total() const
{
    return paise_plus(text_to_paise(form.value("amount")), disc_shown ? text_to_paise(form.value("disc")) : 0);
}

Paise MoneyForm::allocated() const
{
    Paise sum = 0;
    for (const quick::OpenBill& b : bills) sum = paise_plus(sum, text_to_paise(form.value("al_" + b.name)));
    return sum;
}

// Bills apply when the option is on, the entry is not an expense and the chosen ledger is kept
// bill by bill or is a party. The text is tested as well as the id, because a field that was
// emptied may still hold its old id.
bool MoneyForm::uses_bills() const
{
    const int at = form.index_of("party");
    if (at < 0) return false;
    const Field& f = form.fields[at];
    if (f.id == 0 || trim(f.value).empty() || kind == "expense" || !billwise) return false;
    const Ledger* l = app->books.ledger_by_id(f.id);
    if (!l) return false;
    return l->billwise || app->books.is_party(f.id);
}

// The pointer goes into the bills vector and is invalid once party_changed() has rebuilt it. For a
// repeated name the first bill is returned.
const quick::OpenBill* MoneyForm::bill_named(const std::string& name) const
{
    for (const quick::OpenBill& b : bills)
        if (b.name == name) return &b;
    return nullptr;
}

// Replaces all that hangs on the party: old allocation fields go, open bills and balance are read,
// what this stored entry settled is added back, the bills are sorted, and new fields are inserted
// after the payment type. The constructor calls it with false, the party picker with true.
void MoneyForm::party_changed(bool by_user)
{
    if (by_user) unsaved = true;
    Books& books = app->books;
    int64_t party = 0;
    if (kind != "expense")
        if (const Field* f = form.find("party"); f && !trim(f->value).empty()) party = f->id;
    // Picking the same party again stops here, which keeps the allocations already typed.
    if (party == loaded_party) return;
    loaded_party = party;

    // Runs backwards so that an erase does not shift the indexes still to be visited. The focus
    // follows its field: with field 6 focused, erasing field 3 makes it 5, while erasing the
    // focused field itself leaves none focused.
    for (int i = static_cast<int>(form.fields.size()) - 1; i >= 0; --i) {
        if (!is_allocation(form.fields[i])) continue;
        form.fields.erase(form.fields.begin() + i);
        if (form.focused == i) form.focused = -1;
        else if (form.focused > i) --form.focused;
    }
    bill_rows.first = 0;

    bills.clear();
    party_balance = 0;
    if (party != 0) {
        bills = quick::open_advances(books, party, kind == "in", 99991231);
        const LedgerTotals t = ledger_totals(books, party, books.info.books_from, 99991231);
        // Debits count as plus, so a positive balance is owed by the party: opening 1,000, debits
        // 500 and credits 700 give 800 to receive.
        party_balance = t.opening + t.debit - t.credit;
    }
    if (voucher != 0) {
        // The open amounts already count what this entry settled: give it back.
        const quick::Money rec = quick::load_money(books, voucher);
        // The amounts are given back only while the form shows the party the entry was stored
        // with; another party's bills were not touched by it.
        if (rec.party == party) {
            std::vector<std::pair<std::string, Paise>> settled = rec.bills;
            if (!rec.bill.empty()) settled.emplace_back(rec.bill, rec.amount + rec.discount);
            for (const auto& [name, amount] : settled) {
                // Amounts carry a sign here: plus for money in, minus for money out. For a
                // receipt, a bill with 400 still open of which this entry settled 600 shows 1,000
                // pending.
                const Paise signed_amount = kind == "in" ? amount : -amount;
                bool found = false;
                for (quick::OpenBill& b : bills)
                    if (b.name == name) {
                        b.amount += signed_amount;
                        found = true;
                    }
                // A bill this entry settled in full is no longer among the open ones, so it is put
                // back with its origin looked up for the date.
                if (!found) bills.push_back(bill_origin(books, party, name, signed_amount));
            }
        }
    }

    // The bills by date, and bills of one date by their numbers (Sale 2 before Sale 10).
    std::vector<std::pair<quick::OpenBill, std::string>> labelled;
    // Each label travels with its bill through the sort, so bills and bill_labels stay parallel;
    // draw_bills() reads both with one index.
    for (quick::OpenBill& b : bills) {
        std::string label = quick::bill_label(books, b);
        labelled.emplace_back(std::move(b), std::move(label));
    }
    std::stable_sort(labelled.begin(), labelled.end(), [](const auto& a, const auto& b) {
        if (a.first.date != b.first.date) return a.first.date < b.first.date;
        return natural_less(a.second, b.second);
    });
    bills.clear();
    bill_labels.clear();
    for (auto& [b, label] : labelled) {
        bills.push_back(std::move(b));
        bill_labels.push_back(std::move(label));
    }

    // The allocation fields sit in one unbroken run right behind the payment type. step_bill()
    // relies on that, as it looks no further than the neighbouring field.
    int at = form.index_of("ptype") + 1;
    const int first = at;
    for (const quick::OpenBill& b : bills) {
        if (form.find("al_" + b.name)) continue; // one field a name; the table shows the first
        Field al = make_field(FK::number, "al_" + b.name);
        al.align = 'r';
        al.hint = "Enter / click: " + fmt_amount(std::llabs(b.amount));
        al.on_change = [this](Field&) {
            unsaved = true;
            if (follows_bills) recalc_amount();
        };
        form.fields.insert(form.fields.begin() + at, std::move(al));
        // An insert at or before the focused field pushes it one place down, and the index moves
        // along so the same field stays focused.
        if (form.focused >= at) ++form.focused;
        ++at;
    }
    if (form.focused >= first && form.focused < at) form.focused = -1;

    // Only a party picked by the user resets the payment type; on loading, the stored type must
    // stand.
    if (by_user && uses_bills()) form.find("ptype")->value = bills.empty() ? "Advance" : "Against invoices";
}

// Turns the allocations into the amount to pay: 600 and 400 on two bills less a discount of 50
// give 950. A result of zero or less leaves the field blank. It writes the value directly, so
// callers mark the form unsaved themselves.
void MoneyForm::recalc_amount()
{
    Paise sum = allocated();
    if (disc_shown) sum = paise_plus(sum, -text_to_paise(form.value("disc")));
    form.find("amount")->value = sum < 1 ? std::string() : amount_field_text(sum);
}

// Works in two ways. With a blank amount, or one already following the bills, the bill gets its
// full pending sum and the amount is added up from the bills. With a typed amount, the bill gets
// no more than is still free.
void MoneyForm::fill_bill(const std::string& name)
{
    Field* al = form.find("al_" + name);
    const quick::OpenBill* b = bill_named(name);
    if (!al || !b) return;
    const Paise pending = std::llabs(b->amount);
    if (text_to_paise(form.value("amount")) == 0 || follows_bills) {
        follows_bills = true;
        al->value = amount_field_text(pending);
        unsaved = true;
        recalc_amount();
        return;
    }
    // What the field holds now is added back because it is about to be replaced. With a total of
    // 1,000, 700 already on other bills and 500 pending here, 300 is left and 300 is given.
    const Paise left = paise_plus(paise_plus(total(), -allocated()), text_to_paise(al->value));
    const Paise give = std::min(pending, left);
    // When nothing is left to give, the field stays as it was.
    if (give > 0) {
        al->value = amount_field_text(give);
        unsaved = true;
    }
}

// Whatever stands in the field is cleared, a typed part amount too, and a blank one is filled.
// With a typed amount, clearing frees that share for other bills and leaves the amount alone.
void MoneyForm::toggle_bill(const std::string& name)
{
    Field* al = form.find("al_" + name);
    if (!al) return;
    if (!trim(al->value).empty()) {
        al->value.clear();
        unsaved = true;
        if (follows_bills) recalc_amount();
    } else {
        fill_bill(name);
    }
}

// Keeps the chosen account if the new mode still offers it, otherwise takes the first on offer.
// When the mode has no account at all the field is emptied, so that an account of the previous
// mode does not linger.
void MoneyForm::mode_changed()
{
    unsaved = true;
    const ChoiceList rows = account_choices();
    Field* l = form.find("ledger");
    if (rows.empty()) {
        l->id = 0;
        l->value.clear();
        return;
    }
    for (const Choice& c : rows)
        if (c.id == l->id && l->id != 0) return;
    l->id = rows.front().id;
    l->value = rows.front().text;
}

ChoiceList MoneyForm::account_choices() { return money_account_choices(*app, form.value("mode")); }

// Leaves the focus alone when the neighbouring field is no allocation or lies outside the list,
// and the caller then decides where to go.
bool MoneyForm::step_bill(int step)
{
    const int to = form.focused + step;
    if (to < 0 || to >= static_cast<int>(form.fields.size()) || !is_allocation(form.fields[to])) return false;
    form.focus(to);
    return true;
}

// Gives Enter, Tab and Space their own meaning on an allocation field and passes the rest to
// MScreen::key(). In view mode, or once posted, this is skipped so that no key can change an
// allocation here.
bool MoneyForm::key(const Key& k)
{
    if (form.view_mode || posted) return MScreen::key(k);
    const Field* f = save_focus ? nullptr : form.focused_field();
    if (f && is_allocation(*f) && !form.list_open) {
        const std::string name = f->key.substr(3);
        const bool enter = k.ch == 0 && k.vk == VK_RETURN && plain(k);
        const bool tab = k.ch == 0 && k.vk == VK_TAB && plain(k);
        if ((enter || tab) && !k.shift) {
            // Enter or Tab on a blank line fills the bill before moving on; a line with something
            // in it is just committed.
            if (trim(f->value).empty()) {
                fill_bill(name);
                form.commit();
                // Once a typed amount is used up, the remaining bills are jumped over: with 500
                // typed and 500 taken by the first bill, the focus goes straight to the mode.
                // While the amount follows the bills there is no such limit, and the focus goes
                // bill by bill.
                if (!follows_bills && total() <= allocated()) form.focus_key("mode");
                else if (!step_bill(+1)) form.next_field(+1);
                return true;
            }
            form.commit();
            if (!step_bill(+1)) form.next_field(+1);
            return true;
        }
        if (tab && k.shift) {
            // On the first bill there is no allocation above, so Shift+Tab falls through to the
            // normal handling.
            if (step_bill(-1)) return true;
        }
        // The key ends here, so a space is not typed into the number.
        if (k.ch == u' ' && plain(k)) {
            toggle_bill(name);
            return true;
        }
    }
    // Typing or Backspace in the amount makes it the user's own, and later changes to the bills no
    // longer overwrite it. Control characters below 32 do not count as typing.
    if (f && f->key == "amount" && ((k.ch >= 32 && plain(k)) || (k.ch == 0 && k.vk == VK_BACK && plain(k))))
        follows_bills = false;
    return MScreen::key(k);
}

bool MoneyForm::on_key(const Key& k)
{
    if (k.ch != 0) return false;
    if (entry_form_keys(*this, k, posted, [this] { save(); })) return true;
    if (k.vk == VK_F12 && plain(k)) {
        open_config_form(*app, section());
        return true;
    }
    return false;
}

void MoneyForm::create_party(const std::string& text)
{
    App* a = app;
    open_party_form(*a, 0, text, [a, this](int64_t id, const std::string&) {
        // The app pointer is captured separately so that this can be compared without being read:
        // if the form has been closed meanwhile, its fields are not touched.
        if (a->top() != this) return;
        Field* f = form.find("party");
        f->id = id;
        f->value = a->books.ledger_name(id);
        // The new id was set directly, so the bills and balance have to be loaded by hand.
        party_changed(true);
        form.focus_key("amount");
    }, 0);
}

// Serves the expense kind, where the party field holds the expense head. No bills hang on it, so
// marking the form unsaved is enough and party_changed() is not called.
void MoneyForm::create_head(const std::string& text)
{
    App* a = app;
    open_head_form(*a, false, text, [a, this](int64_t id) {
        if (a->top() != this) return;
        Field* f = form.find("party");
        f->id = id;
        f->value = a->books.ledger_name(id);
        unsaved = true;
        form.focus_key("amount");
    });
}

void MoneyForm::create_account(const std::string& text)
{
    App* a = app;
    const std::string mode = form.value("mode");
    if (mode == "Cash") {
        a->status("Cash needs no new account", false);
        return;
    }
    // Both the staff and the bank form end in this one step, which picks the new account and moves
    // the focus to the field after it.
    auto created = [a, this](int64_t id) {
        if (a->top() != this) return;
        Field* f = form.find("ledger");
        f->id = id;
        f->value = a->books.ledger_name(id);
        unsaved = true;
        // The focus is set to the account first because next_field() steps on from the focused
        // field.
        form.focused = form.index_of("ledger");
        form.next_field(+1);
    };
    if (mode == "Through staff")
        open_party_form(*a, 0, text, [created](int64_t id, const std::string&) { created(id); }, 3);
    else
        open_bank_form(*a, 0, text, mode == "UPI / Merchant QR", created);
}

void MoneyForm::create_staff(const std::string& text)
{
    App* a = app;
    open_party_form(*a, 0, text, [a, this](int64_t id, const std::string&) {
        if (a->top() != this) return;
        Field* f = form.find("by");
        f->id = id;
        f->value = a->books.ledger_name(id);
        unsaved = true;
        form.focused = form.index_of("by");
        form.next_field(+1);
    }, 2);
}

void open_money_form(App& app, const std::string& kind, int64_t voucher, int64_t party)
{
    // The permission is checked here for new entries only; a stored one goes on to open in view
    // mode.
    if (voucher == 0 && !may_make_entry(app, money_permission(kind))) return;
    app.push(std::make_unique<MoneyForm>(app, kind, voucher, party));
}

}
