// The preview of the invoices a Generate Sales run planned, from which they are saved
// (Ctrl+A) or discarded (Esc).
#pragma once
#include <memory>

#include "app/screen.h"
#include "gensales/planner.h"

class App;

// The preview over the finished planner; `form` is the settings form under it (a save
// closes it, a discard goes back to it). Not yet pushed.
std::unique_ptr<Screen> open_gensales_preview(App& app, std::shared_ptr<gensales::SalesPlanner> planner,
                                              const gensales::GenSettings& settings, Screen* form);
