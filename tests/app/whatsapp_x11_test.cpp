// The paste watch against a real window under an Xvfb of the test's own: an
// xterm titled "WhatsApp" that stays in front gets exactly one Ctrl+V (its
// shell reads the raw byte 0x16); one titled otherwise gets none.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/app.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "tests/kit/app_kit.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/xvfb.h"

extern char** environ;

namespace {

// An xterm over the whole screen whose shell writes each byte typed into a file.
class Xterm {
public:
    Xterm(const std::string& title, const std::string& out) : m_out(out)
    {
        std::string script = "stty raw -echo; exec dd bs=1 of='" + out + "' 2>/dev/null";
        m_pid = fork();
        if (m_pid == 0) {
            execlp("xterm", "xterm", "-T", title.c_str(), "-geometry", "200x80+0+0", "-e", "sh", "-c",
                   script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Xterm()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    std::string typed() const
    {
        std::ifstream in(m_out, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    pid_t m_pid = -1;
    std::string m_out;
};

bool wait_for_title(const std::string& title)
{
    for (int i = 0; i < 100; ++i) {
        if (plat::desktop().front_title() == title)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Runs the watch as timer 77 would, every 400 ms of a fixed clock, for `ms`.
void watch_for(App& app, uint64_t& now, uint64_t ms)
{
    for (uint64_t t = 0; t < ms; t += 400) {
        now += 400;
        app.whatsapp_watch();
    }
}

TEST(WhatsAppX11, OnePasteIntoTheWhatsAppWindow)
{
    kit::Xvfb& x = kit::shared_xvfb();
    if (!x.running())
        GTEST_SKIP() << x.reason();
    kit::OffscreenApp t;
    kit::TempDir dir;
    plat::set_x11_desktop(true);
    uint64_t now = 7000000;
    plat::set_tick_source([&] { return now; });
    {
        Xterm other("notes on WhatsApp", dir.file("other"));
        ASSERT_TRUE(wait_for_title("notes on WhatsApp"));
        t->arm_whatsapp_paste();
        watch_for(t.app(), now, 4000);
        EXPECT_EQ(t->whatsapp_seen, 0u);
        EXPECT_NE(t->whatsapp_until, 0u) << "still waiting";
    }
    {
        Xterm term("WhatsApp", dir.file("typed"));
        ASSERT_TRUE(wait_for_title("WhatsApp"));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the shell is reading
        watch_for(t.app(), now, 2000);
        EXPECT_EQ(term.typed(), "") << "not in front long enough yet";
        watch_for(t.app(), now, 1200);
        EXPECT_EQ(t->whatsapp_until, 0u);
        watch_for(t.app(), now, 2000);
        for (int i = 0; i < 50 && term.typed().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(term.typed(), "\x16");
    }
    plat::set_tick_source({});
    plat::set_x11_desktop(false);
}

}
