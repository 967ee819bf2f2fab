// The Classic progress box behind App::run_steps, on a replaceable clock:
// slices of at most about 120 ms, the count and time-left texts, Esc pausing
// and resuming, stopping on yes, a failing step, and the end of a finished
// batch.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/clock.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/confirm_box.h"
#include "ui/classic/framework/progress_screen.h"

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
        h.app.run_steps(
            "Deleting vouchers",
            [this](App::StepState& s) {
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
    ASSERT_NE(b.ps, nullptr); // the Classic box stands behind App::run_steps
    EXPECT_EQ(b.ps->start, b.clock);
    EXPECT_EQ(b.ps->title(), "Deleting vouchers");
    EXPECT_EQ(b.ps->count_text(), "Starting...");
    EXPECT_EQ(b.ps->estimate_text(b.clock + 5000), "");
    b.h.paint(*b.ps);
    const uint64_t start = b.clock;
    b.ps->step = [&b, start](App::StepState& s) {
        s.total = 120;
        ++s.done;
        b.clock = start + uint64_t(s.done) * 1000 / 3;
        return s.done < s.total;
    };
    for (int i = 0; i < 30; ++i) b.h.app.step_tick();
    EXPECT_EQ(b.ps->state.done, 30);
    EXPECT_EQ(b.clock - start, 10000u);
    EXPECT_EQ(b.ps->count_text(), "30 of 120  (25%)");
    EXPECT_EQ(b.ps->estimate_text(b.clock), "30 sec left   (10 sec so far)");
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
        ProgressScreen ps;
        ps.start = 5000;
        ps.state.done = c.done;
        ps.state.total = c.total;
        EXPECT_EQ(ps.estimate_text(5000 + c.elapsed_ms), c.text);
    }
    ProgressScreen ps;
    ps.state = App::StepState{12, 40, "Deleting 12"};
    EXPECT_EQ(ps.count_text(), "12 of 40  (30%)");
    EXPECT_EQ(ps.hint_text(), "Deleting 12      Esc: stop");
    ps.state.text.clear();
    EXPECT_EQ(ps.hint_text(), "Esc: stop");
    // The figures group their digits the Indian way.
    ps.state = App::StepState{50200, 100000, ""};
    EXPECT_EQ(ps.count_text(), "50,200 of 1,00,000  (50%)");
    ps.state = App::StepState{1234567, 12345678, ""};
    EXPECT_EQ(ps.count_text(), "12,34,567 of 1,23,45,678  (9%)");
}

TEST(ProgressScreen, ASliceEndsAfterAbout120Milliseconds)
{
    Batch b(1000, 50); // 50 ms a step: the slice takes steps at 0, 50 and 100 ms, then stops at 150
    b.h.app.step_tick();
    EXPECT_EQ(b.ps->state.done, 3);
    b.h.app.step_tick();
    EXPECT_EQ(b.ps->state.done, 6);
}

TEST(ProgressScreen, EscPausesNoResumesYesStops)
{
    Batch b(120, 200);
    b.h.app.step_tick();
    ASSERT_EQ(b.ps->state.done, 1);

    b.h.keys("{ESC}");
    EXPECT_TRUE(b.ps->paused);
    // The stop question is on top, in the Classic box.
    auto* question = b.h.top_as<classic::ConfirmBox>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->question, "Stop deleting?");
    b.h.app.step_tick(); // paused: the timer's ticks do nothing
    EXPECT_EQ(b.ps->state.done, 1);
    EXPECT_TRUE(b.ps->key(test::vk(VK_ESCAPE))); // a second Esc asks nothing more
    EXPECT_EQ(b.h.app.screens.size(), 2u);

    b.h.keys("n");
    EXPECT_FALSE(b.ps->paused);
    EXPECT_EQ(b.h.app.top(), b.ps);
    b.h.app.step_tick();
    EXPECT_EQ(b.ps->state.done, 2); // goes on where it stopped

    b.h.keys("{ESC}y");
    EXPECT_TRUE(b.ps->finished);
    EXPECT_FALSE(b.on_stack());
    EXPECT_EQ(b.stopped_runs, 1);
    EXPECT_EQ(b.done_runs, 0);
    EXPECT_EQ(b.h.app.status_line.text, ""); // stopped by the user: no message
    b.h.app.step_tick();
    EXPECT_EQ(b.ps->state.done, 2);
}

TEST(ProgressScreen, AFailingStepStopsWithItsMessage)
{
    Batch b(120, 200);
    b.throw_at = 3;
    for (int i = 0; i < 5; ++i) b.h.app.step_tick();
    EXPECT_TRUE(b.ps->finished);
    EXPECT_FALSE(b.on_stack());
    EXPECT_EQ(b.ps->state.done, 3);
    EXPECT_EQ(b.stopped_runs, 1);
    EXPECT_EQ(b.done_runs, 0);
    // The batch's failure, in the program's words rather than SQLite's.
    EXPECT_EQ(b.h.app.status_line.text, "The company file could not be read or written (a disk error)");
    EXPECT_TRUE(b.h.app.status_line.error);
}

TEST(ProgressScreen, AnEmptyStepFunctionStopsTheBatch)
{
    Batch b(10, 200);
    b.ps->step = nullptr;
    b.h.app.step_tick();
    EXPECT_TRUE(b.ps->finished);
    EXPECT_EQ(b.stopped_runs, 1);
    EXPECT_TRUE(b.h.app.status_line.error);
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
    h.app.run_steps(
        "Saving",
        [&clock](App::StepState& s) {
            s.total = 4;
            clock += 10;
            return ++s.done < 4;
        },
        [&done] { ++done; }, nullptr, "Stop?");
    auto* ps = dynamic_cast<ProgressScreen*>(h.app.top());
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->is_popup());
    EXPECT_TRUE(ps->editing());
    EXPECT_TRUE(h.app.any_editing()); // an open batch is unsaved work
    h.app.step_tick();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(b->reloads, 1);
    EXPECT_EQ(h.app.top(), b);
    ps->finish(true, "");
    ps->finish(false, "late");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(h.app.status_line.text, "");
}

}
