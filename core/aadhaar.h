// The Aadhaar number test: twelve digits (blanks between groups allowed), the
// first not 0 or 1, whose last digit is the Verhoeff check digit of the others.
#pragma once
#include <string_view>

bool aadhaar_ok(std::string_view number);
