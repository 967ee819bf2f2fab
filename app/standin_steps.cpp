// FIXME: stand-in for step jobs.
#include "app/app.h"
#include "app/painter.h"

// FIXME: step jobs.
void App::step_tick() { kill_timer(kTimerSteps); }
