// FIXME: stand-in; the Profit Setting form with its all-or-nothing save replaces it.
#include "ui/classic/tools/profit_setting.h"

#include "app/app.h"

void open_profit_setting(App& app) { app.status("Profit Setting is not there yet", true); }
