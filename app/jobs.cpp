// Background jobs and step jobs. A background job runs its work on a short-
// lived worker thread of its own (never awaited, never cancelled) and hands
// its completion to the window's thread as a posted task; App::busy puts a
// wait screen in front of one. A step job runs a stoppable batch on the
// window's thread a slice at a time on timer 7, behind its progress screen.
#include <algorithm>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>

#include "app/app.h"
#include "app/painter.h"
#include "app/sound.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "util/money.h"
#include "util/text.h"

std::string failure_text(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        std::string text = x.what() ? x.what() : "";
        // A blank message is replaced too, so the result is never empty: an empty BgJob::error can
        // stand for success.
        return trim(text).empty() ? std::string("Unexpected error") : text;
    } catch (...) {
        return "Unexpected error";
    }
}

namespace {

// One background job; the worker posts it to the window's thread, whose loop
// runs it once and destroys it.
struct BgJob final : PostedTask {
    App* app = nullptr;
    std::function<void()> work;
    std::function<void(const std::string&)> done;
    bool take_lock = false;
    // Lets the completion through run_posted_task while a wait screen is up; without it, the job
    // that ends a wait would be held behind that very wait.
    bool wait_end = false;
    std::string error;  // written by the worker before the post, read after it

    bool ends_wait() const override { return wait_end; }

    void run(App& a) override
    {
        if (!done) return;
        try {
            done(error);
        } catch (...) {
            a.status(failure_text(std::current_exception()), true);
        }
    }
};

// Runs on the worker thread. The lock, when asked for, covers the work alone and is released
// before the post, so the completion never meets a lock this job still holds.
void bg_thread_proc(BgJob* job)
{
    // Taken out first: once posted, the job belongs to the window's thread and may be destroyed
    // before job_finished is called below.
    App& app = *job->app;
    {
        std::unique_lock<std::shared_mutex> hold(app.lock, std::defer_lock);
        if (job->take_lock) hold.lock();
        try {
            job->work(); // an empty work throws too, and fails like any other
        } catch (...) {
            job->error = failure_text(std::current_exception());
        }
    }
    // Without a window to post to (the program is ending) the job goes unrun.
    if (!plat::post_wake(job)) delete job;
    app.job_finished();
}

}

bool App::run_bg(std::function<void()> work, std::function<void(const std::string&)> done, bool take_lock,
                 bool ends_wait)
{
    auto job = std::make_unique<BgJob>();
    job->app = this;
    job->work = std::move(work);
    job->done = std::move(done);
    job->take_lock = take_lock;
    job->wait_end = ends_wait;
    // Called before the thread exists, so the worker's job_finished cannot come ahead of it; the
    // catch below balances it when no thread starts.
    job_started();
    try {
        std::thread worker(bg_thread_proc, job.get());
        // Release forgets the pointer without touching the job, so it does not matter if the
        // worker has already posted or deleted it. Until here, a failed thread start frees the
        // job.
        job.release(); // the worker owns it now
        worker.detach();
    } catch (const std::system_error&) {
        job_finished();
        status("Could not start background work", true);
        return false;
    }
    return true;
}

void App::busy(const std::string& message, std::function<void()> work, std::function<void()> done,
               std::function<void(const std::string&)> error, const std::string& detail)
{
    wait_job(message, detail, std::move(work),
             [this, done = std::move(done), error = std::move(error)](const std::string& failure) {
                 // The stack can be empty once the wait screen is off it, and top() needs a
                 // screen. The reload comes before the callbacks, so they run on a screen that has
                 // been refreshed after the work.
                 if (screens.empty()) push(ui->make_company_select(*this));
                 top()->reload();
                 if (!failure.empty()) {
                     if (error)
                         error(failure);
                     else
                         status(failure, true);
                 } else if (done) {
                     done();
                 }
             });
}

std::function<bool(int64_t, int64_t)> App::counts_into(std::shared_ptr<WaitProgress> progress)
{
    return [this, progress = std::move(progress)](int64_t done, int64_t total) {
        // Total is stored before done, and progress_text loads done before total, so a count is
        // never paired with a total older than itself.
        progress->total = total;
        progress->done = done;
        return !progress->stop && !stop_work;
    };
}

void App::wait_job(const std::string& message, const std::string& detail, std::function<void()> work,
                   std::function<void(const std::string&)> finish, std::shared_ptr<WaitProgress> progress)
{
    std::unique_ptr<WaitScreenBase> wait = ui->make_wait_screen(*this);
    wait->message = message;
    wait->detail = detail;
    wait->progress = std::move(progress);
    wait->start = plat::tick_ms();
    // The completion finds its screen by this number, not by address; if the screen is gone by
    // then, nothing is removed and finish still runs.
    const uint64_t id = wait->job_id = ++m_busy_serial;
    Screen* shown = wait.get();
    push(std::move(wait));
    set_timer(kTimerWait, 400);

    auto then = [this, id, finish = std::move(finish)](const std::string& failure) {
        for (const auto& s : screens) {
            auto* w = dynamic_cast<WaitScreenBase*>(s.get());
            if (w && w->job_id == id) {
                Screen* gone = w;
                auto it = std::find_if(screens.begin(), screens.end(), [gone](const auto& x) { return x.get() == gone; });
                // Unlike remove_screen, this reloads nothing: what to reload is left to finish.
                retired.push_back(std::move(*it));
                screens.erase(it);
                break;
            }
        }
        finish(failure);
    };
    // The first true runs the work under app.lock, the second marks the completion as the one that
    // ends the wait. If no thread starts, no completion will come, so the screen is removed here
    // and the held tasks are let go.
    if (!run_bg(std::move(work), std::move(then), true, true)) {
        remove_screen(shown);
        after_waits();
    }
}

bool WaitScreenBase::key(const Key& k)
{
    // This sets a flag and no more: the screen stays until the work has ended and its completion
    // arrives.
    if (progress && k.vk == VK_ESCAPE && k.ch == 0 && !k.ctrl && !k.alt) progress->stop = true;
    return true;
}

std::string WaitScreenBase::progress_text() const
{
    if (!progress) return {};
    if (progress->stop) return "Stopping...";
    const int64_t done = progress->done, total = progress->total;
    std::string text = "Esc: stop";
    // A total of 0 leaves just "Esc: stop" and keeps the percentage from dividing by zero.
    if (total > 0)
        text = fmt_int(done) + " of " + fmt_int(total) + " " + progress->what + "  (" +
               std::to_string(done * 100 / total) + "%)  -  " + text;
    return text;
}

bool App::waiting() const
{
    // The whole stack is searched, not just its top, so a wait with another screen over it still
    // counts.
    return std::any_of(screens.begin(), screens.end(),
                       [](const auto& s) { return dynamic_cast<const WaitScreenBase*>(s.get()) != nullptr; });
}

namespace {

void run_task(App& app, PostedTask& task)
{
    app.snapshot_session();
    // Exceptions end here, so one failing task does not keep after_waits from running those behind
    // it.
    try {
        task.run(app);
    } catch (const std::exception& e) {
        app.status(e.what(), true);
    } catch (...) {
        app.status("unknown error", true);
    }
}

}

void App::run_posted_task(std::unique_ptr<PostedTask> task)
{
    if (!task) return;
    if (waiting() && !task->ends_wait()) {
        // Added at the back and taken from the front by after_waits, so held tasks run in the
        // order they came.
        m_held_tasks.push_back(std::move(task));
        return;
    }
    run_task(*this, *task);
    // Destroyed first, so what its functions hold is released before any held task runs.
    task.reset();
    after_waits();
    keep_figures_for_opened();
    repaint();
}

void App::after_waits()
{
    // Each may start a wait of its own; the rest then waits for that one.
    while (!waiting()) {
        if (!m_held_tasks.empty()) {
            std::unique_ptr<PostedTask> next = std::move(m_held_tasks.front());
            m_held_tasks.erase(m_held_tasks.begin());
            run_task(*this, *next);
        } else if (m_switch_after_wait) {
            // Cleared before the switch, or the loop would come round and switch the mode again.
            m_switch_after_wait = false;
            toggle_mode();
        } else {
            break;
        }
    }
}

void App::run_steps(const std::string& title, StepFunction step, std::function<void()> done,
                    std::function<void()> stopped, const std::string& stop_question)
{
    std::unique_ptr<ProgressScreenBase> box = ui->make_progress_screen(*this);
    box->title_text = title;
    box->stop_question = stop_question;
    box->state = StepState{};
    box->step = std::move(step);
    box->done = std::move(done);
    box->stopped = std::move(stopped);
    box->start = plat::tick_ms();
    push(std::move(box));
    repaint();
    // The first slice comes from the timer, so run_steps returns before any step has run.
    set_timer(kTimerSteps, 30);
}

void App::step_tick()
{
    // Makes the timer one-shot: tick arms it again while steps are left, so a paused or finished
    // job is not ticked on and on.
    kill_timer(kTimerSteps);
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
        if (auto* job = dynamic_cast<ProgressScreenBase*>(it->get())) {
            // The search goes down from the top because the stop question may lie above the job.
            // The return must follow at once: tick may take the screen off the stack, which
            // invalidates the iterator.
            job->tick();
            return;
        }
}

void App::remove_screen(Screen* s)
{
    auto it = std::find_if(screens.begin(), screens.end(), [s](const auto& x) { return x.get() == s; });
    if (it == screens.end()) return;
    // Kept in retired rather than destroyed, since the caller can be a method of this very screen,
    // as in ProgressScreenBase::finish.
    retired.push_back(std::move(*it));
    screens.erase(it);
    if (!screens.empty()) screens.back()->reload();
    repaint();
}

// ---- the step job ----

void ProgressScreenBase::tick()
{
    if (paused || finished) return;
    const uint64_t began = plat::tick_ms();
    for (;;) {
        bool more = false;
        try {
            more = step(state);
        } catch (...) {
            finish(false, failure_text(std::current_exception()));
            return;
        }
        if (!more) {
            finish(true, "");
            return;
        }
        // Checked after a step, so a slice runs at least one and may overrun: steps of 50 ms end
        // at 50, 100 and 150 ms, three to the slice.
        if (plat::tick_ms() - began > 119) break;
    }
    app->repaint();
    app->set_timer(kTimerSteps, 1);
}

void ProgressScreenBase::finish(bool well, const std::string& message)
{
    if (finished) return;
    finished = true;
    paused = false;
    // Copied because the screen is off the stack after remove_screen and a callback may lead to
    // its destruction; from there on only locals and the message are used.
    App* a = app;
    // Taken out so that the batch's state (an open savepoint above all) ends
    // with this call: a stopped batch is rolled back here, not later.
    StepFunction steps = std::move(step);
    std::function<void()> on_done = std::move(done), on_stopped = std::move(stopped);
    // A moved-from std::function may still hold something, so the three members are emptied
    // explicitly.
    step = nullptr;
    done = nullptr;
    stopped = nullptr;
    // Comes before the callbacks, so a screen that one of them opens lies on the screen beneath
    // the job.
    a->remove_screen(this);
    if (well) {
        if (on_done) on_done();
        a->sound(kSoundChime);
    } else if (on_stopped) {
        on_stopped();
    }
    if (!message.empty()) a->status(message, true);
    a->repaint();
}

bool ProgressScreenBase::key(const Key& k)
{
    if (k.vk == VK_ESCAPE && k.ch == 0 && !k.ctrl && !k.alt && !paused && !finished) {
        paused = true;
        App* a = app;
        a->confirm(stop_question, [this] { finish(false, ""); },
                   [this, a] {
                       paused = false;
                       // A tick that arrives during the pause returns without arming the timer, so
                       // the job would stand still without this.
                       a->set_timer(kTimerSteps, 1);
                   });
    }
    return true;
}

std::string ProgressScreenBase::count_text() const
{
    if (state.total <= 0) return "Starting...";
    // Widened first: 30,000,000 done times 100 is 3,000,000,000, too much for 32 bits. The
    // division truncates, so 2 of 3 gives 66%.
    int pct = static_cast<int>(int64_t(state.done) * 100 / state.total);
    return fmt_int(state.done) + " of " + fmt_int(state.total) + "  (" + std::to_string(pct) + "%)";
}
