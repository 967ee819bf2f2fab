// The event loop: posted wakes from workers, timers, paint requests and close,
// for the purely offscreen window and for the SDL window under the offscreen driver.
#include "platform/clock.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using Kind = plat::Event::Kind;

// Takes events until one of the wanted kind arrives (or gives up after many).
plat::Event next_of(plat::Window& w, Kind kind)
{
    // The bound counts unwanted events, not time: next_event blocks, so a loop with nothing to
    // deliver would still wait here.
    for (int i = 0; i < 1000; ++i) {
        plat::Event e = w.next_event();
        if (e.kind == kind)
            return e;
    }
    return plat::Event{};
}

// Clears what a new window has queued by itself, such as its first paint, so that a later check
// for None sees only what the test caused.
void drain(plat::Window& w)
{
    while (w.poll_event().kind != Kind::None) {
    }
}

TEST(Window, OffscreenDeliversWakesFromWorkerThreads)
{
    auto w = plat::Window::offscreen(800, 600);
    EXPECT_TRUE(w->headless());
    EXPECT_EQ(w->width(), 800);
    EXPECT_EQ(w->height(), 600);
    drain(*w);

    // Only the addresses matter: each wake carries a pointer, which is compared and never read
    // through. The array has to outlive both the worker and the events.
    int tokens[4] = {};
    std::thread worker([&] {
        // The pause gives the main thread time to block in next_event first, so that a post has to
        // rouse it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        for (int& t : tokens)
            w->post_wake(&t);
    });
    // next_event blocks until the worker's posts arrive, in the order posted.
    for (int& t : tokens) {
        plat::Event e = w->next_event();
        ASSERT_EQ(e.kind, Kind::Wake);
        EXPECT_EQ(e.data, &t);
    }
    worker.join();
    EXPECT_EQ(w->poll_event().kind, Kind::None);
}

TEST(Window, PaintComesOnceAfterQueuedEventsAndBeforeTimers)
{
    uint64_t now = 10000;
    plat::set_tick_source([&] { return now; });
    auto w = plat::Window::offscreen(200, 100);
    drain(*w);
    w->set_timer(6, 30);
    // The timer is already due before the paint and the wake are asked for, and still comes last:
    // the order goes by kind of event, not by age.
    now += 30;
    w->invalidate();
    w->invalidate();
    int token = 0;
    w->post_wake(&token);
    EXPECT_EQ(w->poll_event().kind, Kind::Wake);
    EXPECT_EQ(w->poll_event().kind, Kind::Paint);
    plat::Event t = w->poll_event();
    EXPECT_EQ(t.kind, Kind::Timer);
    EXPECT_EQ(t.timer, 6);
    EXPECT_EQ(w->poll_event().kind, Kind::None);   // one paint for two requests; timer re-armed
    now += 30;
    // Taken at 10030, the timer was armed again for 10060, which is now.
    EXPECT_EQ(w->poll_event().timer, 6);
    w->kill_timer(6);
    now += 100;
    EXPECT_EQ(w->poll_event().kind, Kind::None);
    // The source refers to the local now, so it has to go before this function returns.
    plat::set_tick_source({});
}

TEST(Window, TimersWakeABlockedLoop)
{
    auto w = plat::Window::offscreen(100, 100);
    drain(*w);
    // This test runs on the real clock, because a blocked next_event can only be ended by time
    // that really passes.
    uint64_t start = plat::tick_ms();
    w->set_timer(2, 20);
    w->set_timer(1, 200);
    plat::Event a = w->next_event();
    plat::Event b = w->next_event();
    EXPECT_EQ(a.kind, Kind::Timer);
    EXPECT_EQ(a.timer, 2);
    EXPECT_EQ(b.kind, Kind::Timer);
    EXPECT_EQ(b.timer, 2);   // ticks at 20 and 40 come before timer 1 at 200
    // The second tick of timer 2 cannot come before 20 + 20 ms. Only a lower bound is checked, as
    // a busy machine may be late.
    EXPECT_GE(plat::tick_ms() - start, 40u);
    EXPECT_EQ(next_of(*w, Kind::Timer).kind, Kind::Timer);
    // With timer 2 still ticking every 20 ms, the next timer event could be its own; once it is
    // killed only timer 1 is left.
    w->kill_timer(2);
    EXPECT_EQ(next_of(*w, Kind::Timer).timer, 1);
}

TEST(Window, QuitIsOneCloseAfterEarlierEvents)
{
    auto w = plat::Window::offscreen(100, 100);
    drain(*w);
    int token = 0;
    w->post_wake(&token);
    w->request_quit();
    w->request_quit();
    EXPECT_EQ(w->next_event().kind, Kind::Wake);
    EXPECT_EQ(w->next_event().kind, Kind::Close);
    EXPECT_EQ(w->poll_event().kind, Kind::None);
}

TEST(Window, OffscreenBoundsResizeTheCanvas)
{
    // The queue is not drained here, so the resize is also shown to come ahead of the pending
    // paint that ends the test.
    auto w = plat::Window::offscreen(300, 200, 1.5);
    EXPECT_DOUBLE_EQ(w->scale(), 1.5);
    // The scale does not multiply the canvas: at 1.5 it is still 300 pixels wide, as asked.
    EXPECT_EQ(w->canvas().width(), 300);
    w->set_bounds({10, 20, 255, 170});
    plat::Event e = w->poll_event();
    ASSERT_EQ(e.kind, Kind::Resize);
    // A resize carries the new width and height in x and y, not the window's position, which was
    // set to 10, 20.
    EXPECT_EQ(e.x, 255);
    EXPECT_EQ(e.y, 170);
    EXPECT_EQ(w->bounds().x, 10);
    EXPECT_EQ(w->canvas().width(), 255);
    EXPECT_EQ(w->canvas().height(), 170);
    // The work area keeps the size the window was made with, although the window itself is now 255
    // wide.
    EXPECT_EQ(w->work_area().w, 300);
    EXPECT_EQ(w->poll_event().kind, Kind::Paint);
}

TEST(Window, MinimumSizeHoldsForEveryResize)
{
    auto w = plat::Window::offscreen(1200, 800);
    w->set_minimum_size(900, 600);
    w->set_bounds({0, 0, 640, 480});
    EXPECT_EQ(w->bounds().w, 900);
    EXPECT_EQ(w->bounds().h, 600);
    // Each side is held on its own: the width of 1000 is kept while the height of 500 is raised to
    // 600.
    w->set_bounds({0, 0, 1000, 500});
    EXPECT_EQ(w->bounds().w, 1000);
    EXPECT_EQ(w->bounds().h, 600);
    // A window already smaller grows to the minimum at once.
    auto small = plat::Window::offscreen(400, 300);
    small->set_minimum_size(900, 600);
    EXPECT_EQ(small->width(), 900);
    EXPECT_EQ(small->height(), 600);
}

TEST(Window, AChangedWorkAreaIsReportedOnce)
{
    auto w = plat::Window::offscreen(1366, 768);
    drain(*w);
    EXPECT_EQ(w->work_area().w, 1366);
    // A panel appears at the bottom: one event with the new area.
    w->replace_work_area({0, 0, 1366, 728});
    plat::Event e = w->poll_event();
    ASSERT_EQ(e.kind, Kind::WorkArea);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.y, 0);
    // Unlike a resize, this event uses all four fields, with the size in w and h.
    EXPECT_EQ(e.w, 1366);
    EXPECT_EQ(e.h, 728);
    EXPECT_EQ(w->work_area().h, 728);
    EXPECT_EQ(w->poll_event().kind, Kind::None);
    // The same area again is no change.
    w->replace_work_area({0, 0, 1366, 728});
    EXPECT_EQ(w->poll_event().kind, Kind::None);
    // Giving the display's own area back is a change again.
    w->replace_work_area({});
    e = w->poll_event();
    ASSERT_EQ(e.kind, Kind::WorkArea);
    // An empty rectangle drops the replacement, so the height goes from 728 back to the 768 the
    // window was made with.
    EXPECT_EQ(e.h, 768);
}

TEST(Window, PostedInputEventsPassThrough)
{
    auto w = plat::Window::offscreen(100, 100);
    drain(*w);
    plat::Event key;
    key.kind = Kind::KeyDown;
    key.vk = 'S';
    key.ctrl = true;
    w->post_event(key);
    plat::Event got = w->next_event();
    EXPECT_EQ(got.kind, Kind::KeyDown);
    EXPECT_EQ(got.vk, 'S');
    EXPECT_TRUE(got.ctrl);
}

TEST(Window, SdlWindowUnderTheOffscreenDriver)
{
    auto w = plat::Window::create("Tamso ERP Modern");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->headless());
    EXPECT_GT(w->width(), 0);
    {
        plat::Rect area = w->work_area();
        plat::Rect b = w->bounds();
        // A new window fills the work area; this has to be checked before the bounds are changed
        // below.
        EXPECT_EQ(b.w, area.w);
        EXPECT_EQ(b.h, area.h);
    }
    w->set_caption_test([](int, int y) { return y < 32; });
    w->show();
    // Showing the window may queue other events first, so next_of skips to the paint instead of
    // expecting it at once.
    EXPECT_EQ(next_of(*w, Kind::Paint).kind, Kind::Paint);

    std::vector<int> tokens(20);
    std::thread worker([&] {
        for (int& t : tokens)
            w->post_wake(&t);
    });
    for (int& t : tokens) {
        // Skipping other kinds keeps the check on order: the wakes must still come in the order
        // posted, whatever arrives between them.
        plat::Event e = next_of(*w, Kind::Wake);
        EXPECT_EQ(e.data, &t);
    }
    worker.join();

    // Painting headless draws into the canvas; present does nothing.
    plat::Canvas& c = w->canvas();
    EXPECT_EQ(c.width(), w->width());
    c.fill(0, 0, 10, 10, plat::rgb(1, 2, 3));
    w->present();
    EXPECT_EQ(c.pixel(5, 5), plat::rgb(1, 2, 3));

    // The minimum size and a replaced work area hold for the SDL window too.
    w->set_minimum_size(900, 600);
    w->set_bounds({0, 0, 300, 200});
    EXPECT_EQ(w->bounds().w, 900);
    EXPECT_EQ(w->bounds().h, 600);
    // The display's size is not known to the test, so the area is read first and the expected
    // values are worked out from it. Moving the left edge by 40 and narrowing by 40 leaves the
    // right edge where it was.
    const plat::Rect own = w->work_area();
    w->replace_work_area({own.x + 40, own.y, own.w - 40, own.h - 30});
    plat::Event area = next_of(*w, Kind::WorkArea);
    EXPECT_EQ(area.x, own.x + 40);
    EXPECT_EQ(area.h, own.h - 30);
    EXPECT_EQ(w->work_area().w, own.w - 40);

    w->set_timer(9, 10);
    EXPECT_EQ(next_of(*w, Kind::Timer).timer, 9);
    w->request_quit();
    EXPECT_EQ(next_of(*w, Kind::Close).kind, Kind::Close);
}

TEST(Window, ScaleRule)
{
    // Without a text the scale is dpi / 96, settled to a step and never below 1: 120 gives 1.25,
    // 145 (1.51) gives 1.5, and 80, 0 and -1 give 1. A usable text wins over the dpi, even a dpi
    // of 0. One that is no number, or too large like 9, leaves the dpi's answer of 1.5 at 144.
    struct Case {
        double dpi;
        const char* text;
        double scale;
    } cases[] = {
        {96, "", 1.0},  {144, "", 1.5},   {192, "", 2.0},   {120, "", 1.25}, {93.4, "", 1.0},
        {80, "", 1.0},  {0, "", 1.0},     {-1, "", 1.0},    {145, "", 1.5},  {96, "1.5", 1.5},
        {96, "2", 2.0}, {144, "abc", 1.5}, {144, "9", 1.5}, {96, "0.1", 1.0}, {0, "1.25", 1.25},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(plat::scale_for(c.dpi, c.text), c.scale) << c.dpi << " " << c.text;
}

}

namespace {

TEST(Window, FreePostWakeReachesTheOpenWindowAndIsHarmlessAfterIt)
{
    int token = 0;
    {
        auto w = plat::Window::offscreen(50, 50);
        drain(*w);
        // The free function is given no window and has to find the open one itself, here from
        // another thread.
        std::thread worker([&] { EXPECT_TRUE(plat::post_wake(&token)); });
        // Joining first means the wake is already queued when next_event is called.
        worker.join();
        plat::Event e = w->next_event();
        EXPECT_EQ(e.kind, Kind::Wake);
        EXPECT_EQ(e.data, &token);
    }
    // The inner block has destroyed the window, so the post reports false instead of reaching it.
    EXPECT_FALSE(plat::post_wake(&token));
}

}
