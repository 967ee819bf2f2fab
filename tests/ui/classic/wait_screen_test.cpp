// The Classic wait box behind App::busy: its dots, its title, and every key
// held while the work runs.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/clock.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/wait_screen.h"

namespace {

TEST(WaitScreen, DotsRunEveryFourHundredMilliseconds)
{
    WaitScreen w("Creating Acme online", 1000);
    EXPECT_EQ(w.line(1000), "Creating Acme online");
    EXPECT_EQ(w.line(1399), "Creating Acme online");
    EXPECT_EQ(w.line(1400), "Creating Acme online.");
    EXPECT_EQ(w.line(2200), "Creating Acme online...");
    EXPECT_EQ(w.line(2600), "Creating Acme online");
    EXPECT_EQ(w.title(), "Please wait");
    EXPECT_TRUE(w.key(test::ch(u'x')));
    EXPECT_TRUE(w.key(test::vk(VK_ESCAPE)));
    EXPECT_TRUE(w.is_popup());
}

TEST(WaitScreen, BusyShowsTheClassicBoxAndHoldsEveryKey)
{
    test::MenusHost h;
    uint64_t clock = 50000;
    plat::set_tick_source([&clock] { return clock; });
    std::atomic<bool> release{false};
    h.app.busy("Creating Acme online", [&] { while (!release) std::this_thread::yield(); }, nullptr, nullptr);
    auto* w = h.top_as<WaitScreen>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->message, "Creating Acme online");
    EXPECT_EQ(w->start, 50000u);
    clock += 800;
    EXPECT_EQ(w->line(clock), "Creating Acme online..");
    h.paint(*w);
    h.keys("x{ESC}{ENTER}");
    EXPECT_EQ(h.app.top(), w); // the keys went nowhere
    release = true;
    h.app.wait_for_jobs();
}

}
