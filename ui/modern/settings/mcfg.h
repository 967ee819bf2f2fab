// What the Modern entry forms ask: for each configuration section (the entry
// keys "sale", "purchase", "salert", "purrt", "payin", "payout" and "item") a
// fixed table of optional questions with their defaults. The company's
// answers live in meta under "mcfg." + section + "." + key and are written
// only by the configuration form (config_form.h); the forms read them here.
#pragma once
#include <optional>
#include <string>
#include <vector>

class App;

namespace mui {

struct McfgOption {
    std::string key;
    std::string label;
    std::string def;
    // Empty: the choices "Yes" and "No"; the single entry "@text": free text.
    std::vector<std::string> choices;
    // Set: the option exists only in that section.
    std::optional<std::string> only;
};

// The payment table for "payin" and "payout", the item table for "item", the
// voucher table for every other section. Built once, never changed.
const std::vector<McfgOption>& mcfg_options(const std::string& section);
// The stored answer; while none is stored (empty or "As All vouchers") the
// reference is asked on purchases and returns of purchases, else the table's
// default; "No" for a key no table holds.
std::string mcfg_value(App& app, const std::string& section, const std::string& key);
// mcfg_value is exactly "Yes".
bool mcfg_on(App& app, const std::string& section, const std::string& key);

}
