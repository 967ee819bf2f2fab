// The Modern party form and its opener.
// FIXME: stand-in until the party form is built: a bare screen titled for the party.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class App;

namespace mui {

// Called with the saved party's ledger id and name.
using PartySaved = std::function<void(int64_t id, const std::string& name)>;

// Opens party id (0: a new party named `name`); mode 0 a normal party.
void open_party_form(App& app, int64_t id, const std::string& name, PartySaved saved, int mode);

}
