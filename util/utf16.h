// UTF-8 <-> UTF-16 conversion for the places that count UTF-16 units
// (edit texts, key characters, the Tally POST body). Invalid UTF-8 bytes
// become U+FFFD; unpaired surrogates are written as U+FFFD.
#pragma once
#include <string>
#include <string_view>

std::u16string utf8_to_u16(std::string_view text);
std::string u16_to_utf8(std::u16string_view text);
// Appends one code point as UTF-8.
void append_utf8(std::string& out, char32_t cp);
// The code point of a Windows-1252 byte; 0 for the five bytes it leaves undefined.
char32_t cp1252_code(unsigned char byte);
