// The ledger and pay head form: values from the stored ledger (or the
// defaults of a new one), fields shown by the group chosen under Under, the
// change action, Alt+L (portal details) and Alt+W (GST history).
#include "ui/classic/masters/ledger_form.h"

#include "core/bills.h"
#include "core/books.h"
#include "gst/states.h"
#include "ui/classic/company/gst_details_form.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/gst/gstin_fetch.h"
#include "ui/classic/masters/form_parts.h"
#include "ui/classic/masters/gst_history.h"
#include "ui/classic/masters/opening_grids.h"
#include "ui/classic/masters/pick_sources.h"
#include "ui/classic/menus/menu_builders.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace {

using Set = std::vector<const char*>;
// Builds the form for ledgers and pay heads, where the group named under Under decides most of
// what is shown. The stored ledger, or a new one's defaults, becomes texts in the form's values
// map; the sets of group names here feed small closures that test the current Under whenever a
// field asks whether to show. A change passes through ledger_changed, which fills in dependent
// texts, and Alt+L can itself set Under before fetching portal details. Opening bills and their
// edited flag are shared between the allocation step and the save, which save_ledger_form carries
// out on accept.
const Set kParty{"Sundry Debtors", "Sundry Creditors", "Branch / Divisions"};
// The parties without branches: these may keep balances bill by bill.
const Set kDebtCred{"Sundry Debtors", "Sundry Creditors"};
// For these groups the inventory question is shown and the opening balance with its side is
// hidden.
const Set kTrade{"Sales Accounts", "Purchase Accounts"};
const Set kGstIncExp{"Sales Accounts",  "Purchase Accounts", "Direct Expenses", "Indirect Expenses",
                     "Direct Incomes",  "Indirect Incomes",  "Fixed Assets"};
const Set kInterest{"Sundry Debtors", "Sundry Creditors", "Loans (Liability)", "Loans & Advances (Asset)",
                    "Capital Account", "Deposits (Asset)", "Bank OD A/c"};
// Used the other way round from the other sets: cost centres are offered when the group is under
// none of these.
const Set kNoCostCentres{"Sundry Debtors", "Sundry Creditors", "Duties & Taxes", "Cash-in-Hand", "Bank Accounts"};
const Set kBank{"Bank Accounts", "Bank OD A/c"};
const Set kRoundOff{"Indirect Expenses", "Indirect Incomes"};

// The show tests compare with exactly "Yes", so flags must be written in this spelling.
std::string yes_no(bool on) { return on ? "Yes" : "No"; }

// Whether the form's Under names a group lying under one of the set.
bool under_any(const Books& b, FormEditor& f, const Set& set)
{
    // A blank or unknown Under finds no group and answers false for any set, which keeps fields
    // that need a listed group hidden until one is chosen.
    const Group* g = b.group_by_name(f.values["under"]);
    if (!g) return false;
    for (const char* name : set)
        if (b.group_is_under(g->id, name)) return true;
    return false;
}

// "Cr" for a group whose primary group is of liabilities or incomes, else "Dr".
std::string natural_side(const Books& b, int64_t group)
{
    // No group, or one whose primary group cannot be found, counts as a debit side.
    if (group == 0) return "Dr";
    // The nature is read from the primary group at the top, so a subgroup takes the side of the
    // group it descends from.
    const Group* top = b.group_by_id(b.primary_group(group));
    return top && (top->nature == 'L' || top->nature == 'I') ? "Cr" : "Dr";
}

// Compares addresses only and does not look into the screen, so it may be asked about a form that
// has since been closed.
bool on_stack(const App& app, const Screen* s)
{
    for (const auto& p : app.screens)
        if (p.get() == s) return true;
    return false;
}

// The details arrive in a callback, by which time the form may have left the stack; they are
// applied only if it is still there.
void fetch_details(App* a, FormEditor* self)
{
    open_gstin_fetch(*a, self->values["gstin"], [a, self](const GstinDetails& d) {
        if (on_stack(*a, self)) apply_portal_details(*a, *self, d);
    });
}

// Fills in what follows from a changed field. Apart from the inventory flag, it fills a text only
// where the user has not settled it: the side while the opening is blank, the state and the duty
// while they are blank themselves.
void ledger_changed(const Books& b, FormEditor& form, const std::string& key)
{
    auto& v = form.values;
    const Group* g = b.group_by_name(v["under"]);
    if (key == "under" && g) {
        // Once an opening balance is entered its side carries meaning, and a change of group must
        // not flip it from Dr to Cr.
        if (v["open"].empty()) v["side"] = natural_side(b, g->id);
        // Only ever switched on here: moving the ledger out of a trade group leaves the flag as it
        // is.
        if (b.group_is_under(g->id, "Sales Accounts") || b.group_is_under(g->id, "Purchase Accounts"))
            v["inventory"] = "Yes";
    }
    // The first two characters of a GSTIN are the state code, such as 27 for Maharashtra. A code
    // that gives no state leaves the field blank, and a state already there is kept.
    if (key == "gstin" && v["gstin"].size() >= 2 && v["state"].empty()) {
        const std::string s = gstin_prefix_state(v["gstin"].substr(0, 2));
        if (!s.empty()) v["state"] = s;
    }
    // Runs for the name and for the group, as either may be entered last; both are needed before
    // the duty can be told.
    if ((key == "name" || key == "under") && g && b.group_is_under(g->id, "Duties & Taxes") && v["duty"].empty()) {
        const std::string n = lower(v["name"]);
        // The first match wins: "Output SGST 9%" gives SGST/UTGST, and "CGST Cess" gives CGST
        // because cess is tried last. The texts must equal the choices of the Tax type list.
        if (n.find("cgst") != std::string::npos)
            v["duty"] = "CGST";
        else if (n.find("sgst") != std::string::npos || n.find("utgst") != std::string::npos)
            v["duty"] = "SGST/UTGST";
        else if (n.find("igst") != std::string::npos)
            v["duty"] = "IGST";
        else if (n.find("cess") != std::string::npos)
            v["duty"] = "Cess";
    }
}

}

// The kind "payhead" adds the two pay head fields and its own default group; otherwise both sorts
// of form are the same. An id of 0 makes a new ledger, and any other id must still be in the
// books, or this throws.
std::unique_ptr<FormEditor> ledger_form(App& app, const std::string& kind, int64_t id, NameDone done,
                                        const std::string& name)
{
    Books& b = app.books;
    const bool payhead = kind == "payhead";
    auto f = std::make_unique<FormEditor>();
    // Kept by callbacks that the form itself owns; returning the unique_ptr leaves the form at the
    // same address.
    FormEditor* self = f.get();
    f->title_text = master_form_title(payhead ? "Pay Head" : "Ledger", id);
    f->right_label_width = f->label_width;  // room for the UPI caption

    // One list of opening bills for the allocation step and the save, so the save sees what was
    // allocated.
    auto bills = std::make_shared<std::vector<BillAlloc>>();
    Ledger l;
    if (id != 0) {
        const Ledger* stored = b.ledger_by_id(id);
        if (!stored) throw std::runtime_error("This ledger no longer exists");
        l = *stored;
        *bills = opening_bills(b, id);
    } else {
        l.name = name;
        // A new ledger starts in the remembered group, a pay head under Indirect Expenses. If that
        // name is no longer a group, the ledger starts with Under blank.
        const Group* g = b.group_by_name(payhead ? std::string("Indirect Expenses") : last_ledger_under()["ledger"]);
        l.grp = g ? g->id : 0;
        l.state = b.info.state;
        // Set here as well as in ledger_changed, because filling in the starting group is not a
        // change and does not run that action.
        if (g) l.inventory = b.group_is_under(g->id, "Sales Accounts") || b.group_is_under(g->id, "Purchase Accounts");
    }
    const Group* grp = b.group_by_id(l.grp);
    auto& v = f->values;
    v["name"] = l.name;
    v["alias"] = l.alias;
    // A missing group reads "Primary" only for a reserved ledger; any other ledger shows a blank
    // Under, to be chosen.
    v["under"] = grp ? grp->name : l.grp == 0 && l.reserved ? std::string("Primary") : std::string();
    v["billwise"] = yes_no(l.billwise);
    v["credit"] = l.credit_days == 0 ? std::string() : std::to_string(l.credit_days);
    v["cc"] = yes_no(l.cost_centres);
    v["interest"] = yes_no(l.interest);
    v["rate"] = fmt_qty(l.int_rate);
    v["inventory"] = yes_no(l.inventory);
    v["gstapp"] = l.gst_applicable ? "Applicable" : "Not Applicable";
    v["gstrate"] = fmt_qty(l.gst_rate);
    v["hsn"] = l.hsn;
    // An empty stored text is shown as its default, here GST; the same is done for valuation,
    // registration, pay head and depreciation method below.
    v["taxtype"] = l.tax_type.empty() ? std::string("GST") : l.tax_type;
    v["duty"] = l.duty_head;
    v["dutyrate"] = fmt_qty(l.duty_rate);
    v["cesstype"] = l.cess_type.empty() ? std::string("On Value") : l.cess_type;
    v["cessunit"] = fmt_qty(l.cess_unit);
    v["roundoff"] = yes_no(l.roundoff);
    v["address"] = l.address;
    v["state"] = l.state;
    v["phone"] = l.phone;
    v["email"] = l.email;
    v["regtype"] = l.reg_type.empty() ? std::string("Regular") : l.reg_type;
    v["gstin"] = l.gstin;
    v["pan"] = l.pan;
    v["acno"] = l.bank_acno;
    v["ifsc"] = l.ifsc;
    v["eco"] = l.eco_gstin;
    v["upi"] = l.upi;
    v["ptype"] = l.payhead_type.empty() ? std::string("Earnings for Employees") : l.payhead_type;
    v["calc"] = l.payhead_calc.empty() ? std::string("As User Defined Value") : l.payhead_calc;
    // The stored opening is signed, with credit below zero. The form splits it: -5000 shows the
    // amount 5000 here and "Cr" in the side field.
    v["open"] = fmt_amount(l.opening < 0 ? -l.opening : l.opening, true);
    v["dep"] = yes_no(l.dep_on);
    v["depm"] = l.dep_method.empty() ? std::string("WDV") : l.dep_method;
    v["depr"] = fmt_qty(l.dep_rate);
    v["deph"] = yes_no(l.dep_half);
    // A zero opening has no sign to go by, so the group's natural side is proposed.
    v["side"] = l.opening < 0 ? "Cr" : l.opening > 0 ? "Dr" : natural_side(b, l.grp);

    // The features are read once, as the form opens, and the show tests keep these copies.
    const bool f_billwise = feature_on(b, "billwise");
    const bool f_cc = feature_on(b, "costcentre");
    const bool f_interest = feature_on(b, "interest");

    App* a = &app;
    // Makes a test that looks up Under each time it is called, so fields follow a change of group.
    // The set is captured by reference: pass only the constants at the top, as a local or
    // temporary set would be gone when the test runs.
    auto any = [a, self](const Set& set) { return [a, self, &set] { return under_any(a->books, *self, set); }; };
    // The same for a single group. It keeps only the pointer to the name, so the name must be a
    // literal or something else that outlives the form.
    auto under = [a, self](const char* g) {
        return [a, self, g] {
            const Group* grp = a->books.group_by_name(self->values["under"]);
            return grp && a->books.group_is_under(grp->id, g);
        };
    };
    // Both pointers are kept as they are, so literals are needed here too.
    auto is = [self](const char* key, const char* text) { return [self, key, text] { return self->values[key] == text; }; };

    f->add("name", "Name", CELL_TEXT, 0);
    f->add("alias", "(alias)", CELL_TEXT, 0);
    FormField& ug = f->add("under", "Under", CELL_LIST, 0);
    ug.list = [a] { return ledger_group_choices(*a); };
    ug.list_title = "List of Groups";
    ug.create_kind = "group";
    if (payhead) {
        f->add("ptype", "Pay head type", CELL_LIST, 0).list = [] {
            return choice_list({"Earnings for Employees", "Deductions from Employees", "Employees' Statutory Deductions",
                                "Employer's Statutory Contributions", "Reimbursements to Employees",
                                "Loans and Advances", "Not Applicable"});
        };
        f->add("calc", "Calculation type", CELL_LIST, 0).list = [] {
            return choice_list(
                {"As User Defined Value", "Flat Rate", "On Attendance", "On Production", "As Computed Value"});
        };
    }
    auto debt_cred = any(kDebtCred);
    f->add("billwise", "Maintain balances bill-by-bill", CELL_YESNO, 0).show_if = [f_billwise, debt_cred] {
        return f_billwise && debt_cred();
    };
    f->add("credit", "Default credit period (days)", CELL_NUMBER, 0).show_if = is("billwise", "Yes");
    f->add("inventory", "Inventory values are affected", CELL_YESNO, 0).show_if = any(kTrade);
    auto no_cc = any(kNoCostCentres);
    // The set names exceptions, hence the negation. A blank Under is in no set, so the field shows
    // then if the feature is on.
    f->add("cc", "Cost centres are applicable", CELL_YESNO, 0).show_if = [f_cc, no_cc] { return f_cc && !no_cc(); };
    f->add("roundoff", "Use for invoice rounding", CELL_YESNO, 0).show_if = any(kRoundOff);
    auto interest_groups = any(kInterest);
    f->add("interest", "Activate interest calculation", CELL_YESNO, 0).show_if = [f_interest, interest_groups] {
        return f_interest && interest_groups();
    };
    f->add("rate", "Rate % (per 365 days)", CELL_NUMBER, 0).show_if = is("interest", "Yes");

    auto duties = under("Duties & Taxes");
    FormField& taxtype = f->add("taxtype", "Type of duty/tax", CELL_LIST, 1);
    taxtype.list = [] { return choice_list({"GST", "TDS", "TCS", "Others"}); };
    taxtype.hint = "Statutory Details";
    taxtype.show_if = duties;
    f->add("duty", "Tax type", CELL_LIST, 1).list = [] { return choice_list({"IGST", "CGST", "SGST/UTGST", "Cess"}); };
    // The add above already spent its returned reference on the list, so the field is reached
    // again as the last one. This must stay directly after its add, or the test lands on another
    // field.
    f->fields.back().show_if = [duties, self] { return duties() && self->values["taxtype"] == "GST"; };
    f->add("cesstype", "Valuation type", CELL_LIST, 1).list = [] {
        return choice_list({"On Value", "On Quantity", "On Value and Quantity"});
    };
    // The valuation matters for cess alone, so this needs three things at once: a duties group,
    // the type GST and the tax type Cess.
    f->fields.back().show_if = [duties, self] {
        return duties() && self->values["taxtype"] == "GST" && self->values["duty"] == "Cess";
    };
    // TDS, TCS and Others show a percentage at once. Under GST only cess does, and not when it is
    // charged purely on quantity; IGST, CGST and SGST/UTGST ledgers show none.
    f->add("dutyrate", "Percentage of calculation", CELL_NUMBER, 1).show_if = [duties, self] {
        auto& v = self->values;
        return duties() && (v["taxtype"] != "GST" || (v["duty"] == "Cess" && v["cesstype"] != "On Quantity"));
    };
    // The counterpart for a charge per unit: "On Quantity" shows only this field, "On Value" only
    // the percentage, and "On Value and Quantity" both.
    f->add("cessunit", "Rate per unit (Rs)", CELL_NUMBER, 1).show_if = [duties, self] {
        auto& v = self->values;
        return duties() && v["taxtype"] == "GST" && v["duty"] == "Cess" && v["cesstype"] != "On Value";
    };
    FormField& gstapp = f->add("gstapp", "GST applicability", CELL_LIST, 1);
    gstapp.list = [] { return choice_list({"Applicable", "Not Applicable"}); };
    gstapp.hint = "Statutory Details";
    gstapp.show_if = any(kGstIncExp);
    auto gst_on = [self] { return self->values["gstapp"] == "Applicable" && !self->values["under"].empty(); };
    f->add("hsn", "HSN/SAC", CELL_TEXT, 1).show_if = gst_on;
    f->add("gstrate", "GST Rate % (blank = as per items)", CELL_NUMBER, 1).show_if = gst_on;
    f->add("eco", "E-commerce operator GSTIN (blank = none)", CELL_TEXT, 1).show_if = under("Sales Accounts");

    auto party = any(kParty);
    FormField& address = f->add("address", "Address", CELL_TEXT, 1);
    address.hint = "Mailing Details";
    address.show_if = party;
    FormField& state = f->add("state", "State", CELL_LIST, 1);
    // The function itself is the list source, as it needs nothing from the form.
    state.list = state_choices;
    state.list_title = "List of States";
    state.show_if = party;
    f->add("phone", "Phone", CELL_TEXT, 1).show_if = party;
    f->add("email", "E-mail", CELL_TEXT, 1).show_if = party;
    f->add("upi", "UPI ID (name@bank, more with commas)", CELL_TEXT, 1).show_if = party;
    FormField& reg = f->add("regtype", "Registration type", CELL_LIST, 1);
    reg.list = [] { return choice_list({"Regular", "Composition", "Consumer", "Unregistered", "Unknown"}); };
    reg.hint = "Tax Registration Details";
    reg.show_if = party;
    FormField& gstin = f->add("gstin", "GSTIN/UIN  (Alt+L: fetch)", CELL_TEXT, 1);
    // Unregistered parties and consumers have no GSTIN to enter; Regular, Composition and Unknown
    // keep the field.
    gstin.show_if = [party, self] {
        const std::string& r = self->values["regtype"];
        return party() && r != "Unregistered" && r != "Consumer";
    };
    // Compares the typed number with the state in the form at that moment, so a state changed
    // earlier in the same sitting counts.
    gstin.check = [self](const std::string& typed) { return gstin_state_conflict(typed, self->values["state"]); };
    f->add("pan", "PAN/IT No.", CELL_TEXT, 1).show_if = party;

    auto fixed = under("Fixed Assets");
    // Tests the group as well as the answer, so a "Yes" left behind by a move out of Fixed Assets
    // does not keep the method and rate on screen.
    auto dep_on = [fixed, self] { return fixed() && self->values["dep"] == "Yes"; };
    FormField& dep = f->add("dep", "Activate depreciation", CELL_YESNO, 1);
    dep.hint = "Depreciation";
    dep.show_if = fixed;
    FormField& depm = f->add("depm", "Method", CELL_LIST, 1);
    depm.list = [] { return choice_list({"WDV", "SLM"}); };
    depm.list_title = "WDV (written down) / SLM (straight line)";
    depm.show_if = dep_on;
    f->add("depr", "Rate % per year", CELL_NUMBER, 1).show_if = dep_on;
    f->add("deph", "Half rate if used under 180 days", CELL_YESNO, 1).show_if = dep_on;
    auto bank = any(kBank);
    FormField& acno = f->add("acno", "A/c No.", CELL_TEXT, 1);
    acno.hint = "Bank Details";
    // Parties have bank particulars too, so both sets open these fields.
    acno.show_if = [bank, party] { return bank() || party(); };
    f->add("ifsc", "IFS Code", CELL_TEXT, 1).show_if = [bank, party] { return bank() || party(); };

    auto trade = any(kTrade);
    f->add("open", "Opening Balance (on " + fmt_date(b.info.books_from) + ")", CELL_AMOUNT, 2).show_if = [trade] {
        return !trade();
    };
    // The side goes with the opening balance: hidden with it.
    auto edited = std::make_shared<bool>(false);
    FormField& side = f->add("side", "Dr/Cr", CELL_LIST, 2);
    side.list = [] { return choice_list({"Dr", "Cr"}); };
    side.show_if = [self, trade] { return !self->values["open"].empty() && !trade(); };
    // The bills are opened after the side and not after the amount, since by then both parts of
    // the opening balance are in the form. The flag goes along and reaches the save as
    // bills_edited.
    side.after_commit = [a, self, bills, edited] { open_bill_allocations(*a, *self, bills, edited); };

    // A role that may not manage masters only sees the ledger: its PAN, bank and
    // UPI particulars are shown masked.
    if (!app.can("manage_masters"))
        for (FormField& field : f->fields)
            if (field.key == "pan" || field.key == "acno" || field.key == "ifsc" || field.key == "upi") field.masked = true;

    f->on_change = [a](FormEditor& form, const std::string& key) { ledger_changed(a->books, form, key); };

    // For a party the fetch starts at once. For any other group a menu first asks for customer or
    // supplier, because the fetched details belong to fields that only parties show.
    f->keys.push_back(FormKey{"Alt+L", "Fetch GSTIN Details", 'L', false, true, true, [a, self] {
                                  if (under_any(a->books, *self, kParty)) {
                                      fetch_details(a, self);
                                      return;
                                  }
                                  auto choose = [a, self](const char* group) {
                                      return [a, self, group] {
                                          // The menu is taken off first, then the form is looked
                                          // for on the stack before anything in it is touched.
                                          a->pop();
                                          if (!on_stack(*a, self)) return;
                                          self->values["under"] = group;
                                          // Writing into the values runs no change action by
                                          // itself, so it is called as if Under had been typed;
                                          // the layout is then redone to bring up the party fields
                                          // before the fetch opens.
                                          if (self->on_change) self->on_change(*self, "under");
                                          self->relayout();
                                          fetch_details(a, self);
                                      };
                                  };
                                  a->push(make_menu(*a, "The GSTIN is of",
                                                    {MenuEntry{"Sundry Debtors (customer)", choose("Sundry Debtors")},
                                                     MenuEntry{"Sundry Creditors (supplier)", choose("Sundry Creditors")}},
                                                    true));
                              }});
    if (id != 0) {
        // The columns stand in the order of the fields in a history entry: rate, code,
        // registration, GSTIN. Changing their order here would read stored entries into the wrong
        // columns.
        f->keys.push_back(FormKey{"Alt+W", "GST History", 'W', false, true, true, [a, self, id] {
                                      edit_history(*a, *self,
                                                   {{"rate", "GST rate %"},
                                                    {"hsn", "HSN/SAC"},
                                                    {"reg", "Registration"},
                                                    {"gstin", "GSTIN"}},
                                                   [a, id] {
                                                       // Looked up by id when the editor asks, giving an
                                                       // empty history if the ledger has gone.
                                                       const Ledger* l = a->books.ledger_by_id(id);
                                                       return l ? l->gst_hist : std::string();
                                                   });
                                  }});
    }

    LedgerSave s;
    s.id = id;
    s.done = std::move(done);
    s.kind = kind;
    s.bills = bills;
    s.bills_edited = edited;
    s.payhead = payhead;
    // One state object per form, shared by the copies of s, so what one run of the accept action
    // leaves there is found by the next.
    s.state = std::make_shared<LedgerSaveState>();
    f->on_accept = [a, s](FormEditor& form) { save_ledger_form(*a, s, form); };
    // Reserved ledgers and ledgers not yet stored get no delete action.
    if (id != 0 && !l.reserved) attach_delete(app, *f, "ledger", id);
    return f;
}
