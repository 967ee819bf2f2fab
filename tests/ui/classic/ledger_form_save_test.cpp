// The ledger form and its save: the save's checks in their order with their
// exact texts, what it tidies (PAN, UPI, the operator GSTIN), the opening bill
// of a bill-wise party and the mend that keeps a refused save from leaving a
// stale bill behind, the rename and "applies from" questions (each once per
// form), fields shown by the group, the GSTIN's state check, and the details
// fetched from the GST portal.
#include <gtest/gtest.h>

#include <map>

#include "app/confirm_box.h"
#include "core/bills.h"
#include "core/voucher_io.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/classic/master_form_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/gst/gstin_fetch.h"
#include "ui/classic/masters/ledger_form.h"
#include "ui/classic/masters/master_form.h"

namespace {

using test::MenusHost;
using Values = std::map<std::string, std::string>;

// Opens a new company for the ledger tests. Ledgers come either through the form, with its checks
// and questions, or straight from ledger_under, when a test needs a record to start from.
struct LedgerHost : test::MasterFormHost {
    LedgerHost()
    {
        // The group remembered from the last ledger lives outside the host. Left as it was, it
        // could preset Under from an earlier test and change the fields a new form shows.
        last_ledger_under().clear();
        open_new_company();
    }
    FormEditor* open(int64_t id = 0, const std::string& kind = "ledger") { return open_form(kind, id); }
    // The ledger must exist, as the lookup's result is dereferenced at once; a test that expects
    // none calls ledger_by_name itself.
    const Ledger& ledger(const std::string& name) { return *books().ledger_by_name(name); }
    // Saves through the books without a form and returns the new id. The group must be one the
    // company already has.
    int64_t ledger_under(const std::string& name, const std::string& group)
    {
        Ledger l;
        l.name = name;
        l.grp = books().group_by_name(group)->id;
        return books().save_ledger(l);
    }
};

// Every case must be refused with the exact text and leave no ledger named Refused in the books.
TEST(LedgerSave, ChecksInOrderWithTheirTexts)
{
    LedgerHost h;
    struct Case {
        const char* id;
        Values values;
        const char* error;
    };
    // "state before PAN" carries two faults and expects the state's text, which fixes the order of
    // those two checks. The PAN cases miss the pattern in different ways: one has ten characters
    // in the wrong mix, the other has nine. The check digit case differs from the valid
    // 08AAPFU0939F1ZV in its last character alone.
    const Case cases[] = {
        {"under", {{"under", ""}}, "Select Under (group)"},
        {"state", {{"under", "Sundry Debtors"}, {"state", "Delhi"}, {"gstin", "08AAPFU0939F1ZV"}},
         "GSTIN 08... is of Rajasthan, but the state is Delhi - correct the GSTIN or the state"},
        {"state before PAN",
         {{"under", "Sundry Debtors"}, {"state", "Delhi"}, {"gstin", "08AAPFU0939F1ZV"}, {"pan", "x"}},
         "GSTIN 08... is of Rajasthan, but the state is Delhi - correct the GSTIN or the state"},
        {"pan 4+4+2", {{"under", "Sundry Debtors"}, {"pan", "ABCD1234EF"}},
         "PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)"},
        {"pan 9", {{"under", "Sundry Debtors"}, {"pan", "ABCDE123F"}},
         "PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)"},
        {"phone", {{"under", "Sundry Debtors"}, {"phone", "98765"}}, "Phone / mobile should have 10 digits (98765)"},
        {"eco", {{"under", "Sales Accounts"}, {"eco", "27AAPFU0939F1ZX"}},
         "E-commerce operator GSTIN is invalid (check digit mismatch)"},
        {"depreciation", {{"under", "Fixed Assets"}, {"dep", "Yes"}, {"depr", ""}},
         "Enter the depreciation rate % (or set Activate depreciation = No)"},
        {"check digit", {{"under", "Sundry Debtors"}, {"gstin", "08AAPFU0939F1ZX"}},
         "GSTIN '08AAPFU0939F1ZX' is invalid (check digit mismatch)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new form for each case, dropped by the pop at the end, so one case's values can't
        // cause the next one's refusal.
        FormEditor* f = h.open();
        ASSERT_NE(f, nullptr);
        f->values["name"] = "Refused";
        for (const auto& [k, v] : c.values) f->values[k] = v;
        EXPECT_EQ(LedgerHost::save(*f), c.error);
        EXPECT_EQ(h.books().ledger_by_name("Refused"), nullptr);
        h.app.pop();
    }
}

// These saves all succeed, and what is compared is the stored ledger, not the form's text. So each
// case shows what the save changed or dropped on its way to the books.
TEST(LedgerSave, TidiedValues)
{
    LedgerHost h;
    struct Case {
        const char* name;
        Values values;
        // Picks the stored member to compare as text, so one loop serves cases about different
        // members.
        std::function<std::string(const Ledger&)> field;
        const char* stored;
    };
    // Some values don't apply to the group or registration chosen, and they are dropped, not
    // refused. "not a gstin" under Indirect Expenses is stored blank. An Unregistered party in
    // Delhi with a Rajasthan GSTIN saves without it, though the same pair is refused in the checks
    // above. A bill-wise Yes on an expense ledger is stored as off.
    const Case cases[] = {
        {"Pan", {{"under", "Sundry Debtors"}, {"pan", "abcde 1234 f"}}, [](const Ledger& l) { return l.pan; },
         "ABCDE1234F"},
        {"Upi", {{"under", "Sundry Debtors"}, {"upi", "Ram@OKAxis, ram2@ybl"}}, [](const Ledger& l) { return l.upi; },
         "ram@okaxis,ram2@ybl"},
        // the operator GSTIN is stored trimmed and in capitals
        {"Eco", {{"under", "Sales Accounts"}, {"eco", " 27aapfu0939f1zv "}},
         [](const Ledger& l) { return l.eco_gstin; }, "27AAPFU0939F1ZV"},
        {"Eco elsewhere", {{"under", "Indirect Expenses"}, {"eco", "not a gstin"}},
         [](const Ledger& l) { return l.eco_gstin; }, ""},
        {"Unregistered", {{"under", "Sundry Debtors"}, {"state", "Delhi"}, {"regtype", "Unregistered"},
                          {"gstin", "08AAPFU0939F1ZV"}},
         [](const Ledger& l) { return l.gstin; }, ""},
        {"Billwise off", {{"under", "Indirect Expenses"}, {"billwise", "Yes"}, {"open", "100"}},
         [](const Ledger& l) { return std::string(l.billwise ? "on" : "off"); }, "off"},
        {"Credit balance", {{"under", "Sundry Debtors"}, {"open", "2,000"}, {"side", "Cr"}},
         [](const Ledger& l) { return std::to_string(l.opening) + " " + std::to_string(l.grp); }, ""},
    };
    const int64_t creditors = h.books().group_by_name("Sundry Creditors")->id;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor* f = h.open();
        f->values["name"] = c.name;
        for (const auto& [k, v] : c.values) f->values[k] = v;
        ASSERT_EQ(LedgerHost::save(*f), "");
        const Ledger& l = h.ledger(c.name);
        // The expected text holds a group id known only at run time, so it is built here and the
        // case's own text stays blank. An opening of 2,000 Cr is stored as -200000, in hundredths
        // with credit negative, and the ledger typed under Sundry Debtors lands under Sundry
        // Creditors.
        if (std::string(c.name) == "Credit balance") {
            EXPECT_EQ(c.field(l), "-200000 " + std::to_string(creditors));  // parties go by their balance
        } else {
            EXPECT_EQ(c.field(l), c.stored);
        }
        h.app.pop();  // the next creation form
    }
}

// A bill-wise party saved with an opening balance gets one bill for the whole of it: 5,000.00 Dr
// becomes a New Ref named Opening of 500000 hundredths, with debit positive.
TEST(LedgerSave, OpeningBillOfABillWiseParty)
{
    LedgerHost h;
    FormEditor* f = h.open();
    f->values["name"] = "Alpha Traders";
    f->values["under"] = "Sundry Debtors";
    f->values["billwise"] = "Yes";
    f->values["open"] = "5,000.00";
    f->values["side"] = "Dr";
    ASSERT_EQ(LedgerHost::save(*f), "");
    const std::vector<BillAlloc> bills = opening_bills(h.books(), h.ledger("Alpha Traders").id);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].name, "Opening");
    EXPECT_EQ(bills[0].kind, "New Ref");
    EXPECT_EQ(bills[0].amount, 500000);
    EXPECT_TRUE(h.ledger("Alpha Traders").billwise);
}

// A refused save leaves no "Opening" bill behind: retried with another opening,
// the ledger is saved with that opening.
TEST(LedgerSave, RefusedSaveLeavesNoStaleBill)
{
    struct Case {
        const char* name;
        const char* key;
        const char* bad;
        const char* good;
    };
    // The two refusals come at different points. The bad PAN is caught by the form's own checks,
    // while the bad check digit is found by the books once the bill exists, so that bill has to be
    // taken back.
    const Case cases[] = {
        {"PAN", "pan", "abc", "ABCDE1234F"},
        {"Check digit", "gstin", "08AAPFU0939F1ZX", "08AAPFU0939F1ZV"},  // refused by the books, after the bill
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases save a ledger named Beta, so each needs a company of its own.
        LedgerHost h;
        FormEditor* f = h.open();
        f->values["name"] = "Beta";
        f->values["under"] = "Sundry Debtors";
        f->values["billwise"] = "Yes";
        f->values["open"] = "5,000.00";
        f->values["side"] = "Dr";
        f->values[c.key] = c.bad;
        EXPECT_NE(LedgerHost::save(*f), "");
        f->values[c.key] = c.good;
        // The opening changes between the two tries so that a leftover can be told apart: a bill
        // from the refused save would still read 500000, or stand as a second bill beside the new
        // one.
        f->values["open"] = "6,000.00";
        ASSERT_EQ(LedgerHost::save(*f), "");
        const std::vector<BillAlloc> bills = opening_bills(h.books(), h.ledger("Beta").id);
        ASSERT_EQ(bills.size(), 1u);
        EXPECT_EQ(bills[0].amount, 600000);
        EXPECT_EQ(h.ledger("Beta").opening, 600000);
    }
}

// The answer to the rename question is remembered by the form, not by the ledger: a second save of
// the same form doesn't ask, while a newly opened form does.
TEST(LedgerSave, RenameAskedOncePerForm)
{
    LedgerHost h;
    const int64_t a = h.ledger_under("A", "Sundry Debtors");
    const int64_t cash = h.books().ledger_by_name("Cash")->id;
    // Three balanced vouchers, 10000 against -10000, give the question its count of 3.
    for (int day : {20260402, 20260403, 20260404}) {
        Voucher v = kit::voucher(h.books(), "Journal", day, {kit::line_of(a, 10000), kit::line_of(cash, -10000)});
        save_voucher(h.books(), v);
    }
    FormEditor* f = h.open(a);
    f->values["name"] = "B";
    f->values["gstin"] = "08AAPFU0939F1ZX";  // the books refuse it after the question
    // The blank result means here that nothing was thrown, not that the ledger was saved. The
    // accept action has put its question on top and returned; the save goes on from the answer.
    EXPECT_EQ(LedgerHost::save(*f), "");
    EXPECT_EQ(h.top_title(), "Rename 'A' to 'B' in all 3 voucher(s)?");
    h.key(test::ch(u'y'));
    // After the yes the question is gone and the form is back on top. The refusal now comes
    // outside the accept call, so it is read from error_text and not from save's result.
    EXPECT_EQ(h.app.top(), f);
    EXPECT_EQ(f->error_text, "GSTIN '08AAPFU0939F1ZX' is invalid (check digit mismatch)");
    f->values["gstin"] = "08AAPFU0939F1ZV";
    EXPECT_EQ(LedgerHost::save(*f), "");  // not asked again
    EXPECT_EQ(h.books().ledger_by_id(a)->name, "B");

    // A change of letter case alone asks nothing; "No" saves nothing.
    f = h.open(a);
    f->values["name"] = "b";
    EXPECT_EQ(LedgerHost::save(*f), "");
    EXPECT_EQ(h.books().ledger_by_id(a)->name, "b");
    f = h.open(a);
    f->values["name"] = "C";
    // The result isn't looked at, since the question is still open at this point. Answering n
    // brings the form back with the ledger still named b.
    LedgerHost::save(*f);
    h.key(test::ch(u'n'));
    EXPECT_EQ(h.app.top(), f);
    EXPECT_EQ(h.books().ledger_by_id(a)->name, "b");
}

// Changing the rate of a ledger in use adds a dated entry to its history. The current rate follows
// that entry only once its date has come.
TEST(LedgerSave, GstRateChangeAppliesFromADate)
{
    struct Case {
        int32_t today;
        double rate_now;
    };
    // Both runs answer 1 April 2026. With today at 15 April the new rate is in force and gst_rate
    // reads 18; with today at 31 March it lies ahead, so gst_rate stays 12 although the history
    // already holds both.
    for (const Case& c : {Case{20260415, 18}, Case{20260331, 12}}) {
        SCOPED_TRACE(c.today);
        LedgerHost h;
        h.books().today = c.today;
        Ledger l;
        l.name = "Consulting Fees";
        l.grp = h.books().group_by_name("Indirect Expenses")->id;
        l.gst_applicable = true;
        l.gst_rate = 12;
        l.hsn = "9983";
        const int64_t id = h.books().save_ledger(l);

        FormEditor* f = h.open(id);
        f->values["gstrate"] = "18";
        EXPECT_EQ(LedgerHost::save(*f), "");
        auto* q = h.top_as<FormEditor>();
        // A different form on top means the question was opened; the ledger form waits below it.
        ASSERT_NE(q, f);
        // The cells are filled by the layout, so it must run before the label can be read.
        q->relayout();
        EXPECT_EQ(q->cells.at(0).label, "New GST rate applies from");
        q->values["d"] = "1-4-26";
        q->on_accept(*q);
        const Ledger* saved = h.books().ledger_by_id(id);
        // Entries are split by ";" and hold start date, rate, HSN, registration and GSTIN. The old
        // rate is kept from date 0, and the typed 1-4-26 becomes 20260401.
        EXPECT_EQ(saved->gst_hist, "0|12|9983||;20260401|18|9983|Regular|");
        EXPECT_EQ(saved->gst_rate, c.rate_now);
    }
}

// The date answered must outlive a refusal that follows it, or the user would be asked again for
// the same change.
TEST(LedgerSave, ApplicableAskedOnceAfterARefusal)
{
    LedgerHost h;
    Ledger l;
    l.name = "Fees";
    l.grp = h.books().group_by_name("Indirect Expenses")->id;
    l.gst_rate = 12;
    const int64_t id = h.books().save_ledger(l);
    // Takes the name that the form will try, so that the books refuse the save after the date has
    // been given.
    h.ledger_under("Taken", "Indirect Expenses");
    FormEditor* f = h.open(id);
    f->values["gstrate"] = "5";
    f->values["name"] = "Taken";  // the books refuse the name after the question
    LedgerHost::save(*f);
    auto* q = h.top_as<FormEditor>();
    q->values["d"] = "1-5-26";
    q->on_accept(*q);
    // Accepting the question carries on with the ledger's save, and its refusal appears on the
    // ledger form below.
    EXPECT_EQ(f->error_text, "Name 'Taken' already exists");
    f->values["name"] = "Fees";
    EXPECT_EQ(LedgerHost::save(*f), "");
    EXPECT_EQ(h.app.top() == f, false);
    // The history starts at 1 May 2026, the date given before the refusal, which shows that the
    // second save reused it. This ledger has no HSN, so that part stays blank.
    EXPECT_EQ(h.books().ledger_by_id(id)->gst_hist, "0|12|||;20260501|5||Regular|");
}

// Writing to values directly doesn't run the form's change action, so on_change is called by hand
// wherever a value should follow from another. The layout is worked out afresh by every call of
// shown.
TEST(LedgerForm, FieldsFollowTheGroup)
{
    LedgerHost h;
    FormEditor* f = h.open();
    EXPECT_EQ(f->title(), "Ledger Creation");
    EXPECT_EQ(LedgerHost::shown(*f), "name,alias,under,open");
    // The side has a meaning only beside an amount, so it appears once an opening is filled in.
    f->values["open"] = "100";
    EXPECT_EQ(LedgerHost::shown(*f), "name,alias,under,open,side");

    f->values["under"] = "Sales Accounts";
    f->on_change(*f, "under");
    EXPECT_EQ(f->values["inventory"], "Yes");
    // Sales Accounts hides the opening, yet the 100 typed stays in the form's values: under
    // Indirect Expenses below, both the opening and its side are back.
    EXPECT_EQ(LedgerHost::shown(*f), "name,alias,under,inventory,gstapp,eco");
    f->values["under"] = "Indirect Expenses";
    f->on_change(*f, "under");
    EXPECT_EQ(f->values["inventory"], "Yes");
    EXPECT_EQ(LedgerHost::shown(*f), "name,alias,under,roundoff,gstapp,open,side");

    // The side follows the group only while no opening was typed.
    f->values["open"] = "";
    f->values["under"] = "Capital Account";
    f->on_change(*f, "under");
    EXPECT_EQ(f->values["side"], "Cr");
    // With an opening present the side is taken as the user's own choice, so moving to
    // Cash-in-Hand leaves it at Cr.
    f->values["open"] = "5";
    f->values["under"] = "Cash-in-Hand";
    f->on_change(*f, "under");
    EXPECT_EQ(f->values["side"], "Cr");

    f->values["under"] = "Duties & Taxes";
    f->values["name"] = "CGST and SGST Payable";
    f->on_change(*f, "name");
    // The name holds both CGST and SGST; CGST is the one taken.
    EXPECT_EQ(f->values["duty"], "CGST");
    f->values["taxtype"] = "TDS";
    EXPECT_EQ(LedgerHost::shown(*f), "name,alias,under,taxtype,dutyrate,open,side");

    // A pay head: its two fields, no F12 options.
    h.app.pop();
    FormEditor* p = h.open(0, "payhead");
    EXPECT_EQ(p->title(), "Pay Head Creation");
    EXPECT_EQ(p->values["under"], "Indirect Expenses");
    EXPECT_EQ(LedgerHost::shown(*p), "name,alias,under,ptype,calc,roundoff,gstapp,open");
    EXPECT_TRUE(p->opts.empty());
    // With cost centres on, they are offered except to parties, duties, cash and bank.
    h.app.pop();
    // The switch is set before the form is opened again, and the new form then offers the cost
    // centre field.
    h.books().meta_set("f_costcentre", "1");
    f = h.open();
    EXPECT_EQ(LedgerHost::shown(*f), "name,alias,under,cc,open");
    f->values["under"] = "Sundry Debtors";
    EXPECT_EQ(LedgerHost::shown(*f).find(",cc,"), std::string::npos);
}

// Typing a GSTIN that disagrees with the state is refused at the field. One that agrees is taken,
// and it can fill in a blank state.
TEST(LedgerForm, GstinAgainstState)
{
    LedgerHost h;
    FormEditor* f = h.open();
    f->values["under"] = "Sundry Debtors";
    f->values["state"] = "Gujarat";
    // The GSTIN field belongs to party groups, so the layout must follow the change of group
    // before the field can be focused.
    f->relayout();
    f->focus("gstin");
    for (char16_t c : std::u16string(u"08aapfu0939f1zv")) h.key(test::ch(c));
    h.key(test::vk(VK_RETURN));
    EXPECT_EQ(f->error_text, "GSTIN 08... is of Rajasthan, but the state is Gujarat - check the GSTIN or change the state first");
    // A refused entry never reaches the form's values, so a later save can't pick it up.
    EXPECT_EQ(f->values["gstin"], "");

    struct Case {
        const char* state;
        const char* gstin;
        const char* state_after;
    };
    // No conflict arises in these cases. State names compare without regard to case, and the
    // user's spelling is kept. A blank state is filled from the code, 08 giving Rajasthan, but
    // stays blank for a code the table lacks. "0" is too short to name a state and leaves Gujarat
    // alone.
    const Case taken[] = {
        {"rajasthan", "08AAPFU0939F1ZV", "rajasthan"},
        {"", "08AAPFU0939F1ZV", "Rajasthan"},
        {"", "18AAPFU0939F1ZV", ""},  // 18 is no row of the form's own table
        {"Gujarat", "0", "Gujarat"},
    };
    for (const Case& c : taken) {
        SCOPED_TRACE(c.gstin);
        EXPECT_EQ(gstin_state_conflict(c.gstin, c.state), "");
        f->values["state"] = c.state;
        f->values["gstin"] = c.gstin;
        f->on_change(*f, "gstin");
        EXPECT_EQ(f->values["state"], c.state_after);
    }
}

// Pressing Enter through every field accepts whatever each one offers. If a list offered another
// group as its default, the supplier would move without anyone choosing it.
TEST(LedgerForm, CreditorKeepsItsGroupThroughEveryField)
{
    LedgerHost h;
    const int64_t id = h.ledger_under("Supplier One", "Sundry Creditors");
    FormEditor* f = h.open(id);
    EXPECT_EQ(f->values["under"], "Sundry Creditors");
    // The limit of 40 ends the loop even if the form never closes, so a fault shows as a failed
    // check and not as a hang.
    for (int i = 0; i < 40 && h.app.top() == f; ++i) h.key(test::vk(VK_RETURN));
    if (h.top_title() == "Accept?") h.key(test::ch(u'y'));
    EXPECT_NE(h.app.top(), f);
    EXPECT_EQ(h.books().ledger_by_id(id)->grp, h.books().group_by_name("Sundry Creditors")->id);
}

// Sample details in which the district repeats the city in other letter case, so that the address
// can be seen to name Jaipur once.
GstinDetails portal()
{
    GstinDetails d;
    d.gstin = "08AAPFU0939F1ZV";
    d.legal_name = "ALPHA TRADERS PRIVATE LIMITED";
    d.trade_name = "Alpha Traders";
    d.taxpayer_type = "Composition";
    d.address = "12, MI Road";
    d.city = "Jaipur";
    d.district = "jaipur";
    d.state = "Rajasthan";
    d.pin = "302001";
    return d;
}

// The PAN is cut out of the GSTIN, characters 3 to 12: 08 AAPFU0939F 1ZV gives AAPFU0939F.
TEST(LedgerPortal, PortalValues)
{
    const auto p = portal_values(portal());
    EXPECT_EQ(p.at("name"), "Alpha Traders");
    EXPECT_EQ(p.at("pan"), "AAPFU0939F");
    EXPECT_EQ(p.at("address"), "12, MI Road, Jaipur - 302001");
    EXPECT_EQ(p.at("regtype"), "Composition");
    // With parts missing, the address starts at the city and the legal name stands in for the
    // trade name. Eleven characters of GSTIN can't hold the whole PAN, so that comes back blank,
    // not cut short.
    GstinDetails d = portal();
    d.address = "";
    d.trade_name = "";
    d.gstin = "08AAPFU0939";
    const auto q = portal_values(d);
    EXPECT_EQ(q.at("address"), "Jaipur - 302001");
    EXPECT_EQ(q.at("name"), "ALPHA TRADERS PRIVATE LIMITED");
    EXPECT_EQ(q.at("pan"), "");
}

// Details that contradict nothing on the form are filled in at once. When something differs, the
// user sees both versions first and decides.
TEST(LedgerPortal, TakenAtOnceOrCompared)
{
    LedgerHost h;
    FormEditor* f = h.open();
    f->values["under"] = "Sundry Debtors";
    // Spaces around the name and its letter case don't count as a difference, and a blank state
    // has nothing to lose, so no comparison opens.
    f->values["name"] = " alpha traders ";
    f->values["state"] = "";
    apply_portal_details(h.app, *f, portal());
    EXPECT_EQ(h.app.top(), f);
    EXPECT_EQ(f->values["name"], "Alpha Traders");
    EXPECT_EQ(f->values["state"], "Rajasthan");
    EXPECT_EQ(f->values["gstin"], "08AAPFU0939F1ZV");
    EXPECT_EQ(f->values["regtype"], "Composition");
    EXPECT_EQ(f->focused_id, "name");

    // Another state: the comparison form, whose corrected values are taken.
    f->values["state"] = "Gujarat";
    f->values["pan"] = "ABCDE1234F";
    f->values["address"] = "";
    apply_portal_details(h.app, *f, portal());
    auto* c = h.top_as<FormEditor>();
    ASSERT_NE(c, f);
    EXPECT_EQ(c->title(), "Details: now and from the GST portal");
    // The comparison form holds each detail twice, under was_ and new_. The new_ values are what
    // its accept action copies to the ledger form, so editing one there changes what is taken.
    EXPECT_EQ(c->values["was_state"], "Gujarat");
    EXPECT_EQ(c->values["new_state"], "Rajasthan");
    EXPECT_EQ(c->values["was_address"], "(blank)");
    c->values["new_pan"] = "";  // keeps the ledger's PAN
    c->on_accept(*c);
    EXPECT_EQ(h.app.top(), f);
    EXPECT_EQ(f->values["state"], "Rajasthan");
    EXPECT_EQ(f->values["pan"], "ABCDE1234F");
    EXPECT_EQ(h.app.status_line.text, "Details taken from the GST portal");

    // The save checks what the portal brought all the same.
    f->values["state"] = "Delhi";
    EXPECT_EQ(LedgerHost::save(*f), "GSTIN 08... is of Rajasthan, but the state is Delhi - correct the GSTIN or the state");
}

}

namespace {

// A party's first GSTIN fills the history entries that lack a GSTIN and a
// registration, and asks nothing.
TEST(LedgerSave, FirstGstinFillsTheHistory)
{
    LedgerHost h;
    Ledger l;
    l.name = "Party X";
    l.grp = h.books().group_by_name("Sundry Debtors")->id;
    // One entry has a blank registration and the other says Unregistered; both count as lacking
    // one.
    l.gst_hist = "0|12|9983||;20260401|18|9983|Unregistered|";
    const int64_t id = h.books().save_ledger(l);
    FormEditor* f = h.open(id);
    f->values["state"] = "Rajasthan";
    f->values["gstin"] = "08AAPFU0939F1ZV";
    EXPECT_EQ(LedgerHost::save(*f), "");
    EXPECT_NE(h.app.top(), f);
    // The history is complete after a single save with no answer given, so no question stood in
    // the way. Dates, rates and HSN are unchanged; both entries gain Regular and the GSTIN.
    EXPECT_EQ(h.books().ledger_by_id(id)->gst_hist,
              "0|12|9983|Regular|08AAPFU0939F1ZV;20260401|18|9983|Regular|08AAPFU0939F1ZV");
}

// Alt+L away from a party group first asks whose GSTIN it is and moves the
// ledger there, then opens the portal lookup over the form.
TEST(LedgerForm, FetchAsksWhoseGstinFirst)
{
    LedgerHost h;
    h.app.gst_portal = "http://127.0.0.1:9/services/";  // nothing listens there: no real portal is asked
    FormEditor* f = h.open();
    f->values["under"] = "Indirect Expenses";
    EXPECT_EQ(f->keys.size(), 1u);  // Alt+L only: Alt+W is for alterations
    h.key(test::vk('L', false, true));
    EXPECT_EQ(h.top_title(), "The GSTIN is of");
    h.keys("{DOWN}{ENTER}");  // Sundry Creditors (supplier)
    EXPECT_EQ(h.top_title(), "Fetch Details Using GSTIN/UIN");
    h.app.pop();
    // Leaving the lookup without fetching anything doesn't undo the move: the form stays under the
    // group chosen, with the creditor's side.
    EXPECT_EQ(h.app.top(), f);
    EXPECT_EQ(f->values["under"], "Sundry Creditors");
    EXPECT_EQ(f->values["side"], "Cr");

    FormEditor* g = h.open(h.ledger_under("Old", "Sundry Debtors"));
    ASSERT_EQ(g->keys.size(), 2u);
    EXPECT_EQ(g->keys[1].key_label, "Alt+W");
    EXPECT_TRUE(static_cast<bool>(g->on_delete));
    // The Profit & Loss ledger opens like others but offers no delete action, and Primary stands
    // as its group.
    FormEditor* pl = h.open(h.books().ledger_by_name("Profit & Loss A/c")->id);
    EXPECT_FALSE(static_cast<bool>(pl->on_delete));
    EXPECT_EQ(pl->values["under"], "Primary");
}

}

namespace {

// A role that may not manage masters sees a party's PAN, bank and UPI
// particulars masked in the ledger's display; a manager sees them plainly.
TEST(LedgerForm, PrivateParticularsMaskedForViewers)
{
    LedgerHost h;
    Ledger l;
    l.name = "Ram Stores";
    l.grp = h.books().group_by_name("Sundry Debtors")->id;
    l.pan = "ABCDE1234F";
    l.bank_acno = "123456789";
    h.books().save_ledger(l);
    // Lists the masked cells of the form on top, in layout order. The layout runs first because
    // the cells come from it.
    auto masked = [&] {
        auto* f = h.top_as<FormEditor>();
        f->relayout();
        std::string s;
        for (const Cell& c : f->cells)
            if (c.masked) s += (s.empty() ? "" : ",") + c.id;
        return s;
    };
    open_master_by_name(h.app, "ledger", "Ram Stores");
    EXPECT_EQ(masked(), "");
    h.app.pop();
    h.app.company.login_role = "viewer";
    ASSERT_FALSE(h.app.can("manage_masters"));
    open_master_by_name(h.app, "ledger", "Ram Stores");
    EXPECT_EQ(h.top_title(), "Ledger Display");
    // UPI and IFSC are masked as well though this ledger has neither, so masking goes by field and
    // not by whether a value is stored.
    EXPECT_EQ(masked(), "upi,pan,acno,ifsc");
}

}
