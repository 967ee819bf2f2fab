// The shell's own forms in its tests: the recording screens hold each form the
// shell asked for and accept it on Ctrl+A (a refusal goes to `message`).
#pragma once
#include "tests/kit/recording_screens.h"

namespace host {

using Form = kit::RecordedForm;

inline Form* top_form(App& app) { return dynamic_cast<Form*>(app.top()); }

}
