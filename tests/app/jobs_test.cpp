// Background jobs (App::run_bg, App::busy) and step jobs (App::run_steps)
// driven in-process: success, failure with and without a message, the wait
// screen and the application lock; a batch in slices on a controlled clock,
// paused and resumed with Esc, stopped with nothing saved, or finished.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "core/db.h"
#include "platform/clock.h"
#include "tests/app/shell_kit.h"

using namespace shellkit;

namespace {

struct BgResult {
    bool called = false;
    std::string error;
};

class BgJobs : public ::testing::Test {
protected:
    kit::OffscreenApp t;
    App& app = t.app();
    void TearDown() override { app.wait_for_jobs(); }
};

TEST_F(BgJobs, RunBgToldWhetherTheWorkFailed)
{
    struct Case {
        const char* what;
        std::function<void()> work;
        std::string error;
    };
    const Case cases[] = {
        {"success", [] {}, ""},
        {"message", [] { throw std::runtime_error("Network unavailable"); }, "Network unavailable"},
        {"no message", [] { throw 42; }, "Unexpected error"},
        {"empty message", [] { throw std::runtime_error(""); }, "Unexpected error"},
    };
    for (const Case& c : cases) {
        BgResult r;
        ASSERT_TRUE(app.run_bg(c.work, [&r](const std::string& e) { r.called = true, r.error = e; }, false));
        ASSERT_TRUE(pump(app, [&] { return r.called; })) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
    }
}

TEST_F(BgJobs, BusyRunsDoneOrErrorAndRemovesItsWaitScreen)
{
    Probe* below = push_probe(app, "Gateway");
    int done = 0;
    std::string failed;
    auto on_error = [&failed](const std::string& m) { failed = m; };

    app.busy("Fetching", [] {}, [&] { ++done; }, on_error);
    ASSERT_EQ(app.top()->title(), "Please wait");
    EXPECT_TRUE(app.window->timer_active(kTimerWait));
    EXPECT_TRUE(app.top()->key(ch('x'))); // input is held
    ASSERT_TRUE(pump(app, [&] { return done == 1; }));
    EXPECT_EQ(app.top(), below);
    EXPECT_EQ(below->reloads, 1);
    EXPECT_TRUE(failed.empty());

    app.busy("Fetching", [] { throw std::runtime_error("Sign in first"); }, [&] { ++done; }, on_error);
    ASSERT_TRUE(pump(app, [&] { return !failed.empty(); }));
    EXPECT_EQ(failed, "Sign in first");
    EXPECT_EQ(done, 1);

    // A failure without a message is a failure, never a success.
    failed.clear();
    app.busy("Fetching", [] { throw 7; }, [&] { ++done; }, on_error);
    ASSERT_TRUE(pump(app, [&] { return !failed.empty(); }));
    EXPECT_EQ(failed, "Unexpected error");
    EXPECT_EQ(done, 1);

    // Without an error action the message goes to the status line.
    bool finished = false;
    app.busy("Fetching", nullptr, [&] { ++done; }, nullptr);
    app.run_bg([] {}, [&](const std::string&) { finished = true; }, false);
    ASSERT_TRUE(pump(app, [&] { return finished && app.top() == below; }));
    EXPECT_EQ(app.status_line.text, "bad_function_call");
    EXPECT_TRUE(app.status_line.error);
    EXPECT_EQ(done, 1);
}

TEST_F(BgJobs, BusyHoldsTheApplicationLockAndEndsOnTheCompanyList)
{
    std::atomic<bool> inside{false}, release{false};
    bool done = false;
    app.busy("Moving", [&] {
        inside = true;
        while (!release) std::this_thread::yield();
    }, [&] { done = true; }, nullptr);
    ASSERT_TRUE(pump(app, [&] { return inside.load(); }));
    EXPECT_FALSE(app.lock.try_lock()); // the worker holds it
    // The wait screen was the only screen: it is taken away wherever it is.
    ASSERT_EQ(app.screens.size(), 1u);
    release = true;
    ASSERT_TRUE(pump(app, [&] { return done; }));
    ASSERT_EQ(app.screens.size(), 1u);
    EXPECT_EQ(app.top()->title(), "Select Company");
    ASSERT_TRUE(app.lock.try_lock());
    app.lock.unlock();
}

TEST_F(BgJobs, ABusyJobWhoseWaitScreenWentCompletesNormally)
{
    Probe* below = push_probe(app, "Gateway");
    std::atomic<bool> release{false};
    bool done = false;
    app.busy("Moving", [&] { while (!release) std::this_thread::yield(); }, [&] { done = true; }, nullptr);
    app.pop(); // something else took the wait screen away
    EXPECT_EQ(app.top(), below);
    Probe* later = push_probe(app, "Ledger");
    release = true;
    ASSERT_TRUE(pump(app, [&] { return done; }));
    EXPECT_EQ(app.top(), later); // nothing else was removed
    EXPECT_EQ(later->reloads, 1);
}

// A batch of inserts in one savepoint held across steps, as stoppable batches keep it.
struct Batch {
    Db db;
    std::unique_ptr<Tx> tx;
    int written = 0;
    int total = 0;
};

class StepJobs : public BgJobs {
protected:
    kit::TempDir dir;
    uint64_t now = 1000;
    std::shared_ptr<Batch> batch = std::make_shared<Batch>();
    bool done = false, stopped = false;

    void SetUp() override
    {
        BgJobs::SetUp();
        plat::set_tick_source([this] { return now; });
        batch->db.open(dir.file("books.db"));
        sql_exec(batch->db, "CREATE TABLE rows(n INTEGER)");
    }
    void TearDown() override
    {
        plat::set_tick_source({});
        BgJobs::TearDown();
    }
    int64_t saved()
    {
        Db check;
        check.open(dir.file("books.db"));
        return check.scalar_int("SELECT COUNT(*) FROM rows");
    }
    // Each step writes one row and takes 50 ms of the clock.
    void start(int total)
    {
        batch->total = total;
        std::weak_ptr<Batch> seen = batch;
        auto b = batch;
        batch.reset(); // the job alone owns the batch now
        app.run_steps("Deleting vouchers",
                      [b](App::StepState& st) {
                          if (!b->tx) b->tx = std::make_unique<Tx>(b->db);
                          Stmt ins(b->db, "INSERT INTO rows(n) VALUES(?)");
                          ins.bind_int(++b->written);
                          ins.run();
                          st.total = b->total;
                          st.done = b->written;
                          st.text = "Row " + std::to_string(b->written);
                          return b->written < b->total;
                      },
                      [this, b] {
                          b->tx->commit();
                          done = true;
                      },
                      [this] { stopped = true; }, "Stop deleting? Nothing will be deleted");
        job = seen;
    }
    std::weak_ptr<Batch> job;
    void advance_steps() { now += 50; }
};

TEST_F(StepJobs, RunsInSlicesPausesResumesAndStopsWithNothingSaved)
{
    Probe* below = push_probe(app, "Day Book");
    start(100);
    auto* box = dynamic_cast<ProgressScreenBase*>(app.top());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(app.any_editing()); // an open batch is unsaved work
    EXPECT_TRUE(app.window->timer_active(kTimerSteps));
    // Each step moves the clock 50 ms: a slice ends once more than 119 ms went by.
    auto b = job.lock();
    box->step = [inner = box->step, this](App::StepState& st) {
        bool more = inner(st);
        advance_steps();
        return more;
    };
    b.reset();
    app.step_tick();
    EXPECT_EQ(box->state.done, 3);
    EXPECT_EQ(box->count_text(), "3 of 100  (3%)");
    app.step_tick();
    EXPECT_EQ(box->state.done, 6);

    app.dispatch_key(vk(VK_ESCAPE));
    EXPECT_TRUE(box->paused);
    EXPECT_EQ(app.top()->title(), "Stop deleting? Nothing will be deleted");
    app.step_tick(); // paused: nothing runs
    EXPECT_EQ(box->state.done, 6);
    app.dispatch_key(ch('n'));
    EXPECT_FALSE(box->paused);
    EXPECT_TRUE(app.window->timer_active(kTimerSteps));
    app.step_tick();
    EXPECT_EQ(box->state.done, 9); // resumed where it stopped

    app.dispatch_key(vk(VK_ESCAPE));
    app.dispatch_key(ch('y'));
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(done);
    EXPECT_EQ(app.top(), below);
    EXPECT_TRUE(job.expired()); // the batch and its savepoint are gone with the stop
    EXPECT_EQ(saved(), 0);
    EXPECT_TRUE(app.status_line.text.empty()); // a stop by the user shows no message
}

TEST_F(StepJobs, AFinishedBatchRunsDoneAndKeepsItsWork)
{
    push_probe(app, "Day Book");
    start(1); // false on the first call: finished in the first tick
    app.step_tick();
    EXPECT_TRUE(done);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(app.top()->title(), "Day Book");
    EXPECT_EQ(saved(), 1);
    EXPECT_TRUE(job.expired());
}

TEST_F(StepJobs, AFailingStepStopsTheJobWithItsMessage)
{
    Probe* below = push_probe(app, "Day Book");
    bool gone = false;
    app.run_steps("Saving", [](App::StepState&) -> bool { throw std::runtime_error("Voucher 12: no lines"); },
                  [&] { done = true; }, [&] { gone = true; }, "Stop?");
    app.step_tick();
    EXPECT_TRUE(gone);
    EXPECT_FALSE(done);
    EXPECT_EQ(app.top(), below);
    EXPECT_EQ(below->reloads, 1);
    EXPECT_EQ(app.status_line.text, "Voucher 12: no lines");
    EXPECT_TRUE(app.status_line.error);
    app.step_tick(); // no job left: nothing happens
}

}
