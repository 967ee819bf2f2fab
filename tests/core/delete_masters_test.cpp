// Deleting masters against a real company: each kind in use is refused with its reason
// and nothing changes; a master nothing refers to goes, with its own child rows and a
// history row, in one savepoint.
#include "core/delete_masters.h"

#include "core/books.h"
#include "core/save_masters.h"
#include "tests/kit/company.h"
#include "tests/kit/stock_rows.h"
#include "tests/kit/errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kit::error_of;

// Makes masters in a fresh company through the save functions, the kit helpers and plain SQL, then
// checks what delete_master does with them. Refusals are compared by their exact text. Successful
// deletions are checked by the missing row, the newest history row and the lookups in Books. The
// references that should block a deletion must be in place before it is tried. Two further tests
// make a deletion fail, once in the database and once through the permission hook, and expect the
// ledger to be still there.
std::string id_text(int64_t id) { return std::to_string(id); }

struct DeleteTest : ::testing::Test {
    kit::Company co;
    Books& b = co.books();

    // A posted voucher row with one entry, written straight into the tables.
    int64_t voucher(const std::string& type, int64_t party, int64_t ledger)
    {
        const int64_t vt = b.vtype_by_name(type)->id;
        co.exec("INSERT INTO vouchers(vtype,number,date,party) VALUES(" + id_text(vt) + ",'1',20260410," +
                id_text(party) + ")");
        const int64_t v = co.scalar("SELECT MAX(id) FROM vouchers");
        // With ledger 0 the voucher gets no entry, so its party is named by the voucher row alone.
        // A given ledger gets a single entry of 100 with nothing to balance it, which works
        // because the rows do not pass through save_voucher.
        if (ledger)
            co.exec("INSERT INTO entries(voucher,seq,ledger,amount) VALUES(" + id_text(v) + ",0," + id_text(ledger) +
                    ",100)");
        return v;
    }
    int64_t count(const std::string& table) { return co.scalar("SELECT COUNT(*) FROM " + table); }
};

// Sets up a reference for each reason to refuse, then runs the whole table of refusals against the
// same company. Since nothing may be deleted, the rows do not affect one another, and the counts
// taken before the loop must still hold after it.
TEST_F(DeleteTest, RefusedWhileInUse)
{
    const int64_t party_only = co.ledger("Party Only", "Sundry Debtors");
    const int64_t in_entry = co.ledger("In Entry", "Sundry Debtors");
    // The two ways a ledger can be in use are kept apart: Party Only stands in vouchers.party and
    // in no entry, while In Entry stands in an entry whose voucher has party 0. A check of one
    // table alone would let the other ledger go.
    voucher("Sales", party_only, 0);
    voucher("Journal", 0, in_entry);

    const int64_t full_group = co.group("Full Group", "Sundry Debtors");
    co.ledger("Member", "Full Group");
    const int64_t parent_group = co.group("Parent Group", "Sundry Debtors");
    co.group("Child Group", "Parent Group");

    const int64_t used_item = co.item("Used Item", "Kg");
    kit::stock_voucher(b, "Purchase", 20260410, {{.item = used_item, .qty = 1, .amount = 100}});

    StockGroup sg{.name = "With Items"};
    // The save writes the new id into the struct; the child group and the refusal table below read
    // it from there.
    save_stock_group(b, sg);
    StockGroup sg_parent{.name = "With Groups"};
    save_stock_group(b, sg_parent);
    StockGroup sg_child{.name = "Sub", .parent = sg_parent.id};
    save_stock_group(b, sg_child);
    co.exec("UPDATE items SET grp=" + id_text(sg.id) + " WHERE id=" + id_text(used_item));

    StockCategory cat_parent{.name = "Parent Cat"};
    save_category(b, cat_parent);
    StockCategory cat_child{.name = "Child Cat", .parent = cat_parent.id};
    save_category(b, cat_child);
    // Items name their category by text and not by id. The case differs from the saved Child Cat,
    // so an exact comparison would miss the use and let the category go.
    co.exec("UPDATE items SET category='CHILD cat' WHERE id=" + id_text(used_item));

    Godown moved{.name = "Moved"};
    save_godown(b, moved);
    Godown opened{.name = "Opened"};
    save_godown(b, opened);
    kit::stock_voucher(b, "Purchase", 20260410, {{.item = used_item, .qty = 1, .amount = 100, .godown = moved.id}});
    // The copy is taken after the group and category were set above; one taken earlier would hold
    // the older values and hand those to save_item.
    Item rec = *b.item_by_id(used_item);
    const std::vector<ItemOpening> openings{{.godown = opened.id, .qty = 1, .rate = 1}};
    save_item(b, rec, &openings);

    CostCentre cc_used{.name = "Used Centre"};
    save_cost_centre(b, cc_used);
    CostCentre cc_parent{.name = "Parent Centre"};
    save_cost_centre(b, cc_parent);
    CostCentre employee{.name = "Asha", .parent = cc_parent.id, .employee = true};
    save_cost_centre(b, employee);
    const int64_t entry = co.scalar("SELECT MIN(id) FROM entries");
    co.exec("INSERT INTO cc_allocs(entry,cc,amount) VALUES(" + id_text(entry) + "," + id_text(cc_used.id) + ",100)");

    // A type of the company's own is needed, since a predefined one such as Payment is refused
    // with another message even without vouchers.
    VoucherType custom{.name = "Counter Sales", .base = "Sales"};
    save_vtype(b, custom);
    voucher("Counter Sales", party_only, 0);

    struct Row {
        const char* id;
        const char* kind;
        int64_t target;
        const char* message;
    };
    // 999999 stands for a master that does not exist. For ledgers, groups and voucher types a
    // missing id gives the same text as a reserved or predefined one, while a missing category has
    // a text of its own.
    const std::vector<Row> rows = {
        {"ledger reserved", "ledger", b.ledger_by_name("Profit & Loss A/c")->id, "This ledger cannot be deleted"},
        {"ledger missing", "ledger", 999999, "This ledger cannot be deleted"},
        {"ledger in an entry", "ledger", in_entry, "Ledger has vouchers; it cannot be deleted"},
        {"ledger as party only", "ledger", party_only, "Ledger has vouchers; it cannot be deleted"},
        {"group reserved", "group", b.group_by_name("Sundry Debtors")->id, "Reserved groups cannot be deleted"},
        {"group missing", "group", 999999, "Reserved groups cannot be deleted"},
        {"group with a ledger", "group", full_group, "Group is not empty; it cannot be deleted"},
        {"group with a subgroup", "group", parent_group, "Group is not empty; it cannot be deleted"},
        {"item in a voucher", "item", used_item, "Stock item has vouchers; it cannot be deleted"},
        {"unit of an item", "unit", b.unit_by_symbol("Kg")->id, "Unit is used by stock items"},
        {"stock group with an item", "sgroup", sg.id, "Stock group is not empty"},
        {"stock group with a subgroup", "sgroup", sg_parent.id, "Stock group is not empty"},
        {"category missing", "category", 999999, "Stock category not found"},
        {"category with a child", "category", cat_parent.id, "Stock category has categories under it"},
        {"category of an item, any case", "category", cat_child.id, "Stock category is used by stock items"},
        {"godown in a voucher", "godown", moved.id, "Godown has stock entries"},
        {"godown in an opening", "godown", opened.id, "Godown has stock entries"},
        {"cost centre allocated", "cc", cc_used.id, "Cost centre is in use"},
        {"cost centre with an employee", "cc", cc_parent.id, "Cost centre is in use"},
        {"voucher type with vouchers", "vtype", custom.id, "Voucher type has vouchers"},
        {"predefined voucher type", "vtype", b.vtype_by_name("Payment")->id, "Predefined voucher types cannot be deleted"},
        {"voucher type missing", "vtype", 999999, "Predefined voucher types cannot be deleted"},
    };
    // bills and item_openings hold child rows and history holds the log, so a refusal that came
    // after part of the work was written would show in these counts.
    const std::vector<std::string> tables = {"ledgers", "groups", "items", "units", "stock_groups", "stock_cats",
                                             "godowns", "cost_centres", "vtypes", "bills", "item_openings", "history"};
    std::vector<int64_t> before;
    for (const auto& t : tables) before.push_back(count(t));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(error_of([&] { delete_master(b, r.kind, r.target); }), r.message);
    }
    for (size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(count(tables[i]), before[i]) << tables[i];
}

// The rule is about how many godowns are left and not about a particular one: Main Location is
// refused while alone, goes once Other exists, and then Other is refused in its place. The company
// must start with this single godown for the first refusal to hold.
TEST_F(DeleteTest, LastGodownStays)
{
    const int64_t main = b.godown_by_name("Main Location")->id;
    EXPECT_EQ(error_of([&] { delete_master(b, "godown", main); }), "At least one godown is required");
    Godown other{.name = "Other"};
    save_godown(b, other);
    delete_master(b, "godown", main);
    EXPECT_EQ(b.godown_by_id(main), nullptr);
    EXPECT_EQ(error_of([&] { delete_master(b, "godown", other.id); }), "At least one godown is required");
}

TEST_F(DeleteTest, DeletesWhatNothingUses)
{
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    Ledger party{.name = "Gone Party", .grp = debtors, .opening = 500, .billwise = true};
    const std::vector<BillAlloc> bills{{.name = "OB1", .amount = 300}, {.name = "OB2", .amount = 200}};
    const int64_t ledger = b.save_ledger(party, &bills);
    // Without this, the count of 0 after the deletion would prove nothing, as the bills might not
    // have been saved.
    ASSERT_EQ(co.scalar("SELECT COUNT(*) FROM bills WHERE ledger=" + id_text(ledger)), 2);

    const int64_t group = co.group("Empty Group", "Sundry Debtors");
    Item item{.name = "Gone Item"};
    const std::vector<ItemOpening> openings{{.qty = 3, .rate = 2}};
    save_item(b, item, &openings);
    Unit unit{.symbol = "Tin"};
    save_unit(b, unit);
    StockGroup sg{.name = "Gone Group"};
    save_stock_group(b, sg);
    StockCategory cat{.name = "Gone Cat"};
    save_category(b, cat);
    Godown godown{.name = "Gone Godown"};
    save_godown(b, godown);
    CostCentre cc{.name = "Gone Centre"};
    save_cost_centre(b, cc);
    VoucherType vt{.name = "sales invoice", .base = "Sales"};
    save_vtype(b, vt);
    co.exec("INSERT INTO budgets(name,from_d,to_d) VALUES('Plan',20260401,20270331)");
    const int64_t budget = co.scalar("SELECT MAX(id) FROM budgets");
    co.exec("INSERT INTO budget_lines(budget,kind,ref,amount) VALUES(" + id_text(budget) + ",'ledger',1,100)");

    // history is the expected log row: kind, action and name joined by bars. Ledgers, groups,
    // items and voucher types are logged with a readable kind and their name; the other kinds are
    // logged with the kind string as passed and an empty name.
    struct Row {
        const char* kind;
        int64_t id;
        const char* table;
        const char* history;
    } rows[] = {
        {"ledger", ledger, "ledgers", "Ledger|Deleted|Gone Party"},
        {"group", group, "groups", "Group|Deleted|Empty Group"},
        {"item", item.id, "items", "Stock Item|Deleted|Gone Item"},
        {"unit", unit.id, "units", "unit|Deleted|"},
        {"sgroup", sg.id, "stock_groups", "sgroup|Deleted|"},
        {"category", cat.id, "stock_cats", "category|Deleted|"},
        {"godown", godown.id, "godowns", "godown|Deleted|"},
        {"cc", cc.id, "cost_centres", "cc|Deleted|"},
        {"vtype", vt.id, "vtypes", "Voucher Type|Deleted|sales invoice"},
        {"budget", budget, "budgets", "budget|Deleted|"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        delete_master(b, r.kind, r.id);
        EXPECT_EQ(co.scalar(std::string("SELECT COUNT(*) FROM ") + r.table + " WHERE id=" + id_text(r.id)), 0);
        // Reads the newest row, so it must run before the next deletion adds its own.
        EXPECT_EQ(co.text("SELECT kind||'|'||action||'|'||name FROM history ORDER BY id DESC LIMIT 1"), r.history);
    }
    // Child rows went with their masters; the masters in memory followed.
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM bills WHERE ledger=" + id_text(ledger)), 0);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM item_openings WHERE item=" + id_text(item.id)), 0);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM budget_lines"), 0);
    EXPECT_EQ(b.ledger_by_id(ledger), nullptr);
    EXPECT_EQ(b.item_by_id(item.id), nullptr);
    EXPECT_EQ(b.vtype_by_id(vt.id), nullptr);

    // An unknown kind deletes nothing and writes nothing.
    const int64_t history = count("history");
    delete_master(b, "planet", 1);
    EXPECT_EQ(count("history"), history);
}

// Deleting a ledger takes several steps, and a failure in a late one must undo the earlier ones.
// The test relies on the database enforcing foreign keys; without that the pin row would not hold
// the ledger.
TEST_F(DeleteTest, LedgerDeletionIsOneSavepoint)
{
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    Ledger party{.name = "Kept Party", .grp = debtors, .opening = 500, .billwise = true};
    const std::vector<BillAlloc> bills{{.name = "OB1", .amount = 500}};
    const int64_t ledger = b.save_ledger(party, &bills);
    // A row of another table that holds the ledger by a foreign key makes the ledger's own
    // DELETE fail after its opening bills went; the bills must come back with it.
    co.exec("CREATE TABLE pin(ledger INTEGER REFERENCES ledgers(id)); INSERT INTO pin VALUES(" + id_text(ledger) + ")");
    const int64_t history = count("history");
    EXPECT_NE(error_of([&] { delete_master(b, "ledger", ledger); }), "");
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM bills WHERE ledger=" + id_text(ledger)), 1);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers WHERE id=" + id_text(ledger)), 1);
    EXPECT_EQ(count("history"), history);
    // Books must agree with the restored row; a ledger dropped from memory before the deletion
    // succeeded would leave the two apart.
    EXPECT_NE(b.ledger_by_id(ledger), nullptr);
}

// The hook is set after the ledger is made, so that it cannot interfere with the set-up. It throws
// for manage_masters and lets other permissions pass by returning.
TEST_F(DeleteTest, AsksForThePermissionFirst)
{
    const int64_t ledger = co.ledger("Anyone", "Sundry Debtors");
    b.perm_check = [](const std::string& p) {
        if (p == "manage_masters") throw std::runtime_error("Your role (Viewer) cannot manage masters in this company");
    };
    EXPECT_EQ(error_of([&] { delete_master(b, "ledger", ledger); }),
              "Your role (Viewer) cannot manage masters in this company");
    // No budget was made in this test, yet the answer is about the role, so the permission is
    // asked whether or not the master exists.
    EXPECT_EQ(error_of([&] { delete_master(b, "budget", 1); }),
              "Your role (Viewer) cannot manage masters in this company");
    EXPECT_NE(b.ledger_by_id(ledger), nullptr);
}

}
