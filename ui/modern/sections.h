// The Modern mode's section screens and its function keys.
// FIXME: stand-ins until the Modern screens are built: a section screen is a
// bare Modern screen showing the company, its period and the section's name;
// no function key is taken.
#pragma once
#include <memory>
#include <string>

#include "app/key.h"
#include "app/screen.h"

class App;

namespace mui {

std::unique_ptr<Screen> open_section(App& app, const std::string& key);
bool modern_vkey(App& app, const Key& k);

}
