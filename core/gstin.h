// The GSTIN check-digit test: 15 characters of 0-9 and A-Z whose last one is the
// checksum of the first fourteen (weights 1 and 2 alternating, base 36).
#pragma once
#include <string>

bool gstin_check_ok(const std::string& gstin);
