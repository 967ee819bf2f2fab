// Reading numbers out of stored texts the way C's atoi and atof do (leading blanks,
// an optional sign, the longest numeric prefix, 0 when there is none), but
// independent of the user's locale and without undefined behaviour on overflow.
#pragma once
#include <cstdint>
#include <string_view>

int64_t c_atoll(std::string_view text);
int32_t c_atoi(std::string_view text); // clamped to the 32-bit range
double c_atof(std::string_view text);
