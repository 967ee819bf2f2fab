// Word tests on a heading key (lower case, joined), shared by the ledger and
// the stock-item column rules.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace import_xl {

inline bool has(const std::string& k, std::string_view part) { return k.find(part) != std::string::npos; }

inline bool is_one_of(const std::string& k, std::initializer_list<std::string_view> words)
{
    for (std::string_view w : words)
        if (k == w) return true;
    return false;
}

inline bool has_any(const std::string& k, std::initializer_list<std::string_view> parts)
{
    for (std::string_view p : parts)
        if (has(k, p)) return true;
    return false;
}

}
