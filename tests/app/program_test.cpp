// The real program, headless, driven by key scripts: replay with its
// completion file, a failing key handler that is logged and survived, the
// settings file left alone, and both frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "core/company.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace {

TEST(Program, ReplaysAScript)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    kit::ProgramRun run = program.play("abc{WAIT}d");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.done_text, "done 5 keys\n");
    EXPECT_EQ(run.exit_status, 0); // an orderly end
    // Start-up writes no settings file and no crash record of its own.
    EXPECT_FALSE(std::filesystem::exists(dir.file("TamsoERPModern.ini")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("crash.log")));
}

TEST(Program, AFailingKeyIsLoggedShownAndSurvived)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    setenv("TAMSO_TEST_HOOKS", "1", 1);
    // Ctrl+F12 makes the first screen throw; Ctrl+F11 writes the status line out.
    kit::ProgramRun run = program.play("^{F12}^{F11}xyz");
    unsetenv("TAMSO_TEST_HOOKS");
    EXPECT_EQ(run.done_text, "done 5 keys\n");
    EXPECT_EQ(run.exit_status, 0);
    std::string log = kit::read_file(dir.file("crash.log"));
    std::regex rec(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] ERROR Test hook failure code=0x00000000 addr=0x0 offset=0x[0-9a-f]+
  last action: key vk=123 ch=0 ctrl=1 alt=0 on Select Company
)");
    EXPECT_TRUE(std::regex_match(log, rec)) << log;
    EXPECT_EQ(kit::read_file(dir.file("test-status.txt")), "Error: Test hook failure");
}

TEST(Program, TestHooksNeedTheirSwitch)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    unsetenv("TAMSO_TEST_HOOKS");
    kit::ProgramRun run = program.play("^{F12}^{F11}");
    EXPECT_EQ(run.done_text, "done 2 keys\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("crash.log")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("test-status.txt")));
}

// A form with a typed name, and the window closed (Alt+F4, as the close button
// and the window manager do): the question comes first; "No" keeps the name,
// which Ctrl+A then saves; "Yes" ends the program with nothing saved.
TEST(Program, ClosingTheWindowAsksBeforeLeavingAnEntry)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    program.write_settings("Mode=Classic\r\n");
    kit::ProgramRun run = program.play("%cKept Traders%{F4}n^an");
    EXPECT_TRUE(run.done);  // still running after the question
    EXPECT_EQ(run.exit_status, 0);
    std::vector<CompanyInfo> made = list_companies(program.data_dir());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].name, "Kept Traders");

    kit::TempDir dir2;
    kit::ProgramFolder program2(dir2.path());
    program2.write_settings("Mode=Classic\r\n");
    run = program2.play("%cLost Traders%{F4}y{WAIT}{WAIT}x");
    EXPECT_FALSE(run.done);  // the program ended before the script did
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_TRUE(list_companies(program2.data_dir()).empty());
    EXPECT_FALSE(std::filesystem::exists(dir2.file("crash.log")));

    // With nothing open to lose the window closes at once.
    kit::TempDir dir3;
    kit::ProgramFolder program3(dir3.path());
    run = program3.play("%{F4}{WAIT}{WAIT}x");
    EXPECT_FALSE(run.done);
    EXPECT_EQ(run.exit_status, 0);
}

TEST(Program, ClassicModeFromTheSettingsFile)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    const std::string ini = "; Tamso ERP settings\r\nData=" + dir.path() + "/Books\r\nBackup=" + dir.path() +
                            "/B\r\nTheme=Classic\r\nDark=Yes\r\nSounds=No\r\nMode=Classic\r\n";
    program.write_settings(ini);
    kit::ProgramRun run = program.play("{ESC}{F1}a");
    EXPECT_EQ(run.done_text, "done 3 keys\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(kit::read_file(dir.file("TamsoERPModern.ini")), ini); // read, never rewritten
}

}
