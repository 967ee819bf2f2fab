// The keys that work on every screen (App::global_key) and the voucher
// function keys shared with the voucher screen.
#pragma once
#include <string>
#include <vector>

#include "app/key.h"

// The voucher type a function key selects on the voucher screen; empty for
// none. current_type (empty when none) decides only Ctrl+F6 and Ctrl+F8.
std::string voucher_type_for_key(const std::string& current_type, const Key& k);

// The Modern section keys of Ctrl+1 ... Ctrl+9, and the Alt+Up/Alt+Down cycle.
const std::vector<std::string>& section_digit_keys();
const std::vector<std::string>& section_cycle();
