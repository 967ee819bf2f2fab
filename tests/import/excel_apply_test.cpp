// Writing Excel import plans into real company files: error rows left out, one history
// row, stock groups and units made once, all or nothing on a failing row (the file
// byte for byte as before), reserved ledgers and opening bills kept sound.
#include <gtest/gtest.h>

#include "core/bills.h"
#include "core/books.h"
#include "core/stock.h"
#include "import/excel/plan.h"
#include "tests/kit/company.h"
#include "tests/kit/program.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/same_masters.h"

#include <stdexcept>

#include <time.h>

using import_xl::Plan;

namespace {

std::string dump(const std::string& db)
{
    std::string out;
    EXPECT_EQ(kit::run_tool("sqlite3 '" + db + "' .dump", &out), 0) << out;
    return out;
}

double cpu_now_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000 + double(ts.tv_nsec) / 1e6;
}

int64_t history_rows(kit::Company& co, const std::string& name)
{
    return co.scalar("SELECT COUNT(*) FROM history WHERE action='Imported' AND name='" + name + "'");
}

}

TEST(ExcelApply, ErrorRowsAreLeftOut)
{
    kit::Company co;
    const int64_t before = co.scalar("SELECT COUNT(*) FROM history");
    const Plan p = import_xl::ledger_rules(co.books(), {{"Name", "Group"},
                                                        {"Asha Stores", "Debtors"},
                                                        {"Bina Traders", "Xyz"},
                                                        {"Chand & Co", "Creditors"}});
    ASSERT_EQ(p.rows.size(), 3u);
    EXPECT_EQ(p.rows[1].action, "Error");
    EXPECT_EQ(import_xl::apply_plan(co.books(), p), 2);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers WHERE name IN ('Asha Stores','Bina Traders','Chand & Co')"), 2);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM history") - before, 1);
    EXPECT_EQ(history_rows(co, "2 from Excel"), 1);
    EXPECT_EQ(co.text("SELECT kind FROM history WHERE action='Imported'"), "Ledger");
    EXPECT_FALSE(co.books().quiet);
}

TEST(ExcelApply, NewGroupAndUnitAreMadeOnce)
{
    kit::Company co;
    const Plan p = import_xl::item_rules(co.books(), {{"Name", "Group", "Opening Qty", "Opening Rate"},
                                                      {"Bolt", "spares", "10 Trays", "5"},
                                                      {"Nut", "Spares", "20 trays", "2"}});
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(import_xl::apply_plan(co.books(), p), 2);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM stock_groups WHERE name='Spares'"), 1);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM units WHERE symbol='Trays' COLLATE NOCASE"), 1);
    EXPECT_EQ(co.scalar("SELECT COUNT(DISTINCT grp) FROM items WHERE name IN ('Bolt','Nut')"), 1);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM item_openings o JOIN items i ON i.id=o.item WHERE i.name='Nut' AND "
                        "o.qty=20 AND o.amount=4000"),
              1);
    EXPECT_EQ(history_rows(co, "2 from Excel"), 1);
    EXPECT_EQ(co.text("SELECT kind FROM history WHERE action='Imported'"), "Stock Item");
}

TEST(ExcelApply, AClashRollsEverythingBack)
{
    kit::Company co;
    Ledger l;
    l.name = "Ram Stores";
    l.alias = "Ramesh";
    l.grp = co.books().group_by_name("Sundry Debtors")->id;
    co.books().save_ledger(l);
    const Plan p = import_xl::ledger_rules(co.books(), {{"Name", "Group"},
                                                        {"Asha Stores", "Debtors"},
                                                        {"Ramesh ", "Debtors"}});
    // "Ramesh" finds the ledger by its alias and alters it; a fresh name clashing with the
    // alias is what the saver refuses.
    Plan clash = p;
    clash.rows[1].ledger = Ledger{};
    clash.rows[1].ledger.name = "Ramesh";
    clash.rows[1].ledger.grp = l.grp;
    clash.rows[1].action = "Create";
    const std::string before = dump(co.db_path());
    try {
        import_xl::apply_plan(co.books(), clash);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Row 3 (Ramesh): Name 'Ramesh' is already the alias of ledger 'Ram Stores'");
    }
    EXPECT_FALSE(co.books().quiet);
    EXPECT_EQ(dump(co.db_path()), before);
}

TEST(ExcelApply, ReservedLedgerKeepsItsFlag)
{
    kit::Company co;
    const std::string pl = "Profit & Loss A/c";
    const Plan p = import_xl::ledger_rules(co.books(), {{"Name", "Group", "Phone"}, {pl, "Debtors", "9876543210"}});
    ASSERT_EQ(p.rows[0].action, "Alter");
    // The books' flag holds whatever the plan's record says.
    Plan forged = p;
    forged.rows[0].ledger.reserved = false;
    EXPECT_EQ(import_xl::apply_plan(co.books(), forged), 1);
    EXPECT_EQ(co.scalar("SELECT reserved FROM ledgers WHERE name='" + pl + "'"), 1);
    EXPECT_EQ(co.scalar("SELECT grp FROM ledgers WHERE name='" + pl + "'"), 0);
    EXPECT_EQ(co.text("SELECT phone FROM ledgers WHERE name='" + pl + "'"), "9876543210");
    EXPECT_TRUE(co.books().ledger_by_name(pl)->reserved);
}

TEST(ExcelApply, BillwiseOpeningFollowsOrRefuses)
{
    kit::Company co;
    Books& b = co.books();
    // A bill-wise party with its lone opening bill, and one whose opening is split.
    for (const char* name : {"Asha Stores", "Bina Traders"}) {
        Ledger l;
        l.name = name;
        l.grp = b.group_by_name("Sundry Debtors")->id;
        l.billwise = true;
        l.opening = 100000;
        std::vector<BillAlloc> bills{{0, "New Ref", "Opening Balance", 0, 100000}};
        if (std::string(name) == "Bina Traders") bills = {{0, "New Ref", "B1", 0, 60000}, {0, "New Ref", "B2", 0, 40000}};
        b.save_ledger(l, &bills);
    }
    const Plan p = import_xl::ledger_rules(b, {{"Name", "Opening Balance", "Maintain Bill by Bill"},
                                               {"Asha Stores", "2500", ""},
                                               {"Bina Traders", "2500", ""},
                                               {"Chand & Co", "700", "Yes"}});
    ASSERT_EQ(p.rows.size(), 3u);
    EXPECT_EQ(p.rows[0].action, "Alter");
    EXPECT_EQ(p.rows[1].action, "Error");
    EXPECT_EQ(p.rows[1].notes, "The opening is split into bills - change it in the ledger");
    EXPECT_EQ(p.rows[2].notes, "Group is blank");
    EXPECT_EQ(import_xl::apply_plan(b, p), 1);
    const std::vector<BillAlloc> bills = opening_bills(b, b.ledger_by_name("Asha Stores")->id);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].name, "Opening Balance");
    EXPECT_EQ(bills[0].amount, 250000);
    EXPECT_EQ(b.ledger_by_name("Asha Stores")->opening, 250000);
}

// A failed import leaves the masters in memory as the file holds them, so the next plan
// of the same sheet sees the masters that are really there and a good one saves them.
TEST(ExcelApply, AFailedImportLeavesTheMastersOfTheFile)
{
    kit::Company co;
    Books& b = co.books();
    Books fresh;
    fresh.open(co.db_path());
    const import_xl::SheetRows ledgers{{"Name", "Alias", "Group"},
                                       {"Alpha One", "", "Debtors"},
                                       {"Gamma Three", "Delta", "Debtors"},
                                       {"Delta", "", "Debtors"}};
    const std::string before = dump(co.db_path());
    try {
        import_xl::apply_plan(b, import_xl::ledger_rules(b, ledgers));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Row 4 (Delta): Name 'Delta' is already the alias of ledger 'Gamma Three'");
    }
    EXPECT_EQ(dump(co.db_path()), before);
    EXPECT_EQ(b.ledger_by_name("Alpha One"), nullptr);
    EXPECT_EQ(b.ledger_by_name("Gamma Three"), nullptr);
    fresh.load_masters();
    kit::expect_same_masters(b, fresh, {"Alpha One", "Gamma Three", "Delta"}, "after the failed ledger import");
    const Plan again = import_xl::ledger_rules(b, ledgers);
    for (const auto& r : again.rows) EXPECT_EQ(r.action, "Create") << r.name;

    // An item sheet that makes a stock group and a unit, then fails on a clash.
    co.item("Washer");
    const import_xl::SheetRows items{{"Name", "Alias", "Group", "Opening Qty", "Opening Rate"},
                                     {"Bolt", "", "Spares", "10 Trays", "5"},
                                     {"Nut", "Washer", "Spares", "20 Trays", "2"}};
    Plan bad = import_xl::item_rules(b, items);
    ASSERT_EQ(bad.rows.size(), 2u);
    EXPECT_THROW(import_xl::apply_plan(b, bad), std::runtime_error);
    EXPECT_EQ(b.stock_group_by_name("Spares"), nullptr);
    EXPECT_EQ(b.unit_by_symbol("Trays"), nullptr);
    fresh.load_masters();
    kit::expect_same_masters(b, fresh, {"Bolt", "Nut", "Spares", "Trays"}, "after the failed item import");

    // The good sheets afterwards save what their plans say.
    const Plan good_items = import_xl::item_rules(b, {items[0], items[1]});
    ASSERT_EQ(good_items.rows.size(), 1u);
    EXPECT_EQ(good_items.rows[0].new_group, "Spares");
    EXPECT_EQ(import_xl::apply_plan(b, good_items), 1);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM items i JOIN stock_groups g ON g.id=i.grp WHERE i.name='Bolt' AND "
                        "g.name='Spares'"),
              1);
    const Plan good_ledgers = import_xl::ledger_rules(b, {ledgers[0], ledgers[1], ledgers[2]});
    EXPECT_EQ(import_xl::apply_plan(b, good_ledgers), 2);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers WHERE name IN ('Alpha One','Gamma Three')"), 2);
    fresh.load_masters();
    kit::expect_same_masters(b, fresh, {}, "after the good imports");
}

// A big item sheet saves in time linear in its rows: each name is checked through the
// batch's index, not against every item, and no opening row is looked for in the whole
// table (10,000 items once took some seconds, and the time grew with the square).
TEST(ExcelApply, ManyStockItemsSaveQuickly)
{
    kit::Company co;
    import_xl::SheetRows sheet{{"Name", "Alias", "Unit", "Opening Qty", "Opening Rate"}};
    constexpr int kItems = 10000;
    for (int i = 0; i < kItems; ++i)
        sheet.push_back({"Item " + std::to_string(i), "I" + std::to_string(i), "Nos", "5", "10"});
    const Plan p = import_xl::item_rules(co.books(), sheet);
    ASSERT_EQ(p.rows.size(), size_t(kItems));
    const double cpu = cpu_now_ms();
    EXPECT_EQ(import_xl::apply_plan(co.books(), p), kItems);
    EXPECT_LT(cpu_now_ms() - cpu, kit::cpu_limit_ms(3000));
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM items WHERE name LIKE 'Item %'"), kItems);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM item_openings WHERE qty=5 AND amount=5000"), kItems);
    ASSERT_NE(co.books().item_by_name("item 9999"), nullptr);
    EXPECT_EQ(co.books().items.size(), size_t(kItems));
}
