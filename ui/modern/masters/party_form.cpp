/*
 * Runs the dialog that adds or edits a party. The constructor loads the stored record, or prefills
 * a new one from the mode, and turns it into form fields; from then on those fields hold what the
 * user enters, while the loaded copy supplies what must survive a save. The Save button and the
 * save key both end in save(), which builds a record from the fields, checks it, stores it, closes
 * the dialog and then calls the caller's callback. A GSTIN being typed also drives the State
 * field.
 */
#include "ui/modern/masters/party_form.h"

#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "core/bills.h"
#include "core/books.h"
#include "gst/states.h"
#include "quick/foundations.h"
#include "ui/modern/framework/fixed_lists.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/framework/shared.h"
#include "ui/modern/masters/form_marks.h"
#include "ui/modern/masters/master_texts.h"
#include "util/text.h"

namespace mui {

namespace {

// The State field is made without this helper and so keeps the defaults of side_list and end_row.
Field pick(const std::string& key, const std::string& label, const std::string& value, ChoiceList (*list)())
{
    Field f = make_field(FK::pick, key, label, value);
    f.choices = list;
    f.side_list = false;
    f.end_row = false;
    return f;
}

// The state code a GSTIN begins with, when it names a state; "" otherwise.
std::string gstin_code(const std::string& gstin)
{
    const std::string g = trim(gstin);
    return gstin_state_name(g).empty() ? std::string() : g.substr(0, 2);
}

ChoiceList states()
{
    ChoiceList out;
    for (const GstState& s : gst_state_table()) out.push_back(Choice{std::string(s.name), std::string(s.code), 0, {}});
    return out;
}

}

// The name and mode count only when party is 0. Mode 3 sets both the employee and the staff
// account flag, so its form opens as "Employee / Salesman" with "Yes" for the payment account. An
// id that loads no record fails before any field is built.
PartyForm::PartyForm(App& a, int64_t party, const std::string& name, PartySaved on_saved, int mode)
    : id(party), saved(std::move(on_saved))
{
    app = &a;
    form.app = &a;
    popup = true;
    dialog_w = 760;
    dialog_h = 600;
    quick::Party r;
    if (id != 0) {
        r = quick::load_party(a.books, id);
        quick::require(r.id != 0, "Party not found");
        title_text = "Edit Party";
        // One figure cannot rewrite an opening split over named bills.
        opening_locked = !opening_bills_for(a.books, id, r.opening).has_value();
    } else {
        r.name = name;
        title_text = mode == 1 ? "Add Finance Company" : mode == 2 ? "Add Employee / Salesman"
                     : mode == 3                        ? "Add Staff Payment Account"
                                                        : "Add Party";
        r.finance = mode == 1;
        r.employee = mode == 2 || mode == 3;
        r.staff_account = mode == 3;
    }
    // record() later takes the registration type and a locked opening from this copy, not from the
    // fields.
    loaded = r;

    form.fields.push_back(make_field(FK::text, "name", "Party name *", r.name));
    form.fields.push_back(make_field(FK::text, "phone", "Phone", r.phone));
    Field gstin = make_field(FK::text, "gstin", "GSTIN (blank: unregistered)", r.gstin);
    gstin.caps = true;
    // The callback holds this, so the form must stay at one address while its fields live.
    gstin.on_change = [this](Field& f) { gstin_typed(f.value); };
    // Starting from the stored code means that editing the rest of the GSTIN leaves the stored
    // state alone; only a different state code replaces it.
    m_gstin_code = gstin_code(r.gstin);
    form.fields.push_back(std::move(gstin));
    form.fields.push_back(make_field(FK::text, "email", "E-mail", r.email));
    // A record without a state, new or stored, starts with the company's state, and saving it
    // unchanged writes that state.
    Field state = make_field(FK::pick, "state", "State", r.state.empty() ? a.books.info.state : r.state);
    state.choices = states;
    form.fields.push_back(std::move(state));
    form.fields.push_back(make_field(FK::text, "address", "Billing address", r.address));
    // The amount is shown without its sign, which the side field carries: -30000 paise becomes 300
    // here and "To Pay" there. Zero leaves the amount blank and the side at "To Receive".
    Field opening = make_field(FK::number, "opening", "Opening balance",
                               r.opening == 0 ? std::string() : amount_field_text(std::abs(r.opening) / 100.0));
    opening.align = 'r';
    opening.read_only = opening_locked;
    form.fields.push_back(std::move(opening));
    Field side = pick("side", "Opening is", r.opening < 0 ? "To Pay (supplier)" : "To Receive (customer)",
                      opening_side_choices);
    side.read_only = opening_locked;
    form.fields.push_back(std::move(side));
    // Finance wins if a record has both flags. note() and record() compare these labels as exact
    // text, so a changed label must be changed there and in the choice list too.
    form.fields.push_back(pick("ptype", "Party type",
                               r.finance    ? "Finance company"
                               : r.employee ? "Employee / Salesman"
                                            : "Normal (customer / supplier)",
                               party_kind_choices));
    form.fields.push_back(pick("payac", "Use as a payment account", r.staff_account ? "Yes" : "No",
                               pay_account_flag_choices));
    mark_changes(*this, m_opened);
    want_save([this] { save(); });
    form.focus_key("name");
}

// Called on each change of the GSTIN field. Once 27 has set the state, the characters after it
// give the same code and return early, so a state picked by hand meanwhile is kept. Clearing the
// GSTIN changes neither the state nor the remembered code, so typing 27 again does not set the
// state a second time.
void PartyForm::gstin_typed(const std::string& gstin)
{
    // The state follows a state code as soon as one is typed; a state chosen after
    // it is asked about when saving.
    const std::string code = gstin_code(gstin);
    if (code.empty() || code == m_gstin_code) return;
    m_gstin_code = code;
    if (Field* state = form.find("state")) state->value = gstin_state_name(trim(gstin));
}

std::string PartyForm::note()
{
    const std::string kind = form.value("ptype");
    std::string s = kind == "Finance company"       ? "Shown under Finance in the bill's payments"
                    : kind == "Employee / Salesman" ? "Offered as Salesman on bills"
                                                    : "";
    if (form.value("payac") == "Yes") {
        if (!s.empty()) s += ".  ";
        s += "Payments through it are Journals, listed as Payment-In / Out";
    }
    return s;
}

void PartyForm::draw(Painter& p, const Rect& area)
{
    Rect d = dialog_rect();
    d.top += area.top;
    d.bottom += area.top;
    // Two equal columns with a gap of 16: a dialog 760 wide gives iw 704 and cw 344, so the right
    // column starts at 360 and ends at 704.
    const int x0 = d.left + 28, iw = d.width() - 56, cw = iw / 2 - 8, t = d.top;
    p.text(x0, t + 22, iw, 30, title(), text(), kFontTitle, 'l');
    // Even positions go left and odd ones right, a row every 70. The keys must match those given
    // to the fields in the constructor.
    static const char* const keys[] = {"name", "phone", "gstin", "email", "state", "address", "opening", "side",
                                       "ptype", "payac"};
    for (int i = 0; i < 10; ++i)
        form.labelled(p, keys[i], i % 2 == 0 ? x0 : x0 + cw + 16, t + 68 + 70 * (i / 2), cw, 34);
    if (opening_locked)
        p.text(x0, t + 412, iw, 20, "The opening is split into bills - change it in Classic mode", text2(), kFontSmall, 'l');
    else
        p.text(x0, t + 412, iw, 20, note(), text2(), kFontSmall, 'l');
    const int by = d.bottom - 66;
    form.button(p, x0 + iw - 140, by, 140, 42, "Save", kPrimary, [this] { save(); });
    form.button(p, x0 + iw - 260, by, 110, 42, "Cancel", kNeutral, [this] { back(); });
    if (id != 0) form.button(p, x0, by, 110, 42, "Delete", kRedOutline, [this] { remove(); });
}

bool PartyForm::on_key(const Key& k)
{
    if (!is_save_key(k)) return false;
    // record() reads the field values, so the edit in progress is committed before save() runs.
    form.commit();
    save();
    return true;
}

quick::Party PartyForm::record()
{
    quick::Party r;
    r.id = id;
    r.name = form.value("name");
    r.phone = form.value("phone");
    r.email = form.value("email");
    r.gstin = form.value("gstin");
    r.state = form.value("state");
    r.address = form.value("address");
    // Altering keeps the stored registration type while the GSTIN stays on
    // (or off); a new party, or a GSTIN added or removed, has it inferred.
    const bool had = !trim(loaded.gstin).empty(), has = !trim(r.gstin).empty();
    // Replacing one GSTIN with another counts as staying on: had and has are both true, so the
    // loaded type is kept.
    r.reg_type = id != 0 && had == has ? loaded.reg_type : "Regular";
    if (opening_locked) {
        r.opening = loaded.opening;
    } else {
        r.opening = text_to_paise(form.value("opening"));
        // Only the start of the label is tested; 300.00 with "To Pay (supplier)" is stored as
        // -30000.
        if (form.value("side").rfind("To Pay", 0) == 0) r.opening = -r.opening;
    }
    r.finance = form.value("ptype") == "Finance company";
    r.employee = form.value("ptype") == "Employee / Salesman";
    r.staff_account = form.value("payac") == "Yes";
    return r;
}

// A failed check or an error from save_party skips pop(), so the dialog stays open with its
// entries and save_failed gets the message.
void PartyForm::save()
{
    try {
        quick::Party r = record();
        quick::require(!trim(r.name).empty(), "Enter the party name");
        // A GSTIN of one state and a State of another are refused, as the company's are:
        // the place of supply follows the State, the returns the GSTIN.
        const std::string conflict = gstin_state_conflict(r.gstin, trim(r.state));
        quick::require(conflict.empty(), conflict);
        // An empty State is filled from the GSTIN before storing; a GSTIN that names no state
        // leaves it empty.
        if (const std::string g = trim(r.gstin); !g.empty() && trim(r.state).empty())
            if (const std::string s = gstin_state_name(g); !s.empty()) r.state = s;
        const int64_t saved_id = quick::save_party(app->books, r);
        unsaved = false;
        // pop() can destroy this form, so the app, the callback and the name are copied to locals
        // first and no member is used after it.
        App* a = app;
        PartySaved cb = saved;
        const std::string name = trim(r.name);
        a->pop();
        a->status("Party saved: " + name, false);
        // The callback runs last, with the dialog already closed, so it may open another screen;
        // an empty one is skipped.
        if (cb) cb(saved_id, name);
    } catch (const std::exception& e) {
        save_failed(*this, e.what());
    }
}

// draw() offers Delete only when id is not 0, so a stored record's id is passed on.
void PartyForm::remove()
{
    delete_from_form(*this, "Delete this party?", "ledger", id, "Party deleted");
}

// An id of 0 opens the add form. The form is built before the push, so a party that cannot be
// loaded throws to the caller and nothing is pushed.
void open_party_form(App& app, int64_t id, const std::string& name, PartySaved saved, int mode)
{
    app.push(std::make_unique<PartyForm>(app, id, name, std::move(saved), mode));
}

}
