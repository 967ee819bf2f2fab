// The ledger form's accept action: the texts into a Ledger, the checks the
// books leave to it (in their fixed order), at most one rename question and
// one "applies from" question per form, the GST details history, and the
// write with the opening bills.
#include "ui/classic/masters/ledger_form.h"

#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "core/gstin.h"
#include "core/voucher_delete.h"
#include "gst/states.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/masters/form_parts.h"
#include "ui/classic/masters/gst_history.h"
#include "util/money.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace {

// Changes only a to z; other bytes pass through as they are.
std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// These registrations carry no GSTIN: the state check is skipped for them and the history gets a
// blank in its place. The spelling must match the choice list exactly.
bool no_gstin_type(const std::string& reg) { return reg == "Consumer" || reg == "Unregistered"; }

// Five letters, four digits, a letter.
bool pan_ok(const std::string& p)
{
    if (p.size() != 10) return false;
    for (size_t i = 0; i < 10; ++i) {
        const char c = p[i];
        const bool letter = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        // Positions 0 to 4 and 9 must be letters, 5 to 8 digits. Small letters fail, so the caller
        // converts to capitals first.
        if ((i < 5 || i == 9) ? !letter : !digit) return false;
    }
    return true;
}

}

// Runs from the top each time it is accepted. A question returns before the write, and its answer
// sets the shared state and runs the accept action again, so all texts are read and checked anew
// and the question already answered is skipped. Work goes on in a copy of the ledger until
// save_ledger, so a refusal raised before that leaves the books untouched.
void save_ledger_form(App& app, const LedgerSave& s, FormEditor& f)
{
    Books& b = app.books;
    LedgerSaveState& st = *s.state;
    Ledger l;
    if (s.id != 0) {
        const Ledger* stored = b.ledger_by_id(s.id);
        if (!stored) throw std::runtime_error("This ledger no longer exists");
        // An alteration starts from the stored record, so whatever the form does not set is
        // carried over.
        l = *stored;
    }
    const Ledger before = l;
    auto& v = f.values;
    auto in = [&](int64_t g, const char* name) { return g != 0 && b.group_is_under(g, name); };

    l.name = v["name"];
    l.alias = v["alias"];
    // A reserved ledger keeps its group, whatever the text in "under" says.
    if (!l.reserved) {
        const Group* g = b.group_by_name(v["under"]);
        if (!g) throw std::runtime_error("Select Under (group)");
        l.grp = g->id;
    }
    // Bill-wise holds only for parties; under another group a "Yes" in the field is dropped.
    l.billwise = f.is_yes("billwise") && (in(l.grp, "Sundry Debtors") || in(l.grp, "Sundry Creditors"));
    l.credit_days = leading_integer(v["credit"]);
    l.cost_centres = f.is_yes("cc");
    l.interest = f.is_yes("interest");
    l.int_rate = leading_number(v["rate"]);
    l.inventory = f.is_yes("inventory");
    l.roundoff = f.is_yes("roundoff");

    const bool duties = in(l.grp, "Duties & Taxes");
    // Outside Duties & Taxes both texts are cleared, so moving a ledger to another group leaves no
    // old tax type behind. The duty head also needs the type GST.
    l.tax_type = duties ? trim(v["taxtype"]) : std::string();
    l.duty_head = duties && v["taxtype"] == "GST" ? trim(v["duty"]) : std::string();
    l.duty_rate = leading_number(v["dutyrate"]);
    if (l.duty_head == "Cess") {
        l.cess_type = trim(v["cesstype"]);
        // On Value uses the percentage alone, so the amount per unit is zeroed; On Quantity uses
        // the amount alone, so the percentage is zeroed below. Other cess types keep both.
        l.cess_unit = v["cesstype"] != "On Value" ? leading_number(v["cessunit"]) : 0;
        if (l.cess_type == "On Quantity") l.duty_rate = 0;
    } else {
        l.cess_type.clear();
        l.cess_unit = 0;
    }

    l.gst_applicable = v["gstapp"] == "Applicable";
    l.gst_rate = leading_number(v["gstrate"]);
    l.hsn = v["hsn"];
    l.address = v["address"];
    l.state = v["state"];
    l.reg_type = v["regtype"];
    l.gstin = v["gstin"];
    l.bank_acno = v["acno"];
    l.ifsc = v["ifsc"];
    // Spaces are dropped and capitals made small, so "Shop @UPI" is stored as "shop@upi".
    l.upi.clear();
    for (char c : v["upi"])
        if (c != ' ') l.upi += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;

    // The GSTIN's own state code against the state.
    const std::string g = trim(l.gstin);
    const std::string state = trim(l.state);
    // The first two digits of a GSTIN are a state code: one starting with 27 with the state
    // Karnataka is refused, as 27 is Maharashtra. A blank state, or a code that yields no name,
    // passes.
    if (g.size() > 1 && !state.empty() && !no_gstin_type(l.reg_type)) {
        const std::string n = gstin_state_name(g);
        if (!n.empty() && lower(state) != lower(n)) {
            f.focus("gstin");
            throw std::runtime_error("GSTIN " + g.substr(0, 2) + "... is of " + n + ", but the state is " + l.state +
                                     " - correct the GSTIN or the state");
        }
    }

    // Spaces go and capitals come before the check, so "abcde 1234 f" is accepted as ABCDE1234F. A
    // blank PAN is allowed.
    std::string pan;
    for (char c : v["pan"])
        if (c != ' ') pan += c;
    pan = upper(pan);
    if (!pan.empty() && !pan_ok(pan)) throw std::runtime_error("PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)");
    l.pan = pan;

    l.phone = clean_phones(v["phone"]);
    l.email = clean_emails(v["email"]);

    // Stored trimmed and in capitals, as GST output and the operator lists read it.
    l.eco_gstin = in(l.grp, "Sales Accounts") ? upper(trim(v["eco"])) : std::string();
    if (!l.eco_gstin.empty() && !gstin_check_ok(l.eco_gstin))
        throw std::runtime_error("E-commerce operator GSTIN is invalid (check digit mismatch)");

    // Comes after the general fields because a pay head has cost centres on regardless of the
    // form's answer.
    if (s.payhead) {
        l.payhead_type = v["ptype"];
        l.payhead_calc = v["calc"];
        l.cost_centres = true;
    }

    l.opening = parse_amount(v["open"]);
    // Credit openings are held as negative amounts: 500 Cr becomes -500.
    if (v["side"] == "Cr") l.opening = -l.opening;
    // With this option on, the sign of the opening picks the group: a credit moves the party to
    // Sundry Creditors, a debit to Sundry Debtors. Only ledgers directly in one of the two are
    // moved, not those in a subgroup. Bill-wise was settled above and stays valid, as both groups
    // allow it.
    if (party_bal_on(b) && l.opening != 0) {
        const Group* debtors = b.group_by_name("Sundry Debtors");
        const Group* creditors = b.group_by_name("Sundry Creditors");
        if (debtors && creditors && (l.grp == debtors->id || l.grp == creditors->id))
            l.grp = l.opening < 0 ? creditors->id : debtors->id;
    }

    l.dep_on = in(l.grp, "Fixed Assets") && f.is_yes("dep");
    l.dep_method = v["depm"].empty() ? std::string("WDV") : v["depm"];
    l.dep_rate = leading_number(v["depr"]);
    l.dep_half = f.is_yes("deph");
    if (l.dep_on && l.dep_rate <= 0)
        throw std::runtime_error("Enter the depreciation rate % (or set Activate depreciation = No)");

    // The opening bill goes into a copy: a later refusal leaves the form's list as it was.
    std::vector<BillAlloc> bills = *s.bills;
    // One bill named "Opening" takes the whole balance, sign included, when the user gave no
    // bills; bills that were entered are left as they are.
    if (l.billwise && l.opening != 0 && bills.empty()) {
        BillAlloc o;
        o.kind = "New Ref";
        o.name = "Opening";
        o.amount = l.opening;
        bills.push_back(o);
    }

    App* a = &app;
    FormEditor* form = &f;
    auto shared = s.state;
    // A change of case or outer spaces alone is no rename, and a ledger without vouchers is
    // renamed without asking. Once confirmed, answered is 1 and the rerun passes by.
    if (s.id != 0 && st.answered == 0 && lower(before.name) != lower(trim(l.name))) {
        const int64_t used = ledger_use_count(b, s.id);
        if (used > 0) {
            a->confirm("Rename '" + before.name + "' to '" + trim(l.name) + "' in all " + std::to_string(used) +
                           " voucher(s)?",
                       [a, form, shared] {
                           shared->answered = 1;
                           rerun_accept(*a, *form);
                       },
                       {});
            return;
        }
    }

    // A ledger that gets its first GSTIN is being completed, not changed, so this alone does not
    // raise the "applies from" question.
    const bool first_gstin = s.id != 0 && trim(before.gstin).empty() && !trim(l.gstin).empty() &&
                             !no_gstin_type(l.reg_type);
    if (first_gstin && !l.gst_hist.empty()) {
        std::vector<HistEntry> entries = parse_hist(l.gst_hist);
        // History fields run rate, HSN, registration type, GSTIN. A blank GSTIN is filled in, and
        // a blank, Consumer or Unregistered type becomes the new one; entries that have their own
        // values keep them. The resize comes first because short entries would lack positions 2
        // and 3.
        for (HistEntry& e : entries) {
            if (e.fields.size() < 4) e.fields.resize(4);
            if (trim(e.fields[3]).empty()) e.fields[3] = trim(l.gstin);
            const std::string& r = e.fields[2];
            if (r.empty() || no_gstin_type(r)) e.fields[2] = l.reg_type;
        }
        l.gst_hist = join_hist(entries);
    }

    const std::string e_gstin = no_gstin_type(l.reg_type) ? std::string() : l.gstin;
    const std::string rate_now = fmt_qty(l.gst_rate), rate_was = fmt_qty(before.gst_rate);
    // A history edited by hand arrives here. It takes the place of the question, and "-" stands
    // for a history that was emptied.
    const std::string& hist_value = v["__hist"];
    if (s.id != 0 && st.answered < 2 && hist_value.empty()) {
        // Rates are compared as formatted text, the way the history stores them. Filling in a
        // registration type that was blank does not count as a change by itself.
        const bool changed = rate_now != rate_was || l.hsn != before.hsn ||
                             (!first_gstin && ((!before.reg_type.empty() && before.reg_type != l.reg_type) ||
                                               before.gstin != e_gstin));
        if (changed) {
            // Names only the first difference found; the one answer covers all of them.
            const std::string what = rate_now != rate_was ? "GST rate" : l.hsn != before.hsn ? "HSN/SAC" : "GST registration";
            ask_applicable(*a, what, [a, form, shared](int32_t from, int32_t to) {
                shared->answered = 2;
                shared->from = from;
                shared->to = to;
                rerun_accept(*a, *form);
            });
            return;
        }
    }

    if (!hist_value.empty()) {
        l.gst_hist = hist_value == "-" ? std::string() : hist_value;
    } else if (st.from != 0) {
        // Old and new details in the history's field order. For a first GSTIN the old side already
        // gets the new registration and number, so only a rate or HSN change sets the two apart.
        const std::string now = rate_now + "|" + l.hsn + "|" + l.reg_type + "|" + e_gstin;
        const std::string was = rate_was + "|" + before.hsn + "|" +
                                (first_gstin ? l.reg_type + "|" + trim(l.gstin) : before.reg_type + "|" + before.gstin);
        l.gst_hist = merge_hist(l.gst_hist, st.from, st.to, was, now);
    }
    // The ledger's own fields follow the history entry for the default date, not the texts just
    // typed, so they can keep the old rate when the change applies from a later date. Without an
    // answer or an edited history the typed values stand.
    if (!l.gst_hist.empty() && (st.from != 0 || !hist_value.empty())) {
        const std::vector<std::string> fields = hist_at(l.gst_hist, typed_date_default(app));
        if (!fields.empty()) {
            l.gst_rate = leading_number(fields[0]);
            if (fields.size() > 1) l.hsn = fields[1];
            // A blank registration type in the entry keeps the form's, whereas a blank HSN or
            // GSTIN is taken over as blank.
            if (fields.size() > 2 && !fields[2].empty()) l.reg_type = fields[2];
            if (fields.size() > 3) l.gstin = fields[3];
        }
    }

    // A null list is passed when the ledger is not bill-wise, even if the form still holds bills.
    b.save_ledger(l, l.billwise ? &bills : nullptr);
    // Reached only after the write went through, so a refused ledger does not change the group
    // offered next.
    if (s.id == 0) last_ledger_under()[s.kind] = v["under"];
    // Must stay last, because it closes the form that f and v refer to.
    after_master_save(app, s.kind, s.id == 0, l.name, s.done);
}
