// Glyph names to code points: the names bank statements' fonts use, the
// Latin-1 letters and signs of the Adobe Glyph List, and its "uniXXXX" and
// "uXXXX[XX]" forms.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "import/pdf/font.h"

namespace pdf {

namespace {

// Built on the first call and shared afterwards. std::less<> lets find take a string_view
// directly, without building a std::string for each lookup.
const std::map<std::string, std::uint32_t, std::less<>>& glyph_table()
{
    // Single letters are left out because glyph_unicode reads one-character names by themselves.
    // "minus" deliberately shares 0x2D with "hyphen", so both give the ASCII sign. "nbspace" and
    // "sfthyphen" keep their own code points here; font.cpp later turns the first into a blank and
    // drops the second.
    static const std::map<std::string, std::uint32_t, std::less<>> table = {
        {"space", 0x20}, {"exclam", 0x21}, {"quotedbl", 0x22}, {"numbersign", 0x23}, {"dollar", 0x24},
        {"percent", 0x25}, {"ampersand", 0x26}, {"quotesingle", 0x27}, {"quoteright", 0x2019},
        {"parenleft", 0x28}, {"parenright", 0x29}, {"asterisk", 0x2A}, {"plus", 0x2B}, {"comma", 0x2C},
        {"hyphen", 0x2D}, {"minus", 0x2D}, {"period", 0x2E}, {"slash", 0x2F}, {"zero", 0x30}, {"one", 0x31},
        {"two", 0x32}, {"three", 0x33}, {"four", 0x34}, {"five", 0x35}, {"six", 0x36}, {"seven", 0x37},
        {"eight", 0x38}, {"nine", 0x39}, {"colon", 0x3A}, {"semicolon", 0x3B}, {"less", 0x3C}, {"equal", 0x3D},
        {"greater", 0x3E}, {"question", 0x3F}, {"at", 0x40}, {"bracketleft", 0x5B}, {"backslash", 0x5C},
        {"bracketright", 0x5D}, {"asciicircum", 0x5E}, {"underscore", 0x5F}, {"grave", 0x60},
        {"quoteleft", 0x2018}, {"braceleft", 0x7B}, {"bar", 0x7C}, {"braceright", 0x7D}, {"asciitilde", 0x7E},
        {"endash", 0x2013}, {"emdash", 0x2014}, {"bullet", 0x2022}, {"nbspace", 0xA0}, {"rupee", 0x20B9},
        {"rupeeindian", 0x20B9}, {"quotedblleft", 0x201C}, {"quotedblright", 0x201D}, {"degree", 0xB0},
        // Latin-1
        {"exclamdown", 0xA1}, {"cent", 0xA2}, {"sterling", 0xA3}, {"currency", 0xA4}, {"yen", 0xA5},
        {"brokenbar", 0xA6}, {"section", 0xA7}, {"dieresis", 0xA8}, {"copyright", 0xA9}, {"ordfeminine", 0xAA},
        {"guillemotleft", 0xAB}, {"logicalnot", 0xAC}, {"sfthyphen", 0xAD}, {"registered", 0xAE},
        {"macron", 0xAF}, {"plusminus", 0xB1}, {"twosuperior", 0xB2}, {"threesuperior", 0xB3}, {"acute", 0xB4},
        {"mu", 0xB5}, {"paragraph", 0xB6}, {"periodcentered", 0xB7}, {"cedilla", 0xB8}, {"onesuperior", 0xB9},
        {"ordmasculine", 0xBA}, {"guillemotright", 0xBB}, {"onequarter", 0xBC}, {"onehalf", 0xBD},
        {"threequarters", 0xBE}, {"questiondown", 0xBF}, {"Agrave", 0xC0}, {"Aacute", 0xC1},
        {"Acircumflex", 0xC2}, {"Atilde", 0xC3}, {"Adieresis", 0xC4}, {"Aring", 0xC5}, {"AE", 0xC6},
        {"Ccedilla", 0xC7}, {"Egrave", 0xC8}, {"Eacute", 0xC9}, {"Ecircumflex", 0xCA}, {"Edieresis", 0xCB},
        {"Igrave", 0xCC}, {"Iacute", 0xCD}, {"Icircumflex", 0xCE}, {"Idieresis", 0xCF}, {"Eth", 0xD0},
        {"Ntilde", 0xD1}, {"Ograve", 0xD2}, {"Oacute", 0xD3}, {"Ocircumflex", 0xD4}, {"Otilde", 0xD5},
        {"Odieresis", 0xD6}, {"multiply", 0xD7}, {"Oslash", 0xD8}, {"Ugrave", 0xD9}, {"Uacute", 0xDA},
        {"Ucircumflex", 0xDB}, {"Udieresis", 0xDC}, {"Yacute", 0xDD}, {"Thorn", 0xDE}, {"germandbls", 0xDF},
        {"agrave", 0xE0}, {"aacute", 0xE1}, {"acircumflex", 0xE2}, {"atilde", 0xE3}, {"adieresis", 0xE4},
        {"aring", 0xE5}, {"ae", 0xE6}, {"ccedilla", 0xE7}, {"egrave", 0xE8}, {"eacute", 0xE9},
        {"ecircumflex", 0xEA}, {"edieresis", 0xEB}, {"igrave", 0xEC}, {"iacute", 0xED}, {"icircumflex", 0xEE},
        {"idieresis", 0xEF}, {"eth", 0xF0}, {"ntilde", 0xF1}, {"ograve", 0xF2}, {"oacute", 0xF3},
        {"ocircumflex", 0xF4}, {"otilde", 0xF5}, {"odieresis", 0xF6}, {"divide", 0xF7}, {"oslash", 0xF8},
        {"ugrave", 0xF9}, {"uacute", 0xFA}, {"ucircumflex", 0xFB}, {"udieresis", 0xFC}, {"yacute", 0xFD},
        {"thorn", 0xFE}, {"ydieresis", 0xFF},
    };
    return table;
}

bool all_hex(std::string_view s)
{
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
    // An empty string is not hex, so a bare prefix without digits is never taken for a code point.
    return !s.empty();
}

std::uint32_t hex_of(std::string_view s)
{
    std::uint32_t v = 0;
    // Callers check all_hex first; other characters would give a meaningless value. In ASCII the
    // digits sort before the letters, and | 0x20 makes a letter lower case, so "A" and "a" both
    // count 10. "20AC" runs 2, 32, 522, 8364, which is 0x20AC. At most six digits are passed, so v
    // cannot overflow.
    for (char c : s) v = v * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    return v;
}

}

std::uint32_t glyph_unicode(std::string_view name)
{
    // A suffix after a period names a variant of the same character ("one.tnum").
    if (std::size_t dot = name.find('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    // The table is asked before the patterns below, so a listed name always has its listed
    // meaning. A name that starts with a period, such as ".notdef", has not been cut and matches
    // nothing here, ending as 0.
    const auto& table = glyph_table();
    if (auto it = table.find(name); it != table.end()) return it->second;
    // Also reached by a shortened name: "a.sc" has become "a" and gives 0x61.
    if (name.size() == 1) return static_cast<unsigned char>(name[0]);
    // Exactly four digits: "uni20AC" gives 0x20AC, while a longer name made of several codes, such
    // as "uni00410042", ends as unknown.
    if (name.size() == 7 && name.substr(0, 3) == "uni" && all_hex(name.substr(3))) return hex_of(name.substr(3));
    // Four to six digits after the "u", as in "u20AC" or "u1F600". The value is not checked for
    // being a real character: "uD800" gives the surrogate 0xD800, which plain_code_point turns
    // into 0 for a font's simple table.
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u' && all_hex(name.substr(1))) return hex_of(name.substr(1));
    return 0;
}

}
