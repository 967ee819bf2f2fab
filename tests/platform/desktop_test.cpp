// Opening links: the opener is started and not waited for, its failure is
// reported from the waiter's thread, and the scheme handler is asked once.
#include "platform/desktop.h"
#include "tests/kit/tempdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

struct PathGuard {
    // Initialised before the constructor's body runs, so it holds the value from before the
    // change.
    std::string old = std::getenv("PATH") ? std::getenv("PATH") : "";
    explicit PathGuard(const std::string& dir) { setenv("PATH", (dir + ":" + old).c_str(), 1); }
    ~PathGuard() { setenv("PATH", old.c_str(), 1); }
};

// Writes a shell script and makes it executable, without which it could not be started by name.
// ASSERT_TRUE needs a function returning void and leaves only this helper, not the calling test.
void put_script(kit::TempDir& dir, const char* name, const std::string& body)
{
    ASSERT_TRUE(kit::write_file(dir.file(name), "#!/bin/sh\n" + body));
    chmod(dir.file(name).c_str(), 0755);
}

long long ms_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
}

// Polls in steps of 10 ms and ends early once the flag is set; 1500 ms gives at most 150 rounds.
bool wait_until(const std::atomic<bool>& flag, int ms)
{
    for (int i = 0; i < ms / 10 && !flag; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return flag;
}

struct OpenCase {
    const char* id;
    const char* opener; // the body of the stand-in xdg-open
    bool fails;         // the failure callback runs
};

TEST(Desktop, OpenLinkReturnsAtOnceAndReportsAFailureLater)
{
    // The first opener outlives the 1500 ms wait below, so it must count as no failure while it
    // still runs. The last fails only after 0.2 s, when open_link should long have returned.
    const OpenCase cases[] = {
        {"stays running (a browser that keeps its opener)", "sleep 8\n", false},
        {"ends well", "exit 0\n", false},
        {"no handler", "sleep 0.2; exit 3\n", true},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.id);
        kit::TempDir dir;
        put_script(dir, "xdg-open", c.opener);
        PathGuard path(dir.path());
        plat::Desktop desk;
        std::atomic<bool> failed{false};
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(desk.open_link("https://wa.me/?text=hi", [&failed] { failed = true; }));
        // The limit is below the 200 ms of the failing opener, so waiting for that one to end
        // would show here.
        EXPECT_LT(ms_since(t0), 100);
        EXPECT_EQ(wait_until(failed, 1500), c.fails);
    }
}

TEST(Desktop, OpenLinkWithoutAnOpenerIsRefusedAtOnce)
{
    kit::TempDir dir;
    const char* old = std::getenv("PATH");
    const std::string keep = old ? old : "";
    // PATH is replaced, not extended as PathGuard does, so an installed xdg-open cannot be found.
    setenv("PATH", dir.path().c_str(), 1);
    plat::Desktop desk;
    EXPECT_FALSE(desk.open_link("https://wa.me/?text=hi"));
    EXPECT_FALSE(desk.open_link(""));
    setenv("PATH", keep.c_str(), 1);
}

TEST(Desktop, SchemeHandlerIsAskedOnce)
{
    kit::TempDir dir;
    const std::string count = dir.file("asked");
    // The script adds one line to the file per run, so the file's length counts the runs.
    put_script(dir, "xdg-mime", "echo x >> '" + count + "'\necho whatsapp.desktop\n");
    PathGuard path(dir.path());
    plat::Desktop desk;
    EXPECT_TRUE(desk.has_scheme_handler("whatsapp"));
    EXPECT_TRUE(desk.has_scheme_handler("whatsapp"));
    EXPECT_TRUE(desk.has_scheme_handler("whatsapp"));
    EXPECT_EQ(kit::read_file(count), "x\n");
}

}
