// The choices of the master fields' pick lists.
// FIXME: the least the go-to box and the forms need (names in order, with a
// tag) until the master forms bring every source with its own order.
#pragma once
#include <string>
#include <vector>

#include "ui/classic/framework/picklist.h"

class App;

// The choices of a master kind's pick list, by name.
std::vector<Opt> master_pick_source(App& app, const std::string& key);
