// The escapes and number formats of the files written for the user. Numbers go through
// to_chars, so no locale ever puts a comma in place of the point.
#include "util/file_text.h"

#include <charconv>
#include <cmath>

namespace {

// Writes text and amounts in the form XML and JSON files need. The escapers go byte by byte,
// replacing or dropping what the format cannot hold, and both number formats end in two_decimals.
// Its buffer has room for the largest double, 309 digits before the point; a failed conversion
// gives an empty string.
std::string two_decimals(double v)
{
    char buf[352];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return res.ec == std::errc() ? std::string(buf, res.ptr) : std::string();
}

}

std::string xml_escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Compared as unsigned: where char is signed, UTF-8 bytes from 0x80 up would be
            // negative and be dropped as control bytes.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                break;
            out += c;
        }
    }
    return out;
}

std::string json_text_escape(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (b < 0x20) {
                out += "\\u00";
                out += hex[b >> 4];
                out += hex[b & 15];
            } else {
                out += c;
            }
        }
    }
    return out;
}

// Rounding first matters for a double just under a half: 2.675 becomes 267.5, then 268 and "2.68",
// where format_2dp gives "2.67".
std::string format_money(double rupees) { return two_decimals(std::round(rupees * 100) / 100); }

std::string format_2dp(double v) { return two_decimals(v); }
