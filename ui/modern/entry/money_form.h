// The money-in and money-out entry form and its opener.
// FIXME: stand-in until the money form is built: a bare screen with the
// entry's title; the opener already makes the entry right check.
#pragma once
#include <cstdint>
#include <string>

class App;

namespace mui {

// Opens a money entry of the kind "in", "out" or "expense" (voucher 0: a new
// one, for a role that may make it, with the party preselected when not 0).
// A voucher that is not stored raises "Voucher not found".
void open_money_form(App& app, const std::string& kind, int64_t voucher, int64_t party);

}
