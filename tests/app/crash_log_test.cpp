// crash.log: the record's form, appending, faults on the window's thread and
// on a worker (in a child process, which the fault ends), and an uncaught
// exception.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <thread>

#include "app/crash_log.h"
#include "tests/kit/tempdir.h"

namespace {

const std::string kStamp = R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )";

class CrashLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        crash_log_set_path(dir.file("crash.log"));
        set_last_action("");
    }
    void TearDown() override { crash_log_set_path(""); }
    std::string log() const { return kit::read_file(dir.file("crash.log")); }
    kit::TempDir dir;
};

TEST_F(CrashLog, RecordsAppendInTheirForm)
{
    set_last_action("key vk=0 ch=97 ctrl=0 alt=0 on Select Company");
    crash_log_write("ERROR Name cannot be blank", 0, nullptr);
    set_last_action("paint: bad box");
    crash_log_write("PAINT ERROR", 0, nullptr);
    std::regex two(kStamp + R"(ERROR Name cannot be blank code=0x00000000 addr=0x0 offset=0x[0-9a-f]+
  last action: key vk=0 ch=97 ctrl=0 alt=0 on Select Company
)" + kStamp + R"(PAINT ERROR code=0x00000000 addr=0x0 offset=0x[0-9a-f]+
  last action: paint: bad box
)");
    EXPECT_TRUE(std::regex_match(log(), two)) << log();
}

TEST_F(CrashLog, MessageLineBreaksStayOnOneLine)
{
    crash_log_write("ERROR first\r\nsecond", 0, nullptr);
    EXPECT_NE(log().find("ERROR first  second code="), std::string::npos) << log();
}

TEST_F(CrashLog, UnwritableLogIsIgnored)
{
    namespace fs = std::filesystem;
    // A missing folder is not made for the log.
    crash_log_set_path(dir.file("missing/crash.log"));
    crash_log_write("ERROR x", 0, nullptr);
    EXPECT_FALSE(fs::exists(dir.file("missing")));
    // A folder where the log should be stays as it is.
    fs::create_directory(dir.file("taken"));
    crash_log_set_path(dir.file("taken"));
    crash_log_write("ERROR y", 0, nullptr);
    EXPECT_TRUE(fs::is_directory(dir.file("taken")));
    EXPECT_TRUE(fs::is_empty(dir.file("taken")));
    // Without a path nothing is written at all, not even next to the process.
    const fs::path here = fs::current_path() / "crash.log";
    const bool was_here = fs::exists(here);
    crash_log_set_path("");
    crash_log_write("ERROR z", 0, nullptr);
    EXPECT_EQ(fs::exists(here), was_here);
    // None of it keeps the next record from a writable log.
    crash_log_set_path(dir.file("crash.log"));
    crash_log_write("ERROR after", 0, nullptr);
    EXPECT_NE(log().find("] ERROR after code="), std::string::npos) << log();
    EXPECT_EQ(log().find("ERROR x"), std::string::npos);
    EXPECT_EQ(log().find("ERROR y"), std::string::npos);
    EXPECT_EQ(log().find("ERROR z"), std::string::npos);
}

TEST_F(CrashLog, LastActionIsBounded)
{
    set_last_action(std::string(2000, 'k'));
    EXPECT_EQ(last_action().size(), 511u);
}

void fault_here()
{
    volatile uintptr_t bad = 16;
    *reinterpret_cast<volatile int*>(bad) = 1;
}

// Runs `body` in a child with the crash handlers installed; returns how it ended.
int in_child(const std::string& log_path, void (*body)())
{
    pid_t pid = fork();
    if (pid == 0) {
        unsetenv("DISPLAY"); // the message goes to standard error, not a box
        unsetenv("WAYLAND_DISPLAY");
        install_crash_handlers();
        crash_log_set_path(log_path);
        crash_log_set_window_thread();
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST_F(CrashLog, FaultOnTheWindowThread)
{
    int status = in_child(dir.file("crash.log"), [] {
        set_last_action("key vk=13 ch=0 ctrl=0 alt=0 on Gateway");
        fault_here();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    std::regex rec(kStamp + R"(CRASH code=0x0000000B addr=0x10 offset=0x[0-9a-f]+
  last action: key vk=13 ch=0 ctrl=0 alt=0 on Gateway
  thread \d+ \(window\), stack:( [0-9a-f]+){1,24}
)");
    EXPECT_TRUE(std::regex_match(log(), rec)) << log();

    // A second fault appends; the first record stays as it was.
    const std::string first = log();
    in_child(dir.file("crash.log"), [] { fault_here(); });
    std::string both = log();
    EXPECT_EQ(both.substr(0, first.size()), first);
    size_t crashes = 0;
    for (size_t at = both.find("] CRASH "); at != std::string::npos; at = both.find("] CRASH ", at + 1)) ++crashes;
    EXPECT_EQ(crashes, 2u) << both;
}

TEST_F(CrashLog, FaultOnAWorkerAndBeforeAnyAction)
{
    int status = in_child(dir.file("crash.log"), [] {
        std::thread worker(fault_here);
        worker.join();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    std::regex rec(kStamp + R"(CRASH code=0x0000000B addr=0x10 offset=0x[0-9a-f]+
  last action: 
  thread \d+ \(background\), stack:( [0-9a-f]+)*
)");
    EXPECT_TRUE(std::regex_match(log(), rec)) << log();
}

TEST_F(CrashLog, UncaughtException)
{
    int status = in_child(dir.file("crash.log"), [] {
        set_last_action("key vk=65 ch=0 ctrl=1 alt=0 on Home");
        // Thrown on a thread of its own, where nothing (not even the test runner) catches it.
        std::thread([] { throw std::runtime_error("nobody caught me"); }).join();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    std::regex rec(kStamp + R"(UNCAUGHT EXCEPTION code=0x00000000 addr=0x0 offset=0x[0-9a-f]+
  last action: key vk=65 ch=0 ctrl=1 alt=0 on Home
)");
    EXPECT_TRUE(std::regex_match(log(), rec)) << log();
}

}
