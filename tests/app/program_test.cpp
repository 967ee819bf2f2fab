// The real program, headless, driven by key scripts: replay with its
// completion file, a failing key handler that is logged and survived, the
// settings file left alone, and both frames.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>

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

// The program says how far it got: its first frame, then the keys replayed; a wait that
// runs out gives up with that in the run's account.
TEST(Program, SaysHowFarItGot)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    const pid_t pid = program.start("ab" + kit::waits(3000));
    const std::string said = program.wait_for_progress("{WAIT}");
    EXPECT_EQ(kit::end_program(pid, SIGTERM), 0);
    EXPECT_TRUE(std::regex_match(said, std::regex(R"(first frame at \d+ us; replayed \d+ of 3002 keys, the last \{WAIT\})")))
        << said;

    // A limit far too short for the script: the run gives up and says where the program was.
    setenv("TAMSO_WAIT_FACTOR", "1", 1);
    const kit::ProgramRun run = program.play("ab" + kit::waits(3000), 300);
    unsetenv("TAMSO_WAIT_FACTOR");
    EXPECT_FALSE(run.done);
    EXPECT_TRUE(run.gave_up);
    EXPECT_TRUE(std::regex_match(run.progress, std::regex(R"(gave up after \d+ ms \(limit 300 ms scaled to 300\); .+)")))
        << run.progress;
}

// Names, sizes and change times of the files under a folder ("" for a missing folder).
std::string folder_state(const std::string& dir)
{
    namespace fs = std::filesystem;
    std::string out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code e2;
        const auto when = fs::last_write_time(it->path(), e2).time_since_epoch().count();
        const auto size = it->is_regular_file(e2) ? fs::file_size(it->path(), e2) : 0;
        out += it->path().string() + " " + std::to_string(size) + " " + std::to_string(when) + "\n";
    }
    return out;
}

// The fonts' caches of a start are the program's own, kept apart for a faked clock: a
// start under a fixed today neither reads nor rewrites the real clock's, and neither
// loads the machine's font configuration (here one named by FONTCONFIG_FILE, whose
// cache folder a program that loaded it would fill) nor writes the user's caches.
TEST(Program, FontCachesStayTheProgramsOwn)
{
    kit::TempDir dir;
    const std::string home = dir.file("home"), cache = dir.file("cache");
    std::filesystem::create_directories(home);
    kit::ProgramFolder program(dir.path());
    program.set_env("HOME", home);
    program.set_env("XDG_CACHE_HOME", cache);
    const std::string machine_conf = dir.file("machine.conf"), machine_cache = dir.file("machine-cache");
    ASSERT_TRUE(kit::write_file(machine_conf, "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts</dir><cachedir>" +
                                                  machine_cache + "</cachedir></fontconfig>\n"));
    program.set_env("FONTCONFIG_FILE", machine_conf);

    ASSERT_TRUE(program.play("a").done) << program.progress();
    const std::string real = folder_state(cache + "/tamso/fonts");
    EXPECT_NE(real.find("-le64.cache-"), std::string::npos) << real;
    EXPECT_EQ(folder_state(cache + "/tamso/fonts-faked-clock"), "");

    program.set_today("2019-06-15 10:00:00");
    ASSERT_TRUE(program.play("a").done) << program.progress();
    const std::string faked = folder_state(cache + "/tamso/fonts-faked-clock");
    EXPECT_NE(faked.find("-le64.cache-"), std::string::npos) << faked;
    EXPECT_EQ(folder_state(cache + "/tamso/fonts"), real);
    // The real clock again: its caches are still good and left as they were.
    program.set_today("");
    ASSERT_TRUE(program.play("a").done) << program.progress();
    EXPECT_EQ(folder_state(cache + "/tamso/fonts"), real);

    EXPECT_EQ(folder_state(home + "/.cache"), "");
    EXPECT_EQ(folder_state(home + "/.fontconfig"), "");
    EXPECT_EQ(folder_state(machine_cache), "");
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
