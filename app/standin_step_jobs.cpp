// FIXME: stand-in for the shell's step jobs: runs the whole job at once.
#include "app/standin_step_jobs.h"

#include <exception>

#include "app/app.h"
#include "app/sound.h"

namespace standin {

void run_steps(App& app, const std::string&, std::function<bool(StepState&)> step, std::function<void()> done,
               std::function<void()> stopped, const std::string&)
{
    StepState state;
    try {
        while (step(state)) {
        }
    } catch (const std::exception& e) {
        if (stopped) stopped();
        app.status(e.what(), true);
        return;
    }
    if (done) done();
    app.sound(kSoundChime);
}

}
