// The F12 configuration form of a screen: one field per option the screen
// offers (Yes/No, or a pick list of its choices), stored in the open
// company's meta under "cfg." + the screen's options prefix + "." + key.
#pragma once
#include <memory>

#include "app/screen.h"

class App;

// "Configuration (F12): " + the screen's title ("Voucher type " + the type's
// name for a voucher screen). Accepting stores every answer in one savepoint,
// closes the form, resumes the screen and shows "Configuration saved". The
// screen stays on the stack below the form.
std::unique_ptr<Screen> make_config(App& app, Screen& of);
