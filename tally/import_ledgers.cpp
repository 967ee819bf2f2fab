// The ledgers of a Tally text. A ledger the company lacks is created with its group,
// opening balance and bills, GST, contact and bank particulars. Of a ledger it has, only
// the opening balance changes, and only from a masters text (one without vouchers) that
// gives it; a bill-wise ledger then takes its opening bills from the text as well, so
// they still add up to the balance.
#include "core/books.h"
#include "core/gstin.h"
#include "core/save_masters.h"
#include "tally/import_run.h"
#include "tally/values.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <climits>
#include <cmath>
#include <stdexcept>

namespace {

// The address lines of the first ADDRESS.LIST of e, joined by ", " (empty lines kept).
std::string address_of(const XNode& e)
{
    std::string out;
    const XNode* list = e.first_child("ADDRESS.LIST");
    if (!list) return out;
    for (const XNode* line : list->children_named("ADDRESS")) {
        // The separator waits until something has been gathered, so empty lines at the start add
        // nothing while later ones show: "A", "" and "B" give "A, , B".
        if (!out.empty()) out += ", ";
        out += trim(line->text);
    }
    return out;
}

// Changes only a to z, whatever the locale, and leaves the bytes of other letters alone. Used for
// the GSTIN check alone; the ledger keeps the number as the text wrote it.
std::string upper_ascii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// "1,000.00 Dr", "500.00 Cr".
std::string dr_cr(int64_t paise)
{
    // The lowest int64_t has no positive counterpart, so llabs would overflow on it; the highest
    // value, one paisa less, is shown instead. Zero counts as a debit.
    return fmt_amount(paise == INT64_MIN ? INT64_MAX : std::llabs(paise)) + (paise < 0 ? " Cr" : " Dr");
}

// Debit positive, as the books hold it.
int64_t opening_of(const std::string& text) { return -tally_paise_checked(text); }

// Tag and record key in one, as ledger_record files the bills under the name they have in the
// text. The keys below start with "#", which no XML name can, so they cannot be mistaken for a
// tag.
constexpr std::string_view kBill = "BILLALLOCATIONS.LIST";
// Texts the record holds ready: the address of the first ADDRESS.LIST, the first GSTIN and
// registration type of the GST details, and the first state and address of the mailing details.
constexpr std::string_view kAddress = "#address", kDetailsGstin = "#gstin", kDetailsType = "#regtype",
                           kMailState = "#mailstate", kMailAddress = "#mailaddress",
                           kOtherParent = "#otherparent";

// The opening bills of e, made to add up to the opening balance of a bill-wise ledger. A
// bill is due its credit period after its date, or on its date without one. The bill made
// for the rest of the balance is named when the text gave bills.
std::vector<BillAlloc> opening_bills(const std::string& ledger, const TallyRecord& e, int64_t opening, bool billwise,
                                     std::string& note)
{
    std::vector<BillAlloc> bills;
    int64_t sum = 0;
    for (const TallyRecord& b : e.parts(kBill)) {
        // An amount that cannot be read fails here, and the callers then save nothing of the
        // ledger.
        const int64_t r = tally_paise_checked(b.text("OPENINGBALANCE"));
        if (r == 0) continue;
        BillAlloc bill;
        bill.kind = "New Ref";
        bill.name = b.text("NAME");
        // The bill date goes in first because the credit period is counted from it; a result of 0
        // on the next line means there is no period to apply, and the date stands.
        bill.due = tally_date(b.text("BILLDATE"));
        if (const int due = tally_credit_due(bill.due, b.text("BILLCREDITPERIOD")); due != 0) bill.due = due;
        // The sign is turned round as opening_of does for the ledger, so that the bills and the
        // balance can be compared.
        bill.amount = -r;
        add_paise(sum, bill.amount);
        bills.push_back(bill);
    }
    // With an opening of 100000 paise and bills of 60000 and 30000, a bill of 10000 is added. Were
    // the bills 120000, the added one would be -20000, shown as "200.00 Cr". Ledgers that are not
    // bill-wise get no such bill.
    if (billwise && opening != sum) {
        BillAlloc rest;
        rest.kind = "New Ref";
        rest.name = "Opening Balance";
        rest.amount = paise_diff(opening, sum);
        if (!bills.empty())
            note = "Ledger " + ledger + ": its opening bills come to " + dr_cr(sum) + " of its opening " +
                   dr_cr(opening) + ": a bill \"Opening Balance\" of " + dr_cr(rest.amount) + " made for the rest";
        bills.push_back(rest);
    }
    return bills;
}

// "Suspense A/c", made again at the top level when the company no longer has it.
int64_t suspense_group(TallyRun& run)
{
    // Looked up by name on each call, so a group made for one ledger serves the later ones.
    if (const Group* g = run.books.group_by_name("Suspense A/c")) return g->id;
    Group g;
    g.name = "Suspense A/c";
    g.nature = 'L';
    const int64_t id = save_group(run.books, g);
    ++run.result.groups;
    return id;
}

// Changes a copy of the stored ledger and saves it whole, so all other particulars stay. Only a
// bill-wise ledger is saved with a list of bills, which opening_bills has brought up to the new
// balance.
void change_opening(TallyRun& run, const TallyRecord& e, const Ledger& stored)
{
    Ledger l = stored;
    try {
        l.opening = opening_of(e.text("OPENINGBALANCE"));
        if (l.billwise) {
            std::string note;
            const std::vector<BillAlloc> bills = opening_bills(stored.name, e, l.opening, true, note);
            run.books.save_ledger(l, &bills);
            // Raised only after the save, so no issue speaks of a made-up bill that never reached
            // the books.
            if (!note.empty()) run.issue(note);
        } else {
            run.books.save_ledger(l);
        }
    } catch (const std::exception& ex) {
        run.issue("Ledger " + stored.name + ": opening not changed: " + ex.what());
    }
}

// Expects a name that is not empty and that the books lack; import_ledgers sees to both. Missing
// particulars are filled or left blank, and only an amount that cannot be read or a failed save
// keeps the ledger out.
void create_ledger(TallyRun& run, const TallyRecord& e, const std::string& name)
{
    Books& b = run.books;
    Ledger l;
    l.name = name;
    const std::string parent = e.text("PARENT");
    if (const Group* g = run.group_named(parent)) {
        l.grp = g->id;
    } else {
        l.grp = suspense_group(run);
        run.issue("Ledger " + name + ": group '" + parent + "' not found, put under Suspense A/c");
    }
    l.billwise = tally_yes(e.text("ISBILLWISEON"));
    const double days = std::trunc(tally_number(e.text("BILLCREDITPERIOD")));
    // Casting a double outside the range of int32_t is undefined, so anything beyond a thousand
    // million days becomes 0 first. A period of 45.9 was already cut to 45.
    l.credit_days = days > 1e9 || days < -1e9 ? 0 : static_cast<int32_t>(days);
    l.cost_centres = tally_yes(e.text("ISCOSTCENTRESON"));
    l.interest = tally_yes(e.text("ISINTERESTON"));
    l.inventory = tally_yes(e.text("AFFECTSSTOCK"));
    l.address = e.text(kAddress);
    // The ledger's own tags come first, then the older general tag, and the mailing details
    // further down only if both are empty. Address, GSTIN and registration type fall back in the
    // same way.
    l.state = e.text("LEDSTATENAME");
    if (l.state.empty()) l.state = e.text("STATENAME");
    l.gstin = e.text("PARTYGSTIN");
    if (l.gstin.empty()) l.gstin = e.text(kDetailsGstin);
    l.reg_type = e.text("GSTREGISTRATIONTYPE");
    if (l.reg_type.empty()) l.reg_type = e.text(kDetailsType);
    if (l.state.empty()) l.state = e.text(kMailState);
    if (l.address.empty()) l.address = e.text(kMailAddress);
    // The check runs on an upper-case copy, so a number in small letters can pass. It must come
    // after the fallback to the GST details, so that whichever number was taken is tested.
    if (!l.gstin.empty() && !gstin_check_ok(upper_ascii(l.gstin))) {
        run.issue("Ledger " + name + ": GSTIN " + l.gstin + " fails check digit, kept blank");
        l.gstin.clear();
    }
    l.pan = e.text("INCOMETAXNUMBER");
    l.phone = e.text("LEDGERPHONE");
    if (l.phone.empty()) l.phone = e.text("LEDGERMOBILE");
    l.email = e.text("EMAIL");
    l.tax_type = e.text("TAXTYPE");
    l.duty_head = gst_duty_head(e.text("GSTDUTYHEAD"));
    l.duty_rate = tally_number(e.text("RATEOFTAXCALCULATION"));
    // Fills in a tax type the text did not give, but only for a ledger with a duty head whose
    // group lies under Duties & Taxes. It needs l.grp, which is why the group is settled first.
    if (l.tax_type.empty() && !l.duty_head.empty() && b.group_is_under(l.grp, "Duties & Taxes")) l.tax_type = "GST";
    const std::string applicable = lower(e.text("GSTAPPLICABLE"));
    // "Not Applicable" contains "applicable" too, so the second test is needed to tell them apart.
    // Empty text gives false.
    l.gst_applicable = applicable.find("applicable") != std::string::npos && applicable.find("not") == std::string::npos;
    const std::string type = lower(e.text("TYPEOFLEDGER"));
    const std::string rounding = lower(e.text("ROUNDINGMETHOD"));
    // Either sign is enough: a ledger type that mentions rounding, or a rounding method that is
    // given and has no "not" in it. "Normal Rounding" counts; "Not Applicable" and empty text do
    // not.
    l.roundoff = type.find("round") != std::string::npos ||
                 (!rounding.empty() && rounding.find("not") == std::string::npos);
    l.bank_acno = e.text("BANKDETAILS");
    l.ifsc = e.text("IFSCODE");
    try {
        l.opening = opening_of(e.text("OPENINGBALANCE"));
        std::string note;
        // Runs for ledgers that are not bill-wise as well, though their bills are not passed to
        // the save, so a bill amount that cannot be read keeps out any new ledger.
        const std::vector<BillAlloc> bills = opening_bills(name, e, l.opening, l.billwise, note);
        b.save_ledger(l, l.billwise ? &bills : nullptr);
        ++run.result.ledgers;
        if (!note.empty()) run.issue(note);
        if (const std::vector<TallyRecord> others = e.parts(kOtherParent); !others.empty()) {
            std::string given = "'" + parent + "'";
            for (const TallyRecord& other : others) given += ", '" + other.text("PARENT") + "'";
            // The record holds only the groups after the first, hence the 1 added: a first group
            // and two others are reported as 3 groups.
            run.issue("Ledger " + name + ": " + std::to_string(others.size() + 1) + " groups given (" + given +
                      "), the first taken");
        }
    } catch (const std::exception& ex) {
        run.issue("Ledger " + name + ": " + ex.what());
    }
}

}

// Alters a copy of the stored ledger field by field, noting what differs, and saves once at the
// end. Particulars the text does not give stay as stored.
void alter_ledger(TallyRun& run, const TallyRecord& e, const Ledger& stored)
{
    Books& b = run.books;
    Ledger l = stored;
    const std::string name = stored.name;
    std::vector<std::string> changed;
    auto note = [&changed](bool differs, const char* what) {
        if (differs) changed.push_back(what);
    };
    // Presence of the tag decides whether the flag is touched, and its text only what it becomes,
    // so a tag that says no can turn a flag off.
    auto flag = [&](const char* tag, bool& field, const char* what) {
        if (!e.has(tag)) return;
        const bool v = tally_yes(e.text(tag));
        note(v != field, what);
        field = v;
    };
    // Tries the keys in order and stops at the first with text, even if that equals the stored
    // value. Empty text never clears a field.
    auto text = [&](std::initializer_list<std::string_view> keys, std::string& field, const char* what) {
        for (std::string_view key : keys)
            if (const std::string v = e.text(key); !v.empty()) {
                note(v != field, what);
                field = v;
                return;
            }
    };
    if (e.has("PARENT")) {
        const std::string parent = e.text("PARENT");
        if (const Group* g = run.group_named(parent)) {
            note(g->id != l.grp, "group");
            l.grp = g->id;
        } else {
            run.issue("Ledger " + name + ": group '" + parent + "' not found, its group left as it is");
        }
    }
    // Settled before the opening balance, because the new setting decides whether opening bills
    // are built below.
    flag("ISBILLWISEON", l.billwise, "bill-wise");
    if (e.has("BILLCREDITPERIOD")) {
        const double days = std::trunc(tally_number(e.text("BILLCREDITPERIOD")));
        const int32_t v = days > 1e9 || days < -1e9 ? 0 : static_cast<int32_t>(days);
        note(v != l.credit_days, "credit days");
        l.credit_days = v;
    }
    flag("ISCOSTCENTRESON", l.cost_centres, "cost centres");
    flag("ISINTERESTON", l.interest, "interest");
    flag("AFFECTSSTOCK", l.inventory, "inventory values");
    text({kAddress, kMailAddress}, l.address, "address");
    text({"LEDSTATENAME", "STATENAME", kMailState}, l.state, "state");
    // Goes through a local copy so that a number failing its check never enters the ledger.
    std::string gstin = l.gstin;
    text({"PARTYGSTIN", kDetailsGstin}, gstin, "GSTIN");
    if (gstin != l.gstin && !gstin_check_ok(upper_ascii(gstin))) {
        // A number that differs has just been listed as changed by the text call above, so the
        // last entry is "GSTIN" and must come off again. No other change may be noted between the
        // two.
        changed.pop_back();
        run.issue("Ledger " + name + ": GSTIN " + gstin + " fails check digit, its GSTIN left as it is");
    } else {
        l.gstin = gstin;
    }
    text({"GSTREGISTRATIONTYPE", kDetailsType}, l.reg_type, "registration type");
    text({"INCOMETAXNUMBER"}, l.pan, "PAN");
    text({"LEDGERPHONE", "LEDGERMOBILE"}, l.phone, "phone");
    text({"EMAIL"}, l.email, "e-mail");
    text({"TAXTYPE"}, l.tax_type, "tax type");
    if (const std::string head = gst_duty_head(e.text("GSTDUTYHEAD")); !head.empty()) {
        note(head != l.duty_head, "duty head");
        l.duty_head = head;
    }
    if (e.has("GSTAPPLICABLE")) {
        const std::string applicable = lower(e.text("GSTAPPLICABLE"));
        const bool v = applicable.find("applicable") != std::string::npos && applicable.find("not") == std::string::npos;
        note(v != l.gst_applicable, "GST applicable");
        l.gst_applicable = v;
    }
    text({"BANKDETAILS"}, l.bank_acno, "bank account");
    text({"IFSCODE"}, l.ifsc, "IFSC");
    try {
        std::string bills_note;
        std::vector<BillAlloc> bills;
        // Bills are read only along with an opening balance, since they are made to add up to it;
        // without one the save gets null for them.
        const bool opening = e.has("OPENINGBALANCE");
        if (opening) {
            const int64_t v = opening_of(e.text("OPENINGBALANCE"));
            note(v != l.opening, "opening balance");
            l.opening = v;
            if (l.billwise) bills = opening_bills(name, e, l.opening, true, bills_note);
        }
        b.save_ledger(l, opening && l.billwise ? &bills : nullptr);
        if (!bills_note.empty()) run.issue(bills_note);
        std::string what;
        for (const std::string& c : changed) what += (what.empty() ? "" : ", ") + c;
        // Said even when nothing differed, so each alteration the file asks for leaves a line in
        // the issues, done or not.
        run.issue("Ledger " + name + ": altered as the file asks" + (what.empty() ? ", nothing differed" : " (" + what + ")"));
    } catch (const std::exception& ex) {
        run.issue("Ledger " + name + ": the file asks to alter it: not altered: " + ex.what());
    }
}

namespace {

// Keeps under key the first text of the nodes that is not empty.
template <class F>
void keep_first(TallyRecord& r, std::string_view key, const std::vector<const XNode*>& nodes, F text_of)
{
    // If no node gives any text, the key is not added at all. As each key is searched on its own,
    // the GSTIN may come from one entry of the details and the registration type from another.
    for (const XNode* n : nodes)
        if (std::string t = text_of(*n); !t.empty()) {
            r.add(key, t);
            return;
        }
}

}

// Gathers from the node all that create_ledger, change_opening and alter_ledger read. Lists are
// reduced to the first usable text under a "#" key, while bills and further groups are kept as
// parts.
TallyRecord ledger_record(const XNode& e)
{
    TallyRecord r;
    r.keep(e, {"PARENT", "ISBILLWISEON", "BILLCREDITPERIOD", "ISCOSTCENTRESON", "ISINTERESTON", "AFFECTSSTOCK",
               "LEDSTATENAME", "STATENAME", "PARTYGSTIN", "GSTREGISTRATIONTYPE", "INCOMETAXNUMBER", "LEDGERPHONE",
               "LEDGERMOBILE", "EMAIL", "TAXTYPE", "GSTDUTYHEAD", "RATEOFTAXCALCULATION", "GSTAPPLICABLE",
               "TYPEOFLEDGER", "ROUNDINGMETHOD", "BANKDETAILS", "IFSCODE", "OPENINGBALANCE"});
    if (const std::string address = address_of(e); !address.empty()) r.add(kAddress, address);
    // A PARENT after the first that names another group: the first is taken, and said so.
    const std::vector<const XNode*> parents = e.children_named("PARENT");
    for (size_t i = 1; i < parents.size(); ++i)
        if (trim(parents[i]->text) != trim(parents[0]->text)) {
            TallyRecord other;
            other.add("PARENT", trim(parents[i]->text));
            r.add_part(kOtherParent, other);
        }
    const std::vector<const XNode*> details = e.children_named("LEDGSTREGDETAILS.LIST");
    keep_first(r, kDetailsGstin, details, [](const XNode& d) { return d.child_text("GSTIN"); });
    keep_first(r, kDetailsType, details, [](const XNode& d) { return d.child_text("GSTREGISTRATIONTYPE"); });
    const std::vector<const XNode*> mailing = e.children_named("LEDMAILINGDETAILS.LIST");
    keep_first(r, kMailState, mailing, [](const XNode& m) { return m.child_text("STATE"); });
    keep_first(r, kMailAddress, mailing, [](const XNode& m) { return address_of(m); });
    // A bill of no amount is passed over; one whose amount cannot be read is kept to fail.
    for (const XNode* b : e.children_named("BILLALLOCATIONS.LIST")) {
        const std::string amount = b->child_text("OPENINGBALANCE");
        double rupees = 0;
        // Judged after rounding to paise, so "0.004", which is 0.4 paise, counts as nothing, just
        // as "0.00" does.
        if (tally_read(amount, TallyValue::Amount, rupees) && tally_round_paise(rupees * 100.0) == 0) continue;
        TallyRecord bill;
        bill.keep(*b, {"NAME", "BILLDATE", "BILLCREDITPERIOD", "OPENINGBALANCE"});
        r.add_part(kBill, bill);
    }
    return r;
}

void import_ledgers(TallyRun& run)
{
    // The vouchers must have been gathered into the run before this point, as an empty list is
    // what marks the text as masters only.
    const bool masters_text = run.vouchers.empty();
    for (const TallyRecord& e : run.elements("LEDGER")) {
        run.at = e.at();
        const std::string name = e.name();
        if (name.empty()) continue;
        if (const Ledger* stored = run.books.ledger_by_name(name)) {
            // Reserved ledgers are left alone, except Profit & Loss A/c, whose opening balance a
            // masters text may change.
            if (stored->reserved && lower(stored->name) != "profit & loss a/c") continue;
            if (masters_text && e.has("OPENINGBALANCE")) change_opening(run, e, *stored);
            continue;
        }
        create_ledger(run, e, name);
    }
}
