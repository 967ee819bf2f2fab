// The real program, headless, driven by key scripts: replay with its
// completion file, a failing key handler that is logged and survived, the
// settings file left alone, and both frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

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
