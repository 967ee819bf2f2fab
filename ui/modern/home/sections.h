// The Modern mode's section screens: the screen that stands for each section
// key, built for the shell (the sidebar, Ctrl+1 to Ctrl+9, the mode switch,
// entering a company) and never pushed here. Every section screen is a home
// screen: Esc on it goes to the dashboard, or asks to quit there.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "app/key.h"
#include "app/screen.h"
#include "ui/modern/home/entry_keys.h"

class App;

namespace mui {

// The screen titles of the sixteen section keys.
const std::map<std::string, std::string>& section_titles();

// Builds (does not push) the screen of the key: Home, the parties or items
// list, cash and bank, reports, settings, fixed assets, service jobs,
// security, or a transaction list for any other key, titled from
// section_titles (the key itself when it has no title).
std::unique_ptr<Screen> open_section(App& app, const std::string& key);

}
