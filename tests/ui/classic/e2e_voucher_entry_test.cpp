// The real program, headless, entering vouchers on the Classic voucher
// screen: a Journal and a GST Sales invoice typed key by key and saved with
// Ctrl+A; the books are then read with SQLite.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>

#include "core/books.h"
#include "core/company.h"
#include "core/save_masters.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"
#include "core/voucher_io.h"

namespace fs = std::filesystem;

namespace {

using Sql = kit::BooksReader;

// "Test Traders" in Rajasthan with a Rent ledger, a local party and an item at 9% GST.
std::string make_company(const kit::ProgramFolder& program)
{
    const std::string path = kit::create_test_traders(program, "Rajasthan", true);
    Books b;
    b.open(path);
    b.meta_set("cfg.voucher.Journal.negcash", "No");
    Ledger rent;
    rent.name = "Rent";
    rent.grp = b.group_by_name("Indirect Expenses")->id;
    b.save_ledger(rent);
    Ledger party;
    party.name = "Ram Stores";
    party.grp = b.group_by_name("Sundry Debtors")->id;
    party.state = "Rajasthan";
    b.save_ledger(party);
    Item widget;
    widget.name = "Widget";
    widget.gst_rate = 9;
    widget.gst_app = true;
    for (const Unit& u : b.units)
        if (u.symbol == "Nos") widget.unit = u.id;
    save_item(b, widget);
    return path;
}

struct Program : kit::ClassicProgram {
    Program() : kit::ClassicProgram(make_company) {}
};

TEST(ProgramVoucherEntry, JournalBalancesOnTheNextRowAndSaves)
{
    Program r;
    // The date, Dr Rent 1,000.00; the next row's side Enter, Cash fills the
    // amount; Ctrl+A saves; the status line into a file.
    const kit::ProgramRun run =
        r.play("test{ENTER}v{F7}5-4-26{ENTER}{ENTER}Rent{ENTER}1000{ENTER}{ENTER}Cash{ENTER}{ENTER}^a^{F11}"
               "{ESC}{ESC}{ESC}y{WAIT}{WAIT}x");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << kit::read_file(r.dir.file("crash.log"));
    EXPECT_EQ(r.status(), "Saved Journal No. 1");

    Sql s(r.db);
    EXPECT_EQ(s.rows("SELECT v.date, v.number FROM vouchers v"), "20260405|1");
    EXPECT_EQ(s.rows("SELECT l.name, e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger ORDER BY e.id"),
              "Rent|100000;Cash|-100000");
}

TEST(ProgramVoucherEntry, GstSalesInvoiceOfTwoLines)
{
    Program r;
    std::string script = "test{ENTER}v{F8}";
    // Date, reference and its date, party, ship-to, sales ledger.
    script += "5-4-26{ENTER}{ENTER}{ENTER}Ram Stores{ENTER}{ENTER}Sales{ENTER}";
    // Two lines of 1 Widget at 500.00: item, quantity, rate incl. tax, rate, discount, amount.
    script += "Widget{ENTER}1{ENTER}{ENTER}500{ENTER}{ENTER}{ENTER}";
    script += "Widget{ENTER}1{ENTER}{ENTER}500{ENTER}{ENTER}{ENTER}";
    script += "^a^{F11}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x";
    const kit::ProgramRun run = r.play(script);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << kit::read_file(r.dir.file("crash.log"));
    EXPECT_EQ(r.status(), "Saved Sales No. 1") << kit::read_file(r.dir.file("crash.log"));

    Sql s(r.db);
    EXPECT_EQ(s.rows("SELECT l.name, e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger ORDER BY e.id"),
              "Ram Stores|109000;Sales|-100000;CGST|-4500;SGST|-4500");
    EXPECT_EQ(s.rows("SELECT qty, rate, amount FROM inv ORDER BY id"), "1.0|500.0|50000;1.0|500.0|50000");
}

// A stock item made in the Classic item form with GST 28% and cess 12% is sold with its cess:
// the item's save makes the cess ledger the invoice needs.
TEST(ProgramVoucherEntry, ClassicItemWithCessIsSoldWithItsCess)
{
    Program r;
    ASSERT_EQ(Sql(r.db).text("SELECT COUNT(*) FROM ledgers WHERE duty_head='Cess'"), "0");
    // Create, Stock Item: name, alias, under, unit, category, supply, part no., valuation,
    // reorder level, GST applicability, HSN/SAC, GST rate, cess; Ctrl+A; back to the Gateway.
    std::string script = "test{ENTER}coTile{ENTER}{ENTER}{ENTER}Nos{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}"
                         "{ENTER}28{ENTER}12{ENTER}^a{ESC}{ESC}";
    // A Sales invoice of 1 Tile at 1,000.00 to the local party.
    script += "v{F8}5-4-26{ENTER}{ENTER}{ENTER}Ram Stores{ENTER}{ENTER}Sales{ENTER}";
    script += "Tile{ENTER}1{ENTER}{ENTER}1000{ENTER}{ENTER}{ENTER}^a^{F11}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x";
    const kit::ProgramRun run = r.play(script);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << kit::read_file(r.dir.file("crash.log"));
    EXPECT_EQ(r.status(), "Saved Sales No. 1");

    Sql s(r.db);
    EXPECT_EQ(s.text("SELECT gst_rate || ' ' || cess_rate FROM items WHERE name='Tile'"), "28.0 12.0");
    EXPECT_EQ(s.rows("SELECT l.name, e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger ORDER BY e.id"),
              "Ram Stores|140000;Sales|-100000;CGST|-14000;SGST|-14000;Cess|-12000");
}

// A Purchase whose one purchase ledger is taken by Enter on its empty cell
// saves with its tax; Esc, then Ctrl+A on "Quit without saving?", keeps the
// purchase on the screen, and a second Ctrl+A saves it.
TEST(ProgramVoucherEntry, PurchaseLedgerByEnterAndCtrlAKeepsTheWork)
{
    Program r;
    {
        Books b;
        b.open(r.db);
        Ledger supplier;
        supplier.name = "Shyam Traders";
        supplier.grp = b.group_by_name("Sundry Creditors")->id;
        supplier.state = "Rajasthan";
        b.save_ledger(supplier);
    }
    // F9 offers the Purchase types, Purchase first.
    std::string script = "test{ENTER}v{F9}{ENTER}";
    // Date, supplier's invoice number and date, party, Enter on the empty purchase ledger.
    script += "5-4-26{ENTER}S-101{ENTER}{ENTER}Shyam Traders{ENTER}{ENTER}";
    // One line of 2 Widget at 500.00: item, quantity, rate incl. tax, rate, discount, amount.
    script += "Widget{ENTER}2{ENTER}{ENTER}500{ENTER}{ENTER}{ENTER}";
    script += "{ESC}^a^a^{F11}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x";
    const kit::ProgramRun run = r.play(script);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << kit::read_file(r.dir.file("crash.log"));
    EXPECT_EQ(r.status(), "Saved Purchase No. 1");

    Sql s(r.db);
    EXPECT_EQ(s.rows("SELECT l.name, e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger ORDER BY e.id"),
              "Shyam Traders|-109000;Purchase|100000;CGST|4500;SGST|4500");
    EXPECT_EQ(s.rows("SELECT ref_no FROM vouchers"), "S-101");
}

// Two Sales of 5-Apr-26 saved before the program starts.
void two_sales(const std::string& path)
{
    Books b;
    b.open(path);
    const int64_t ram = b.ledger_by_name("Ram Stores")->id;
    const int64_t sales = b.ledger_by_name("Sales")->id;
    for (int64_t amount : {100000, 200000}) {
        Voucher v = kit::voucher(b, "Sales", 20260405, {kit::line_of(ram, amount), kit::line_of(sales, -amount)}, ram);
        save_voucher(b, v);
    }
}

struct KeysCase {
    const char* id;
    std::string keys;
    std::string status;
    std::string sql;
    std::string rows;
};

const std::vector<KeysCase>& keys_cases()
{
    static const std::vector<KeysCase> all = {
        {"1 page up opens the higher id; Alt+2 and Ctrl+A save a third", "{PGUP}%2^a", "Saved Sales No. 3",
         "SELECT number, date FROM vouchers WHERE id=3 AND (SELECT SUM(amount) FROM entries WHERE voucher=3 AND amount>0)=200000",
         "3|20260405"},
        {"2 page down past the last", "{PGUP}{PGDN}", "Last voucher passed - new voucher", "SELECT COUNT(*) FROM vouchers", "2"},
        {"3 page down on a new voucher", "{PGDN}", "This is a new voucher - Page Up opens the earlier ones",
         "SELECT COUNT(*) FROM vouchers", "2"},
        {"4 cancel", "{PGUP}%xy", "Voucher cancelled (number kept)", "SELECT id, cancelled, number FROM vouchers WHERE cancelled=1",
         "2|1|2"},
        {"5 delete", "{PGUP}%dy", "Voucher deleted", "SELECT COUNT(*) FROM entries WHERE voucher=2", "0"},
    };
    return all;
}

// Each case is a test of its own, so the cases' programs run side by side.
class ProgramVoucherKeys : public testing::TestWithParam<size_t> {};

TEST_P(ProgramVoucherKeys, PagingDuplicateCancelAndDelete)
{
    const KeysCase& c = keys_cases()[GetParam()];
    SCOPED_TRACE(c.id);
    Program r;
    two_sales(r.db);
    const kit::ProgramRun run = r.play("test{ENTER}v{F8}" + c.keys + "^{F11}{ESC}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x");
    EXPECT_EQ(run.exit_status, 0) << run.progress;
    EXPECT_EQ(r.status(), c.status);
    Sql s(r.db);
    EXPECT_EQ(s.rows(c.sql), c.rows);
}

// "Case1" .. "Case5", after the number each case's id starts with.
INSTANTIATE_TEST_SUITE_P(EachCase, ProgramVoucherKeys, testing::Range<size_t>(0, keys_cases().size()),
                         [](const testing::TestParamInfo<size_t>& i) { return "Case" + std::to_string(i.param + 1); });

}
