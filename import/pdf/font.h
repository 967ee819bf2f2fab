// Fonts as the text reader needs them: whether codes are one or two bytes (two
// for a composite font only), the text of each code (ToUnicode CMap, else the
// simple font's encoding table with its Differences) and the width of each code.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "import/pdf/document.h"

namespace pdf {

struct Font {
    bool two_byte = false;
    std::map<std::uint32_t, std::string> to_unicode;
    std::map<std::uint32_t, double> widths;
    double default_width = 0;
    std::array<std::uint32_t, 256> simple_map{};
};
using FontPtr = std::shared_ptr<Font>;

FontPtr load_font(Document& doc, const Obj* font_dict);
// Reads a decoded ToUnicode CMap's texts into the font (at most max_font_codes
// codes, none past two bytes, texts of at most max_code_text bytes); its
// codespace leaves the code length as the font's type sets it. What the map
// holds counts against the budget's held bytes.
void parse_tounicode(std::string_view data, Font& font, Budget* budget = nullptr);
// The code point of a glyph name by the Adobe Glyph List rules; 0 when unknown.
std::uint32_t glyph_unicode(std::string_view name);

// One code of a shown string.
struct Glyph {
    std::string text;   // UTF-8; empty or a single zero byte for no text
    double width = 0;   // text space units
    bool one_byte_space = false;
};
// A glyph's text as the reader keeps it (fonts are read so): any white space (TAB, no-break
// space, the typographic spaces) a blank, runs of them one; control, format
// and other invisible characters (soft hyphen, zero-width and direction
// marks, overrides, isolates, byte order mark, fillers, variation selectors),
// non-characters and private-use code points dropped; only blanks give " ",
// nothing left a single zero byte (no text).
void plain_glyph_text(std::string& text);
// A code point as plain_glyph_text keeps it: white space U+0020, one that makes no text 0.
std::uint32_t plain_code_point(std::uint32_t cp);
// The code of the string at byte i, moving i past it; false at the end.
bool decode_code(const Font& font, std::string_view bytes, std::size_t& i, Glyph& out);
// The codes of a string in this font.
std::vector<Glyph> decode_codes(const Font& font, std::string_view bytes);

}
