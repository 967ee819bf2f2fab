// The Switch Company menu: the online account's companies (while a session
// is active), the companies of the data folder, and leaving the open one.
// Choosing a row opens that company; no letter opens one at once.
#pragma once
#include <string>
#include <vector>

#include "ui/classic/menus/menu_builders.h"

class App;

// Builds and pushes the menu, or says on the status line that there is
// nothing to list.
void switch_company(App& app);
// The menu's entries as they would be built now (empty: nothing to list).
std::vector<MenuEntry> switch_company_entries(App& app);
