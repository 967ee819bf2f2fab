// The master kinds: the twelve kind words that forms, menus, pick lists and
// deletion use, with the captions the menus and the go-to box list them by.
#pragma once
#include <string>
#include <vector>

struct MasterKind {
    std::string caption;
    std::string key;
};

// The twelve master kinds, caption and key, in their fixed order: five
// accounting, five inventory, two payroll.
const std::vector<MasterKind>& master_kinds();
// The caption of a kind key; empty for a key not in the table.
std::string master_caption(const std::string& kind);
