// FIXME: stand-in; the item-wise profit grid with its all-or-nothing save replaces it.
#include "ui/classic/tools/profit_grid.h"

#include "app/app.h"

void open_profit_grid(App& app) { app.status("The item-wise profit grid is not there yet", true); }
