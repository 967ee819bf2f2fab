// FIXME: stand-in for the shell's step jobs until they are built: the step state
// and App::run_steps under their own names, in namespace standin so that they
// never clash with the real ones. Switching over is replacing standin::StepState
// by App::StepState and standin::run_steps(app, ...) by app.run_steps(...).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class App;

namespace standin {

// What a step function reports: steps finished, steps in all, the line under the bar.
struct StepState {
    int32_t done = 0;
    int32_t total = 0;
    std::string text;
};

// Runs the job at once on the calling thread, without a progress screen and
// without the stop question: step until it answers false, then done (and the
// chime); a step that throws ends it with stopped and the message on the status
// line as an error.
void run_steps(App& app, const std::string& title, std::function<bool(StepState&)> step,
               std::function<void()> done, std::function<void()> stopped, const std::string& stop_question);

}
