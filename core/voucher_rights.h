// The rights a role needs to make a voucher: "enter_vouchers" for every one, and for most
// bases the right the Modern entries ask for that kind of voucher. Imports and generators
// check both before they write, as the entry openers do.
#pragma once
#include <string>

// "sales", "purchase" or "payments" for a base of that kind; "" for a base no entry asks
// more than "enter_vouchers" of (stock journals, memoranda, payroll) and an unknown name.
std::string base_right(const std::string& base);
