// FIXME: see print_settings_form.h.
#include "ui/classic/print/print_settings_form.h"

#include "app/app.h"
#include "ui/classic/framework/placeholder.h"

void print_settings(App& app) { app.push(make_placeholder("Print Settings", "Not available in this version.")); }
