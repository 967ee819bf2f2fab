// The reloads of one record after a save or deletion against a full load: a random run
// over every master kind of creations, renames (case-only ones too), alias changes, deletions and
// rows written around the savers, after each step of which the masters in memory must
// equal, field by field and lookup by lookup, those a second connection loads afresh.
#include "core/delete_masters.h"
#include "core/save_masters.h"
#include "core/voucher.h"
#include "tests/kit/company.h"
#include "tests/kit/same_masters.h"
#include "util/text.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using kit::expect_same_masters;

std::set<std::string> keys_of(const Books& b) { return kit::master_keys(b); }

// Names that sort close together or apart only under NOCASE: letter case, prefixes, digits,
// "_" and "[" between the capitals and the small letters, bytes above ASCII.
const std::vector<std::string> kNames = {
    "Ram",       "ram",    "RAM Stores", "Ram Stores 2", "Shyam",  "shyam & sons", "Zed",   "zed traders",
    "_under",    "[box]",  "Émile",      "émile",        "Party 9", "Party 10",     "party 100", "B",
    "b2",        "Alpha",  "alpha co",   "A",            "Cash",    "Sales",        "CGST",  "Mehta & Co.",
};

class RandomRun {
public:
    explicit RandomRun(unsigned seed) : m_rng(seed) {}

    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_rng); }
    bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }

    // A name from the list, in another letter case now and then.
    std::string name()
    {
        std::string n = kNames[pick(kNames.size())];
        if (chance(20))
            for (char& c : n)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (chance(50)) n += " " + std::to_string(pick(40));
        if (chance(10)) n = "  " + n + " ";
        return n;
    }

    std::string alias() { return chance(50) ? std::string() : name(); }

private:
    std::mt19937 m_rng;
};

// Runs `step` and ignores a refusal: a refused save or deletion must leave the masters
// as they were, which the comparison after it checks too.
template <class F>
void attempt(F step)
{
    try {
        step();
    } catch (const std::runtime_error&) {
    }
}

void random_run(unsigned seed, int steps)
{
    kit::Company co;
    Books& b = co.books();
    Books fresh;
    fresh.open(co.db_path());
    RandomRun run(seed);
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    const int64_t expenses = b.group_by_name("Indirect Expenses")->id;
    const int64_t nos = b.unit_by_symbol("Nos")->id;

    for (int step = 0; step < steps; ++step) {
        const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
        const std::set<std::string> before = keys_of(b); // a step may leave them stale
        const size_t op = run.pick(20);
        const bool have_ledger = !b.ledgers.empty();
        const bool have_item = !b.items.empty();
        if (op <= 2) { // a new ledger
            Ledger l;
            l.name = run.name();
            l.alias = run.alias();
            l.grp = run.chance(50) ? debtors : expenses;
            l.phone = run.chance(30) ? "9876543210" : "";
            l.opening = static_cast<int64_t>(run.pick(100000));
            attempt([&] { b.save_ledger(l); });
        } else if (op <= 4 && have_ledger) { // a renamed or realiased ledger
            Ledger l = b.ledgers[run.pick(b.ledgers.size())];
            if (run.chance(60)) l.name = run.name();
            else if (run.chance(50)) { // the same name in another case
                for (char& c : l.name)
                    c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A')
                                               : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            }
            if (run.chance(50)) l.alias = run.alias();
            l.state = run.chance(50) ? "Gujarat" : "Rajasthan";
            attempt([&] { b.save_ledger(l); });
        } else if (op == 5 && have_ledger) {
            const int64_t id = b.ledgers[run.pick(b.ledgers.size())].id;
            attempt([&] { delete_master(b, "ledger", id); });
        } else if (op <= 7) { // a new item
            Item it;
            it.name = run.name();
            it.alias = run.alias();
            it.unit = run.chance(70) ? nos : 0;
            it.category = run.chance(30) ? "Office" : "";
            it.std_rate = static_cast<double>(run.pick(1000)) / 4;
            attempt([&] { save_item(b, it); });
        } else if (op <= 9 && have_item) {
            Item it = b.items[run.pick(b.items.size())];
            if (run.chance(70)) it.name = run.name();
            if (run.chance(50)) it.alias = run.alias();
            it.valuation = run.chance(50) ? "FIFO" : "Avg. Cost";
            attempt([&] { save_item(b, it); });
        } else if (op == 10 && have_item) {
            const int64_t id = b.items[run.pick(b.items.size())].id;
            attempt([&] { delete_master(b, "item", id); });
        } else if (op == 11 && have_ledger) {
            // Written around the savers, as an import or an older release may have: an
            // alias that is another record's name or alias. Then a voucher type naming a
            // ledger as its tax ledger, which a later rename must carry along.
            const Ledger& l = b.ledgers[run.pick(b.ledgers.size())];
            const Ledger& other = b.ledgers[run.pick(b.ledgers.size())];
            const std::string alias = run.chance(50) ? trim(run.name()) : run.chance(50) ? other.name : other.alias;
            Stmt st(b.db, "UPDATE ledgers SET alias=? WHERE id=?");
            st.bind_text(alias).bind_int(l.id).run();
            Stmt vt(b.db, "UPDATE vtypes SET tax_igst=? WHERE name=?");
            vt.bind_text(b.ledgers[run.pick(b.ledgers.size())].name).bind_text(run.chance(50) ? "Sales" : "Purchase");
            vt.run();
            b.load_masters();
        } else if (op == 12 && have_item) {
            const Item& it = b.items[run.pick(b.items.size())];
            const Item& other = b.items[run.pick(b.items.size())];
            const std::string alias = run.chance(50) ? trim(run.name()) : run.chance(50) ? other.name : other.alias;
            Stmt st(b.db, "UPDATE items SET alias=? WHERE id=?");
            st.bind_text(alias).bind_int(it.id).run();
            b.load_masters();
        } else if (op == 13) { // a new group, or one renamed, realiased or moved
            Group g;
            if (run.chance(50)) g = b.groups[run.pick(b.groups.size())];
            if (g.id == 0 || run.chance(60)) g.name = run.name();
            if (run.chance(50)) g.alias = run.alias();
            if (!g.reserved) g.parent = b.groups[run.pick(b.groups.size())].id;
            attempt([&] { save_group(b, g); });
        } else if (op == 14) {
            VoucherType vt;
            if (run.chance(50)) vt = b.vtypes[run.pick(b.vtypes.size())];
            else vt.base = voucher_bases()[run.pick(voucher_bases().size())];
            vt.name = run.name();
            vt.prefix = run.chance(50) ? "S/" : "";
            attempt([&] { save_vtype(b, vt); });
        } else if (op == 15) {
            Unit u;
            if (run.chance(50)) u = b.units[run.pick(b.units.size())];
            u.symbol = run.name();
            u.decimals = static_cast<int>(run.pick(4));
            attempt([&] { save_unit(b, u); });
        } else if (op == 16) {
            StockGroup g;
            if (run.chance(50) && !b.stock_groups.empty()) g = b.stock_groups[run.pick(b.stock_groups.size())];
            g.name = run.name();
            g.parent = b.stock_groups.empty() || run.chance(50) ? 0 : b.stock_groups[run.pick(b.stock_groups.size())].id;
            attempt([&] { save_stock_group(b, g); });
        } else if (op == 17) {
            Godown g;
            if (run.chance(50)) g = b.godowns[run.pick(b.godowns.size())];
            g.name = run.name();
            g.address = run.chance(50) ? "Jaipur" : "";
            attempt([&] { save_godown(b, g); });
        } else if (op == 18) {
            CostCentre c;
            if (run.chance(50) && !b.cost_centres.empty()) c = b.cost_centres[run.pick(b.cost_centres.size())];
            c.name = run.name();
            c.parent = b.cost_centres.empty() || run.chance(50) ? 0 : b.cost_centres[run.pick(b.cost_centres.size())].id;
            attempt([&] { save_cost_centre(b, c); });
        } else if (op == 19) {
            // Group sort keys written around the savers: a save must keep the new order.
            Stmt st(b.db, "UPDATE groups SET sortkey=? WHERE id=?");
            st.bind_int(static_cast<int64_t>(run.pick(5)) * 100).bind_int(b.groups[run.pick(b.groups.size())].id);
            st.run();
            b.load_masters();
        }
        fresh.load_masters();
        expect_same_masters(b, fresh, before, where);
        if (::testing::Test::HasFailure()) return;
    }
    // The run reached the shapes it is meant to: many records, clashing aliases.
    EXPECT_GT(b.ledgers.size(), 10u);
    EXPECT_GT(b.items.size(), 5u);
    EXPECT_GT(b.stock_groups.size(), 3u);
    EXPECT_GT(b.cost_centres.size(), 3u);
}

// Each seed is a test of its own, so the runs go side by side.
class ReloadOneSeeded : public testing::TestWithParam<unsigned> {};

TEST_P(ReloadOneSeeded, RandomSavesAndDeletionsMatchAFullLoad) { random_run(GetParam(), 250); }

INSTANTIATE_TEST_SUITE_P(ThreeSeeds, ReloadOneSeeded, testing::Values(1u, 2u, 3u),
                         [](const testing::TestParamInfo<unsigned>& i) { return "Seed" + std::to_string(i.param); });

// Names SQLite sorts apart from texts (a number, a blob) or that hold a NUL byte cannot
// be placed by comparing texts: while any is stored, a reload of one record loads all.
TEST(ReloadOne, NamesOutsideTextOrderFallBackToAFullLoad)
{
    kit::Company co;
    Books& b = co.books();
    Books fresh;
    fresh.open(co.db_path());
    const std::string debtors = std::to_string(b.group_by_name("Sundry Debtors")->id);
    co.exec("INSERT INTO ledgers(name,grp) VALUES(500," + debtors + "),(x'5A5A'," + debtors + ")");
    co.exec("INSERT INTO items(name) VALUES(42),(CAST('Ni' || char(0) || 'l' AS TEXT))");
    std::set<std::string> used = {"500", "ZZ", "42"};

    auto check = [&](const std::string& where) {
        fresh.load_masters();
        expect_same_masters(b, fresh, used, where);
    };
    check("loaded");
    for (const char* name : {"1000", "6", "Apple", "zz top", "ZZ"}) {
        used.insert(name);
        Ledger l;
        l.name = name;
        l.grp = b.group_by_name("Sundry Debtors")->id;
        try {
            b.save_ledger(l);
        } catch (const std::runtime_error&) {
        }
        Item it;
        it.name = name;
        try {
            save_item(b, it);
        } catch (const std::runtime_error&) {
        }
        check(std::string("saved ") + name);
    }
    // Removing the odd rows puts the lists back in text order; saves go on matching.
    for (const Ledger& l : std::vector<Ledger>(b.ledgers))
        if (l.name == "500" || l.name == "ZZ") delete_master(b, "ledger", l.id);
    for (const Item& it : std::vector<Item>(b.items))
        if (it.name == "42" || it.name.find('\0') != std::string::npos) delete_master(b, "item", it.id);
    check("odd rows deleted");
    for (const char* name : {"500", "Banana", "apple pie"}) {
        used.insert(name);
        Ledger l;
        l.name = name;
        l.grp = b.group_by_name("Sundry Debtors")->id;
        b.save_ledger(l);
        Item it;
        it.name = name;
        save_item(b, it);
        check(std::string("saved again ") + name);
    }
    ASSERT_NE(b.ledger_by_name("500"), nullptr);
    EXPECT_EQ(b.ledger_by_name("500")->name, "500");
}

// Rows a reload of one record cannot place by comparing (a name that is a number or a blob,
// a group sort key that is no integer): while one is stored, saves of that kind load all.
TEST(ReloadOne, OddRowsOfEveryKindFallBackToAFullLoad)
{
    const std::vector<std::string> odd_rows = {
        "INSERT INTO groups(name,parent,nature,sortkey) VALUES(77,0,'A',1000)",
        "INSERT INTO groups(name,parent,nature,sortkey) VALUES('Half Way',0,'A',2.5)",
        "INSERT INTO groups(name,parent,nature,sortkey) VALUES('Worded',0,'A','x')",
        "INSERT INTO vtypes(name,base) VALUES(x'5A5A','Sales')",
        "INSERT INTO units(symbol,decimals) VALUES(12,0)",
        "INSERT INTO stock_groups(name,parent,addable) VALUES(5,0,1)",
        "INSERT INTO godowns(name,parent) VALUES(x'41',0)",
        "INSERT INTO cost_centres(name,parent) VALUES(9,0)",
    };
    for (const std::string& sql : odd_rows) {
        SCOPED_TRACE(sql);
        kit::Company co;
        Books& b = co.books();
        co.exec(sql);
        b.load_masters();
        Books fresh;
        fresh.open(co.db_path());
        std::set<std::string> used = {"77", "ZZ", "12", "5", "A", "9"};
        for (const char* name : {"100", "Apple", "zz top", "ZZ", "a", "Worded 2"}) {
            used.insert(name);
            Group g;
            g.name = name;
            g.parent = b.group_by_name("Sundry Debtors")->id;
            VoucherType vt;
            vt.name = name;
            vt.base = "Journal";
            Unit u;
            u.symbol = name;
            StockGroup sg;
            sg.name = name;
            Godown gd;
            gd.name = name;
            CostCentre cc;
            cc.name = name;
            attempt([&] { save_group(b, g); });
            attempt([&] { save_vtype(b, vt); });
            attempt([&] { save_unit(b, u); });
            attempt([&] { save_stock_group(b, sg); });
            attempt([&] { save_godown(b, gd); });
            attempt([&] { save_cost_centre(b, cc); });
            fresh.load_masters();
            expect_same_masters(b, fresh, used, std::string("saved ") + name);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// A key that no name holds leads to the first record by name bearing it as an alias; a
// name always wins. Aliases shared like this are written around the savers.
TEST(ReloadOne, SharedAliasesPassToTheNextRecordByName)
{
    kit::Company co;
    Books& b = co.books();
    Books fresh;
    fresh.open(co.db_path());
    const std::string g = std::to_string(b.group_by_name("Sundry Debtors")->id);
    co.exec("INSERT INTO ledgers(name,alias,grp) VALUES('Cherry','x'," + g + "),('Apple','X'," + g + "),"
            "('banana','X '," + g + "),('Blue','x'," + g + "),('Date','apple'," + g + ")");
    auto id = [&](const char* name) { return b.ledger_by_name(name)->id; };
    const int64_t apple = id("Apple"), blue = id("Blue"), cherry = id("Cherry"), date = id("Date");
    std::set<std::string> used = {"x", "X ", "apple", "Apple", "Blue", "Cherry", "Date", "banana", "Avocado"};
    auto check = [&](const std::string& where) {
        fresh.load_masters();
        expect_same_masters(b, fresh, used, where);
    };
    check("loaded");
    EXPECT_EQ(id("x"), apple);
    EXPECT_EQ(id("apple"), apple); // the name, not Date's alias

    delete_master(b, "ledger", apple);
    check("Apple deleted");
    EXPECT_EQ(id("x"), blue); // the first by name after Apple; banana's alias is "x " with a blank
    EXPECT_EQ(id("apple"), date);

    Ledger l = *b.ledger_by_id(cherry);
    l.name = "Avocado"; // first by name now, but without its alias
    l.alias.clear();
    b.save_ledger(l);
    check("Cherry renamed");
    EXPECT_EQ(id("x"), blue);

    delete_master(b, "ledger", blue);
    check("Blue deleted");
    EXPECT_EQ(b.ledger_by_name("x"), nullptr); // lookups trim: banana's "X " is never found
}

// A rename reaches the voucher types that name the ledger as a tax ledger, in memory too.
TEST(ReloadOne, RenameCarriesIntoVoucherTypesInMemory)
{
    kit::Company co;
    Books& b = co.books();
    co.exec("UPDATE vtypes SET tax_igst='IGST', tax_round='round off' WHERE name='Sales'");
    Ledger igst = *b.ledger_by_name("IGST");
    igst.name = "IGST Output";
    b.save_ledger(igst);
    Ledger round = *b.ledger_by_name("Round Off");
    round.name = "ROUND OFF";
    b.save_ledger(round);
    const VoucherType* sales = b.vtype_by_name("Sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->tax_igst, "IGST Output");
    EXPECT_EQ(sales->tax_round, "ROUND OFF");
    EXPECT_EQ(b.ledger_by_name("igst output")->id, igst.id);
    EXPECT_EQ(b.ledger_by_name("IGST"), nullptr);
}

}
