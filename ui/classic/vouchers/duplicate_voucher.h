// FIXME: a stand-in until the voucher screen's duplicate is built (it then
// takes this name); it opens a new, empty voucher of the same type and date,
// never the saved one, so nothing saved can be altered by mistake.
#pragma once
#include <cstdint>
#include <memory>

#include "app/screen.h"

class App;

// The entry screen of a new, unsaved copy of voucher `id`.
std::unique_ptr<Screen> make_duplicate_voucher(App& app, int64_t id);
