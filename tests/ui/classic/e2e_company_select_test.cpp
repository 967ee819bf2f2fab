// The real program, headless, starting on the company list: an empty data
// folder, the Appearance form saved from it, quitting from a key script, and
// a company opened from the list into the Gateway, whose date form writes the
// books. A script that quits stops before its end, so its completion file is
// never written: that tells a quit from the script's own end.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/company.h"
#include "core/db.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramCompanySelect, StartsOnTheListOfAnEmptyFolderAndQuits)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    // F12: the Appearance form; the Classic theme, the mode and sounds as they are.
    const kit::ProgramRun run = program.play("{F12}classic{ENTER}{ENTER}{ENTER}{ESC}y{WAIT}{WAIT}x");
    EXPECT_FALSE(run.done); // the program ended at "y", before the script did
    EXPECT_EQ(run.exit_status, 0);
    const std::string ini = kit::read_file(dir.file("TamsoERPModern.ini"));
    EXPECT_NE(ini.find("Theme=Classic\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Data=" + program.data_dir() + "\r\n"), std::string::npos) << ini;
    EXPECT_FALSE(fs::exists(dir.file("crash.log")));
    EXPECT_TRUE(!fs::exists(program.data_dir()) || fs::is_empty(program.data_dir()));
}

TEST(ProgramCompanySelect, EscWithASearchClearsItFirst)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    // The first Esc clears "xyz"; the second asks; "n" keeps the program running to the end.
    const kit::ProgramRun run = program.play("xyz{ESC}{ESC}n{WAIT}{ESC}");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.done_text, "done 8 keys\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(dir.file("crash.log")));
}

TEST(ProgramCompanySelect, OpensACompanyIntoTheGateway)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    CompanyInfo info;
    info.name = "Acme Traders";
    const std::string db_path = create_books(program.data_dir(), info, 0);
    // A folder that cannot be read stays out of the list without harm.
    fs::create_directories(program.data_dir() + "/10009/books.db");
    program.write_settings("Mode=Classic\r\n");

    const kit::ProgramRun run = program.play("acme{ENTER}{F2}1-5-26{ENTER}{ESC}y{WAIT}{WAIT}x");
    EXPECT_FALSE(run.done);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(dir.file("crash.log")));

    Db db;
    db.open(db_path);
    Stmt s(db, "SELECT v FROM meta WHERE k='today'");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.column_text(0), "20260501");
}

}
