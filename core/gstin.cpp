// GSTIN check digit: each of the first 14 characters is valued in base 36, doubled at
// odd positions, folded (quotient plus remainder by 36) and summed; the 15th character
// must be the alphabet entry at (36 - sum mod 36) mod 36.
#include "core/gstin.h"

#include <string_view>

bool gstin_check_ok(const std::string& gstin)
{
    constexpr std::string_view alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (gstin.size() != 15) return false;
    int sum = 0;
    for (size_t i = 0; i < 14; ++i) {
        const size_t v = alphabet.find(gstin[i]);
        if (v == std::string_view::npos) return false;
        const int p = static_cast<int>(v) * ((i % 2) ? 2 : 1);
        sum += p / 36 + p % 36;
    }
    return gstin[14] == alphabet[(36 - sum % 36) % 36];
}
