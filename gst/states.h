// The states of India as the GST returns name them.
#pragma once
#include <string>

// The state whose GST state code is the GSTIN's first two characters; empty
// when shorter or no code matches.
std::string gstin_state_name(const std::string& gstin);
