// Reaching masters from the Classic menus: the pick list of one kind with
// what happens to the chosen master, the alteration list, and the Masters
// menu behind the Gateway's Create and Alter rows (ending in the older
// Accounts Info. and Inventory Info. menus, the way to the grids of many
// masters). The table of master kinds is the master forms'
// (masters/master_kinds.h).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/classic/masters/master_kinds.h"

class App;

// Pushes the pick list of the masters of `kind`; picked gets the chosen id
// after the list has closed itself.
void open_pick(App& app, const std::string& kind, const std::string& title, std::function<void(int64_t)> picked);
// open_pick titled "Select " + word.
void open_select(App& app, const std::string& kind, const std::string& word, std::function<void(int64_t)> picked);
// Pick one master of `kind`, then push its alteration form.
void open_alter_list(App& app, const std::string& kind);
// The Masters menu: "Master Creation" (alter false) or "Master Alteration",
// with the kinds the company uses; pushed.
void masters_menu(App& app, bool alter);
