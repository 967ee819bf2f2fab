// The rights of what the Auto Entry tools write, asked before they write anything and
// refused in the words the Modern entry openers use.
#pragma once
#include <string>
#include <vector>

class App;

// The refusal of the first right in perms the login role lacks; empty when it holds all.
// A voucher's rights ("enter_vouchers" and the Modern mode's right for its kind) read
// "Your role cannot make this entry", a deletion "Your role cannot delete entries", a
// master "Your role cannot alter masters", a tool under the Import menu without
// "import_data" the menu's own refusal.
std::string tool_refusal(const App& app, const std::vector<std::string>& perms);
