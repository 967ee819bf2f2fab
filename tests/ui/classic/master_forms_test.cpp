// The Classic master forms: the name check by kind, dispatch and titles, the
// F12 options and GST hiding, the group, stock group, cost centre, employee,
// unit, godown and category forms with their saves, what follows a save, the
// display variant, opening a master by name and the delete refusals.
#include <gtest/gtest.h>

#include "app/confirm_box.h"
#include "core/save_masters.h"
#include "tests/ui/classic/master_form_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/key_help.h"
#include "ui/classic/masters/master_form.h"
#include "ui/classic/masters/name_check.h"
#include "ui/classic/masters/pick_sources.h"

namespace {

using test::MenusHost;
using test::vk;

// A company open on the Gateway, with a few masters of each kind.
struct FormsHost : test::MasterFormHost {
    // Sets up one ledger with an alias, one godown and one employee. The name checks, alterations
    // and masking tests below rely on these exact names and values.
    FormsHost()
    {
        open_new_company();
        Books& b = books();
        Ledger ram;
        ram.name = "Ram Stores";
        ram.alias = "RS";
        ram.grp = b.group_by_name("Sundry Debtors")->id;
        ram_id = b.save_ledger(ram);
        Godown store;
        store.name = "Main Store";
        save_godown(b, store);
        CostCentre asha;
        asha.name = "Asha";
        asha.employee = true;
        asha.dob = 19850815;
        asha.pan = "ABCDE1234F";
        asha_id = save_cost_centre(b, asha);
    }
    // Passes a done callback on to the form. Without one, a creation is followed by the next blank
    // form; with one, the callback gets the saved name instead.
    FormEditor* open(const std::string& kind, int64_t id = 0, NameDone done = nullptr, const std::string& name = "")
    {
        return open_form(kind, id, std::move(done), name);
    }
    int64_t ram_id = 0;
    int64_t asha_id = 0;
};

// The check returns a message when the name is taken and a blank when it is free. The id leaves
// the record being altered out of the comparison, so a master never clashes with itself.
TEST(NameInUse, ByKind)
{
    FormsHost h;
    const Books& b = h.books();
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    struct Case {
        const char* kind;
        int64_t id;
        const char* name;
        // The name the record had before the alteration. A typed name that matches it passes,
        // whoever else uses it.
        const char* former;
        std::string message;
    };
    // Names are compared by letters and digits alone, without case: "sundry-debtors" meets Sundry
    // Debtors and "r.s." meets the alias RS. The message quotes what was typed, less outer spaces.
    // Ledgers and groups share one set of names, so each is checked against the other, while a
    // stock group or a godown may repeat a group's or ledger's name.
    const Case cases[] = {
        {"ledger", 0, "sundry-debtors", "", "'sundry-debtors' is already used: Sundry Debtors. Type another name."},
        {"payhead", 0, " Sundry Debtors ", "", "'Sundry Debtors' is already used: Sundry Debtors. Type another name."},
        {"ledger", 0, "r.s.", "", "'r.s.' is already used: Ram Stores (alias RS). Type another name."},
        {"ledger", h.ram_id, "Ram Stores", "", ""},             // its own name
        {"ledger", h.ram_id, "RS", "", ""},                     // its own alias
        {"group", 0, "ram stores", "", "'ram stores' is already used: Ram Stores. Type another name."},
        {"group", 0, "RS", "", ""},                             // ledger aliases do not count for groups
        {"group", debtors, "Sundry Debtors", "", ""},
        {"group", debtors, "Cash", "Sundry Debtors", "'Cash' is already used: Cash. Type another name."},
        {"ledger", 0, "Sundry Debtors", "sundry debtors", ""},  // unchanged name never refused
        {"godown", 0, "Cash", "", ""},                          // only godowns are scanned
        {"godown", 0, "main-store", "", "'main-store' is already used: Main Store. Type another name."},
        {"unit", 0, "nos", "", "'nos' is already used: Nos. Type another name."},
        {"cc", 0, "ASHA", "", "'ASHA' is already used: Asha. Type another name."},
        {"employee", h.asha_id, "Asha", "", ""},
        {"sgroup", 0, "Sundry Debtors", "", ""},
        {"vtype", 0, "sales", "", "'sales' is already used: Sales. Type another name."},
        {"budget", 0, "Cash", "", ""},
        {"ledger", 0, " - ", "", ""},                           // no letters or digits: nothing to compare
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.name);
        EXPECT_EQ(name_in_use(b, c.kind, c.id, c.name, c.former), c.message);
    }
}

// The alias goes through the same comparison, with two differences: it may equal the name on its
// own form, and being unchanged doesn't excuse it.
TEST(NameInUse, AliasFieldCheck)
{
    FormsHost h;
    FormEditor* f = h.open("ledger");
    ASSERT_NE(f, nullptr);
    f->values["name"] = "Shyam Traders";
    const Books& b = h.books();
    // An alias equal to the form's own name passes; another ledger's alias does not.
    EXPECT_EQ(check_master_name(b, "ledger", 0, "", "alias", *f, "shyam-traders"), "");
    EXPECT_EQ(check_master_name(b, "ledger", 0, "", "alias", *f, "rs"),
              "'rs' is already used: Ram Stores (alias RS). Type another name.");
    // An unchanged alias that another master took meanwhile is refused; an unchanged name is not.
    EXPECT_EQ(check_master_name(b, "ledger", 0, "Cash", "alias", *f, "Cash"),
              "'Cash' is already used: Cash. Type another name.");
    EXPECT_EQ(check_master_name(b, "ledger", 0, "Cash", "name", *f, "Cash"), "");
    // Nothing but spaces means no alias, and that is allowed.
    EXPECT_EQ(check_master_name(b, "ledger", 0, "", "alias", *f, "  "), "");
}

// A refused name is not put in the form's values, and the focus stays on the field for another
// try.
TEST(MasterForm, NameFieldRefusesATakenName)
{
    FormsHost h;
    FormEditor* f = h.open("group", 0, nullptr, "");
    h.keys("sundry-debtors{ENTER}");
    EXPECT_EQ(f->error_text, "'sundry-debtors' is already used: Sundry Debtors. Type another name.");
    EXPECT_EQ(f->values["name"], "");
    EXPECT_EQ(f->focused_id, "name");
}

// The kind word picks the form, and the id decides between creation, at 0, and alteration. Asha's
// one record opens as Employee or as Cost Centre, depending on the word used.
TEST(MasterForm, DispatchTitlesAndDeleteActions)
{
    FormsHost h;
    Books& b = h.books();
    struct Case {
        const char* kind;
        int64_t id;
        const char* title;
    };
    const Case cases[] = {
        {"group", 0, "Group Creation"},
        {"group", b.group_by_name("Sundry Debtors")->id, "Group Alteration"},
        {"ledger", 0, "Ledger Creation"},
        {"payhead", 0, "Pay Head Creation"},
        {"ledger", h.ram_id, "Ledger Alteration"},
        {"vtype", b.vtype_by_name("Sales")->id, "Voucher Type Alteration"},
        {"unit", 0, "Unit Creation"},
        {"sgroup", 0, "Stock Group Creation"},
        {"godown", b.godown_by_name("Main Store")->id, "Godown Alteration"},
        {"category", 0, "Stock Category Creation"},
        {"item", 0, "Stock Item Creation"},
        {"cc", 0, "Cost Centre Creation"},
        {"employee", h.asha_id, "Employee Alteration"},
        {"cc", h.asha_id, "Cost Centre Alteration"},
        {"budget", 0, "Budget Creation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The form is examined without being pushed, so it is owned here and destroyed at the end
        // of each round.
        std::unique_ptr<Screen> s = make_master_form(h.app, c.kind, c.id, nullptr, "");
        auto* f = dynamic_cast<FormEditor*>(s.get());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->title(), c.title);
        // A record that doesn't exist yet can't be deleted, so creation forms carry no delete
        // action.
        EXPECT_EQ(bool(f->on_delete), c.id != 0);
        EXPECT_TRUE(bool(f->on_accept));
    }
    // A kind word outside the twelve gives the key help.
    std::unique_ptr<Screen> other = make_master_form(h.app, "Ledger", 0, nullptr, "");
    // The words are matched with their letter case: "Ledger" is not "ledger".
    EXPECT_NE(dynamic_cast<Help*>(other.get()), nullptr);
}

// Kinds without F12 options give a blank prefix as well, so they have no place to store a setting.
TEST(MasterForm, OptionsByKind)
{
    FormsHost h;
    struct Case {
        const char* kind;
        size_t options;
        const char* prefix;
    };
    const Case cases[] = {
        {"ledger", 10, "master.ledger"}, {"payhead", 0, ""}, {"group", 3, "master.group"}, {"item", 11, "master.item"},
        {"sgroup", 0, ""},               {"cc", 0, ""},      {"employee", 0, ""},          {"unit", 0, ""},
        {"godown", 0, ""},               {"vtype", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<Screen> s = make_master_form(h.app, c.kind, 0, nullptr, "");
        EXPECT_EQ(s->options().size(), c.options);
        EXPECT_EQ(s->options_prefix(), c.prefix);
    }
    // Held as a copy, because the form that supplied the options is destroyed at the end of this
    // statement.
    const auto ledger = make_master_form(h.app, "ledger", 0, nullptr, "")->options();
    // The stored setting is named from the prefix and this key: master.ledger and mailing make
    // cfg.master.ledger.mailing, which the gate tests below write.
    EXPECT_EQ(ledger[1].key, "mailing");
    EXPECT_EQ(ledger[1].label, "Show mailing details");
    EXPECT_EQ(ledger[1].def, "Yes");
    EXPECT_TRUE(ledger[1].choices.empty());
}

// A form with the ledger's gated keys, one of them with a show-if of its own.
std::unique_ptr<FormEditor> gated_ledger_form(bool* party)
{
    auto f = std::make_unique<FormEditor>();
    for (const char* key : {"name", "alias", "address", "state", "phone", "email", "regtype", "gstin", "pan", "upi"})
        f->add(key, key, CELL_TEXT, 0);
    // The address gets a rule of its own, to show how it combines with a gate. It reads the
    // caller's flag through the pointer, so the flag must outlive the form and a change takes
    // effect at the next layout.
    f->fields[2].show_if = [party] { return *party; };
    return f;
}

TEST(MasterForm, MailingOptionHidesItsFields)
{
    FormsHost h;
    bool party = true;
    auto f = gated_ledger_form(&party);
    // Applied once. The loop below then changes just the stored option, so the gates must read it
    // at each layout and not keep the value they started with.
    apply_gates(h.app, *f, "ledger");
    EXPECT_EQ(FormsHost::shown(*f), "name,alias,address,state,phone,email,regtype,gstin,pan,upi");
    // Any letter case of No hides the fields, and so does a blank setting.
    for (const char* off : {"No", "no", ""}) {
        SCOPED_TRACE(off);
        h.books().meta_set("cfg.master.ledger.mailing", off);
        EXPECT_EQ(FormsHost::shown(*f), "name,alias,regtype,gstin,pan,upi");
    }
    // Back to Yes, the fields follow their own rules again.
    h.books().meta_set("cfg.master.ledger.mailing", "Yes");
    party = false;
    // The address stays hidden although the option shows it: a gate adds a condition to a field's
    // own rule and doesn't replace it.
    EXPECT_EQ(FormsHost::shown(*f), "name,alias,state,phone,email,regtype,gstin,pan,upi");
}

TEST(MasterForm, GstOffHidesGstFieldsWhateverTheOptions)
{
    FormsHost h;
    bool party = true;
    auto f = gated_ledger_form(&party);
    // The ledger's own tax option says Yes, so the fields that disappear can have been hidden only
    // by the company's GST switch. PAN and UPI stay, since they don't depend on it.
    h.books().meta_set("cfg.master.ledger.tax", "Yes");
    h.books().meta_set("f_gst", "0");
    dress_master_form(h.app, *f, "ledger", 0);
    EXPECT_EQ(FormsHost::shown(*f), "name,alias,address,state,phone,email,pan,upi");
    h.books().meta_set("f_gst", "1");
    // A second form is dressed after the switch is turned on, and it shows the registration and
    // GSTIN again.
    auto g = gated_ledger_form(&party);
    dress_master_form(h.app, *g, "ledger", 0);
    EXPECT_EQ(FormsHost::shown(*g), "name,alias,address,state,phone,email,regtype,gstin,pan,upi");
}

// Nature is asked only of a group directly under Primary, and the gross profit question appears
// once the nature is Income. The test walks through these layouts and then saves.
TEST(GroupForm, NewGroupRulesAndSave)
{
    FormsHost h;
    FormEditor* f = h.open("group");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->values["under"], "");
    EXPECT_EQ(f->values["nature"], "Assets");
    EXPECT_EQ(f->values["gross"], "No");
    EXPECT_EQ(f->values["sub"], "No");
    EXPECT_EQ(FormsHost::shown(*f), "name,alias,under,sub");
    // A group without a parent is refused, and the form stays open with the typed name, so the
    // test can go on from here.
    h.keys("Trade Income^a");
    EXPECT_EQ(f->error_text, "Select Under (parent group)");
    EXPECT_EQ(h.app.top(), f);

    f->values["under"] = "Primary";
    EXPECT_EQ(FormsHost::shown(*f), "name,alias,under,nature,sub");
    f->values["nature"] = "Income";
    EXPECT_EQ(FormsHost::shown(*f), "name,alias,under,nature,gross,sub");
    // F12's "Ask 'affects gross profit'" hides it; back to Yes brings it back.
    h.books().meta_set("cfg.master.group.gross", "No");
    EXPECT_EQ(FormsHost::shown(*f), "name,alias,under,nature,sub");
    h.books().meta_set("cfg.master.group.gross", "Yes");
    EXPECT_EQ(FormsHost::shown(*f), "name,alias,under,nature,gross,sub");

    f->values["gross"] = "Yes";
    h.keys("^a");
    const Group* g = h.books().group_by_name("Trade Income");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->parent, 0);
    EXPECT_EQ(g->nature, 'I');
    EXPECT_TRUE(g->gross);
    EXPECT_EQ(h.app.status_line.text, "Created: Trade Income");
    // Another blank creation form follows, because this one was opened without a done callback.
    EXPECT_EQ(h.top_title(), "Group Creation");
}

TEST(GroupForm, ExistingGroupsShowTheirPlace)
{
    FormsHost h;
    Books& b = h.books();
    // Written past the books, since the form offers no such nature. The masters must then be
    // loaded again, as the books answer lookups from what they hold in memory.
    sql_exec(b.db, "UPDATE groups SET nature='X' WHERE name='Capital Account'");
    b.load_masters();
    FormEditor* f = h.open("group", b.group_by_name("Capital Account")->id);
    EXPECT_EQ(f->values["under"], "Primary");
    EXPECT_EQ(f->values["nature"], "Assets");  // a letter outside A, L, I, E
    h.app.pop();
    f = h.open("group", b.group_by_name("Sundry Debtors")->id);
    EXPECT_EQ(f->values["under"], "Current Assets");
    // Hidden nature is still carried to the save: moving a reserved group is refused.
    f->values["under"] = "Primary";
    h.keys("^a");
    // The nature isn't visible for a group under Current Assets, yet the save still works with it.
    // What stops this save is the rule on moving a reserved group.
    EXPECT_EQ(f->error_text, "Cannot change parent of a reserved group");
}

// A reserved group may take a new name but not a new nature. After the refusal the same form is
// corrected and saved.
TEST(GroupForm, ReservedGroupKeepsItsNature)
{
    FormsHost h;
    Books& b = h.books();
    // The id is kept because the group's name changes during the test.
    const int64_t sales = b.group_by_name("Sales Accounts")->id;
    FormEditor* f = h.open("group", sales);
    EXPECT_EQ(f->values["nature"], "Income");
    f->values["nature"] = "Expenses";
    h.keys("^a");
    EXPECT_EQ(f->error_text, "Cannot change the nature of a reserved group");
    EXPECT_EQ(h.app.top(), f);
    EXPECT_EQ(b.group_by_id(sales)->nature, 'I');
    // A rename with the nature left as it is goes through.
    f->values["nature"] = "Income";
    f->values["name"] = "Sales";
    h.keys("^a");
    EXPECT_EQ(b.group_by_id(sales)->name, "Sales");
    EXPECT_EQ(b.group_by_id(sales)->nature, 'I');
}

// The name is passed in ready, so the accept key alone is enough to save.
TEST(StockGroupForm, StartsUnderPrimaryAndSaves)
{
    FormsHost h;
    FormEditor* f = h.open("sgroup", 0, nullptr, "Metals");
    EXPECT_EQ(f->values["under"], "Primary");
    EXPECT_EQ(f->values["add"], "Yes");
    h.keys("^a");
    const StockGroup* metals = h.books().stock_group_by_name("Metals");
    ASSERT_NE(metals, nullptr);
    EXPECT_TRUE(metals->addable);

    f = h.open("sgroup", 0, nullptr, "Copper");
    f->values["under"] = "Metals";
    f->values["add"] = "No";
    h.keys("^a");
    const StockGroup* copper = h.books().stock_group_by_name("Copper");
    ASSERT_NE(copper, nullptr);
    // The form holds the parent as a name, and the save turns it into that group's id.
    EXPECT_EQ(copper->parent, h.books().stock_group_by_name("Metals")->id);
    EXPECT_FALSE(copper->addable);
}

// Employees and cost centres are one kind of record behind two forms. The plain form shows two
// fields, the employee form all the particulars.
TEST(CostCentreForm, EmployeeFieldsAndDates)
{
    FormsHost h;
    FormEditor* f = h.open("employee");
    EXPECT_EQ(FormsHost::shown(*f), "name,under,join,empno,desig,gender,dob,phone,email,address,pan,aadhaar,uan,pf,"
                                    "esi,bank");
    EXPECT_EQ(f->values["under"], "Primary");
    EXPECT_EQ(f->values["join"], "");
    h.app.pop();
    f = h.open("cc");
    EXPECT_EQ(FormsHost::shown(*f), "name,under");
    h.app.pop();

    // A stored 1985 birth date is shown with its whole year and survives an alteration.
    f = h.open("employee", h.asha_id);
    // The year is written in full because "85" alone could be read back as 2085. The alteration
    // sends this text through the save again, so a short year could shift the stored date by a
    // century.
    EXPECT_EQ(f->values["dob"], "15-Aug-1985");
    f->values["phone"] = "9876543210";
    h.keys("^a");
    const CostCentre* asha = h.books().cost_centre_by_id(h.asha_id);
    EXPECT_EQ(asha->dob, 19850815);
    // A blank date is stored as 0.
    EXPECT_EQ(asha->joining, 0);
    EXPECT_EQ(asha->phone, "9876543210");
    EXPECT_EQ(h.app.status_line.text, "Altered: Asha");
}

// A birth date with a two-digit year is read as the latest such date that is not after today.
TEST(CostCentreForm, BirthDatesWithTwoDigitYearsLieInThePast)
{
    FormsHost h;
    // Today is fixed so that the cases don't change with the calendar: 1 March 2026 has passed,
    // and 16 April 2026 is tomorrow.
    h.books().today = 20260415;
    struct Case {
        const char* id;
        const char* typed;
        const char* shown;
        int stored;
    };
    // "15-8-85" gives 1985, and "16-4-26" goes back to 1926, as it would otherwise lie ahead.
    // Four-digit years are taken as typed. The form shows 2000 and later with two digits and
    // earlier years with four. 29 February 2000 is a real date, 2000 being a leap year.
    const Case cases[] = {
        {"1", "15-8-85", "15-Aug-1985", 19850815},
        {"2", "1-3-26", "1-Mar-26", 20260301},   // already past this year
        {"3", "16-4-26", "16-Apr-1926", 19260416},  // tomorrow: a century before
        {"4", "15-8-1999", "15-Aug-1999", 19990815},
        {"5", "29-2-00", "29-Feb-00", 20000229},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FormEditor* f = h.open("employee", h.asha_id);
        f->focus("dob");
        h.keys(std::string(c.typed) + "{ENTER}");
        EXPECT_EQ(f->values["dob"], c.shown);
        h.keys("^a");
        // If the form is still on top the save was refused, and its error text is printed with the
        // failure.
        ASSERT_NE(h.app.top(), f) << f->error_text;
        EXPECT_EQ(h.books().cost_centre_by_id(h.asha_id)->dob, c.stored);
    }
    // The date of joining keeps the plain reading.
    FormEditor* f = h.open("employee", h.asha_id);
    f->focus("join");
    h.keys("1-6-26{ENTER}");
    // 1 June 2026 lies after the fixed today and still stays in 2026: someone may join on a day to
    // come.
    EXPECT_EQ(f->values["join"], "1-Jun-26");
}

// The check applies to a number that changes. One already stored passes even if it is malformed,
// so an old record can still be altered.
TEST(CostCentreForm, AadhaarNumberChecked)
{
    FormsHost h;
    // The SQL stores a number the form would refuse. Loading the masters again makes the books see
    // it.
    sql_exec(h.books().db, "UPDATE cost_centres SET aadhaar='1234' WHERE id=" + std::to_string(h.asha_id));
    h.books().load_masters();
    // The cases keep pointers into this string, so it has to outlive them.
    const std::string refusal = "Aadhaar number must be 12 digits with a valid check digit";
    struct Case {
        const char* id;
        const char* typed;
        const char* error;
    };
    // The first two cases differ in the last digit alone, 7 against 8, which makes the check digit
    // the cause of the refusal. Spaces between the groups of digits are accepted.
    const Case cases[] = {
        {"1", "2345 6789 0127", ""},
        {"2", "234567890128", refusal.c_str()},  // the check digit does not match
        {"3", "12345", refusal.c_str()},
        {"4", "1234", ""},                       // the stored number passes unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FormEditor* f = h.open("employee", h.asha_id);
        f->focus("aadhaar");
        h.keys(std::string(c.typed) + "{ENTER}");
        EXPECT_EQ(f->error_text, c.error);
        // Leaves without saving, so the stored number is still 1234 when the last case types it.
        h.app.pop();
    }
}

TEST(CostCentreForm, EmployeeIdentityMaskedWithoutManageMasters)
{
    FormsHost h;
    // Opens Asha's form, lists its masked cells in layout order and closes it again, so it can be
    // called before and after the role changes.
    auto masked = [&] {
        FormEditor* f = h.open("employee", h.asha_id);
        f->relayout();
        std::string s;
        for (const Cell& c : f->cells)
            if (c.masked) s += (s.empty() ? "" : ",") + c.id;
        h.app.pop();
        return s;
    };
    EXPECT_EQ(masked(), "");
    h.app.company.login_role = "viewer";
    ASSERT_FALSE(h.app.can("manage_masters"));
    // Most of these fields are blank on Asha's record, so masking goes by field and role, not by
    // content.
    EXPECT_EQ(masked(), "pan,aadhaar,uan,pf,esi,bank");
    // Opening by name leads a viewer to the display form, which must mask the PAN as the form
    // opened directly does.
    open_master_by_name(h.app, "employee", "Asha");
    auto* f = h.top_as<FormEditor>();
    ASSERT_NE(f, nullptr);
    f->relayout();
    const int pan = f->find_cell("pan");
    // A negative index means the field isn't laid out, and it must not be used on the cells.
    ASSERT_GE(pan, 0);
    EXPECT_TRUE(f->cells[size_t(pan)].masked);
}

// On creation the kind word decides whether the record is an employee. On alteration the stored
// flag wins, whichever form was used.
TEST(CostCentreForm, EmployeeFlagOnCreationAndAlteration)
{
    FormsHost h;
    struct Case {
        const char* kind;
        bool stored_employee;  // the record altered; creation when false and no id
        bool alter;
        bool employee_after;
    };
    const Case cases[] = {
        {"cc", false, false, false},
        {"employee", false, false, true},
        {"cc", true, true, true},  // an employee altered as a cost centre stays one
        {"employee", false, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name each round keeps the cases from being refused as duplicates of one another.
        const std::string name = "Centre " + std::to_string(++n);
        SCOPED_TRACE(name);
        int64_t id = 0;
        if (c.alter) {
            CostCentre rec;
            rec.name = name;
            rec.employee = c.stored_employee;
            rec.pan = "ABCDE1234F";
            // Saved straight to the books, so the record has its flag and a PAN before any form
            // touches it.
            id = save_cost_centre(h.books(), rec);
        }
        FormEditor* f = h.open(c.kind, id, nullptr, name);
        f->values["phone"] = "9000000000";
        h.keys("^a");
        const CostCentre* saved = h.books().cost_centre_by_name(name);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->employee, c.employee_after);
        if (c.alter) {
            EXPECT_EQ(saved->pan, "ABCDE1234F");  // particulars the form did not show stay
        }
        while (h.top_title() != "Home") h.app.pop();
    }
}

// Leaving the symbol field fills in a matching UQC while none has been chosen.
TEST(UnitForm, SymbolFillsTheUqc)
{
    FormsHost h;
    FormEditor* f = h.open("unit");
    EXPECT_EQ(f->values["type"], "Simple");
    EXPECT_EQ(f->values["uqc"], "Not Applicable");
    EXPECT_EQ(f->values["dec"], "0");
    h.keys("nos{ENTER}");
    EXPECT_EQ(f->values["uqc"], "NOS");
    h.app.pop();

    // A UQC chosen before the symbol stays.
    f = h.open("unit");
    f->values["uqc"] = "BOX";
    h.keys("nos{ENTER}");
    EXPECT_EQ(f->values["uqc"], "BOX");
    h.app.pop();

    f = h.open("unit", 0, nullptr, "Tray");
    f->values["formal"] = "Trays";
    f->values["dec"] = "2";
    h.keys("^a");
    const Unit* tray = h.books().unit_by_symbol("Tray");
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->decimals, 2);
    // The words stand for a blank in the record, and the form turns the blank back into them when
    // the unit is opened again.
    EXPECT_EQ(tray->uqc, "");  // "Not Applicable" is no UQC
    EXPECT_EQ(h.top_title(), "Unit Creation");
    h.app.pop();

    f = h.open("unit", tray->id);
    EXPECT_EQ(f->values["uqc"], "Not Applicable");
    f->values["dec"] = "7";
    h.keys("^a");
    // The range is checked at the save: 2 was accepted above, 7 is refused.
    EXPECT_EQ(f->error_text, "Decimal places must be 0 to 4");
}

// Saving a creation from the menu opens a blank form for the next one, so the user can enter
// several in a row. The name must not carry over.
TEST(GodownForm, CreatedFromTheMenuOpensTheNextOne)
{
    FormsHost h;
    h.open("godown", 0, nullptr, "Back Room");
    h.keys("^a");
    EXPECT_EQ(h.app.status_line.text, "Created: Back Room");
    EXPECT_FALSE(h.app.status_line.error);
    auto* next = h.top_as<FormEditor>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->title(), "Godown Creation");
    EXPECT_EQ(next->values["name"], "");
    h.app.pop();

    // Under a godown, then that godown deleted: the form shows Primary.
    FormEditor* f = h.open("godown", 0, nullptr, "Shelf");
    f->values["under"] = "Back Room";
    f->values["address"] = "Row 2";
    h.keys("^a");
    h.app.pop();
    Books& b = h.books();
    const Godown* shelf = b.godown_by_name("Shelf");
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->parent, b.godown_by_name("Back Room")->id);
    EXPECT_EQ(shelf->address, "Row 2");
    // Copied out before the masters are loaded again, as the record that shelf points to may not
    // survive that.
    const int64_t shelf_id = shelf->id;
    // Deleting by SQL goes round the books and leaves Shelf with a parent id that no longer
    // exists. The form must still open, and it falls back to Primary.
    sql_exec(b.db, "DELETE FROM godowns WHERE name='Back Room'");
    b.load_masters();
    f = h.open("godown", shelf_id);
    EXPECT_EQ(f->values["under"], "Primary");
}

// An item can carry a category name that has no record of its own. Choosing that name as a parent
// makes the save create it.
TEST(CategoryForm, ParentOnlyItemsNameIsCreatedFirst)
{
    FormsHost h;
    Books& b = h.books();
    Item bolt;
    bolt.name = "Bolt";
    // Just text on the item: no category named Spares is saved here.
    bolt.category = "Spares";
    save_item(b, bolt);
    FormEditor* f = h.open("category", 0, nullptr, "Bolts");
    f->values["under"] = "Spares";
    h.keys("^a");
    const StockCategory* spares = b.category_by_name("Spares");
    ASSERT_NE(spares, nullptr);
    // Spares is made at the top level, and it has to exist before Bolts is saved, since Bolts
    // stores its id as parent.
    EXPECT_EQ(spares->parent, 0);
    const StockCategory* bolts = b.category_by_name("Bolts");
    ASSERT_NE(bolts, nullptr);
    EXPECT_EQ(bolts->parent, spares->id);
}

// With a callback the form hands over the saved name and closes. No status message is written and
// no further creation form opens, so the screen below can carry on.
TEST(AfterMasterSave, DoneGetsTheNameInstead)
{
    FormsHost h;
    Screen* home = h.app.top();
    std::string got;
    h.open("group", 0, [&got](const std::string& n) { got = n; }, "Branch Office");
    FormEditor* f = h.top_as<FormEditor>();
    f->values["under"] = "Primary";
    // A marker: finding it unchanged after the save shows that no "Created" message was written.
    h.app.status("before", false);
    h.keys("^a");
    EXPECT_EQ(got, "Branch Office");
    EXPECT_EQ(h.app.top(), home);
    EXPECT_EQ(h.app.status_line.text, "before");

    // An alteration goes back to the screen below with "Altered: ".
    h.open("group", h.books().group_by_name("Branch Office")->id);
    h.keys("^a");
    // An alteration returns to the screen below even without a callback, unlike a creation.
    EXPECT_EQ(h.app.top(), home);
    EXPECT_EQ(h.app.status_line.text, "Altered: Branch Office");
}

// In the display variant the accept key closes the form and saves nothing, and typing has no
// effect on the record.
TEST(MasterDisplay, VoucherTypeClosesUnsaved)
{
    FormsHost h;
    const int64_t sales = h.books().vtype_by_name("Sales")->id;
    Screen* home = h.app.top();
    h.app.push(make_master_display(h.app, "vtype", sales));
    auto* f = h.top_as<FormEditor>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "Voucher Type Display");
    EXPECT_TRUE(f->display_only);
    EXPECT_FALSE(bool(f->on_delete));
    h.keys("xyz^a");
    EXPECT_EQ(h.app.top(), home);
    EXPECT_NE(h.books().vtype_by_name("Sales"), nullptr);
    // Had the typed letters reached a save, a voucher type named xyz would now exist.
    EXPECT_EQ(h.books().vtype_by_name("xyz"), nullptr);
}

TEST(OpenMasterByName, FindsTheMasterOrSaysSo)
{
    FormsHost h;
    Screen* home = h.app.top();
    struct Case {
        const char* kind;
        const char* name;
        const char* title;  // empty: nothing opens
    };
    // Names are found without regard to letter case. A pay head is looked up among all ledgers, so
    // Cash opens under that title. A blank name, an unknown one and a kind with no lookup by name
    // all end in the same message.
    const Case cases[] = {
        {"ledger", "ram stores", "Ledger Alteration"},
        {"payhead", "Cash", "Pay Head Alteration"},
        {"unit", "NOS", "Unit Alteration"},
        {"employee", "asha", "Employee Alteration"},
        {"godown", "Main Store", "Godown Alteration"},
        {"vtype", "Sales", "Voucher Type Alteration"},
        {"budget", "Annual", ""},
        {"ledger", "Nobody", ""},
        {"group", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.name);
        // Clears the status so that a message left by an earlier case can't satisfy this one.
        h.app.status("", false);
        open_master_by_name(h.app, c.kind, c.name);
        if (*c.title) {
            EXPECT_EQ(h.top_title(), c.title);
            h.app.pop();
        } else {
            EXPECT_EQ(h.app.top(), home);
            EXPECT_EQ(h.app.status_line.text, "Select a master first");
            EXPECT_TRUE(h.app.status_line.error);
        }
    }
    // A role that may not manage masters gets the display.
    h.app.company.login_role = "viewer";
    ASSERT_FALSE(h.app.can("manage_masters"));
    open_master_by_name(h.app, "ledger", "Ram Stores");
    EXPECT_EQ(h.top_title(), "Ledger Display");
}

// The budget exists this time, and Ctrl+Enter on its field still opens nothing: budgets can't be
// opened by name. The form must stay as it was.
TEST(OpenMasterByName, CtrlEnterOnABudgetField)
{
    FormsHost h;
    sql_exec(h.books().db, "INSERT INTO budgets(name) VALUES('Annual')");
    auto f = std::make_unique<FormEditor>();
    f->values["b"] = "Annual";
    FormField& field = f->add("b", "Budget", CELL_LIST, 0);
    // This kind is what Ctrl+Enter uses to decide which sort of master to open from the field.
    field.create_kind = "budget";
    field.list = [&h] { return master_pick_source(h.app, "budget"); };
    FormEditor* form = f.get();
    h.app.push(std::move(f));
    // The key goes to the focused field, so one must have the focus first.
    form->first_field();
    h.key(vk(VK_RETURN, true));
    EXPECT_EQ(h.app.top(), form);
    EXPECT_EQ(h.app.status_line.text, "Select a master first");
}

// Every master but the last is reserved or in use: North holds a ledger, Metals an item and Head
// Office a child centre. Main Store is free and can go.
TEST(DeleteForm, RefusalsKeepTheForm)
{
    FormsHost h;
    Books& b = h.books();
    CostCentre head;
    head.name = "Head Office";
    const int64_t parent = save_cost_centre(b, head);
    CostCentre child;
    child.name = "Desk";
    child.parent = parent;
    save_cost_centre(b, child);
    StockGroup metals;
    metals.name = "Metals";
    save_stock_group(b, metals);
    Item iron;
    iron.name = "Iron";
    // Relies on the save having put the new id into the record it was given; the ledger under
    // North does the same.
    iron.grp = metals.id;
    save_item(b, iron);
    Group north;
    north.name = "North";
    north.parent = b.group_by_name("Sundry Debtors")->id;
    save_group(b, north);
    Ledger l;
    l.name = "North Party";
    l.grp = north.id;
    b.save_ledger(l);

    struct Case {
        const char* kind;
        int64_t id;
        const char* message;
    };
    // Sundry Debtors is both reserved and in use, and the reserved message is the one given, so
    // that check comes first.
    const Case cases[] = {
        {"group", b.group_by_name("Sundry Debtors")->id, "Reserved groups cannot be deleted"},
        {"group", north.id, "Group is not empty; it cannot be deleted"},
        {"sgroup", metals.id, "Stock group is not empty"},
        {"cc", parent, "Cost centre is in use"},
        {"godown", b.godown_by_name("Main Store")->id, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FormEditor* f = h.open(c.kind, c.id);
        h.key(vk('D', false, true));
        EXPECT_EQ(h.top_title(), "Delete?");
        h.keys("y");
        if (*c.message) {
            // After a refusal the question has closed and the form is back on top, with the reason
            // on the status line. It is popped here so that the next case starts from the Gateway.
            EXPECT_EQ(h.app.top(), f);
            EXPECT_EQ(h.app.status_line.text, c.message);
            EXPECT_TRUE(h.app.status_line.error);
            h.app.pop();
        } else {
            // A successful delete closes the form as well as the question, since its record is
            // gone.
            EXPECT_EQ(h.top_title(), "Home");
            EXPECT_EQ(h.app.status_line.text, "Deleted");
        }
    }
    EXPECT_EQ(b.godown_by_name("Main Store"), nullptr);
    EXPECT_NE(b.group_by_name("North"), nullptr);
}

}
