// The real program, headless, on the company screens: creating a company
// from the list (and the refusals that create nothing), setting its GST
// details and features, the GST sub-menu following the registration type,
// switching between two companies and deleting one by typing its name. Each
// script ends by quitting, so its completion file is never written; the
// books are then read with SQLite.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <map>

#include "core/company.h"
#include "core/db.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;

namespace {

using Sql = kit::BooksReader;

std::map<std::string, std::string> counts(const std::string& path)
{
    Sql s(path);
    std::map<std::string, std::string> out;
    for (const char* t : {"vouchers", "entries", "ledgers", "groups", "vtypes", "items", "meta"})
        out[t] = s.text(std::string("SELECT COUNT(*) FROM ") + t);
    return out;
}

// The script quit at its end ("{ESC}y" on the Gateway or the list), cleanly.
void expect_quit(const kit::ProgramRun& run, const kit::TempDir& dir)
{
    EXPECT_FALSE(run.done) << run.done_text;
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(dir.file("crash.log"))) << kit::read_file(dir.file("crash.log"));
}

// Enter pressed n times.
std::string enters(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "{ENTER}";
    return s;
}

TEST(ProgramCompanyScreens, CreatesACompanyFromTheList)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    program.write_settings("Mode=Classic\r\n");
    // Alt+C: the creation form; a name, Ctrl+A; no to the features offer; quit.
    const kit::ProgramRun run = program.play("%cAcme Traders^an{ESC}y{WAIT}{WAIT}x");
    expect_quit(run, dir);
    const std::string db = program.data_dir() + "/10000/books.db";
    ASSERT_TRUE(fs::exists(db));
    Sql s(db);
    EXPECT_EQ(s.meta("name"), "Acme Traders");
    EXPECT_EQ(s.meta("mailing"), "Acme Traders");
    EXPECT_EQ(s.meta("state"), "Rajasthan");
    EXPECT_EQ(s.meta("country"), "India");
    EXPECT_EQ(s.meta("fy_from"), "20260401");
    EXPECT_EQ(s.meta("books_from"), "20260401");
    EXPECT_EQ(s.meta("f_inventory"), "1");
    EXPECT_EQ(s.text("PRAGMA integrity_check"), "ok");
}

// The financial year and the books of a new company begin on the 1 April that starts
// the year running today, in either mode.
TEST(ProgramCompanyScreens, ANewCompanyStartsWithTheYearRunningToday)
{
    struct Case {
        const char* mode;
        const char* today;
        const char* begins;
    };
    for (const Case& c : {Case{"Classic", "2027-05-10 10:00:00", "20270401"},
                          Case{"Classic", "2027-03-10 10:00:00", "20260401"},
                          Case{"Modern", "2027-05-10 10:00:00", "20270401"},
                          Case{"Modern", "2027-04-01 10:00:00", "20270401"}}) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.today);
        kit::TempDir dir;
        kit::ProgramFolder program(dir.path());
        program.write_settings(std::string("Mode=") + c.mode + "\r\n");
        program.set_today(c.today);
        // Alt+C: the creation form as it opens, a name, Ctrl+A; no to the features offer.
        const kit::ProgramRun run = program.play_with_hooks("%cAcme Traders^an{WAIT}{WAIT}^{F11}", 60000);
        EXPECT_TRUE(run.done) << run.done_text;
        EXPECT_FALSE(fs::exists(dir.file("crash.log"))) << kit::read_file(dir.file("crash.log"));
        const std::string db = program.data_dir() + "/10000/books.db";
        ASSERT_TRUE(fs::exists(db));
        Sql s(db);
        EXPECT_EQ(s.meta("fy_from"), c.begins);
        EXPECT_EQ(s.meta("books_from"), c.begins);
    }
}

TEST(ProgramCompanyScreens, RefusedCreationsCreateNothing)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    program.write_settings("Mode=Classic\r\n");
    std::string script = "%c^a";                         // a blank name
    script += "Acme{ENTER}" + enters(8);                  // on to the GSTIN
    script += "08AABCT1234A1Z^a";                         // 14 characters
    script += "08AABCT1234A1Z0" + enters(5);              // a full GSTIN, on to the year
    script += "1-4-27{ENTER}1-4-26^a";                    // books before the year
    script += "{ESC}y{ESC}y{WAIT}{WAIT}x";               // leave the form, quit
    const kit::ProgramRun run = program.play(script);
    expect_quit(run, dir);
    EXPECT_TRUE(!fs::exists(program.data_dir()) || fs::is_empty(program.data_dir()));
}

TEST(ProgramCompanyScreens, GstDetailsAndFeatures)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    program.write_settings("Mode=Classic\r\n");
    setenv("TAMSO_TEST_HOOKS", "1", 1);
    std::string script = "%cAcme Traders^ay";  // created; yes to the features form
    script += "n" + enters(15) + "y";          // bill-wise off; on to "Set/alter GST details"
    // The pop-up: Composition from 1-4-26, a GSTIN with a wrong check character
    // (refused at the accept), then the right one.
    script += "{ENTER}Composition{ENTER}1-4-26{ENTER}{ENTER}08aabct1234a1z1" + enters(3);
    script += "+{TAB}+{TAB}08aabct1234a1z0" + enters(3);  // back to the GSTIN
    script += "^a";                             // the features form
    // Display More Reports, GST Reports: no GSTR-1 row; the CMP-08 row opens its report.
    script += "dg1^{F12}8^{F12}{ESC}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x";
    const kit::ProgramRun run = program.play(script);
    unsetenv("TAMSO_TEST_HOOKS");
    EXPECT_FALSE(run.done);
    EXPECT_EQ(run.exit_status, 0);
    const std::string log = kit::read_file(dir.file("crash.log"));
    EXPECT_NE(log.find("on Home  >  Display More Reports  >  GST Reports\n"), std::string::npos) << log;
    EXPECT_NE(log.find("on CMP-08"), std::string::npos) << log;

    Sql s(program.data_dir() + "/10000/books.db");
    EXPECT_EQ(s.meta("gstin"), "08AABCT1234A1Z0");
    EXPECT_EQ(s.meta("state"), "Rajasthan");
    EXPECT_EQ(s.meta("pan"), "");  // the PAN is its own field on the features form
    EXPECT_EQ(s.meta("gst_reg_type"), "Composition");
    EXPECT_EQ(s.meta("gst_reg_hist"), "0|Regular;20260401|Composition");
    EXPECT_EQ(s.meta("f_billwise"), "0");
    EXPECT_EQ(s.meta("f_gst"), "1");
    EXPECT_EQ(s.meta("f_tds"), "0");
    EXPECT_EQ(s.meta("f_party_bal"), "1");
    EXPECT_EQ(s.meta("inv_cgst"), "1");
    EXPECT_EQ(s.text("SELECT COUNT(*) FROM meta WHERE k LIKE 'f\\_%' ESCAPE '\\'"), "20");
}

TEST(ProgramCompanyScreens, SwitchesAndDeletesASecondCompany)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    program.write_settings("Mode=Classic\r\n");
    CompanyInfo acme;
    acme.name = "Acme Traders";
    const std::string acme_db = create_books(program.data_dir(), acme, 0);

    // The second company, created on the list.
    expect_quit(program.play("%cBeta Stores^an{ESC}y{WAIT}{WAIT}x"), dir);
    const std::string beta_db = program.data_dir() + "/10001/books.db";
    ASSERT_TRUE(fs::exists(beta_db));
    {
        Db db;
        db.open(beta_db);
        sql_exec(db, "INSERT INTO vouchers(vtype,date,number) VALUES((SELECT id FROM vtypes WHERE name='Journal'),"
                     "20260410,'1'),((SELECT id FROM vtypes WHERE name='Journal'),20260420,'2')");
    }
    const auto before = counts(beta_db);
    EXPECT_EQ(before.at("vouchers"), "2");

    // A mistyped name deletes nothing.
    expect_quit(program.play("beta{ENTER}%{F3}%dBeta Storez{ENTER}{ESC}y{ESC}{ESC}y{WAIT}{WAIT}x"), dir);
    EXPECT_EQ(counts(beta_db), before);
    EXPECT_FALSE(fs::exists(dir.file("Backups")) && !fs::is_empty(dir.file("Backups")));

    // Open Acme, switch to Beta (F3: the selection starts on the company not
    // open), alter it, Alt+D, type the name, yes; then quit on the list.
    expect_quit(program.play("acme{ENTER}{F3}{ENTER}%{F3}%d beta STORES {ENTER}y{ESC}y{WAIT}{WAIT}x"), dir);
    EXPECT_FALSE(fs::exists(program.data_dir() + "/10001"));
    EXPECT_TRUE(fs::exists(acme_db));
    std::string copy;
    for (const auto& e : fs::directory_iterator(dir.file("Backups")))
        if (e.path().filename().string().rfind("Beta Stores (deleted ", 0) == 0) copy = e.path().string();
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(Sql(copy).text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(counts(copy), before);
    EXPECT_EQ(Sql(copy).meta("name"), "Beta Stores");
}

}
