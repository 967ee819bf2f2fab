// The grid for creating or altering many masters of a kind at once.
// FIXME: a stand-in that says it is not available, until the grid is built.
#pragma once
#include <string>

class App;

void make_multi_master(App& app, const std::string& kind, bool alter);
