// Small text tests the statement import shares: narrations are matched in
// capitals, ASCII only.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace bank {

inline bool has_any(const std::string& u, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (u.find(w) != std::string::npos) return true;
    return false;
}

inline std::string upper(std::string_view s)
{
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return u;
}

}
