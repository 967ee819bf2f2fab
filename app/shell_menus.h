// The shell's three pop-up menus, each filtered by the role's permissions:
// the company menu (Alt+K), the data menu (Alt+Y) and the import menu
// (Alt+O). Every entry first retires its menu, except where it says not.
#pragma once
#include <string>
#include <vector>

#include "app/screen_hooks.h"

class App;

void company_menu(App& app);
void data_menu(App& app);
void import_menu(App& app);

// The entries with every header dropped that is followed by another header or
// stands last; empty when no entry that can be chosen is left.
std::vector<MenuEntry> drop_empty_sections(std::vector<MenuEntry> entries);
