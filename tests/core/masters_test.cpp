// Masters in memory: loading, lookups by id, name and alias, the group tree and the
// name uniqueness test, on a real company database.
#include "tests/kit/company.h"
#include "util/text.h"

#include <gtest/gtest.h>

namespace {

// Turns a missing group into -1 instead of following a null pointer, so a failed lookup reaches
// the checks as an ordinary wrong value.
int64_t group_id(Books& b, const std::string& name)
{
    const Group* g = b.group_by_name(name);
    return g ? g->id : -1;
}

TEST(MasterLookups, NamesAreTrimmedCaseFreeAndWinOverAliases)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t debtors = group_id(b, "Sundry Debtors");
    // Rows written as an import or an older release could leave them: aliases that
    // collide with names and with each other.
    co.exec("INSERT INTO ledgers(name,alias,grp) VALUES('Petty Cash','CASH'," + std::to_string(debtors) + ")");
    // Shyam goes in before Ram Stores with the same alias in other letters. Insertion order would
    // therefore answer Shyam for "RS", and getting Ram Stores in row 2.3 shows that the order by
    // name decides.
    co.exec("INSERT INTO ledgers(name,alias,grp) VALUES('Shyam','RS'," + std::to_string(debtors) + ")");
    co.exec("INSERT INTO ledgers(name,alias,grp) VALUES('Ram Stores','rs'," + std::to_string(debtors) + ")");
    co.exec("INSERT INTO groups(name,alias,parent,nature) VALUES('Trade Debtors','TD'," + std::to_string(debtors) +
            ",'A')");
    // Neither this test nor the others here reload the masters after co.exec; they count on the
    // lookups that follow seeing the new rows.
    co.exec("INSERT INTO items(name,alias) VALUES('Blue Pen','BP')");
    co.exec("INSERT INTO stock_groups(name) VALUES('Stationery')");
    co.exec("INSERT INTO stock_cats(name) VALUES('Office')");
    co.exec("INSERT INTO cost_centres(name,employee) VALUES('Jaipur Branch',0)");

    struct Row {
        const char* id;
        const char* kind;
        std::string query;
        std::string expected; // "" = none
    };
    // Rows 2.4, 2.5 and 9.2 are blank once trimmed and must find nothing, and row 1.3 shows that
    // the beginning of a name is not enough.
    const std::vector<Row> rows = {
        {"1.1", "group", "  sundry DEBTORS \t", "Sundry Debtors"},
        {"1.2", "group", "td", "Trade Debtors"},
        {"1.3", "group", "Sundry", ""},
        {"2.1", "ledger", "CASH", "Cash"},       // the name wins over Petty Cash's alias
        {"2.2", "ledger", "petty cash", "Petty Cash"},
        {"2.3", "ledger", "RS", "Ram Stores"},   // same alias twice: earlier by name wins
        {"2.4", "ledger", "", ""},
        {"2.5", "ledger", "   ", ""},
        {"2.6", "ledger", "profit & loss a/c", "Profit & Loss A/c"},
        {"3.1", "vtype", " payment ", "Payment"},
        {"3.2", "vtype", "paym", ""},           // abbreviations are not names
        {"4.1", "item", "bp", "Blue Pen"},
        {"4.2", "item", "BLUE PEN", "Blue Pen"},
        {"5.1", "unit", "kg", "Kg"},
        {"5.2", "unit", "Kilograms", ""},        // formal names are not symbols
        {"6.1", "godown", "main location", "Main Location"},
        {"7.1", "sgroup", " STATIONERY", "Stationery"},
        {"8.1", "cc", "jaipur branch", "Jaipur Branch"},
        {"9.1", "category", " office ", "Office"},
        {"9.2", "category", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        const std::string kind = r.kind;
        // Stays empty when the lookup gives null, which is how "none" is compared. A new kind
        // needs its own branch below, because an unmatched kind also leaves this empty.
        std::string got;
        if (kind == "group") { if (auto* x = b.group_by_name(r.query)) got = x->name; }
        else if (kind == "ledger") { if (auto* x = b.ledger_by_name(r.query)) got = x->name; }
        else if (kind == "vtype") { if (auto* x = b.vtype_by_name(r.query)) got = x->name; }
        else if (kind == "item") { if (auto* x = b.item_by_name(r.query)) got = x->name; }
        else if (kind == "unit") { if (auto* x = b.unit_by_symbol(r.query)) got = x->symbol; }
        else if (kind == "godown") { if (auto* x = b.godown_by_name(r.query)) got = x->name; }
        else if (kind == "sgroup") { if (auto* x = b.stock_group_by_name(r.query)) got = x->name; }
        else if (kind == "cc") { if (auto* x = b.cost_centre_by_name(r.query)) got = x->name; }
        else if (kind == "category") { if (auto* x = b.category_by_name(r.query)) got = x->name; }
        EXPECT_EQ(got, r.expected);
    }
}

TEST(MasterLookups, ByIdAndSmallAccessors)
{
    kit::Company co;
    Books& b = co.books();
    const Ledger* cash = b.ledger_by_name("Cash");
    ASSERT_NE(cash, nullptr);
    // The id is copied out so that no pointer is held across the saves and the deletion below,
    // which change the masters in memory.
    const int64_t cash_id = cash->id;
    EXPECT_EQ(b.ledger_by_id(cash_id)->name, "Cash");
    EXPECT_EQ(b.ledger_by_id(999999), nullptr);
    // Id 0 means no unit, stock group or category, and gives null just as an unknown id does.
    EXPECT_EQ(b.unit_by_id(0), nullptr);
    EXPECT_EQ(b.stock_group_by_id(0), nullptr);
    EXPECT_EQ(b.category_by_id(0), nullptr);
    // Goes from symbol to id and back to the record, then checks a field that was not searched by,
    // so the whole record is shown to be the right one.
    EXPECT_EQ(b.unit_by_id(b.unit_by_symbol("Nos")->id)->formal, "Numbers");
    EXPECT_EQ(b.vtype_by_id(b.vtype_by_name("Sales")->id)->base, "Sales");
    EXPECT_EQ(b.godown_by_id(b.godown_by_name("Main Location")->id)->name, "Main Location");

    const int64_t pen = co.item("Pen", "Doz");
    const int64_t loose = co.item("Loose", "");
    EXPECT_EQ(b.item_unit(pen), "Doz");
    // An item without a unit and an id that does not exist both give empty text, so a caller
    // cannot tell them apart by this result.
    EXPECT_EQ(b.item_unit(loose), "");
    EXPECT_EQ(b.item_unit(424242), "");
    EXPECT_EQ(b.ledger_name(cash_id), "Cash");
    EXPECT_EQ(b.ledger_name(0), "");

    // Designated initialisers must follow the order in which the struct declares its fields; the
    // fields not named keep their defaults.
    Ledger ram{.name = "Ram Stores", .alias = "RT", .grp = b.group_by_name("Sundry Debtors")->id};
    const int64_t ram_id = b.save_ledger(ram);
    struct Row {
        const char* id;
        int64_t ledger;
        // 0 gives the name, 1 the alias and 2 the name with the alias in brackets. Cash, which has
        // no alias to show, falls back to its bare name in modes 1 and 2.
        int mode;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {"1", ram_id, 0, "Ram Stores"},  {"2", ram_id, 1, "RT"},  {"3", ram_id, 2, "Ram Stores (RT)"},
        {"4", cash_id, 1, "Cash"},       {"5", cash_id, 2, "Cash"}, {"6", 777777, 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(b.ledger_caption(r.ledger, r.mode), r.expected);
    }

    // A deleted master is gone from memory after the next load.
    co.exec("DELETE FROM ledgers WHERE id=" + std::to_string(ram_id));
    EXPECT_EQ(b.ledger_by_id(ram_id), nullptr);
    // Searched by alias, so that this route is also shown to forget the ledger, not just the
    // lookup by id.
    EXPECT_EQ(b.ledger_by_name("RT"), nullptr);
}

TEST(MasterLoading, ConversionsAndOrder)
{
    kit::Company co;
    Books& b = co.books();
    // zeta is inserted before Alpha with the same sort key, so only the tie-break by name can put
    // Alpha first.
    co.exec("INSERT INTO groups(name,parent,nature,sortkey) VALUES('zeta',0,'Liability',5)");
    co.exec("INSERT INTO groups(name,parent,nature,sortkey) VALUES('Alpha',0,'',5)");
    co.exec("INSERT INTO items(name,kind,valuation) VALUES('Tea','','')");
    // Leaves valuation out where Tea stores an empty text. The two must load differently: Coffee
    // gets "Avg. Cost", while Tea's valuation stays empty.
    co.exec("INSERT INTO items(name) VALUES('Coffee')");
    // An empty method and a NULL half flag are both replaced on loading, by "WDV" and true.
    co.exec("INSERT INTO ledgers(name,grp,dep_method,dep_half) VALUES('Van',1,'',NULL)");

    // Groups by sort key, then by name without regard to case.
    ASSERT_GE(b.groups.size(), 3u);
    EXPECT_EQ(b.groups[0].name, "Alpha");
    EXPECT_EQ(b.groups[1].name, "zeta");
    // By name alone it would stand between Alpha and zeta; third place shows that the sort key is
    // compared first.
    EXPECT_EQ(b.groups[2].name, "Capital Account");
    // The stored word is cut to its first letter, "Liability" to 'L', and an empty text becomes
    // the null character.
    EXPECT_EQ(b.group_by_name("zeta")->nature, 'L');
    EXPECT_EQ(b.group_by_name("Alpha")->nature, '\0');

    const Item* tea = b.item_by_name("Tea");
    EXPECT_EQ(tea->kind, "Goods");
    EXPECT_EQ(tea->valuation, "");
    const Item* coffee = b.item_by_name("Coffee");
    EXPECT_EQ(coffee->valuation, "Avg. Cost");
    EXPECT_TRUE(coffee->gst_app);
    const Ledger* van = b.ledger_by_name("Van");
    EXPECT_EQ(van->dep_method, "WDV");
    EXPECT_TRUE(van->dep_half);

    // Ledgers are listed by name without regard to case.
    for (size_t i = 1; i < b.ledgers.size(); ++i)
        EXPECT_LE(lower(b.ledgers[i - 1].name), lower(b.ledgers[i].name));
}

TEST(GroupTree, NatureAncestryAndLedgersUnder)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t debtors = group_id(b, "Sundry Debtors");
    const int64_t assets = group_id(b, "Current Assets");
    const int64_t north = co.group("North Debtors", "Sundry Debtors");
    const int64_t a = co.ledger("A Traders", "Sundry Debtors");
    const int64_t bb = co.ledger("B Traders", "Sundry Debtors");
    const int64_t c = co.ledger("C Traders", "North Debtors");
    const int64_t supplier = co.ledger("Supplier", "Sundry Creditors");
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t pl = b.ledger_by_name("Profit & Loss A/c")->id;

    // Climbs two steps, from North Debtors to Sundry Debtors to Current Assets. A group already at
    // the top is its own answer, and 0 stays 0.
    EXPECT_EQ(b.primary_group(north), assets);
    EXPECT_EQ(b.primary_group(assets), assets);
    EXPECT_EQ(b.primary_group(0), 0);

    EXPECT_EQ(b.ledger_nature(c), 'A');
    EXPECT_EQ(b.ledger_nature(supplier), 'L');
    EXPECT_EQ(b.ledger_nature(pl), 'L');       // reserved, no group
    // An unknown id still gets a nature, so this result cannot serve as a test that the ledger
    // exists; a caller has to look the ledger up first.
    EXPECT_EQ(b.ledger_nature(123456), 'A');   // no such ledger
    EXPECT_EQ(b.ledger_nature(b.ledger_by_name("Sales")->id), 'I');

    struct Row {
        const char* id;
        int64_t group;
        const char* under;
        bool expected;
    };
    // The relation runs upwards only: row 2 holds because Sundry Debtors is the parent of North
    // Debtors, and row 7 asks the reverse and fails. The name is matched without regard to case.
    const std::vector<Row> rows = {
        {"1", north, "North Debtors", true},   // a group is under itself
        {"2", north, "sundry debtors", true},
        {"3", north, "Current Assets", true},
        {"4", north, "Current Liabilities", false},
        {"5", 0, "Sundry Debtors", false},
        {"6", north, "No Such Group", false},
        {"7", debtors, "North Debtors", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(b.group_is_under(r.group, r.under), r.expected);
    }
    EXPECT_TRUE(b.ledger_is_under(c, "Sundry Debtors"));
    EXPECT_FALSE(b.ledger_is_under(424242, "Sundry Debtors"));
    // C Traders sits in a subgroup of Sundry Debtors, so the test for a party has to climb the
    // tree and not look at the ledger's own group alone.
    EXPECT_TRUE(b.is_party(c));
    EXPECT_TRUE(b.is_party(supplier));
    EXPECT_FALSE(b.is_party(cash));

    // Direct members only, which leaves out C Traders; ledgers_under below goes down into North
    // Debtors and adds it. Comparing whole vectors fixes the order as well.
    EXPECT_EQ(b.ledgers_in_group(debtors), (std::vector<int64_t>{a, bb}));
    EXPECT_EQ(b.subgroups(debtors), (std::vector<int64_t>{north}));
    EXPECT_EQ(b.ledgers_under(debtors), (std::vector<int64_t>{a, bb, c}));
    EXPECT_EQ(b.ledgers_under(assets).size(), 4u); // Cash and the three debtors
}

TEST(GroupTree, WalksStopAfterSixtyFourSteps)
{
    kit::Company co;
    Books& b = co.books();
    // A chain G0 <- G1 <- ... <- G69 written straight into the table.
    std::vector<int64_t> chain;
    chain.push_back(co.group("G0", "", 'E'));
    // Leaves chain[i] holding the id of Gi, which lies i steps below G0.
    for (int i = 1; i < 70; ++i) chain.push_back(co.group("G" + std::to_string(i), "G" + std::to_string(i - 1)));

    // The walk compares the starting group too, so from G63 it checks G63 down to G0, 64 ids in
    // all and 63 steps up.
    EXPECT_TRUE(b.group_is_under(chain[63], "G0"));  // the 64th id compared
    EXPECT_FALSE(b.group_is_under(chain[64], "G0")); // would be the 65th
    // Here the limit counts steps up and not ids compared, so G64 still reaches G0 although
    // group_is_under gives up on the same pair.
    EXPECT_EQ(b.primary_group(chain[64]), chain[0]);
    EXPECT_EQ(b.primary_group(chain[65]), chain[1]); // the 64th ancestor

    // A loop of parents (damaged outside the program) ends every walk.
    co.exec("INSERT INTO groups(name,parent,nature) VALUES('Loop A',0,'A')");
    // The loop takes three statements: Loop A must exist before Loop B can name it as parent, and
    // only then can Loop A be pointed back at Loop B.
    co.exec("INSERT INTO groups(name,parent,nature) VALUES('Loop B',(SELECT id FROM groups WHERE name='Loop A'),'A')");
    co.exec("UPDATE groups SET parent=(SELECT id FROM groups WHERE name='Loop B') WHERE name='Loop A'");
    const int64_t loop_a = group_id(b, "Loop A");
    co.exec("INSERT INTO ledgers(name,grp) VALUES('Looped'," + std::to_string(loop_a) + ")");
    EXPECT_FALSE(b.group_is_under(loop_a, "Capital Account"));
    EXPECT_TRUE(b.group_is_under(loop_a, "Loop B"));
    const int64_t top = b.primary_group(loop_a);
    // Either group is accepted, since a loop has no top and the answer depends only on where the
    // walk stops.
    EXPECT_TRUE(top == loop_a || top == group_id(b, "Loop B"));
    // Loop A is reached again through Loop B, yet its ledger must be listed once.
    EXPECT_EQ(b.ledgers_under(loop_a).size(), 1u);
    EXPECT_EQ(b.ledger_nature(b.ledger_by_name("Looped")->id), 'A');
}

TEST(NameTaken, GroupsAndLedgersAreSeparateLists)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t debtors = group_id(b, "Sundry Debtors");
    const int64_t petty = co.ledger("Petty", "Cash-in-Hand");
    co.exec("UPDATE ledgers SET alias='Till' WHERE id=" + std::to_string(petty));
    struct Row {
        const char* id;
        std::string name;
        // The id of the ledger being checked, which is left out of the comparison. 0 leaves none
        // out, as for a new ledger, and -1 skips the ledger list altogether. The group field works
        // the same way on groups.
        int64_t ledger;
        int64_t group;
        bool expected;
    };
    // Rows 2 and 3 ask for the same name and differ in the list searched. Row 7 is free here
    // although the ledger save refuses a name that is another ledger's alias, so this test alone
    // does not cover such clashes.
    const std::vector<Row> rows = {
        {"1", "Cash", cash, -1, false},             // a record does not clash with itself
        {"2", "  CASH ", 0, -1, true},
        {"3", "Cash", -1, 0, false},                // groups only: no group named Cash
        {"4", "sundry debtors", -1, 0, true},
        {"5", "Sundry Debtors", -1, debtors, false},
        {"6", "Sundry Debtors", 0, -1, false},      // ledgers only
        {"7", "Till", 0, -1, false},                // aliases are not names
        {"8", "", 0, -1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(b.name_taken(r.name, r.ledger, r.group), r.expected);
    }
}

}
