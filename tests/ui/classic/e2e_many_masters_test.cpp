// The real program, headless: ledgers typed into the grid of many masters,
// reached from the Gateway through Create, Accounts Info. and Ledgers; and a
// budget with one line typed into its form and grid. Each script ends by
// quitting; the books are then read with SQLite.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>

#include "core/books.h"
#include "core/company.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Rows read back with columns joined by "," and rows by "|".
struct Sql : kit::BooksReader {
    using BooksReader::BooksReader;
    std::string rows(const std::string& q) { return BooksReader::rows(q, ",", "|"); }
};

struct Program : kit::ClassicProgram {
    Program() : kit::ClassicProgram([](const kit::ProgramFolder& p) { return kit::create_test_traders(p); }) {}
};

TEST(ProgramManyMasters, LedgersCreatedInTheGrid)
{
    Program r;
    // The company; Create, Accounts Info., Ledgers, the second Create.
    std::string script = "test{ENTER}calr";
    script += "Asha{ENTER}sundry debtors{ENTER}1000{ENTER}{ENTER}";
    script += "Bina{ENTER}{ENTER}{ENTER}{ENTER}";
    script += "Chitra{ENTER}{ENTER}250{ENTER}cr{ENTER}";
    // Ctrl+A saves them all; the status line into a file; back out and quit.
    script += "^a^{F11}{ESC}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x";
    const kit::ProgramRun run = r.play(script);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << kit::read_file(r.dir.file("crash.log"));
    EXPECT_EQ(kit::read_file(r.dir.file("test-status.txt")), "3 master(s) created");

    Sql s(r.db);
    EXPECT_EQ(s.rows("SELECT l.name,g.name,l.opening,l.billwise FROM ledgers l JOIN groups g ON g.id=l.grp "
                     "WHERE l.name IN ('Asha','Bina','Chitra') ORDER BY l.name"),
              "Asha,Sundry Debtors,100000,1|Bina,Sundry Debtors,0,1|Chitra,Sundry Debtors,-25000,1");
    EXPECT_EQ(s.rows("SELECT l.name,b.kind,b.name,b.amount FROM bills b JOIN ledgers l ON l.id=b.ledger "
                     "WHERE b.voucher IS NULL ORDER BY l.name"),
              "Asha,New Ref,Opening,100000|Chitra,New Ref,Opening,-25000");
}

TEST(ProgramManyMasters, BudgetWithOneLine)
{
    Program r;
    // Create, Budget: the name, the period as offered, the lines grid with
    // one line; Ctrl+A closes the grid, the "Accept?" is answered yes.
    std::string script = "test{ENTER}cbAnnual{ENTER}{ENTER}{ENTER}{ENTER}";
    script += "cash{ENTER}{ENTER}1500{ENTER}^ay";
    script += "^{F11}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x";
    const kit::ProgramRun run = r.play(script);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << kit::read_file(r.dir.file("crash.log"));
    EXPECT_EQ(kit::read_file(r.dir.file("test-status.txt")), "Created: Annual");

    Sql s(r.db);
    EXPECT_EQ(s.rows("SELECT name,from_d,to_d FROM budgets"), "Annual,20260401,20270331");
    EXPECT_EQ(s.rows("SELECT bl.kind,l.name,bl.cc,bl.btype,bl.amount FROM budget_lines bl "
                     "JOIN ledgers l ON l.id=bl.ref"),
              "ledger,Cash,0,On Nett Transactions,150000");
}

}
