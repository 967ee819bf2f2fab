// The name and alias clash test shared by the savers of groups, ledgers and stock
// items: a record's alias may not be another record's name or alias, and its name may
// not be another record's alias. Names clashing with names are `Books::name_taken`'s.
// A batch of saves keeps the names and aliases in a NameAliasIndex instead, so that each
// save looks its keys up rather than walking the whole list.
#pragma once
#include "util/text.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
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

// The lower-case names and aliases of a list's records, by hash: what a batch of saves
// checks each record against, kept up to date as the batch saves.
class NameAliasIndex {
public:
    template <class T>
    explicit NameAliasIndex(const std::vector<T>& list)
    {
        m_names.reserve(list.size());
        m_held.reserve(list.size());
        for (const T& r : list) remember(r.id, r.name, r.alias);
    }

    // The record with this id now bears this name and alias (its earlier ones are dropped).
    void remember(int64_t id, const std::string& name, const std::string& alias)
    {
        forget(id);
        m_names.emplace(lower(name), id);
        if (!alias.empty()) m_aliases.emplace(lower(alias), id);
        m_held[id] = {name, alias};
    }

    // The name of the record other than id whose name is this lower-case key; null when none.
    const std::string* named(const std::string& key, int64_t id) const { return other(m_names, key, id); }

    // check_name_alias_clash's refusals for a record of that (trimmed) name and alias.
    void check_clash(const std::string& name, const std::string& alias, int64_t id, const char* word) const
    {
        const std::string key_n = lower(name);
        const std::string key_a = lower(alias);
        if (!key_a.empty() && key_a == key_n) return;
        if (!key_a.empty()) {
            const std::string* by = other(m_names, key_a, id);
            if (!by) by = other(m_aliases, key_a, id);
            if (by) throw std::runtime_error("Alias '" + alias + "' is already used by " + word + " '" + *by + "'");
        }
        if (const std::string* by = other(m_aliases, key_n, id))
            throw std::runtime_error("Name '" + name + "' is already the alias of " + word + " '" + *by + "'");
    }

private:
    using Keys = std::unordered_map<std::string, int64_t>;

    void forget(int64_t id)
    {
        const auto held = m_held.find(id);
        if (held == m_held.end()) return;
        const auto drop = [id](Keys& keys, const std::string& key) {
            const auto it = keys.find(key);
            if (it != keys.end() && it->second == id) keys.erase(it);
        };
        drop(m_names, lower(held->second.first));
        if (!held->second.second.empty()) drop(m_aliases, lower(held->second.second));
        m_held.erase(held);
    }

    const std::string* other(const Keys& keys, const std::string& key, int64_t id) const
    {
        const auto it = keys.find(key);
        if (it == keys.end() || it->second == id) return nullptr;
        const auto held = m_held.find(it->second);
        return held == m_held.end() ? nullptr : &held->second.first;
    }

    Keys m_names;   // lower-case name -> id
    Keys m_aliases; // lower-case alias -> id
    std::unordered_map<int64_t, std::pair<std::string, std::string>> m_held; // id -> name, alias
};
