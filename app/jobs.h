// The two screens behind the shell's jobs, as the shell drives them. A
// WaitScreenBase holds the user's input while a background job of App::busy
// runs (a stoppable one's Esc asks its work to stop); a ProgressScreenBase is a step job itself: it holds the step
// function, the state it reports, the done and stopped actions, and runs one
// slice of steps per tick of timer 7. A screen library gives them their look
// by deriving from these and overriding paint; the installed screens make them
// (ShellScreens::make_wait_screen, make_progress_screen).
//
// A step job's states:
//   running    tick() calls the step again and again for about 120 ms, then
//              re-arms timer 7 at 1 ms                                -> running
//              the step returns false: finish well                    -> finished
//              the step throws: finish stopped, with its message      -> finished
//              Esc: the stop question                                 -> paused
//   paused     ticks do nothing; "no" re-arms timer 7                 -> running
//              "yes": finish stopped, no message                      -> finished
//   finished   off the stack; done (and the chime) or stopped has run, and the
//              step, done and stopped functions with what they hold are gone
#pragma once
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "app/screen.h"
#include "app/wait_texts.h"

// What a step function reports: steps finished, steps in all, and the line
// shown under the bar (App::StepState).
struct StepProgress {
    int32_t done = 0;
    int32_t total = 0;
    std::string text;
};

using StepFunction = std::function<bool(StepProgress&)>;

// What a worker behind a stoppable wait shares with its wait screen, both threads reading
// and writing it: how far the work got (`what` done of the total, shown under the message)
// and the stop Esc asks for, which the work reads as it goes.
struct WaitProgress {
    std::atomic<int64_t> done{0};
    std::atomic<int64_t> total{0};
    std::atomic<bool> stop{false};
    std::string what; // "vouchers"; set before the wait begins
};

class WaitScreenBase : public Screen {
public:
    std::string message;
    std::string detail = kOnlineWait; // the line under it: why the wait may last
    uint64_t start = 0;   // tick (ms) when the job began
    uint64_t job_id = 0;  // which App::busy job this screen waits for
    std::shared_ptr<WaitProgress> progress; // a stoppable wait's; null for the others

    std::string title() const override { return "Please wait"; }
    void paint(Painter& p, const Rect& area) override = 0;
    // Every key is held while the job runs; Esc (without Ctrl or Alt) asks a stoppable
    // wait's work to stop.
    bool key(const Key& k) override;
    // A stoppable wait's line under the message: "1,200 of 40,000 vouchers  (3%)  -  Esc:
    // stop", "Stopping..." once Esc was pressed; empty for other waits.
    std::string progress_text() const;
    bool is_popup() const override { return true; }
    bool modern_frame() const override { return true; }
};

class ProgressScreenBase : public Screen {
public:
    std::string title_text;
    std::string stop_question;
    StepProgress state;
    StepFunction step;
    std::function<void()> done;
    std::function<void()> stopped;
    uint64_t start = 0;  // tick (ms) when the job began
    bool paused = false;
    bool finished = false;

    std::string title() const override { return title_text; }
    void paint(Painter& p, const Rect& area) override = 0;
    // Esc (without Ctrl or Alt) pauses and asks the stop question; every key is taken.
    bool key(const Key& k) override;
    bool is_popup() const override { return true; }
    bool modern_frame() const override { return true; }
    // An open batch counts as unsaved work.
    bool editing() const override { return true; }

    // One slice: nothing while paused or finished.
    void tick();
    // Ends the job once: off the stack (the new top reloads), then done and the
    // chime, or stopped; a message (when there is one) goes to the status line
    // as an error; then a repaint.
    void finish(bool well, const std::string& message);

    // "12 of 40  (30%)"; "Starting..." before a total is known.
    std::string count_text() const;
};

// The message of an exception in flight; "Unexpected error" when it carries none.
std::string failure_text(std::exception_ptr e);
