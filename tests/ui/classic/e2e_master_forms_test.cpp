// The real program, headless, on the master forms: a godown created from the
// Gateway's Create menu, which reports it and opens the next empty form; an
// employee with a 1985 birth date, altered as an employee and again as a cost
// centre; a stock category put under a name that only stock items carry.
// Each script ends by quitting; the books are then read with SQLite.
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

namespace fs = std::filesystem;

namespace {

using Sql = kit::BooksReader;

// A company "Test Traders" with godowns, cost centres and payroll switched on
// and one stock item whose category "Spares" has no category master.
std::string make_company(const kit::ProgramFolder& program)
{
    const std::string path = kit::create_test_traders(program);
    Books b;
    b.open(path);
    for (const char* k : {"f_godowns", "f_costcentre", "f_payroll"}) b.meta_set(k, "1");
    Item bolt;
    bolt.name = "Bolt";
    bolt.category = "Spares";
    save_item(b, bolt);
    return path;
}

struct Program : kit::ClassicProgram {
    Program() : kit::ClassicProgram(make_company) {}
};

TEST(ProgramMasterForms, GodownCreatedFromTheMenu)
{
    Program r;
    // The company, Create, Godown; a name and Ctrl+A; the status line into a
    // file, then the hook's failure names the screen on top; Esc back and quit.
    const kit::ProgramRun run =
        r.play("test{ENTER}cdBack Room^a^{F11}^{F12}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x");
    EXPECT_FALSE(run.done);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(kit::read_file(r.dir.file("test-status.txt")), "Created: Back Room");
    const std::string log = kit::read_file(r.dir.file("crash.log"));
    EXPECT_NE(log.find("on Godown Creation\n"), std::string::npos) << log;

    Sql s(r.db);
    EXPECT_EQ(s.text("SELECT COUNT(*) FROM godowns WHERE name='Back Room' AND parent=0"), "1");
}

TEST(ProgramMasterForms, EmployeeDatesAndFlagSurviveAlterations)
{
    Program r;
    std::string script = "test{ENTER}";
    // Create, Employee: name, under, joining, number, designation, gender, birth date.
    script += "ceRavi{ENTER}{ENTER}{ENTER}E-7{ENTER}Clerk{ENTER}female{ENTER}15-8-1985^a{ESC}{ESC}";
    // Alter, Employee Ravi: Enter down to the phone, which alone changes.
    script += "aeravi{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}9876543210^a";
    // Still in Master Alteration: Cost Centre Ravi, accepted as it is.
    script += "cravi{ENTER}^a";
    // A stock category under "Spares", a name only a stock item carries.
    script += "{ESC}ctBolts{ENTER}spares{ENTER}y{ESC}{ESC}";
    script += "{ESC}y{WAIT}{WAIT}x";
    const kit::ProgramRun run = r.play(script);
    EXPECT_FALSE(run.done);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << kit::read_file(r.dir.file("crash.log"));

    Sql s(r.db);
    EXPECT_EQ(s.text("SELECT dob || ' ' || joining || ' ' || employee || ' ' || gender || ' ' || emp_no || ' ' || "
                     "designation || ' ' || phone FROM cost_centres WHERE name='Ravi'"),
              "19850815 0 1 Female E-7 Clerk 9876543210");
    EXPECT_EQ(s.text("SELECT COUNT(*) FROM cost_centres"), "1");
    EXPECT_EQ(s.text("SELECT parent FROM stock_cats WHERE name='Spares'"), "0");
    EXPECT_EQ(s.text("SELECT p.name FROM stock_cats c JOIN stock_cats p ON p.id=c.parent WHERE c.name='Bolts'"),
              "Spares");
}

}
