// The texts of files written for the user: the XML and JSON string escapes and the two
// number formats of the GST files. Pure functions, independent of the user's locale.
#pragma once
#include <string>
#include <string_view>

// "&", "<", ">" and '"' as entities; control bytes other than tab, line feed
// and carriage return dropped (XML cannot hold them); all else unchanged.
std::string xml_escape(std::string_view text);

// A JSON string's inside: '"' and "\" escaped, line feed, carriage return,
// tab, backspace and form feed as \n \r \t \b \f, other bytes below 0x20 as \u00XX.
std::string json_text_escape(std::string_view text);

// Rupees rounded to paise (halves away from zero) with two decimals.
std::string format_money(double rupees);
// The number with two decimals, no rounding step of its own.
std::string format_2dp(double v);
