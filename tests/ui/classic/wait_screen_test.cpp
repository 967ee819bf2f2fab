// The Classic wait box behind App::busy: its dots, its title, and every key
// held while the work runs.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>
#include <thread>

#include "app/painter.h"
#include "app/wait_texts.h"
#include "platform/canvas.h"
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

namespace {

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : " ") + l;
    return out;
}

// Every wait of the program says what it waits for and why, each line inside the box and
// the box inside the window, at the smallest window and at 1024 by 768.
TEST(WaitScreen, EveryWaitSaysWhatItWaitsForInLinesThatFitTheWindow)
{
    const std::pair<const char*, const char*> waits[] = {
        {"Creating Acme online", kOnlineWait},
        {"Asking Tally for its companies", kTallyWait},
        {kUpgradeWait, kUpgradeWhy},
        {kBusyWait, kBusyWhy},
        {kKeptWait, kKeptWhy}};
    for (const auto& [message, detail] : waits)
        for (const auto& [width, height] : {std::pair{900, 600}, std::pair{1024, 768}}) {
            SCOPED_TRACE(std::string(message) + " at " + std::to_string(width));
            WaitScreen w(message, 1000);
            w.detail = detail;
            plat::Canvas canvas(width, height);
            Painter p(canvas, 1.0);
            const WaitScreen::Layout l = w.layout(p, Rect{0, 0, width, height}, 2200); // three dots
            EXPECT_LE(l.width, width - 40);
            EXPECT_LE(l.height, height - 120);
            EXPECT_EQ(joined(l.message), std::string(message) + "...");
            EXPECT_EQ(joined(l.detail), detail);
            for (const std::string& s : l.message) EXPECT_LE(p.text_width(s, kFontHeading), l.width - 40) << s;
            for (const std::string& s : l.detail) EXPECT_LE(p.text_width(s, kFontSmall), l.width - 40) << s;
            w.paint(p, Rect{0, 0, width, height});
        }
    // The long sentence of the upgrade takes more than one line, never cut.
    WaitScreen upgrade(kUpgradeWait, 1000);
    plat::Canvas canvas(1024, 768);
    Painter p(canvas, 1.0);
    EXPECT_GT(upgrade.layout(p, Rect{0, 0, 1024, 768}, 1000).message.size(), 1u);
    EXPECT_EQ(joined(upgrade.layout(p, Rect{0, 0, 1024, 768}, 1000).message), kUpgradeWait);
    // The online waits keep their line.
    EXPECT_EQ(WaitScreen().detail, kOnlineWait);
}

}
