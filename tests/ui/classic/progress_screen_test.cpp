// The progress box on a replaceable clock: slices of at most about 120 ms,
// the count and time-left texts, Esc pausing and resuming, stopping on yes,
// a failing step, and the end of a finished batch. Also the wait box's dots.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/clock.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/progress_screen.h"
#include "ui/classic/wait_screen.h"

namespace {

using test::MenusHost;

// A batch of `total` steps on a fake clock: every step moves the clock by
// `step_ms`; the host's tick source reads it.
struct Batch {
    MenusHost h;
    uint64_t clock = 1000000;
    int32_t total = 120;
    uint64_t step_ms = 0;
    int throw_at = -1;
    int done_runs = 0, stopped_runs = 0;
    ProgressScreen* ps = nullptr;

    explicit Batch(int32_t steps, uint64_t ms_per_step) : total(steps), step_ms(ms_per_step)
    {
        plat::set_tick_source([this] { return clock; });
        run_steps(
            h.app, "Deleting vouchers",
            [this](StepState& s) {
                s.total = total;
                if (s.done == throw_at) throw std::runtime_error("step: disk I/O error");
                ++s.done;
                clock += step_ms;
                return s.done < total;
            },
            [this] { ++done_runs; }, [this] { ++stopped_runs; }, "Stop deleting?");
        ps = dynamic_cast<ProgressScreen*>(h.app.top());
    }
    bool on_stack() const
    {
        for (const auto& s : h.app.screens)
            if (s.get() == ps) return true;
        return false;
    }
};

TEST(ProgressScreen, ThirtyOfOneHundredTwentyAfterTenSecondsShowsTheTimeLeft)
{
    // A third of a second per step: one step per slice, ten seconds for thirty.
    Batch b(120, 0);
    ASSERT_NE(b.ps, nullptr);
    EXPECT_EQ(b.ps->count_text(), "Starting...");
    const uint64_t start = b.clock;
    b.ps->step = [&b, start](StepState& s) {
        s.total = 120;
        ++s.done;
        b.clock = start + uint64_t(s.done) * 1000 / 3;
        return s.done < s.total;
    };
    for (int i = 0; i < 30; ++i) b.ps->tick();
    EXPECT_EQ(b.ps->state.done, 30);
    EXPECT_EQ(b.clock - start, 10000u);
    EXPECT_EQ(b.ps->count_text(), "30 of 120  (25%)");
    EXPECT_EQ(b.ps->estimate_text(static_cast<uint32_t>(b.clock)), "30 sec left   (10 sec so far)");
    b.h.paint(*b.ps);
    EXPECT_TRUE(b.on_stack());
}

TEST(ProgressScreen, TimeLeftTexts)
{
    struct Case {
        const char* id;
        int32_t done, total;
        uint32_t elapsed_ms;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"1 minutes and seconds", 1, 2, 125000, "2 min 5 sec left   (125 sec so far)"},
        {"2 fifty-nine seconds in seconds", 59, 118, 59000, "59 sec left   (59 sec so far)"},
        {"3 sixty seconds in minutes", 60, 120, 60000, "1 min 0 sec left   (60 sec so far)"},
        {"4 never below one second", 999, 1000, 400, "1 sec left   (0 sec so far)"},
        {"5 nothing done yet", 0, 100, 5000, ""},
        {"6 all done", 100, 100, 5000, ""},
        {"7 too early to tell", 10, 100, 300, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ProgressScreen ps("Batch", nullptr, nullptr, nullptr, "Stop?", 5000);
        ps.state.done = c.done;
        ps.state.total = c.total;
        EXPECT_EQ(ps.estimate_text(5000 + c.elapsed_ms), c.text);
    }
    ProgressScreen ps("Batch", nullptr, nullptr, nullptr, "Stop?", 0);
    ps.state = StepState{12, 40, "Deleting 12"};
    EXPECT_EQ(ps.count_text(), "12 of 40  (30%)");
    EXPECT_EQ(ps.hint_text(), "Deleting 12      Esc: stop");
    ps.state.status.clear();
    EXPECT_EQ(ps.hint_text(), "Esc: stop");
}

TEST(ProgressScreen, ASliceEndsAfterAbout120Milliseconds)
{
    Batch b(1000, 50); // 50 ms a step: the slice takes steps at 0, 50 and 100 ms, then stops at 150
    b.ps->tick();
    EXPECT_EQ(b.ps->state.done, 3);
    b.ps->tick();
    EXPECT_EQ(b.ps->state.done, 6);
}

TEST(ProgressScreen, EscPausesNoResumesYesStops)
{
    Batch b(120, 200);
    b.ps->tick();
    ASSERT_EQ(b.ps->state.done, 1);

    b.h.keys("{ESC}");
    EXPECT_TRUE(b.ps->stopping);
    EXPECT_EQ(b.h.top_title(), "Stop deleting?"); // the question is on top
    b.ps->tick();                                  // paused: the timer's ticks do nothing
    EXPECT_EQ(b.ps->state.done, 1);
    EXPECT_TRUE(b.ps->key(test::vk(VK_ESCAPE)));   // a second Esc asks nothing more
    EXPECT_EQ(b.h.app.screens.size(), 2u);

    b.h.keys("n");
    EXPECT_FALSE(b.ps->stopping);
    EXPECT_EQ(b.h.app.top(), b.ps);
    b.ps->tick();
    EXPECT_EQ(b.ps->state.done, 2); // goes on where it stopped

    b.h.keys("{ESC}y");
    EXPECT_TRUE(b.ps->finished);
    EXPECT_FALSE(b.on_stack());
    EXPECT_EQ(b.stopped_runs, 1);
    EXPECT_EQ(b.done_runs, 0);
    EXPECT_EQ(b.h.app.status_text, ""); // stopped by the user: no message
    b.ps->tick();
    EXPECT_EQ(b.ps->state.done, 2);
}

TEST(ProgressScreen, AFailingStepStopsWithItsMessage)
{
    Batch b(120, 200);
    b.throw_at = 3;
    for (int i = 0; i < 5; ++i) b.ps->tick();
    EXPECT_TRUE(b.ps->finished);
    EXPECT_FALSE(b.on_stack());
    EXPECT_EQ(b.ps->state.done, 3);
    EXPECT_EQ(b.stopped_runs, 1);
    EXPECT_EQ(b.done_runs, 0);
    EXPECT_EQ(b.h.app.status_text, "step: disk I/O error");
    EXPECT_TRUE(b.h.app.status_error);
}

TEST(ProgressScreen, AnEmptyStepFunctionStopsTheBatch)
{
    Batch b(10, 200);
    b.ps->step = nullptr;
    b.ps->tick();
    EXPECT_TRUE(b.ps->finished);
    EXPECT_EQ(b.stopped_runs, 1);
    EXPECT_TRUE(b.h.app.status_error);
}

TEST(ProgressScreen, AFinishedBatchRunsDoneOnceAndReloadsTheScreenBelow)
{
    struct Below : Screen {
        int reloads = 0;
        std::string title() const override { return "Below"; }
        void paint(Painter&, const Rect&) override {}
        bool key(const Key&) override { return false; }
        void reload() override { ++reloads; }
    };
    MenusHost h;
    auto below = std::make_unique<Below>();
    Below* b = below.get();
    h.app.push(std::move(below));
    uint64_t clock = 0;
    plat::set_tick_source([&clock] { return clock; });
    int done = 0;
    run_steps(
        h.app, "Saving",
        [&clock](StepState& s) {
            s.total = 4;
            clock += 10;
            return ++s.done < 4;
        },
        [&done] { ++done; }, nullptr, "Stop?");
    auto* ps = dynamic_cast<ProgressScreen*>(h.app.top());
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->is_popup());
    EXPECT_TRUE(ps->editing());
    ps->tick();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(b->reloads, 1);
    EXPECT_EQ(h.app.top(), b);
    ps->finish(true, "");
    ps->finish(false, "late");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(h.app.status_text, "");
}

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

}
