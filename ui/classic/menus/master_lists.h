// Reaching masters from the Classic menus: the table of master kinds, the
// pick list of one kind with what happens to the chosen master, the
// alteration list, and the Masters menu behind the Gateway's Create and
// Alter rows.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class App;

struct MasterKind {
    std::string caption;
    std::string key;
};
// The twelve master kinds, caption and key, in their fixed order: five
// accounting, five inventory, two payroll.
const std::vector<MasterKind>& master_kinds();
// The caption of a kind key; empty for a key not in the table.
std::string master_caption(const std::string& kind);

// Pushes the pick list of the masters of `kind`; picked gets the chosen id
// after the list has closed itself.
void open_pick(App& app, const std::string& kind, const std::string& title, std::function<void(int64_t)> picked);
// open_pick titled "Select " + word.
void open_select(App& app, const std::string& kind, const std::string& word, std::function<void(int64_t)> picked);
// Pick one master of `kind`, then push its alteration form.
void open_alter_list(App& app, const std::string& kind);
// The Masters menu: "Master Creation" (alter false) or "Master Alteration",
// with the kinds the company uses; pushed.
void masters_menu(App& app, bool alter);
