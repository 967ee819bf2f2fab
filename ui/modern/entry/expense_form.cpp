// The expense and asset purchase form (see expense_form.h).
#include "ui/modern/entry/expense_form.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "quick/expenses.h"
#include "quick/extras.h"
#include "quick/rebuild.h"
#include "ui/modern/entry/choices.h"
#include "ui/modern/entry/head_form.h"
#include "ui/modern/entry/money_form.h"
#include "ui/modern/framework/fixed_lists.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/framework/shared.h"
#include "ui/modern/home/entry_keys.h"
#include "ui/modern/masters/party_form.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace mui {

namespace {

// Runs the expense and asset purchase dialog: the constructor fills named form fields from a
// stored voucher or from defaults, and to_expense turns them back into a quick::Expense.
// limit_refusal, summary and save each go through to_expense, so the limit check, the GST card and
// the posted entry rest on the same values. The create callbacks push another form and fill in the
// new ledger when it reports back. A save that succeeds marks the form posted and pops it; one
// that fails leaves the dialog open with the reason in the toast.
constexpr const char* kOnCredit = "On credit (pay later)";

// A rate as the pick list spells it: "18", "0.25".
std::string rate_text(double rate)
{
    char buf[32];
    // std::to_chars writes the shortest text that reads back as the same double, with a point
    // whatever the locale. It adds no terminating null, so the string has to end at r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, rate);
    return std::string(buf, r.ptr);
}

}

// The keys given to make_field here are looked up by name in to_expense, draw and the create
// callbacks, so a key renamed here must be renamed there as well.
ExpenseForm::ExpenseForm(App& a, bool is_asset, int64_t id) : asset(is_asset), voucher(id)
{
    app = &a;
    form.app = &a;
    popup = true;
    dialog_w = 820;
    dialog_h = 590;
    Books& books = a.books;
    quick::Expense e;
    e.asset = asset;
    if (voucher != 0) {
        e = quick::load_expense(books, voucher);
        // No field shows the place, so it is kept aside and to_expense puts it back; otherwise
        // saving an edited entry would lose it.
        m_place = e.place;
    } else {
        // Zero in last_entry_date means that new entries follow entry_date(); save() stores
        // another value only when the saved date differed from it.
        e.date = a.company.last_entry_date != 0 ? a.company.last_entry_date : a.entry_date();
    }
    title_text = std::string(asset ? "Asset Purchase" : "Expense") + (voucher == 0 ? " - New" : "");
    auto changed = [this](Field&) { unsaved = true; };
    App* ap = &a;

    Field f = make_field(FK::pick_or_text, "head", asset ? "Asset" : "Expense category", e.head);
    f.hint = asset ? "Computer, Furniture, Vehicle ... (or type a new one)" : "Rent, Electricity, Repairs ... (or type a new one)";
    f.list_title = asset ? "Fixed Assets" : "List of Expense Ledgers";
    // ap and is_asset are captured by value because the list is asked for after the constructor's
    // own parameters are gone.
    f.choices = [ap, is_asset] { return expense_form_head_choices(*ap, is_asset); };
    f.create_label = asset ? "Create asset" : "Create expense ledger";
    f.on_create = [this](const std::string& text) { create_head(text); };
    f.on_change = [this](Field&) { head_changed(); };
    form.fields.push_back(std::move(f));

    f = make_field(FK::pick, "supplier", "Supplier (optional)", books.ledger_name(e.supplier));
    // A pick field carries an id beside its text. Both are set here, since to_expense takes the id
    // but ignores it once the text is blank.
    f.id = e.supplier;
    f.hint = "Name or mobile no. - blank: bought for cash";
    f.list_title = "List of Ledgers (parties)";
    f.end_when_empty = true;
    f.choices = [ap] { return party_choices(*ap); };
    f.create_label = "Add Party";
    f.on_create = [this](const std::string& text) { create_supplier(text); };
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    f = make_field(FK::text, "bill", "Supplier's bill no.", e.bill_no);
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    f = make_field(FK::number, "amount", "Amount (before GST)", e.amount != 0 ? amount_field_text(e.amount) : std::string());
    f.align = 'r';
    f.on_change = changed;
    // The check tests the whole total, not just this field: 1,000.00 at 18 % is tested as
    // 1,180.00.
    f.check = [this](const Field&) { return limit_refusal(); };
    form.fields.push_back(std::move(f));

    f = make_field(FK::pick, "rate", "GST %", rate_text(e.gst_rate));
    f.side_list = false;
    f.relayout = true;
    f.choices = [] { return expense_rate_choices(); };
    // A rate typed that is not in the list is refused with a word, as the item form does.
    f.take_typed = [](Field& rate, const std::string& typed) {
        // Rates are compared as whole ten-thousandths, 0.25 as 2500 on both sides, so a tiny
        // difference between two doubles cannot make a listed rate look unlisted.
        const auto in_list = [](double r) {
            for (const Choice& c : expense_rate_choices())
                if (std::llround(rate_of(c.text) * 10000) == std::llround(r * 10000)) return true;
            return false;
        };
        std::string refusal;
        // The field changes only when a rate comes back; otherwise the earlier rate stays in place
        // and the refusal text is returned.
        if (const std::optional<double> r = typed_gst_rate(typed, rate_text(rate_of(rate.value)) + " %", in_list, refusal))
            rate.value = rate_text(*r);
        return refusal;
    };
    f.on_change = [this](Field& rate) {
        unsaved = true;
        // A rate whose GST takes the total past the limit is refused as a typed amount is.
        if (std::string refusal = limit_refusal(); !refusal.empty()) {
            // rate_of reads the cleared text as 0, so the refused rate does not reach to_expense.
            rate.value.clear();
            form.refused_key = rate.key;
            form.toast = refusal;
        }
    };
    form.fields.push_back(std::move(f));

    // The condition groups as (voucher == 0 || e.itc): a new entry starts with Yes, a stored one
    // shows what it was saved with.
    f = make_field(FK::pick, "itc", "Claim ITC (input tax credit)", voucher == 0 || e.itc ? "Yes" : "No");
    f.side_list = false;
    f.choices = [] { return itc_choices(); };
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    int64_t paid = e.paid_from;
    // Cash is the default for a new entry and for a stored one without a supplier. A stored entry
    // with a supplier and no paying account keeps 0, which the next field shows as on credit.
    if (paid == 0 && (voucher == 0 || e.supplier == 0))
        if (const Ledger* cash = books.ledger_by_name("Cash")) paid = cash->id;
    f = make_field(FK::pick, "paid", "Paid from", paid != 0 ? books.ledger_name(paid) : std::string(kOnCredit));
    // This id is what to_expense reads; the text beside it is for display, so the two must be set
    // together.
    f.id = paid;
    f.side_list = false;
    f.list_title = "Cash / Bank";
    // The supplier is read when the list is asked for, not when the form is built, so the choices
    // follow a supplier picked or blanked later.
    f.choices = [this, ap] {
        const Field* s = form.find("supplier");
        return expense_paid_choices(*ap, s && s->id != 0 && !trim(s->value).empty());
    };
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    f = make_field(FK::number, "dep", "Depreciation % a year", e.dep_rate > 0 ? rate_text(e.dep_rate) : std::string());
    f.align = 'r';
    f.hint = "e.g. 15";
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    f = make_field(FK::date, "date", "Date", e.date != 0 ? fmt_date(e.date) : std::string());
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    f = make_field(FK::text, "note", "Description", e.note);
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    want_save([this] { save(); });
    unsaved = false;
    if (voucher != 0) {
        view_first();
        // An entry that the quick model would not rebuild the same stays in view mode: the edit
        // action is replaced by a message, and save() does nothing while viewing.
        classic_only = !quick::rebuilds_same(books, voucher);
        if (classic_only) form.edit_action = [ap] { ap->status(kClassicOnly, true); };
    } else {
        form.focus_key("head");
    }
}

// Reads the fields as they stand without checking them, because it also runs while the user is
// still typing. Passing the voucher id along is what makes a save apply to the stored entry
// instead of a new one.
quick::Expense ExpenseForm::to_expense() const
{
    Books& books = app->books;
    quick::Expense e;
    e.id = voucher;
    e.asset = asset;
    e.itc = true;
    e.head = trim(form.value("head"));
    const int s = form.index_of("supplier");
    // Blanking the supplier's text counts as removing the supplier, even if the field still holds
    // the id of the earlier pick.
    if (s >= 0 && !trim(form.fields[s].value).empty()) e.supplier = form.fields[s].id;
    e.bill_no = trim(form.value("bill"));
    e.amount = text_to_paise(form.value("amount"));
    e.gst_rate = rate_of(form.value("rate"));
    e.itc = form.value("itc") == "Yes";
    const int p = form.index_of("paid");
    if (p >= 0) e.paid_from = form.fields[p].id;
    // With no supplier there is nobody to owe, so an entry without a paying account falls back to
    // Cash. If the books have no ledger of that name, paid_from stays 0.
    if (e.supplier == 0 && e.paid_from == 0)
        if (const Ledger* cash = books.ledger_by_name("Cash")) e.paid_from = cash->id;
    e.date = parse_typed_date(form.value("date"), app->entry_date());
    e.note = trim(form.value("note"));
    // The depreciation field exists for expenses too, though draw leaves it out, so its value is
    // dropped here for anything but an asset.
    e.dep_rate = asset ? rate_of(form.value("dep")) : 0;
    e.place = m_place;
    return e;
}

void ExpenseForm::save()
{
    // A second press after a successful save must not post again, and a stored entry being viewed
    // must not be rewritten.
    if (posted || form.view_mode) return;
    quick::Expense e = to_expense();
    quick::ExpenseTax tax;
    try {
        if (e.head.empty()) throw std::runtime_error(asset ? "Type the asset" : "Choose or type the expense category");
        // The tax is worked out before saving: the closing message needs it, and a failure here
        // stops the save before anything is posted.
        tax = quick::expense_tax(app->books, e);
        quick::save_expense(app->books, e);
    } catch (const std::exception& ex) {
        form.toast = ex.what();
        app->sound(1);
        return;
    }
    // Set only once save_expense has returned, so a failed attempt can be corrected and saved
    // again.
    posted = true;
    unsaved = false;
    App* a = app;
    // Saving on the entry date resets this to 0 and the next new entry follows entry_date();
    // saving on another day keeps that day as the next default.
    a->company.last_entry_date = e.date == a->entry_date() ? 0 : e.date;
    // The message reads the asset member, so it is put together before pop() takes the form off
    // the screen stack.
    std::string done = std::string(asset ? "Asset purchase" : "Expense") + " of " + money(tax.total, false) + " saved";
    if (e.itc && e.gst_rate > 0) done += " - ITC " + money(tax.cgst + tax.sgst + tax.igst, false);
    a->pop();
    a->status(done, false);
}

void ExpenseForm::ask_delete()
{
    App* a = app;
    if (a->role_active() && !a->can("delete_vouchers")) {
        a->status("Your role cannot delete entries", true);
        return;
    }
    const int64_t id = voucher;
    a->confirm(std::string("Delete this ") + (asset ? "asset purchase" : "expense") + " (and its payment)?",
               [a, id, this] {
                   try {
                       quick::delete_expense(a->books, id);
                   } catch (const std::exception& e) {
                       a->status(e.what(), true);
                       return;
                   }
                   // The form may no longer be on top when the answer arrives. The pointer is
                   // compared first and members are touched only on a match; the unsaved mark is
                   // dropped before leaving.
                   if (a->top() == this) {
                       unsaved = false;
                       a->pop();
                   }
                   a->status("Deleted", false);
               },
               nullptr);
}

void ExpenseForm::head_changed()
{
    unsaved = true;
    if (!asset) return;
    const Ledger* l = app->books.ledger_by_name(trim(form.value("head")));
    Field* dep = form.find("dep");
    // The ledger's own rate fills the field only while it is blank, so a rate the user typed is
    // kept.
    if (l && l->dep_rate > 0 && dep && trim(dep->value).empty()) dep->value = amount_field_text(to_paise(l->dep_rate));
}

void ExpenseForm::create_head(const std::string& text)
{
    App* a = app;
    open_head_form(*a, asset, text, [a, this](int64_t id) {
        // HeadForm pops itself before calling back, so this form should be on top again. If it is
        // not, nothing of it may be used.
        if (a->top() != this) return;
        Field* f = form.find("head");
        f->id = id;
        f->value = a->books.ledger_name(id);
        // The field was set directly, so the handler is called by hand to mark the form unsaved
        // and bring over the depreciation rate.
        head_changed();
        form.focus_key("supplier");
    });
}

void ExpenseForm::create_supplier(const std::string& text)
{
    App* a = app;
    open_party_form(*a, 0, text, [a, this](int64_t id, const std::string&) {
        if (a->top() != this) return;
        Field* f = form.find("supplier");
        f->id = id;
        f->value = a->books.ledger_name(id);
        unsaved = true;
        form.focus_key("bill");
    }, 0);
}

// Returns an empty string when the total is acceptable. An exception from the tax calculation
// becomes a refusal as well, so callers need no handler of their own.
std::string ExpenseForm::limit_refusal() const
{
    const quick::Expense e = to_expense();
    try {
        if (within_amount_limit(quick::expense_tax(app->books, e).total)) return {};
    } catch (const std::exception& x) {
        return x.what();
    }
    return amount_limit_message("The total with GST");
}

// draw calls this every time it paints, so a failing tax calculation becomes card text here
// instead of escaping; the total and the right-hand text then stay empty.
ExpenseForm::Summary ExpenseForm::summary() const
{
    const quick::Expense e = to_expense();
    Summary sum;
    quick::ExpenseTax tax;
    try {
        tax = quick::expense_tax(app->books, e);
    } catch (const std::exception& x) {
        sum.first = x.what(); // an amount typed past the limit, not yet refused
        return sum;
    }
    sum.first = "Amount " + money(e.amount, false) + "     ";
    sum.first += tax.interstate ? "IGST " + money(tax.igst, false)
                                : "CGST " + money(tax.cgst, false) + "   SGST " + money(tax.sgst, false);
    sum.total = "Total " + money(tax.total, false);
    // For 1,000.00 at 18 % within the state, CGST and SGST are 90.00 each: claimed, the card shows
    // ITC of 180.00; unclaimed, a cost of 1,180.00.
    sum.claimed = e.gst_rate > 0 && e.itc;
    if (sum.claimed) sum.right = "ITC claimed " + money(tax.cgst + tax.sgst + tax.igst, false);
    else if (e.gst_rate > 0) sum.right = "No ITC: cost " + money(tax.total, false);
    else sum.right = "No GST";
    return sum;
}

void ExpenseForm::draw(Painter& p, const Rect& area)
{
    Rect d = dialog_rect();
    d.top += area.top;
    d.bottom += area.top;
    const int x = d.left, y = d.top, w = d.width(), h = d.height();
    // Margins are 28 and gaps 16. At a width of 820, half is 374 and quarter 179, so two halves or
    // four quarters both end at 792.
    const int half = (w - 72) / 2, quarter = (w - 104) / 4;
    p.text(x + 28, y + 22, w - 56, 30, title(), text(), kFontTitle, 'l');
    form.labelled(p, "head", x + 28, y + 68, half, 34);
    form.labelled(p, "supplier", x + 44 + half, y + 68, half, 34);
    form.labelled(p, "bill", x + 28, y + 140, quarter, 34);
    form.labelled(p, "amount", x + 44 + quarter, y + 140, quarter, 34);
    form.labelled(p, "rate", x + 60 + 2 * quarter, y + 140, quarter, 34);
    // Without GST there is no credit to claim, so the choice is hidden; the field keeps its value
    // and returns with the next rate above 0.
    if (rate_of(form.value("rate")) > 0) form.labelled(p, "itc", x + 76 + 3 * quarter, y + 140, quarter, 34);
    form.labelled(p, "paid", x + 28, y + 212, half, 34);
    if (asset) {
        form.labelled(p, "date", x + 44 + half, y + 212, quarter, 34);
        form.labelled(p, "dep", x + 60 + half + quarter, y + 212, half - quarter - 16, 34);
    } else {
        form.labelled(p, "date", x + 44 + half, y + 212, half, 34);
    }
    form.labelled(p, "note", x + 28, y + 284, w - 56, 34);

    const Summary sum = summary();
    card(p, x + 28, y + 358, w - 56, 70);
    p.text(x + 44, y + 366, w - 88, 24, sum.first, text2(), kFontBody, 'l');
    p.text(x + 44, y + 394, w - 88, 26, sum.total, text(), kFontBodyBold, 'l');
    p.text(x + 44, y + 394, w - 88, 26, sum.right, sum.claimed ? green() : text2(),
           sum.claimed ? kFontBodyBold : kFontBody, 'r');

    form.button(p, x + w - 168, y + h - 66, 140, 42, "Save", kPrimary, [this] { save(); });
    form.button(p, x + w - 288, y + h - 66, 110, 42, "Cancel", kNeutral, [this] { back(); });
    if (voucher != 0) {
        App* a = app;
        const int64_t id = voucher;
        form.button(p, x + 28, y + h - 66, 110, 42, "Delete", kRed, [this] { ask_delete(); });
        form.button(p, x + 150, y + h - 66, 110, 42, "Print", kNeutral, [a, id] { a->ui->print_voucher(*a, id); });
    }
}

bool ExpenseForm::on_key(const Key& k)
{
    if (k.ch != 0) return false;
    // Viewing is not editing: the keys never post a stored entry again.
    return entry_form_keys(*this, k, posted, [this] { save(); });
}

void open_expense_form(App& app, bool asset, int64_t voucher)
{
    if (voucher == 0 && !may_make_entry(app, "expenses")) return;
    // The address of asset is passed so that the stored voucher's kind can replace the caller's
    // flag before the form is built.
    if (voucher != 0 && !quick::is_expense(app.books, voucher, &asset)) {
        open_money_form(app, "expense", voucher, 0);
        return;
    }
    app.push(std::make_unique<ExpenseForm>(app, asset, voucher));
}

}
