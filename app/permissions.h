// The words of a permission in a refusal ("enter_vouchers" -> "enter vouchers");
// a name outside the table is its own words.
#pragma once
#include <string>

std::string action_words(const std::string& perm);
