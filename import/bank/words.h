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

// Whether one of words stands in u at the start of a word: a word beginning
// with a letter counts only where no letter is right before it ("NACH" in
// "NACH DR", never in "ARUNACHALAM").
inline bool has_word(const std::string& u, std::initializer_list<const char*> words)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    for (const char* w : words)
        for (std::size_t at = u.find(w); at != std::string::npos; at = u.find(w, at + 1))
            if (!letter(w[0]) || at == 0 || !letter(u[at - 1])) return true;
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
