// The Modern item form and its opener.
// FIXME: stand-in until the item form is built: a bare screen titled for the item.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class App;

namespace mui {

// Called with the saved item's id and name.
using ItemSaved = std::function<void(int64_t id, const std::string& name)>;

// Opens item id (0: a new item named `name`).
void open_item_form(App& app, int64_t id, const std::string& name, ItemSaved saved);

}
