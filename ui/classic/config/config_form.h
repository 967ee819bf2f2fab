// The F12 configuration form of a screen: its options, stored per company.
// FIXME: a stand-in that names the screen, until the form is built.
#pragma once
#include <memory>

#include "app/screen.h"

class App;

std::unique_ptr<Screen> make_config(App& app, Screen& of);
