// The reloads of one ledger or stock item after a save or deletion against a full load:
// a random run of creations, renames (case-only ones too), alias changes, deletions and
// rows written around the savers, after each step of which the masters in memory must
// equal, field by field and lookup by lookup, those a second connection loads afresh.
#include "core/delete_masters.h"
#include "core/save_masters.h"
#include "tests/kit/company.h"
#include "util/text.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

#define SAME(field) EXPECT_EQ(x.field, y.field) << where << " ." #field

void same_record(const Group& x, const Group& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(alias); SAME(parent); SAME(nature); SAME(gross); SAME(reserved); SAME(subledger);
    SAME(sortkey);
}

void same_record(const Ledger& x, const Ledger& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(alias); SAME(grp); SAME(opening); SAME(billwise); SAME(cost_centres);
    SAME(interest); SAME(inventory); SAME(roundoff); SAME(reserved); SAME(credit_days); SAME(int_rate);
    SAME(address); SAME(state); SAME(gstin); SAME(pan); SAME(reg_type); SAME(hsn); SAME(tax_type);
    SAME(duty_head); SAME(payhead_type); SAME(payhead_calc); SAME(bank_acno); SAME(ifsc); SAME(phone);
    SAME(email); SAME(gst_applicable); SAME(gst_rate); SAME(duty_rate); SAME(dep_on); SAME(dep_rate);
    SAME(dep_method); SAME(dep_half); SAME(gst_hist); SAME(eco_gstin); SAME(cess_type); SAME(cess_unit); SAME(upi);
}

void same_record(const VoucherType& x, const VoucherType& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(base); SAME(abbr); SAME(numbering); SAME(prefix); SAME(suffix); SAME(width);
    SAME(start); SAME(prevent_dup); SAME(active); SAME(effective_date); SAME(common_narr); SAME(narr_each);
    SAME(print_after); SAME(single_entry); SAME(inv_mode); SAME(tax_igst); SAME(tax_cgst); SAME(tax_sgst);
    SAME(tax_round);
}

void same_record(const Unit& x, const Unit& y, const std::string& where)
{
    SAME(id); SAME(symbol); SAME(formal); SAME(decimals); SAME(uqc);
}

void same_record(const StockGroup& x, const StockGroup& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(parent); SAME(addable);
}

void same_record(const StockCategory& x, const StockCategory& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(parent);
}

void same_record(const Godown& x, const Godown& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(parent); SAME(address);
}

void same_record(const Item& x, const Item& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(alias); SAME(grp); SAME(unit); SAME(hsn); SAME(valuation); SAME(part_no);
    SAME(gst_rate); SAME(std_rate); SAME(reorder); SAME(batches); SAME(expiry); SAME(gst_hist); SAME(kind);
    SAME(category); SAME(cess_rate); SAME(cess_qty); SAME(gst_app);
}

void same_record(const CostCentre& x, const CostCentre& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(parent); SAME(employee); SAME(joining); SAME(dob); SAME(designation);
    SAME(emp_no); SAME(gender); SAME(pan); SAME(aadhaar); SAME(uan); SAME(pf); SAME(esi); SAME(bank);
    SAME(phone); SAME(email); SAME(address);
}

#undef SAME

template <class T>
void same_list(const std::vector<T>& got, const std::vector<T>& want, const std::string& where)
{
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t i = 0; i < got.size(); ++i) same_record(got[i], want[i], where + " #" + std::to_string(i));
}

template <class T>
int64_t id_of(const T* rec)
{
    return rec ? rec->id : -1;
}

// The names and aliases of the ledgers and items.
std::set<std::string> keys_of(const Books& b)
{
    std::set<std::string> keys;
    for (const Ledger& l : b.ledgers) keys.insert({l.name, l.alias});
    for (const Item& i : b.items) keys.insert({i.name, i.alias});
    return keys;
}

// Every list, then every lookup by id and by name or alias a caller could make: the keys of
// both sides and the extra ones (those of a step before), in other letter cases and padded.
void expect_same_masters(const Books& got, const Books& want, const std::set<std::string>& used,
                         const std::string& where)
{
    same_list(got.groups, want.groups, where + " groups");
    same_list(got.ledgers, want.ledgers, where + " ledgers");
    same_list(got.vtypes, want.vtypes, where + " vtypes");
    same_list(got.units, want.units, where + " units");
    same_list(got.stock_groups, want.stock_groups, where + " stock groups");
    same_list(got.categories, want.categories, where + " categories");
    same_list(got.godowns, want.godowns, where + " godowns");
    same_list(got.items, want.items, where + " items");
    same_list(got.cost_centres, want.cost_centres, where + " cost centres");

    std::set<std::string> keys = used;
    std::set<int64_t> ids = {0, -1};
    for (const Books* b : {&got, &want}) {
        keys.merge(keys_of(*b));
        for (const Ledger& l : b->ledgers) ids.insert(l.id);
        for (const Item& i : b->items) ids.insert(i.id);
        for (const VoucherType& v : b->vtypes) keys.insert(v.name), ids.insert(v.id);
    }
    for (const std::string& k : std::set<std::string>(keys)) keys.insert({lower(k), " " + k + " "});
    for (const std::string& k : keys) {
        EXPECT_EQ(id_of(got.ledger_by_name(k)), id_of(want.ledger_by_name(k))) << where << " ledger '" << k << "'";
        EXPECT_EQ(id_of(got.item_by_name(k)), id_of(want.item_by_name(k))) << where << " item '" << k << "'";
        EXPECT_EQ(id_of(got.vtype_by_name(k)), id_of(want.vtype_by_name(k))) << where << " vtype '" << k << "'";
    }
    // A name is taken when another ledger bears it in any letter case.
    for (const std::string& k : keys) {
        const std::string key = lower(trim(k));
        for (int64_t self : {int64_t(0), id_of(want.ledger_by_name(k))}) {
            bool taken = false;
            for (const Ledger& l : want.ledgers) taken = taken || (l.id != self && lower(l.name) == key);
            EXPECT_EQ(got.name_taken(k, self, -1), taken) << where << " name_taken '" << k << "' " << self;
        }
    }
    for (int64_t id : ids) {
        const Ledger* l = got.ledger_by_id(id);
        EXPECT_EQ(id_of(l), id_of(want.ledger_by_id(id))) << where << " ledger id " << id;
        if (l) {
            EXPECT_EQ(l->id, id);
        }
        const Item* it = got.item_by_id(id);
        EXPECT_EQ(id_of(it), id_of(want.item_by_id(id))) << where << " item id " << id;
        if (it) {
            EXPECT_EQ(it->id, id);
        }
        EXPECT_EQ(id_of(got.vtype_by_id(id)), id_of(want.vtype_by_id(id))) << where << " vtype id " << id;
    }
}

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
        const size_t op = run.pick(13);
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
        }
        fresh.load_masters();
        expect_same_masters(b, fresh, before, where);
        if (::testing::Test::HasFailure()) return;
    }
    // The run reached the shapes it is meant to: many records, clashing aliases.
    EXPECT_GT(b.ledgers.size(), 10u);
    EXPECT_GT(b.items.size(), 5u);
}

TEST(ReloadOne, RandomSavesAndDeletionsMatchAFullLoad)
{
    for (unsigned seed : {1u, 2u, 3u}) random_run(seed, 150);
}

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
