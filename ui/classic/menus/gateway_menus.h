// The Gateway's report tree: Display More Reports and its sub-menus, each
// row opening one report or register; and the per-kind masters menus with
// the older Accounts Info. and Inventory Info. menus that lead to them.
// Every menu is built when it is opened, so feature switches and the
// registration type of the current period are read at that moment.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ui/classic/menus/menu_builders.h"

class App;

// Display More Reports, 380 wide; owned by the caller, not yet pushed.
std::unique_ptr<MenuScreen> make_display_more(App& app);

// The entries of each sub-menu as it would be built now (tests read them).
std::vector<MenuEntry> account_books_entries(App& app);
std::vector<MenuEntry> statements_of_accounts_entries(App& app);
std::vector<MenuEntry> inventory_books_entries(App& app);
std::vector<MenuEntry> statements_of_inventory_entries(App& app);
std::vector<MenuEntry> cash_funds_flow_entries(App& app);
std::vector<MenuEntry> list_of_accounts_entries(App& app);
std::vector<MenuEntry> gst_reports_entries(App& app);

// The per-kind masters menu: Create and Alter one, and with `multiple` many
// at once; pushed, titled with the plural word.
void master_menu(App& app, const std::string& kind, const std::string& singular, const std::string& plural,
                 bool multiple);
// The older masters menus; owned by the caller, not yet pushed.
std::unique_ptr<MenuScreen> make_accounts_info(App& app);
std::unique_ptr<MenuScreen> make_inventory_info(App& app);
