// The screens of later subsystems that the shell opens, reached through
// hooks, since the shell's library sits below the screen libraries: the
// Classic framework and menus, the voucher screen, printing, Tally, the
// Modern screens and the company login. Each hook keeps its subsystem's
// name. The program installs them at start (main); every App copies the
// installed set when it is built, and tests may set their own. An empty hook
// falls back to the least the shell needs (app/standin_*.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/jobs.h"
#include "app/key.h"
#include "app/palette.h"
#include "app/screen.h"

class App;
class Painter;

// One entry of a shell menu: a label beginning with "#" is a section header.
struct MenuEntry {
    std::string label;
    std::function<void()> action;
};

struct ScreenHooks {
    // Classic screen framework and menus.
    std::function<std::unique_ptr<Screen>(App&, const std::string& title, std::vector<MenuEntry> entries,
                                          bool popup)>
        make_menu;
    std::function<std::unique_ptr<WaitScreenBase>()> make_wait_screen;
    std::function<std::unique_ptr<ProgressScreenBase>()> make_progress_screen;
    std::function<std::unique_ptr<Screen>(App&)> make_company_select;
    std::function<std::unique_ptr<Screen>(App&)> make_gateway;
    std::function<void(App&)> switch_company;
    std::function<std::unique_ptr<Screen>(App&, bool alter)> make_company_form;
    std::function<std::unique_ptr<Screen>(App&)> make_features;
    std::function<std::unique_ptr<Screen>(App&, int32_t* from, int32_t* to, std::function<void()> done)> make_period;
    std::function<std::unique_ptr<Screen>(App&)> make_help;
    std::function<std::unique_ptr<Screen>(App&, const std::string& mode)> make_goto;
    // Classic voucher entry.
    std::function<std::unique_ptr<Screen>(App&, const std::string& vtype, int64_t id)> make_voucher_screen;
    // Printing.
    std::function<void(App&)> print_settings;
    // Tally interchange and the F12 configuration form.
    std::function<std::unique_ptr<Screen>(App&, Screen& of)> make_config;
    std::function<std::unique_ptr<Screen>(App&, bool new_company)> make_tally_live;
    std::function<std::unique_ptr<Screen>(App&)> make_import;
    std::function<void(App&)> new_company_from_xml;
    // Modern screens.
    std::function<std::unique_ptr<Screen>(App&, const std::string& section)> open_section;
    std::function<bool(App&, const Key&)> modern_vkey;
    std::function<bool(Painter&, int x, int y, int size, char16_t glyph, Colour c)> icon;
    // Company login and local users.
    std::function<std::unique_ptr<Screen>(App&)> make_login;
    std::function<void(App&)> open_company_users;
};

// The set the program installed; a new App starts with a copy of it.
ScreenHooks& installed_screen_hooks();

// The hooks with their fallbacks, as the shell calls them.
namespace shell_ui {

std::unique_ptr<Screen> menu(App& app, const std::string& title, std::vector<MenuEntry> entries, bool popup);
std::unique_ptr<WaitScreenBase> wait_screen(App& app);
std::unique_ptr<ProgressScreenBase> progress_screen(App& app);
std::unique_ptr<Screen> company_select(App& app);
std::unique_ptr<Screen> gateway(App& app);
void switch_company(App& app);
std::unique_ptr<Screen> company_form(App& app, bool alter);
std::unique_ptr<Screen> features(App& app);
std::unique_ptr<Screen> period(App& app, int32_t* from, int32_t* to, std::function<void()> done);
std::unique_ptr<Screen> help(App& app);
std::unique_ptr<Screen> go_to(App& app, const std::string& mode);
std::unique_ptr<Screen> voucher_screen(App& app, const std::string& vtype, int64_t id);
void print_settings(App& app);
std::unique_ptr<Screen> config(App& app, Screen& of);
std::unique_ptr<Screen> tally_live(App& app, bool new_company);
std::unique_ptr<Screen> tally_import(App& app);
void new_company_from_xml(App& app);
std::unique_ptr<Screen> section(App& app, const std::string& key);
bool modern_vkey(App& app, const Key& k);
bool icon(App& app, Painter& p, int x, int y, int size, char16_t glyph, Colour c);
std::unique_ptr<Screen> login(App& app);
void company_users(App& app);

}
