// The document form: its construction with every field, the F12 switches, the
// header fields' reactions (place of supply, series, EMI, created masters),
// the form's keys and its reload, and the opener.
#include "ui/modern/entry/doc_form.h"

#include <cstdio>

#include "app/app.h"
#include "app/shell_screens.h"
#include "quick/extras.h"
#include "quick/rebuild.h"
#include "ui/modern/entry/choices.h"
#include "ui/modern/entry/doc_choices.h"
#include "ui/modern/framework/fixed_lists.h"
#include "ui/modern/framework/shared.h"
#include "ui/modern/home/entry_keys.h"
#include "ui/modern/masters/party_form.h"
#include "ui/modern/settings/config_form.h"
#include "ui/modern/settings/mcfg.h"
#include "util/dates.h"
#include "util/text.h"

namespace mui {

namespace {

// Shift is not tested, so a key pressed with Shift held still counts as plain here.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

// A pick field's party, salesman or company: its record id while its text is not blank.
int64_t picked(const Field* f) { return f && f->id != 0 && !trim(f->value).empty() ? f->id : 0; }

// Every kind other than a sale or a purchase is labelled as a return.
std::string number_label(quick::Kind kind)
{
    switch (kind) {
    case quick::Kind::Sale: return "Invoice No.";
    case quick::Kind::Purchase: return "Bill No.";
    default: return "Return No.";
    }
}

// Turns on a column or field in the result when either side has it on. Only the switches that a
// stored document can force are merged; numbering, rate_incl, zero_rate, note, exchange and
// print_after keep the value of the left operand. A new forced switch must be added here as well,
// or it has no effect on the form.
DocOptions operator|(DocOptions a, const DocOptions& b)
{
    a.series |= b.series;
    a.disc_pct |= b.disc_pct;
    a.disc_amt |= b.disc_amt;
    a.bill_disc |= b.bill_disc;
    a.place |= b.place;
    a.ref |= b.ref;
    a.salesman |= b.salesman;
    a.referred |= b.referred;
    a.finance |= b.finance;
    return a;
}

}

bool doc_option_on(App& app, quick::Kind kind, const std::string& key) { return mcfg_on(app, quick::kind_key(kind), key); }

// Reads the F12 settings of this kind of document into opt, overwriting what was there. The caller
// must therefore merge forced back in afterwards, as the constructor and reload() do.
void DocForm::load_options()
{
    const std::string sec = quick::kind_key(kind);
    auto on = [&](const char* key) { return mcfg_on(*app, sec, key); };
    // Numbering is automatic unless the setting is exactly "Manual", so a blank or unknown value
    // also means automatic.
    opt.numbering = mcfg_value(*app, sec, "numbering") != "Manual";
    opt.series = on("series");
    opt.rate_incl = on("rate_incl");
    opt.disc_pct = on("disc_pct");
    opt.disc_amt = on("disc_amt");
    opt.zero_rate = on("zero_rate");
    opt.bill_disc = on("bill_disc");
    opt.place = on("place");
    opt.ref = on("ref");
    opt.note = on("note");
    opt.salesman = on("salesman");
    opt.referred = on("referred");
    // Finance and exchange exist only on sales; for other kinds they stay off whatever the
    // settings say.
    opt.finance = kind == quick::Kind::Sale && on("finance");
    opt.exchange = kind == quick::Kind::Sale && on("exchange");
    opt.print_after = on("print_after");
}

bool DocForm::is_finance() const { return opt.finance && form.value("fin") == "Yes"; }

// Builds the form in a fixed sequence: options, then the document (loaded, or started with a date
// and number), then the fields, and last the first totals and the focus. A voucher id of 0 means a
// new document. The order in which fields are added is the order in which they stand in the form's
// list.
DocForm::DocForm(App& a, quick::Kind k, int64_t id) : kind(k), voucher(id)
{
    app = &a;
    form.app = &a;
    Books& b = a.books;
    load_options();
    title_text = quick::kind_title(kind) + (voucher == 0 ? " - New" : "");

    quick::Doc d;
    d.kind = kind;
    if (voucher != 0) {
        d = quick::load_doc(b, voucher);
        // A stored document may use fields that F12 has since switched off. Whatever it holds is
        // recorded in forced so that the field still shows. For example, with the salesman option
        // off, a bill saved with a salesman still gets opt.salesman = true.
        forced.series = !d.series.empty();
        forced.ref = !d.ref.empty();
        forced.place = !d.place.empty();
        forced.salesman = d.salesman != 0;
        forced.referred = !d.referred_by.empty();
        forced.finance = d.finance;
        forced.bill_disc = d.bill_discount != 0;
        for (const quick::Line& l : d.rows) {
            forced.disc_pct |= l.disc_pct != 0;
            forced.disc_amt |= l.disc_amt != 0;
        }
        opt = opt | forced;
        // Remembers that rebuilding this voucher would not give the same result; the end of the
        // constructor then replaces the edit action for it.
        altered = !quick::rebuilds_same(b, voucher);
    } else {
        // A new document continues from the last entry date, and falls back to entry_date() when
        // there is none (0).
        d.date = a.company.last_entry_date != 0 ? a.company.last_entry_date : a.entry_date();
        prefix = trim(mcfg_value(a, quick::kind_key(kind), "prefix"));
        d.number = prefix.empty() ? quick::next_kind_number(b, kind) : quick::next_series_number(b, kind, prefix);
    }

    // Appends a field and hands back a reference for further setup. Finish with that reference
    // before the next add, because growing the list may move the fields; this is why the callbacks
    // look fields up again by key instead of capturing them.
    auto add = [this](FK fk, const std::string& key, const std::string& label, const std::string& value) -> Field& {
        form.fields.push_back(make_field(fk, key, label, value));
        Field& f = form.fields.back();
        f.on_change = [this](Field&) { changed(); };
        return f;
    };
    // Replaces the handler that add() installed, so it has to repeat the changed() call before
    // working out the totals.
    auto recalcs = [this](Field& f) {
        f.on_change = [this](Field&) {
            changed();
            recalc();
        };
    };
    // Paise to rupees for an amount field, with zero shown as blank: 12550 paise is passed on as
    // 125.5, while 0 gives an empty text so that the hint can show.
    auto money_text = [](int64_t paise) { return paise == 0 ? std::string() : amount_field_text(paise / 100.0); };

    Field& series = add(FK::pick_or_text, "series", "Series", d.series.empty() ? "Default" : d.series);
    series.side_list = false;
    series.choices = [this] { return doc_series_choices(*app, kind); };
    series.on_change = [this](Field&) { series_changed(); };

    Field& number = add(FK::text, "number", number_label(kind) + (opt.numbering ? "  (auto)" : ""), d.number);
    number.read_only = opt.numbering;

    Field& party = add(FK::pick, "party", sale_side() ? "Customer" : "Supplier", d.party ? b.ledger_name(d.party) : "");
    party.id = d.party;
    party.wrap = true; // a long name shows whole on two lines of the small font
    party.hint = "Name or mobile no.  (End of List: walk-in, paid in full)";
    party.list_title = "List of Ledgers (parties)  -  name or mobile no.";
    party.create_label = "Add Party";
    party.choices = [this] { return party_choices(*app); };
    party.on_change = [this](Field&) { party_changed(); };
    // Runs when a new party is created from the list. The inner callback fires later, once the
    // party is saved, so it finds the field again by key. It sets id and value directly and then
    // calls party_changed() itself, so that the place of supply and the totals follow, before
    // moving on to the next field.
    party.on_create = [this](const std::string& text) {
        open_party_form(*app, 0, text, [this](int64_t lid, const std::string&) {
            if (Field* f = form.find("party")) {
                f->id = lid;
                f->value = app->books.ledger_name(lid);
            }
            party_changed();
            form.focus_key("party");
            form.next_field(+1);
        }, 0);
    };

    Field& phone = add(FK::text, "phone", "Phone", "");
    phone.read_only = true;
    recalcs(add(FK::date, "date", "Date", d.date ? fmt_date(d.date) : ""));
    add(FK::text, "ref", kind == quick::Kind::Purchase ? "Supplier's bill no." : "Reference / PO No.", d.ref);

    Field& place = add(FK::pick, "place", "Place of supply", d.place);
    place.list_title = "States";
    place.choices = [] { return doc_state_choices(); };
    place.on_change = [this](Field&) { place_changed(); };

    Field& sm = add(FK::pick, "salesman", "Salesman", d.salesman ? b.ledger_name(d.salesman) : "");
    sm.id = d.salesman;
    sm.list_title = "Employees / Salesmen";
    sm.create_label = "Add employee";
    sm.choices = [this] { return salesman_choices(*app); };
    sm.on_create = [this](const std::string& text) {
        open_party_form(*app, 0, text, [this](int64_t lid, const std::string&) { salesman_created(lid); }, 2);
    };

    Field& refby = add(FK::pick, "refby", "Referred by", d.referred_by.empty() ? "No" : "Yes");
    refby.side_list = false;
    refby.relayout = true;
    refby.choices = [] { return no_yes_choices(); };
    Field& refwho = add(FK::pick_or_text, "refwho", "Who referred", d.referred_by);
    refwho.hint = "Customer or a name";
    refwho.list_title = "Customers / referred before";
    refwho.choices = [this] { return referral_choices(*this); };

    Field& fin = add(FK::pick, "fin", "Finance sale", d.finance ? "Yes" : "No");
    fin.side_list = false;
    fin.relayout = true;
    fin.choices = [] { return no_yes_choices(); };
    recalcs(fin);
    Field& fco = add(FK::pick, "fco", "Finance company", d.finance_company ? b.ledger_name(d.finance_company) : "");
    fco.id = d.finance_company;
    fco.list_title = "Finance companies";
    fco.create_label = "Add finance company";
    fco.choices = [this] { return finance_company_choices(*app); };
    fco.on_create = [this](const std::string& text) {
        open_party_form(*app, 0, text, [this](int64_t lid, const std::string&) { finance_company_created(lid); }, 1);
    };
    recalcs(fco);
    add(FK::text, "fref", "Loan / DO No.", d.finance_ref);
    Field& fdown = add(FK::number, "fdown", "Down payment", money_text(d.down_payment));
    fdown.align = 'r';
    fdown.hint = "0";
    recalcs(fdown);
    Field& fmon = add(FK::number, "fmon", "EMIs (months)", d.months ? std::to_string(d.months) : "");
    fmon.align = 'r';
    recalcs(fmon);
    Field& femi = add(FK::number, "femi", "EMI amount", money_text(d.emi));
    femi.align = 'r';
    // Has its own handler rather than recalcs(), because a typed EMI must be remembered as the
    // user's own figure.
    femi.on_change = [this](Field& f) { emi_typed(f); };
    Field& fchg = add(FK::number, "fchg", "File charge", money_text(d.charges));
    fchg.align = 'r';
    Field& bdisc = add(FK::number, "bdisc", "", money_text(d.bill_discount));
    bdisc.align = 'r';
    bdisc.hint = "0";
    recalcs(bdisc);

    // The stored lines come first and one blank row follows for the next item; a null line means
    // an empty row. The payments below work the same way.
    for (const quick::Line& l : d.rows) add_row(&l);
    add_row(nullptr);
    Field& note = add(FK::text, "note", "Description", d.note);
    note.hint = "Add a note (shown on the invoice)";
    for (const quick::PayLine& pl : d.payments) add_pay(&pl);
    add_pay(nullptr);

    // A stored EMI counts as typed by hand, since the document does not say how it came about.
    emi_manual = d.emi != 0;
    // Must be read from the document before the blank field is filled on the next line; otherwise
    // the default state would look like a choice of the user and would no longer follow the party.
    place_fixed = !d.place.empty();
    if (Field* pf = form.find("place"); pf && pf->value.empty()) pf->value = default_state();

    want_save([this] { save(0); });
    recalc();
    // Cleared after the fields are filled and totalled, so that a form just opened does not count
    // as edited.
    unsaved = false;
    if (voucher != 0) {
        // An existing voucher opens for viewing first. If it does not rebuild the same, asking to
        // edit it only shows the kClassicOnly message.
        view_first("alter_vouchers");
        if (altered)
            form.edit_action = [this] { app->status(kClassicOnly, true); };
    } else {
        form.focused = -1;
        // Starts at the first field that needs input: the series if it is in use, else the party
        // when numbers are automatic, else the number.
        form.focus_key(opt.series ? "series" : opt.numbering ? "party" : "number");
    }
}

// ---- header reactions ----

std::string DocForm::default_state()
{
    // The picked party's state if it has one, otherwise the company's own state. A party field
    // whose text has been cleared counts as no party.
    const Field* f = form.find("party");
    if (const int64_t id = picked(f); id != 0)
        if (const Ledger* l = app->books.ledger_by_id(id); l && !trim(l->state).empty()) return l->state;
    return app->books.info.state;
}

void DocForm::party_changed()
{
    changed();
    // The place follows the party until the user chooses a different one; place_fixed then keeps
    // that choice through later party changes. The totals are worked out after the place is
    // settled.
    if (!place_fixed)
        if (Field* p = form.find("place")) p->value = default_state();
    recalc();
}

// Decides whether the place is the user's own choice by comparing it, ignoring case, with the
// default. With a party in Kerala, choosing Gujarat sets place_fixed, and choosing Kerala again
// clears it, so the place follows the party once more.
void DocForm::place_changed()
{
    std::string def = app->books.info.state;
    if (const Field* f = form.find("party"); f && f->id != 0)
        if (const Ledger* l = app->books.ledger_by_id(f->id); l && !trim(l->state).empty()) def = l->state;
    place_fixed = lower(form.value("place")) != lower(def);
    changed();
    recalc();
}

void DocForm::series_changed()
{
    changed();
    // Only a new document takes the next number of the chosen series, replacing what the field
    // held; a stored one keeps its number.
    if (voucher == 0)
        if (Field* n = form.find("number")) n->value = quick::next_series_number(app->books, kind, form.value("series"));
}

void DocForm::emi_typed(Field& f)
{
    // Clearing the field gives up the manual mark again.
    emi_manual = !trim(f.value).empty();
    changed();
}

void DocForm::salesman_created(int64_t id)
{
    if (Field* f = form.find("salesman")) {
        f->id = id;
        f->value = app->books.ledger_name(id);
    }
    changed();
    form.focus_key("salesman");
    form.next_field(+1);
}

void DocForm::finance_company_created(int64_t id)
{
    // Marks the new ledger as a finance company before it is put into the field.
    quick::set_finance_party(app->books, id, true);
    if (Field* f = form.find("fco")) {
        f->id = id;
        f->value = app->books.ledger_name(id);
    }
    changed();
    recalc();
    form.focus_key("fref");
}

// Lists earlier referrers first and then the parties, each name once.
ChoiceList referral_choices(DocForm& form)
{
    ChoiceList out;
    std::vector<std::string> seen;
    // True the first time a name is seen, ignoring case. If "Ramesh" referred before and a party
    // is called "RAMESH", only the earlier entry stays, because referrers are added first.
    auto fresh = [&](const std::string& text) {
        const std::string low = lower(text);
        for (const std::string& s : seen)
            if (s == low) return false;
        seen.push_back(low);
        return true;
    };
    for (const std::string& name : quick::referrers(form.app->books))
        if (!name.empty() && fresh(name)) out.push_back({name, "referred before", 0, {}});
    for (const Choice& c : party_choices(*form.app))
        if (fresh(c.text)) out.push_back(c);
    return out;
}

// ---- keys and reload ----

void DocForm::reload()
{
    settled_for = 0; // the bill may have been set off since
    load_options();
    // load_options() has just overwritten opt, so the fields this document needs are switched on
    // again.
    opt = opt | forced;
    if (Field* n = form.find("number")) {
        n->read_only = opt.numbering;
        n->label = number_label(kind) + (opt.numbering ? "  (auto)" : "");
    }
    recalc();
    // An open list reads its rows again (the items' stock among them).
    if (form.list_open) {
        form.close_list();
        form.open_list();
    }
}

bool DocForm::on_key(const Key& k)
{
    // Typed characters are left alone; only command keys are handled below.
    if (k.ch != 0) return false;
    if (is_save_key(k)) {
        // Swallows the save key while viewing, so nothing is saved.
        if (form.view_mode) return true;
        // Commits the field being edited first, so that save() sees its latest text.
        form.commit();
        save(0);
        return true;
    }
    if (k.vk == 'P' && k.alt && !k.ctrl) {
        // A new document has no voucher id to print yet.
        if (voucher == 0) return false;
        app->ui->print_voucher(*app, voucher);
        return true;
    }
    if (k.vk == 'Q' && k.ctrl && !k.alt) {
        // Leaves without saving. The mark is cleared before the pop, and no member may be touched
        // after it, since the app owns this screen and may destroy it.
        unsaved = false;
        app->pop();
        return true;
    }
    if (k.vk == VK_F2 && plain(k)) {
        if (form.view_mode) return false;
        form.focus_key("date");
        return true;
    }
    if (k.vk == VK_F12 && plain(k)) {
        open_config_form(*app, quick::kind_key(kind));
        return true;
    }
    return false;
}

// Lets the base screen handle the key first, then asks for serial numbers when Enter or Tab has
// left a quantity field.
bool DocForm::key(const Key& k)
{
    const Field* before = form.focused_field();
    // Copies the key of the focused field beforehand, because handling Enter or Tab can move the
    // focus and change the fields.
    const std::string was = before ? before->key : std::string();
    const bool taken = MScreen::key(k);
    if (!form.view_mode && k.ch == 0 && (k.vk == VK_RETURN || k.vk == VK_TAB) && plain(k) && was.size() > 1 &&
        was[0] == 'q' && was[1] >= '0' && was[1] <= '9') {
        // The digits after 'q' are the row number: "q12" gives 12, whose item is in the field with
        // row_key("i", 12). The digit test above keeps other keys that begin with q away from
        // stoi. Serials are asked for only if an item is picked, it tracks serials and those
        // entered do not match yet.
        const int n = std::stoi(was.substr(1));
        if (picked(form.find(row_key("i", n))) != 0 && quick::tracks_serials(app->books, form.find(row_key("i", n))->id) &&
            !serials_match(n))
            ask_serials(n);
    }
    return taken;
}

void open_doc_form(App& app, quick::Kind kind, int64_t voucher)
{
    // The entry permission is checked here for new documents only; an existing voucher goes
    // through view_first() in the constructor.
    if (voucher == 0 && !may_make_entry(app, doc_permission(kind))) return;
    app.push(std::make_unique<DocForm>(app, kind, voucher));
}

}
