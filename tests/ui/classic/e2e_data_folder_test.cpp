// The real program, headless: Alt+P on the company list opens the data folder
// form; another folder made the default lists its companies, one of them opens
// into the Gateway, and the settings file keeps the folder for the next start.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/company.h"
#include "core/db.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramDataFolder, AnotherFolderBecomesTheDefaultAndItsCompanyOpens)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    program.write_settings("Mode=Classic\r\n"); // the company opens into the Gateway
    const std::string other = dir.file("Elsewhere/Books");
    CompanyInfo info;
    info.name = "Far Traders";
    const std::string db_path = create_books(other, info, 0);
    program.write_settings("Mode=Classic\r\n");  // the Gateway is Classic

    // Alt+P, the folder typed over the old one, Ctrl+A; then the company opens
    // from the new list and its date is changed, which writes its books.
    const kit::ProgramRun run =
        program.play("%p" + other + "{ENTER}^a{WAIT}far{ENTER}{F2}1-5-26{ENTER}{ESC}y{WAIT}{WAIT}x");
    EXPECT_FALSE(run.done);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(dir.file("crash.log"))) << kit::read_file(dir.file("crash.log"));

    const std::string ini = kit::read_file(dir.file("TamsoERPModern.ini"));
    EXPECT_NE(ini.find("Data=" + other + "\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Mode=Classic\r\n"), std::string::npos) << ini;
    Db db;
    db.open(db_path);
    Stmt s(db, "SELECT v FROM meta WHERE k='today'");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.column_text(0), "20260501");
}

}
