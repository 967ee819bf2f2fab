// The longest texts the books take: a field of a form holds at most kFieldTextLimit
// characters (counted in UTF-16 units, as the editors count them), and a text that comes
// from a file, a peer or another program is held to the same bound, so a name or a
// narration never grows the books past what a person could have entered.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kFieldTextLimit = 4096;

// The length of UTF-8 text in UTF-16 units (a character above U+FFFF counts two).
size_t text_units(std::string_view text);
// Whether the text is longer than the limit.
bool past_text_limit(std::string_view text, size_t limit = kFieldTextLimit);
// Cuts the text to at most limit UTF-16 units, at a character boundary; true when it was cut.
bool cut_to_text_limit(std::string& text, size_t limit = kFieldTextLimit);
