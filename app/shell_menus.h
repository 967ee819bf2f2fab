// The shell's three pop-up menus, each filtered by the role's permissions:
// the company menu (Alt+K), the data menu (Alt+Y) and the import menu
// (Alt+O). Every entry first retires its menu, except where it says not.
#pragma once
#include <string>
#include <vector>

#include "app/shell_screens.h"

class App;

void company_menu(App& app);
void data_menu(App& app);
void import_menu(App& app);

// The hotkey of each entry: the first letter of its label (lower-cased) that
// no earlier entry took; 0 for headers and entries left without one.
std::vector<char> menu_hotkeys(const std::vector<MenuEntry>& entries);

// The entries with every header dropped that is followed by another header or
// stands last; empty when no entry that can be chosen is left.
std::vector<MenuEntry> drop_empty_sections(std::vector<MenuEntry> entries);
