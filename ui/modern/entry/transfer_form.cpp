// The transfer pop-up (see journal_form.h): one "from", one "to", an amount.
#include <exception>

#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "core/numbering.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "quick/extras.h"
#include "ui/modern/entry/journal_form.h"
#include "ui/modern/entry/choices.h"
#include "ui/modern/entry/journal_lists.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/framework/shared.h"
#include "ui/modern/masters/bank_form.h"
#include "ui/modern/masters/party_form.h"
#include "util/dates.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace mui {

namespace {

// Ends the narration that save() writes for a staff transfer whose note is blank.
constexpr const char* kStaffNote = " (Tamso Modern: staff account)";

bool involves_staff(Books& books, int64_t ledger)
{
    return quick::is_staff_account(books, ledger) || quick::is_employee(books, ledger);
}

}

// A new entry starts from an empty Voucher, so the loop over its entries does nothing and the
// fields stay blank. A stored one fills the same fields and opens for viewing.
TransferForm::TransferForm(App& a, int64_t id, bool is_contra) : voucher(id), contra(is_contra)
{
    app = &a;
    form.app = &a;
    popup = true;
    dialog_w = 600;
    dialog_h = 480;
    title_text = std::string(contra ? "Transfer" : "Journal") + (voucher == 0 ? " - New" : "");

    Voucher v;
    if (voucher != 0) {
        v = load_voucher(a.books, voucher);
        // A locked entry can be looked at, but both the edit action and save() refuse it.
        locked = journal_keeps_more(a.books, v);
    }
    int64_t from = 0, to = 0, amount = 0;
    // Tells a stored amount of 0 from no entry at all, which leaves the field blank.
    bool has_amount = false;
    // The sign gives the side: zero or more is the debit and fills "to", a negative amount is the
    // credit and fills "from". Entries of +50000 and -50000 show as one amount of 500.00.
    for (const Entry& e : v.entries) {
        if (e.amount >= 0) {
            to = e.ledger;
            amount = e.amount;
            has_amount = true;
        } else {
            from = e.ledger;
        }
    }
    auto changed = [this](Field&) { unsaved = true; };
    auto account = [&](const char* key, const char* label, int64_t id) {
        Field f = make_field(FK::pick, key, label);
        f.hint = contra ? "Cash / Bank" : "Ledger";
        f.list_title = contra ? "Cash / Bank Accounts" : "List of Ledgers";
        f.end_row = !contra;
        f.choices = [this] { return ledger_choices(); };
        f.create_label = contra ? "Add bank account" : "Add party";
        // The key is copied into a string because the callback outlives this call.
        const std::string k = key;
        f.on_create = [this, k](const std::string& name) { create(k, name); };
        f.on_change = changed;
        if (id != 0) {
            f.id = id;
            f.value = a.books.ledger_name(id);
        }
        form.fields.push_back(std::move(f));
    };
    account("from", contra ? "From" : "From  (credit)", from);
    account("to", contra ? "To" : "To  (debit)", to);
    Field amt = make_field(FK::number, "amount", "Amount", has_amount ? amount_field_text(amount) : std::string());
    amt.align = 'r';
    amt.on_change = changed;
    form.fields.push_back(std::move(amt));
    // A new entry takes the date of the last one saved, where 0 means the entry date; a stored
    // entry shows its own.
    const int32_t date = voucher != 0 ? v.date : (a.company.last_entry_date != 0 ? a.company.last_entry_date : a.entry_date());
    Field d = make_field(FK::date, "date", "Date", fmt_typed_date(date));
    d.on_change = changed;
    form.fields.push_back(std::move(d));
    Field note = make_field(FK::text, "note", "Note (optional)", v.narration);
    note.on_change = changed;
    form.fields.push_back(std::move(note));

    want_save([this] { save(); });
    if (voucher == 0) {
        form.focus_key("from");
    } else {
        view_first();
        if (locked) form.edit_action = [this] { journal_refuse(*this, kClassicOnly); };
    }
}

ChoiceList TransferForm::ledger_choices()
{
    return transfer_ledger_choices(*app, contra);
}

// Both forms come back through account_created() with the key of the field that asked, so the new
// account lands on the right side.
void TransferForm::create(const std::string& key, const std::string& name)
{
    App& a = *app;
    if (contra)
        open_bank_form(a, 0, name, false, [this, key](int64_t id) { account_created(key, id); });
    else
        open_party_form(a, 0, name, [this, key](int64_t id, const std::string&) { account_created(key, id); }, 0);
}

void TransferForm::account_created(const std::string& key, int64_t id)
{
    // Looked up again by key, as a Field pointer is not to be kept while another form is open.
    Field* f = form.find(key);
    if (!f) return;
    f->id = id;
    f->value = app->books.ledger_name(id);
    // The value is set directly here, without on_change, so the change has to be marked by hand.
    unsaved = true;
    // The field gets the focus first, so that next_field() moves on from it.
    form.focus_key(key);
    form.close_list();
    form.next_field(+1);
}

// Each refusal is a throw that ends in journal_refuse() below, before the form closes. The voucher
// is built completely before the transaction starts.
void TransferForm::save()
{
    if (form.view_mode) return;
    App& a = *app;
    Books& books = a.books;
    try {
        if (locked) throw std::runtime_error(kClassicOnly);
        const Field* f_from = form.find("from");
        const Field* f_to = form.find("to");
        // A cleared field can still hold the id of an earlier pick, so the id counts only together
        // with text.
        const int64_t from = f_from && !trim(f_from->value).empty() ? f_from->id : 0;
        const int64_t to = f_to && !trim(f_to->value).empty() ? f_to->id : 0;
        const int64_t amount = text_to_paise(form.value("amount"));
        if (from == 0)
            throw std::runtime_error(contra ? "Pick where the money goes from" : "Pick the ledger it comes from (credit)");
        if (to == 0)
            throw std::runtime_error(contra ? "Pick where the money goes to" : "Pick the ledger it goes to (debit)");
        if (from == to) throw std::runtime_error("From and To are the same account");
        // Zero and negative amounts are refused. A negative one would turn the sides round, since
        // the sign alone says which ledger is debited.
        if (amount <= 0) throw std::runtime_error("Enter the amount");

        Voucher v;
        // Loading the stored voucher first keeps its id, its number and whatever the form does not
        // set.
        if (voucher != 0) v = load_voucher(books, voucher);
        const bool staff = involves_staff(books, from) || involves_staff(books, to);
        // A stored Contra that now pays a staff account goes as a new Journal.
        bool replace = false;
        std::string type = contra ? "Contra" : "Journal";
        // A staff account on either side makes the entry a Journal, even on the contra form. A
        // stored voucher of another type than Contra keeps its id and is saved in place.
        if (staff) {
            type = "Journal";
            const VoucherType* stored = voucher != 0 ? books.vtype_by_id(v.vtype) : nullptr;
            if (contra && stored && stored->name == "Contra") {
                replace = true;
                // Dropping the stored contents also drops the id, so the entry counts as new and
                // gets a number of the Journal type below.
                v = Voucher{};
            }
        }
        v.vtype = journal_vtype(books, type);
        v.date = parse_typed_date(form.value("date"), a.entry_date());
        v.narration = trim(form.value("note"));
        // A note typed by the user is left as it is.
        if (staff && contra && v.narration.empty())
            v.narration = "Transfer " + books.ledger_name(from) + " to " + books.ledger_name(to) + kStaffNote;
        // The two amounts add up to zero: 500.00 becomes +50000 on "to" and -50000 on "from", the
        // signs the constructor reads back.
        v.entries = {Entry{.ledger = to, .amount = amount}, Entry{.ledger = from, .amount = -amount}};

        Tx tx(books.db);
        // Numbered inside the transaction, which waits for another copy's save.
        if (v.id == 0) v.number = next_voucher_number(books, v.vtype);
        // Here voucher still holds the old id. The deletion and the new save share one commit, so
        // the entry is neither lost nor stored twice.
        if (replace) delete_voucher(books, voucher);
        save_voucher(books, v);
        tx.commit();
        // Set only after the commit; a failed save leaves the form pointing at the stored entry.
        voucher = v.id;

        a.company.last_entry_date = v.date == a.entry_date() ? 0 : v.date;
        unsaved = false;
        // Put together before pop(), so the status line needs nothing from the closed form.
        const std::string text = std::string(contra ? "Transfer" : "Journal") + " saved: " +
                                 books.ledger_name(from) + " to " + books.ledger_name(to);
        a.pop();
        a.status(text, false);
    } catch (const std::exception& e) {
        journal_refuse(*this, e.what());
    }
}

void TransferForm::ask_delete()
{
    App* a = app;
    if (!a->can("delete_vouchers")) {
        a->status("Your role cannot delete entries", true);
        return;
    }
    a->confirm("Delete this entry?", [this] { delete_entry(); }, nullptr);
}

void TransferForm::delete_entry() { delete_and_close(*this, voucher); }

bool TransferForm::on_key(const Key& k)
{
    // Keys that carry a character are left unhandled here, so typing does not set off the form's
    // shortcuts.
    if (k.ch != 0) return false;
    return entry_form_keys(*this, k, false, [this] { save(); });
}

void TransferForm::draw(Painter& p, const Rect& area)
{
    Rect d = dialog_rect();
    d.top += area.top;
    d.bottom += area.top;
    const int x = d.left, y = d.top, w = d.width(), h = d.height();
    p.text(x + 28, y + 22, w - 56, 30, title(), text(), kFontTitle, 'l');
    form.labelled(p, "from", x + 28, y + 68, w - 56, 34);
    form.labelled(p, "to", x + 28, y + 138, w - 56, 34);
    form.labelled(p, "amount", x + 28, y + 208, (w - 72) / 2, 34);
    // At a width of 600 both boxes are 264 wide: the amount runs from 28 to 292 and the date from
    // 308 to 572, level with the right edge of the fields above.
    form.labelled(p, "date", x + 28 + (w - 40) / 2, y + 208, (w - 72) / 2, 34);
    form.labelled(p, "note", x + 28, y + 278, w - 56, 34);
    const int by = y + h - 66;
    form.button(p, x + w - 168, by, 140, 42, "Save", kPrimary, [this] {
        if (form.view_mode) return;
        // Takes text still being typed into its field before save() reads it.
        form.commit();
        save();
    });
    form.button(p, x + w - 298, by, 120, 42, form.view_mode ? "Close" : "Cancel", kNeutral, [this] { back(); });
    // An entry not yet saved has nothing to delete, so it gets no button.
    if (voucher != 0) form.button(p, x + 28, by, 110, 42, "Delete", kRed, [this] { ask_delete(); });
}

}
