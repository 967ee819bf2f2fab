// The name and alias clash test shared by the savers of groups, ledgers and stock
// items: a record's alias may not be another record's name or alias, and its name may
// not be another record's alias. Names clashing with names are `Books::name_taken`'s.
#pragma once
#include "util/text.h"

#include <stdexcept>
#include <string>
#include <vector>

// Throws the user's message when `rec` (not yet saved, or id of the row it alters)
// clashes with another record of `list`; `word` is "group", "ledger" or "stock item".
template <class T>
void check_name_alias_clash(const std::vector<T>& list, const T& rec, const char* word)
{
    const std::string key_n = lower(trim(rec.name));
    const std::string key_a = lower(trim(rec.alias));
    if (!key_a.empty() && key_a == key_n) return;
    for (const T& other : list) {
        if (other.id == rec.id) continue;
        if (!key_a.empty() && (lower(other.name) == key_a || lower(other.alias) == key_a))
            throw std::runtime_error("Alias '" + trim(rec.alias) + "' is already used by " + word + " '" +
                                     other.name + "'");
        if (!other.alias.empty() && lower(other.alias) == key_n)
            throw std::runtime_error("Name '" + rec.name + "' is already the alias of " + word + " '" +
                                     other.name + "'");
    }
}
