// ProgressScreen: the box of a stoppable batch that runs in slices on the
// window's thread. Each tick calls the step function again and again for up
// to about 120 ms, then asks for the next tick; the box shows the count, a
// bar and the time left, and Esc stops the batch after a question.
//
// States and what moves between them:
//   running        tick() runs slices; key(Esc) asks the stop question  -> stopping
//   stopping       ticks do nothing; no resumes (timer 7 at 1 ms)        -> running
//                  yes: finish(false, "")                                -> finished
//   running        the step answers false: finish(true, "")              -> finished
//                  the step throws: finish(false, its message)           -> finished
//   finished       off the stack; done or stopped has run
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "app/screen.h"

class App;

// What a step function reads and writes.
// FIXME: App::StepState once the shell's step jobs are built.
struct StepState {
    int32_t done = 0;
    int32_t total = 0;
    std::string status;
};

// One step: true while there is more to do, false when the batch is finished.
using StepFn = std::function<bool(StepState&)>;

class ProgressScreen : public Screen {
public:
    ProgressScreen(std::string title, StepFn step, std::function<void()> done, std::function<void()> stopped,
                   std::string stop_question, uint32_t start);

    std::string title_text;
    std::string stop_question;
    StepState state;
    StepFn step;
    std::function<void()> done;
    std::function<void()> stopped;
    uint32_t start = 0;   // tick count (ms) when the batch began
    bool stopping = false; // the stop question is open
    bool finished = false;

    std::string title() const override { return title_text; }
    void paint(Painter& p, const Rect& r) override;
    bool key(const Key& k) override;
    bool is_popup() const override { return true; }
    bool editing() const override { return true; }

    // One slice of steps (the shell calls it on timer 7).
    void tick();
    // Ends the batch once: leaves the stack, then runs done (and the chime) or stopped.
    void finish(bool ok, const std::string& message);

    // "12 of 40  (30%)", or "Starting..." before the step function set a total.
    std::string count_text() const;
    // "30 sec left   (10 sec so far)"; empty while there is no estimate.
    std::string estimate_text(uint32_t now) const;
    // The status text with the stop hint.
    std::string hint_text() const;
};

// FIXME: App::run_steps until the shell's step jobs are built: pushes the box
// and arms timer 7 at 30 ms. The shell's timer 7 must call tick() on it.
void run_steps(App& app, const std::string& title, StepFn step, std::function<void()> done,
               std::function<void()> stopped, const std::string& stop_question);
