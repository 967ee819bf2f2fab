// The progress box: slices of steps, the stop question, the end of a batch
// and the painting of the count, bar and estimate.
#include "ui/classic/progress_screen.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "app/sound.h"
#include "platform/clock.h"

namespace {

// Runs a batch of small steps on the window's thread and draws its progress. run_steps pushes the
// box and arms a timer; each tick calls the step function until the slice is used up, then arms
// the next tick. The step function writes its count and status into the shared state, from which
// the painting takes its texts and bar. Success, failure and a confirmed stop all end in finish,
// which takes the box off the stack before any callback runs.
uint32_t now_ms() { return static_cast<uint32_t>(plat::tick_ms()); }

}

ProgressScreen::ProgressScreen(std::string title, StepFn fn, std::function<void()> on_done,
                               std::function<void()> on_stopped, std::string question, uint32_t started)
    : title_text(std::move(title)), stop_question(std::move(question)), step(std::move(fn)),
      done(std::move(on_done)), stopped(std::move(on_stopped)), start(started)
{
}

void ProgressScreen::tick()
{
    // A tick that arrives while the question is open returns without arming another; answering no
    // arms it again.
    if (finished || stopping) return;
    const uint64_t t0 = plat::tick_ms();
    bool more = true;
    std::string failure;
    bool failed = false;
    try {
        while (more) {
            // The time is checked only between steps, so a slow step can overrun the slice. With
            // steps of 50 ms, the checks at 0, 50 and 100 ms pass and the one at 150 ms ends the
            // slice after three steps.
            if (plat::tick_ms() - t0 > 119) {
                app->repaint();
                app->set_timer(kTimerSteps, 1);
                return;
            }
            if (!step) throw std::bad_function_call();
            more = step(state);
        }
    } catch (const std::exception& e) {
        failed = true;
        failure = e.what();
    } catch (...) {
        failed = true;
        failure = "unknown error";
    }
    // Called outside the try block, so an exception from the done callback is not taken for a
    // failed step.
    if (failed)
        finish(false, failure);
    else
        finish(true, "");
}

bool ProgressScreen::key(const Key& k)
{
    if (k.ch == 0 && k.vk == VK_ESCAPE && !k.ctrl && !k.alt && !stopping && !finished) {
        // Set before the question opens, so no step runs while the user is deciding.
        stopping = true;
        app->confirm(
            stop_question, [this] { finish(false, ""); },
            [this] {
                stopping = false;
                app->set_timer(kTimerSteps, 1);
            });
    }
    // Other keys are reported as handled too, though they do nothing here.
    return true;
}

void ProgressScreen::finish(bool ok, const std::string& message)
{
    if (finished) return;
    // Set before the callbacks, so a second call from inside one of them returns at once.
    finished = true;
    std::function<void()> on_done = done;
    std::function<void()> on_stopped = stopped;
    App* a = app;

    // Off the stack at once; destroyed only before the next key, so this call may finish.
    auto& stack = a->screens;
    for (size_t i = 0; i < stack.size(); ++i)
        if (stack[i].get() == this) {
            // Ownership moves to the retired list first, so the erase drops an empty pointer and
            // not the object this call is running on.
            a->retired.push_back(std::move(stack[i]));
            stack.erase(stack.begin() + long(i));
            break;
        }
    a->kill_timer(kTimerSteps);
    // The screen below is refreshed before the callbacks run, so they find it up to date.
    if (Screen* t = a->top()) t->reload();

    if (ok) {
        if (on_done) on_done();
        a->sound(kSoundChime);
    } else if (on_stopped) {
        on_stopped();
    }
    // A stop passes no message, while a failed step does. It is shown after the callback, so a
    // status set there does not cover it.
    if (!message.empty()) a->status(message, true);
    a->repaint();
}

std::string ProgressScreen::count_text() const
{
    if (state.total == 0) return "Starting...";
    // The percentage is cut, not rounded: 2 of 3 shows 66%.
    const double f = state.total >= 1 ? double(state.done) / state.total : 0.0;
    return std::to_string(state.done) + " of " + std::to_string(state.total) + "  (" +
           std::to_string(static_cast<int>(f * 100)) + "%)";
}

std::string ProgressScreen::estimate_text(uint32_t now) const
{
    // Unsigned subtraction gives the right elapsed time even if the 32-bit tick count has wrapped
    // since the start.
    const double s = (now - start) / 1000.0;
    if (state.done <= 0 || state.done >= state.total || s <= 0.3) return {};
    // Average time per step times the steps left, rounded: 20 of 80 after 25 seconds gives 75,
    // shown as "1 min 15 sec left".
    const int left = static_cast<int>(s / state.done * (state.total - state.done) + 0.5);
    std::string est = left > 59 ? std::to_string(left / 60) + " min " + std::to_string(left % 60) + " sec left"
                                : std::to_string(std::max(left, 1)) + " sec left";
    return est + "   (" + std::to_string(static_cast<int>(s)) + " sec so far)";
}

std::string ProgressScreen::hint_text() const
{
    return state.status.empty() ? std::string("Esc: stop") : state.status + "      Esc: stop";
}

void ProgressScreen::paint(Painter& p, const Rect& r)
{
    const int x = r.left + (r.width() - 560) / 2;
    const int y = r.top + std::max(40, (r.height() - 150) / 2 - 60);
    p.fill(x + 4, y + 4, 560, 150, Palette::shadow);
    p.fill(x, y, 560, 150, Palette::panel);
    p.frame(x, y, 560, 150, Palette::accent);
    p.fill(x, y, 560, 3, Palette::accent);
    p.text(x + 24, y + 14, 512, 26, title_text, Palette::accent_hover, kFontHeading, 'l');

    p.fill(x + 24, y + 52, 512, 18, Palette::soft);
    p.frame(x + 24, y + 52, 512, 18, Palette::border);
    if (state.total >= 1) {
        const double f = double(state.done) / state.total;
        if (f > 0) {
            // The bar is 510 wide, the 512 frame less one pixel on each side. Any progress shows
            // at least 2 pixels: 1 of 1000 would otherwise give 0.
            const int w = f >= 1 ? 510 : std::max(2, static_cast<int>(510 * f));
            p.fill(x + 25, y + 53, w, 16, Palette::accent_border);
        }
    }
    p.text(x + 24, y + 76, 256, 20, count_text(), Palette::text, kFontBodyBold, 'l');
    const std::string est = estimate_text(now_ms());
    if (!est.empty()) p.text(x + 280, y + 76, 256, 20, est, Palette::text_secondary, kFontSmall, 'r');
    p.text(x + 24, y + 102, 512, 20, hint_text(), Palette::text_secondary, kFontSmall, 'l');
}

void run_steps(App& app, const std::string& title, StepFn step, std::function<void()> done,
               std::function<void()> stopped, const std::string& stop_question)
{
    app.push(std::make_unique<ProgressScreen>(title, std::move(step), std::move(done), std::move(stopped),
                                              stop_question, now_ms()));
    // No step runs inside this call; the first slice comes with the timer, after the caller has
    // returned.
    app.set_timer(kTimerSteps, 30);
}
