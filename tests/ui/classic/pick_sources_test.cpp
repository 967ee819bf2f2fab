// The master pick-list sources: rows and tags by list key, the pick-list
// order, the ledger form's party row, the tax ledger lists, the fixed lists
// and the budget lines' groups and ledgers.
#include <gtest/gtest.h>

#include "core/save_masters.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/masters/master_choices.h"
#include "ui/classic/masters/pick_sources.h"

namespace {

using test::MenusHost;

// "label:tag" of each row, "|"-joined; headers as "#label".
std::string rows(const std::vector<Opt>& list, size_t max = 100)
{
    // An empty list gives an empty string. Headers count towards max like other rows.
    std::string s;
    for (size_t i = 0; i < list.size() && i < max; ++i) {
        const Opt& o = list[i];
        if (!s.empty()) s += "|";
        // The header test comes first, so a header's tag is never shown. The whole conditional is
        // what gets appended, since + binds tighter than ?:.
        s += o.header ? "#" + o.label : o.tag.empty() ? o.label : o.label + ":" + o.tag;
    }
    return s;
}

const Opt* find(const std::vector<Opt>& list, const std::string& label)
{
    // The match is on the exact label, letter case included, and the first one wins. The pointer
    // goes into the caller's vector, so that list must be a named one that outlives it.
    for (const Opt& o : list)
        if (o.label == label) return &o;
    return nullptr;
}

// The company is opened in the constructor, so each test starts on the masters of a new company
// and adds its own.
struct SourcesHost : MenusHost {
    SourcesHost() { open_new_company(); }
    Books& b() { return app.books; }
    std::vector<Opt> src(const std::string& key) { return master_pick_source(app, key); }
};

TEST(PickNameLess, Order)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Letter case is ignored, so "Bank" and "bank" are equal and neither is less; a sort needs
    // that to hold both ways round. A name that is the beginning of another comes first ("Bank"
    // before "bank a"), and "Primary" comes ahead of "Apple" despite its letter.
    const Case cases[] = {
        {"Primary", "Apple", true}, {"Apple", "Primary", false}, {"Primary", "Primary", false},
        {"primary", "Primary", false}, {"apple", "Bank", true},  {"Bank", "bank a", true},
        {"bank a", "Bank", false},   {"Bank", "bank", false},    {"bank", "Bank", false},
        {"Zeta", "\xc3\x89tat", true},  // bytes of 0x80 and above after ASCII
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(pick_name_less(c.a, c.b), c.less);
    }
}

TEST(MasterPickSource, GroupsInPickOrder)
{
    SourcesHost h;
    Group apple{.name = "apple", .parent = h.b().group_by_name("Current Assets")->id};
    Group bank{.name = "Bank"};
    Group bank_a{.name = "bank a", .alias = "BA"};
    // Saved out of order on purpose of the check below: bank a, apple, Bank must come back as
    // apple, Bank, bank a.
    for (Group* g : {&bank_a, &apple, &bank}) save_group(h.b(), *g);
    const std::vector<Opt> list = h.src("group+primary");
    // The tag is the parent group's name, and a group without a parent shows "Primary". The
    // lower-case apple stands before Bank because case does not count.
    EXPECT_EQ(rows(list, 5), "Primary|apple:Current Assets|Bank:Primary|bank a:Primary|Bank Accounts:Current Assets");
    EXPECT_EQ(list[3].alias, "BA");
    // Without "+primary" in the key the Primary row is absent and the first real group leads.
    EXPECT_EQ(h.src("group")[0].label, "apple");
    // Whatever the letter case, the rest follow by name.
    for (size_t i = 2; i < list.size(); ++i) EXPECT_FALSE(pick_name_less(list[i].label, list[i - 1].label)) << i;
}

TEST(MasterPickSource, RowsByKey)
{
    SourcesHost h;
    Books& b = h.b();
    CostCentre head{.name = "Head Office"};
    // The same person has a different tag in each list: "Employee" among all cost centres, the
    // designation "Clerk" in the employee list, which leaves Head Office out.
    CostCentre asha{.name = "Asha", .employee = true, .designation = "Clerk"};
    save_cost_centre(b, head);
    save_cost_centre(b, asha);
    StockCategory tools{.name = "Tools"};
    // This save must come first: it fills in tools.id, which the next category takes as its
    // parent.
    save_category(b, tools);
    StockCategory hand{.name = "Hand Tools", .parent = tools.id};
    save_category(b, hand);
    // Category names typed on items join the category masters in one list, compared without letter
    // case. "Spares" and "SPARES" give one row, "tools" falls in with the saved Tools, and Paint
    // is there through an item alone.
    for (const auto& [name, cat] : std::vector<std::pair<std::string, std::string>>{
             {"Bolt", "Spares"}, {"Nut", "SPARES"}, {"Saw", "tools"}, {"Brush", "Paint"}}) {
        Item it;
        it.name = name;
        it.category = cat;
        it.unit = b.unit_by_symbol("Nos")->id;
        save_item(b, it);
    }
    // The pay head type puts this ledger in the "payhead" list with the type as its tag. The
    // "ledger" list shows it too, tagged with its group.
    Ledger basic{.name = "Basic Pay", .grp = b.group_by_name("Indirect Expenses")->id, .payhead_type = "Earnings"};
    b.save_ledger(basic);
    // Written straight to the database with zeta first; the source must still find both rows and
    // give them by name.
    sql_exec(b.db, "INSERT INTO budgets(name) VALUES('zeta'),('Alpha')");

    struct Case {
        const char* key;
        std::string rows;
    };
    // The last three rows are the thin cases: a new company has no stock group, so only Primary is
    // left; the godown key gives no row here even with the suffix; and a key that names no list
    // gives an empty one, not an error.
    const Case cases[] = {
        {"cc+primary", "Primary|Asha:Employee|Head Office"},
        {"cc", "Asha:Employee|Head Office"},
        {"employee", "Asha:Clerk"},
        {"category", "Hand Tools:Tools|Paint|Spares|Tools"},
        {"category+primary", "Primary|Hand Tools:Tools|Paint|Spares|Tools"},
        {"payhead", "Basic Pay:Earnings"},
        {"budget", "Alpha|zeta"},
        {"item", "Bolt:Nos|Brush:Nos|Nut:Nos|Saw:Nos"},
        {"sgroup+primary", "Primary"},
        {"godown+primary", ""},
        {"nothing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(rows(h.src(c.key)), c.rows);
    }
    const std::vector<Opt> units = h.src("unit");
    ASSERT_NE(find(units, "Nos"), nullptr);
    EXPECT_EQ(find(units, "Nos")->tag, "Numbers  NOS");
    const std::vector<Opt> vtypes = h.src("vtype");
    ASSERT_NE(find(vtypes, "Sales"), nullptr);
    EXPECT_EQ(find(vtypes, "Sales")->tag, "Sales");
    const std::vector<Opt> ledgers = h.src("ledger");
    ASSERT_NE(find(ledgers, "Basic Pay"), nullptr);
    EXPECT_EQ(find(ledgers, "Basic Pay")->tag, "Indirect Expenses");
}

TEST(LedgerGroupChoices, OnePartyRowWhileBalancesPlaceParties)
{
    SourcesHost h;
    // With the key gone the default applies, which is one combined party row.
    sql_exec(h.b().db, "DELETE FROM meta WHERE k='f_party_bal'");
    std::vector<Opt> list = ledger_group_choices(h.app);
    EXPECT_EQ(find(list, "Sundry Creditors"), nullptr);
    EXPECT_EQ(find(list, "Sundry Debtors"), nullptr);
    const Opt* party = find(list, "Sundry Debtors / Creditors");
    ASSERT_NE(party, nullptr);
    EXPECT_EQ(party->tag, "Party");
    // The label is only for show. What gets stored is the name of a real group, Sundry Debtors.
    EXPECT_EQ(opt_stored(*party), "Sundry Debtors");
    EXPECT_EQ(party->search, "sundry creditors party customer supplier");
    // Two groups give way to one row, so the list is one shorter than the plain group list.
    EXPECT_EQ(list.size() + 1, h.src("group").size());

    h.b().meta_set("f_party_bal", "0");
    // The list is replaced here, so the party pointer into the old one must not be used after this
    // line.
    list = ledger_group_choices(h.app);
    EXPECT_NE(find(list, "Sundry Creditors"), nullptr);
    EXPECT_NE(find(list, "Sundry Debtors"), nullptr);
    EXPECT_EQ(find(list, "Sundry Debtors / Creditors"), nullptr);
}

TEST(TaxLedgerChoices, ByDutyHead)
{
    SourcesHost h;
    Books& b = h.b();
    const int64_t duties = b.group_by_name("Duties & Taxes")->id;
    for (const auto& [name, head] : std::vector<std::pair<std::string, std::string>>{
             {"Output SGST", "SGST"}, {"Output UTGST", "UTGST"}, {"Output CGST 2", "CGST"}}) {
        Ledger l{.name = name, .grp = duties, .tax_type = "GST", .duty_head = head};
        b.save_ledger(l);
    }
    auto names = [](const std::vector<Opt>& list) {
        std::string s;
        for (const Opt& o : list) s += (s.empty() ? "" : "|") + o.label;
        return s;
    };
    const std::vector<Opt> sgst = tax_ledger_choices(b, "SGST/UTGST");
    EXPECT_EQ(sgst[0].label, "Not Applicable");
    EXPECT_EQ(sgst[0].tag, "");
    EXPECT_NE(find(sgst, "Output SGST"), nullptr);
    EXPECT_EQ(find(sgst, "Output SGST")->tag, "SGST");
    // Each list holds ledgers of its own duty head only. "SGST/UTGST" takes those with the head
    // SGST, and the ledger with the head UTGST appears in none of the three.
    for (const char* head : {"CGST", "SGST/UTGST", "IGST"}) {
        SCOPED_TRACE(head);
        const std::vector<Opt> list = tax_ledger_choices(b, head);
        EXPECT_EQ(find(list, "Output UTGST"), nullptr);
        EXPECT_EQ(find(list, "Output SGST") != nullptr, std::string(head) == "SGST/UTGST");
        EXPECT_EQ(find(list, "Output CGST 2") != nullptr, std::string(head) == "CGST");
    }
    // "Not Applicable" is 14 characters long, so this compares the first row without fixing which
    // round-off ledgers follow.
    EXPECT_EQ(names(roundoff_ledger_choices(b)).substr(0, 14), "Not Applicable");
    for (const Opt& o : roundoff_ledger_choices(b)) {
        if (o.label == "Not Applicable") continue;
        EXPECT_TRUE(b.ledger_by_name(o.label)->roundoff) << o.label;
    }

    // A company without GST ledgers: "Not Applicable" alone.
    sql_exec(b.db, "UPDATE ledgers SET duty_head='', roundoff=0");
    // The UPDATE went past Books, so the masters it holds are read again before the lists are
    // asked for.
    b.load_masters();
    EXPECT_EQ(names(tax_ledger_choices(b, "IGST")), "Not Applicable");
    EXPECT_EQ(names(roundoff_ledger_choices(b)), "Not Applicable");
}

TEST(FixedChoices, Lists)
{
    EXPECT_EQ(rows(dr_cr_choices()), "Dr|Cr");
    EXPECT_EQ(rows(budget_type_choices()), "On Nett Transactions|On Closing Balance");
    EXPECT_EQ(rows(group_nature_choices()), "Assets|Liabilities|Income|Expenses");
    EXPECT_EQ(rows(gender_choices()), "Male|Female|Other");
    const std::vector<Opt> uqc = unit_uqc_choices();
    ASSERT_GT(uqc.size(), 40u);
    // The code is the label and its meaning the tag, with the "Not Applicable" row ahead of the
    // codes.
    EXPECT_EQ(rows(uqc, 2), "Not Applicable|BAG:Bags");
    EXPECT_EQ(find(uqc, "NOS")->tag, "Numbers");
}

TEST(BudgetAccountChoices, GroupsThenLedgers)
{
    SourcesHost h;
    Books& b = h.b();
    std::vector<Opt> list = budget_account_choices(h.app);
    EXPECT_EQ(rows(list, 1), "#Groups");
    // Two headers are added and one ledger is left out: 28 groups and 10 ledgers would give 28 + 2
    // + 10 - 1 = 39 rows.
    EXPECT_EQ(list.size(), b.groups.size() + 2 + b.ledgers.size() - 1);  // Profit & Loss A/c has no group
    // Row 0 is the header, so the first group is row 1, in the order of b.groups.
    EXPECT_EQ(list[1].label, b.groups[0].name);
    EXPECT_EQ(list[1].tag, "Group");
    const Opt* cash = find(list, "Cash");
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->tag, "Ledger");
    EXPECT_EQ(find(list, "Profit & Loss A/c"), nullptr);

    // Without ledgers the header stays.
    sql_exec(b.db, "DELETE FROM ledgers");
    b.load_masters();
    list = budget_account_choices(h.app);
    // With no ledger to follow it, the second header is itself the last row.
    EXPECT_EQ(list.back().label, "Ledgers");
    EXPECT_TRUE(list.back().header);
}

}
