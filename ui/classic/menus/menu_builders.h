// The menu builders every Classic menu is made with: a list of label and
// action pairs becomes a MenuScreen with hotkeys (make_menu), a stacked
// sub-menu (push_submenu) or a narrowing search list (make_search_menu).
// R and RP are the report launchers menu rows carry as their actions.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell_screens.h"
#include "ui/classic/framework/menu_screen.h"

class App;

// MenuEntry (app/shell_screens.h): one entry of a menu; a label beginning
// with "#" is a section header.

// A menu with hotkeys, 360 wide, selection on the first row that is no
// header; owned by the caller, not yet pushed.
std::unique_ptr<MenuScreen> make_menu(App& app, const std::string& title, const std::vector<MenuEntry>& entries,
                                      bool popup);
// A searchable pop-up, 420 wide: every entry a plain row (a "#" stays text).
std::unique_ptr<MenuScreen> make_search_menu(App& app, const std::string& title,
                                             const std::vector<MenuEntry>& entries);
// A full-screen menu 380 wide with note lines, the GST rows' digit hotkeys
// forced, pushed at once.
void push_submenu(App& app, const std::string& title, const std::vector<MenuEntry>& entries,
                  const std::vector<std::string>& notes);

// The hotkeys a menu gives its rows, in place: headers none; forced adds the
// digits of the GSTR-1, GSTR-3B and CMP-08 rows.
void assign_hotkeys(std::vector<MenuItem>& rows, bool forced);

// Opens the report of `key` over the App's current period when run; the key
// "register" opens the register of the voucher type `vtype`.
std::function<void()> R(App* app, const std::string& key, const std::string& vtype = {});
// Asks for one master of `kind` ("Select " + word), then opens the report
// of `key` for it.
std::function<void()> RP(App* app, const std::string& kind, const std::string& word, const std::string& key);

