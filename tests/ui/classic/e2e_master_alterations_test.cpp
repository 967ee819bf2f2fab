// The real program, headless, altering masters as a bookkeeper does: a stock
// item passed through with Enter keeps its opening figures to the paisa; a
// quantity typed and saved with Ctrl+A is the one stored; a GST rate changed
// in the grid of many items from the books' start reaches the next invoice; a
// reserved group keeps its nature; "(-)" in an opening expression is a minus
// sign. The books are read with SQLite before and after each script.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/books.h"
#include "core/company.h"
#include "core/save_masters.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;

namespace {

using Sql = kit::BooksReader;

// "Test Traders" in Rajasthan, inventory on, with a local party and the items.
std::string make_company(const kit::ProgramFolder& program)
{
    const std::string path = kit::create_test_traders(program, "Rajasthan", true);
    Books b;
    b.open(path);
    Ledger party;
    party.name = "Ram Stores";
    party.grp = b.group_by_name("Sundry Debtors")->id;
    party.state = "Rajasthan";
    b.save_ledger(party);
    const int64_t nos = b.unit_by_symbol("Nos")->id;
    const int64_t main = b.godowns.front().id;
    // Openings as the item form saves them: the rate entered, rounded to the paisa.
    auto item = [&](const std::string& name, double qty, double rate, int64_t amount) {
        Item it;
        it.name = name;
        it.unit = nos;
        it.hsn = "7318";
        it.gst_rate = 18;
        std::vector<ItemOpening> rows;
        if (qty != 0) rows.push_back(ItemOpening{0, 0, main, "", qty, rate, amount});
        save_item(b, it, &rows);
    };
    item("Bolt", 3, 33.33, 10000);
    item("Nut", 1000, 12.35, 1234567);
    item("Pin", 7, 10, 7000);
    item("Widget", 0, 0, 0);
    return path;
}

struct Program : kit::ClassicProgram {
    Program() : kit::ClassicProgram(make_company) {}
    std::string openings()
    {
        Sql s(db);
        return s.rows("SELECT i.name, o.qty, o.rate, o.amount FROM item_openings o JOIN items i ON i.id=o.item "
                      "ORDER BY i.name",
                      ",", "|");
    }
};

// Enter through the alteration of a stock item: 17 cells, then yes to "Accept?".
std::string walk_item(const std::string& name)
{
    std::string s = "ao" + name + "{ENTER}";
    for (int i = 0; i < 17; ++i) s += "{ENTER}";
    return s + "y";
}

TEST(ProgramMasterAlterations, ItemPassedThroughWithEnterKeepsItsOpenings)
{
    Program r;
    const std::string before = r.openings();
    EXPECT_EQ(before, "Bolt,3.0,33.33,10000|Nut,1000.0,12.35,1234567|Pin,7.0,10.0,7000");
    const kit::ProgramRun run =
        r.play("test{ENTER}" + walk_item("bolt") + "^{F11}{ESC}" + walk_item("nut") + "{ESC}{ESC}y{WAIT}{WAIT}x");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << r.crash_log();
    EXPECT_EQ(r.status(), "Altered: Bolt");
    EXPECT_EQ(r.openings(), before);
}

TEST(ProgramMasterAlterations, QuantityTypedAndSavedWithCtrlAIsStored)
{
    Program r;
    ASSERT_EQ(Sql(r.db).text("SELECT qty || ' ' || amount FROM item_openings WHERE item=(SELECT id FROM items "
                             "WHERE name='Pin')"),
              "7.0 7000");
    // Enter down to the opening quantity (the fifteenth cell), 20, Ctrl+A.
    std::string script = "test{ENTER}aopin{ENTER}";
    for (int i = 0; i < 14; ++i) script += "{ENTER}";
    script += "20^a^{F11}{ESC}{ESC}y{WAIT}{WAIT}x";
    const kit::ProgramRun run = r.play(script);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << r.crash_log();
    EXPECT_EQ(r.status(), "Altered: Pin");
    EXPECT_EQ(Sql(r.db).text("SELECT qty || ' ' || rate || ' ' || amount FROM item_openings WHERE "
                             "item=(SELECT id FROM items WHERE name='Pin')"),
              "20.0 10.0 20000");
}

TEST(ProgramMasterAlterations, GridGstChangeFromTheBooksStartReachesTheNextInvoice)
{
    Program r;
    Sql before(r.db);
    EXPECT_EQ(before.text("SELECT gst_rate || ' [' || gst_hist || ']' FROM items WHERE name='Widget'"), "18.0 []");
    // Alter, Inventory Info., Stock Items, the grid of many: Widget is the fourth row
    // of seven cells; its GST % from 18 to 28, Ctrl+A, applies from 1-4-26 onwards.
    std::string script = "test{ENTER}aitl";
    for (int i = 0; i < 3 * 7 + 4; ++i) script += "{ENTER}";
    script += "28{ENTER}^a1-4-26{ENTER}{ENTER}^{F11}{ESC}{ESC}{ESC}";
    // A Sales invoice of 1 Widget at 500.00 to the local party.
    script += "v{F8}5-4-26{ENTER}{ENTER}{ENTER}Ram Stores{ENTER}{ENTER}Sales{ENTER}";
    script += "Widget{ENTER}1{ENTER}{ENTER}500{ENTER}{ENTER}{ENTER}^a";
    script += "{ESC}{ESC}{ESC}y{WAIT}{WAIT}x";
    const kit::ProgramRun run = r.play(script);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << r.crash_log();
    EXPECT_EQ(r.status(), "1 master(s) altered");

    Sql s(r.db);
    EXPECT_EQ(s.text("SELECT gst_rate || ' [' || gst_hist || ']' FROM items WHERE name='Widget'"),
              "28.0 [0|18|7318;20260401|28|7318]");
    EXPECT_EQ(s.rows("SELECT l.name, e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger ORDER BY e.id", ",",
                     "|"),
              "Ram Stores,64000|Sales,-50000|CGST,-7000|SGST,-7000");
}

TEST(ProgramMasterAlterations, ReservedGroupKeepsItsNature)
{
    Program r;
    EXPECT_EQ(Sql(r.db).text("SELECT nature || parent FROM groups WHERE name='Sales Accounts'"), "I0");
    // Alter, Group, Sales Accounts: down to the nature, Expenses, Ctrl+A (refused);
    // leave without saving.
    const kit::ProgramRun run = r.play("test{ENTER}agsales accounts{ENTER}{ENTER}{ENTER}{ENTER}expenses{ENTER}"
                                       "^a{ESC}y{ESC}{ESC}y{WAIT}{WAIT}x");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << r.crash_log();
    EXPECT_EQ(Sql(r.db).text("SELECT nature || parent FROM groups WHERE name='Sales Accounts'"), "I0");
}

TEST(ProgramMasterAlterations, MinusSignInsideAnOpeningExpression)
{
    Program r;
    EXPECT_EQ(Sql(r.db).text("SELECT COUNT(*) FROM ledgers WHERE name='Asha'"), "0");
    // Create, Accounts Info., Ledgers, the grid of many: Asha under Sundry Debtors
    // with the opening (-)500*2, Dr.
    const kit::ProgramRun run = r.play("test{ENTER}calrAsha{ENTER}sundry debtors{ENTER}(-)500*2{ENTER}{ENTER}"
                                       "^a^{F11}{ESC}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << r.crash_log();
    EXPECT_EQ(r.status(), "1 master(s) created");
    EXPECT_EQ(Sql(r.db).text("SELECT opening FROM ledgers WHERE name='Asha'"), "-100000");
}

}
