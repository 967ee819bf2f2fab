// Loading fonts and reading ToUnicode CMaps.
#include "import/pdf/font.h"

#include "import/pdf/filters.h"
#include "util/utf16.h"

namespace pdf {

namespace {

// The code point of the UTF-8 sequence at s[i] and its length; a byte that
// starts no sequence stands for itself.
std::uint32_t code_point_at(std::string_view s, std::size_t i, std::size_t& len)
{
    // The cast matters where char is signed: a lead byte such as 0xE2 would otherwise compare as
    // negative.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    len = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The caller must pass i < s.size(). A sequence cut off by the end of the text falls back to a
    // single byte, so nothing past the end is read.
    if (len > s.size() - i) len = 1;
    // A byte that is no continuation (10xxxxxx) sets len to 1, which also ends this loop.
    for (std::size_t k = 1; k < len; ++k)
        if ((b(k) & 0xC0) != 0x80) len = 1;
    if (len == 1) return c;
    // The lead byte gives its low 5, 4 or 3 bits, and each continuation byte adds six more. E2 82
    // AC: 0x2, then 0x82, then 0x20AC.
    std::uint32_t cp = len == 2 ? c & 0x1Fu : len == 3 ? c & 0x0Fu : c & 0x07u;
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (b(k) & 0x3Fu);
    return cp;
}

// TAB, the line breaks and 0x85 satisfy is_control as well, so code that must tell a blank from a
// dropped character has to ask is_white first.
bool is_white(std::uint32_t cp)
{
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

bool is_control(std::uint32_t cp)
{
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Format characters and the characters a renderer shows as nothing: marks
// that steer joining, breaking or the direction of text (soft hyphen,
// zero-width spaces and joiners, the bidi marks, overrides and isolates, the
// byte order mark, tags), the fillers and variation selectors.
bool is_invisible(std::uint32_t cp)
{
    struct Range {
        std::uint32_t first, last;
    };
    static constexpr Range ranges[] = {
        {0xAD, 0xAD},       {0x34F, 0x34F},     {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},
        {0x70F, 0x70F},     {0x890, 0x891},     {0x8E2, 0x8E2},     {0x115F, 0x1160},   {0x17B4, 0x17B5},
        {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
        {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    // Both ends of a range count as inside, so a single character is written with first equal to
    // last.
    for (const Range& r : ranges)
        if (cp >= r.first && cp <= r.last) return true;
    return false;
}

// Code points that stand for no character anywhere: the non-characters, the
// private-use areas (a font's own glyphs, no letter a reader could know),
// surrogates and anything past the last plane.
bool is_no_character(std::uint32_t cp)
{
    // The mask test catches the last two code points of every plane: 0x1FFFE & 0xFFFE is 0xFFFE.
    // The bound at 0xF0000 takes in the private-use planes 15 and 16 together with all values
    // beyond 0x10FFFF.
    return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE || (cp >= 0xE000 && cp <= 0xF8FF) ||
           cp >= 0xF0000 || (cp >= 0xD800 && cp <= 0xDFFF);
}

// A code point that makes no text.
bool makes_no_text(std::uint32_t cp)
{
    // 0xAD is the lowest code point either of the two later tests can match, so ordinary ASCII
    // text skips the table scan. Lower that bound if a smaller value is ever added to the ranges.
    return is_control(cp) || (cp >= 0xAD && (is_invisible(cp) || is_no_character(cp)));
}

}

std::uint32_t plain_code_point(std::uint32_t cp)
{
    // White space is tested first because TAB is also a control: 0x09 has to become 0x20, not 0.
    return is_white(cp) ? 0x20 : makes_no_text(cp) ? 0 : cp;
}

void plain_glyph_text(std::string& text)
{
    // Most glyphs end here: printable ASCII without blanks, a lone blank and the lone zero byte
    // are already in their final form. An empty text counts as plain too and stays empty.
    bool plain = true;
    for (char c : text) plain = plain && static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
    if (plain || text == " " || (text.size() == 1 && text[0] == '\0')) return;
    // A first pass only looks for something to change, so that clean non-ASCII text is never
    // copied. It may flag a text the second pass rebuilds unchanged, such as one with a single
    // leading blank.
    bool changes = false;
    for (std::size_t i = 0, len = 1; i < text.size() && !changes; i += len) {
        const std::uint32_t cp = code_point_at(text, i, len);
        changes = makes_no_text(cp) || (is_white(cp) && cp != 0x20) ||
                  (cp == 0x20 && (i == 0 || i + 1 == text.size() || text[i + 1] == ' '));
    }
    if (!changes) return;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0, len = 1; i < text.size(); i += len) {
        const std::uint32_t cp = code_point_at(text, i, len);
        if (is_white(cp)) {
            // The test looks at what was written, not at what was read, so a dropped character
            // between two blanks does not split the run: "a", blank, U+200B, blank, "b" gives "a
            // b".
            if (out.empty() || out.back() != ' ') out += ' ';
        } else if (!makes_no_text(cp)) {
            // The original bytes are copied rather than encoded again from cp.
            out.append(text, i, len);
        }
    }
    // Only blanks: one blank, a space glyph; nothing left: no text.
    if (out.empty()) out.assign(1, '\0');
    else if (out.find_first_not_of(' ') == std::string::npos) out = " ";
    text = std::move(out);
}

namespace {

// Bounds the operands held between two clearing keywords of a CMap; later ones are still parsed
// but not kept.
constexpr std::size_t max_cmap_operands = 131'072;

std::uint32_t code_of(std::string_view s)
{
    std::uint32_t v = 0;
    // Big-endian, from the first four bytes at most: 01 41 gives 0x0141, an empty string 0. The
    // length is lost, so <41> and <0041> name the same code.
    for (std::size_t i = 0; i < s.size() && i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[i]);
    return v;
}

// The destination plus k over the whole length of the string, the carry running
// from the last byte towards the first.
std::string add_to(std::string dest, std::uint32_t k)
{
    // Adding 1 to 00 FF: the last byte sums to 0x100, stays as 00 and carries 1, giving 01 00. The
    // string keeps its length, so a carry out of the first byte is dropped.
    for (std::size_t i = dest.size(); i-- > 0 && k != 0;) {
        std::uint32_t sum = static_cast<unsigned char>(dest[i]) + (k & 0xFF);
        dest[i] = static_cast<char>(sum & 0xFF);
        k = (k >> 8) + (sum >> 8);
    }
    return dest;
}

std::string glyph_text(std::string_view name)
{
    std::string out;
    std::uint32_t cp = glyph_unicode(name);
    // An unknown name still yields a text, the zero byte that marks "no text". The code thus gets
    // an entry in to_unicode, and decode_code does not fall back to the simple table for it.
    if (cp == 0) return std::string(1, '\0');
    append_utf8(out, cp);
    return out;
}

// Counts every mapping made, new or repeated, so that ranges mapped over and
// over cost no more than distinct ones; each counts as work of the file, and
// what a new entry holds against the file's held bytes.
struct CodeCount {
    // May be null, as when parse_tounicode is called without a budget; the limit on n holds all
    // the same.
    Budget* budget = nullptr;
    std::size_t n = 0;
    bool full() const { return n >= max_font_codes; }
    void next()
    {
        ++n;
        if (budget) budget->add_work(16);
    }
    void hold(std::uint64_t bytes)
    {
        if (budget) budget->add_held(bytes);
    }
};

// Codes are read one or two bytes long: a longer one is never shown.
constexpr std::uint32_t max_code = 0xFFFF;

void map_code(Font& font, CodeCount& count, std::uint32_t code, std::string text)
{
    if (count.full()) return;
    // Counted before the range check, so codes that are thrown away use up the allowance as well.
    count.next();
    if (code > max_code) return;
    plain_glyph_text(text);
    // A code mapped twice keeps its entry and takes the later text. Only the first mapping is
    // charged map_entry_cost.
    auto [it, added] = font.to_unicode.try_emplace(code);
    // Texts up to 15 bytes usually fit inside the std::string object, so only longer ones are
    // charged for their bytes. The charge must come before the move below, which may leave text
    // empty.
    count.hold((added ? map_entry_cost : 0) + (text.size() > 15 ? text.size() : 0));
    it->second = std::move(text);
}

void set_width(Font& font, CodeCount& count, std::int64_t code, double w)
{
    if (count.full()) return;
    count.next();
    // The code arrives as a signed 64-bit value so that a negative FirstChar or range start is
    // rejected here; cast first, -1 would become 4294967295.
    if (code < 0 || code > max_code) return;
    if (font.widths.insert_or_assign(static_cast<std::uint32_t>(code), w).second) count.hold(map_entry_cost);
}

// A destination's text, or none when it is longer than any glyph stands for.
bool short_text(const Obj& dst)
{
    // Measured on the string as stored in the CMap, before its conversion to UTF-8.
    return dst.text.size() <= max_code_text;
}

// The widths (per mille of the size) of the printable ASCII glyphs, from
// space to "~", of the standard fonts a PDF may name without a Widths array.
constexpr std::array<std::uint16_t, 95> helvetica_widths{
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556, 556, 556, 556, 556, 556,
    556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556,
    556, 222, 222, 500, 222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};
constexpr std::array<std::uint16_t, 95> helvetica_bold_widths{
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556, 556, 556, 556, 556, 556,
    556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611,
    611, 278, 278, 556, 278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};
constexpr std::array<std::uint16_t, 95> times_widths{
    250, 333, 408, 500, 500, 833, 778, 180, 333, 333, 500, 564, 250, 333, 250, 278, 500, 500, 500, 500, 500, 500, 500, 500,
    500, 500, 278, 278, 564, 564, 564, 444, 921, 722, 667, 667, 722, 611, 556, 722, 722, 333, 389, 722, 611, 889, 722, 722,
    556, 722, 667, 556, 611, 722, 722, 944, 722, 722, 611, 333, 278, 333, 469, 500, 333, 444, 500, 444, 500, 444, 333, 500,
    500, 278, 278, 500, 278, 778, 500, 500, 500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444, 480, 200, 480, 541};
constexpr std::array<std::uint16_t, 95> times_bold_widths{
    250, 333, 555, 500, 500, 1000, 833, 278, 333, 333, 500, 570, 250, 333, 250, 278, 500, 500, 500, 500, 500, 500, 500, 500,
    500, 500, 333, 333, 570, 570, 570, 500, 930, 722, 667, 722, 722, 667, 611, 778, 778, 389, 500, 778, 667, 944, 722, 778,
    611, 778, 722, 556, 667, 722, 722, 1000, 722, 722, 667, 333, 278, 333, 581, 500, 333, 500, 556, 444, 556, 444, 333, 500,
    556, 278, 333, 556, 278, 833, 556, 500, 556, 556, 444, 389, 333, 556, 500, 722, 500, 500, 444, 394, 220, 394, 520};

// A font without Widths that names a standard font (a subset tag, and the
// style after a hyphen or comma, as producers write them) takes its widths;
// the italic styles are taken as upright, and every Courier glyph is 600 wide.
void standard_widths(Document& doc, const Obj* fd, Font& font)
{
    std::string name = lookup_text(doc, fd, "BaseFont");
    // "ABCDEF+Arial" becomes "Arial". The tag has to go first because the family tests below match
    // only at the start of the name.
    if (name.size() > 7 && name[6] == '+') name.erase(0, 7);
    const bool bold = name.find("Bold") != std::string::npos;
    if (name.rfind("Courier", 0) == 0) {
        // No per-code entries are needed: widths stays empty, so decode_code gives this default
        // for every code.
        font.default_width = 0.6;
        return;
    }
    const std::array<std::uint16_t, 95>* table = nullptr;
    if (name.rfind("Helvetica", 0) == 0 || name.rfind("Arial", 0) == 0) table = bold ? &helvetica_bold_widths : &helvetica_widths;
    else if (name.rfind("Times", 0) == 0) table = bold ? &times_bold_widths : &times_widths;
    // Any other family keeps the default width that simple_widths has already set.
    if (!table) return;
    CodeCount count{&doc.budget};
    for (std::uint32_t code = 0; code < 256; ++code) {
        const std::uint32_t cp = font.simple_map[code];
        // The tables start at the space, so "A" (65) is entry 33: 667 in Helvetica, stored as
        // 0.667. Codes whose character lies outside printable ASCII keep the default width.
        if (cp >= 32 && cp < 127) set_width(font, count, code, (*table)[cp - 32] / 1000.0);
    }
}

void simple_widths(Document& doc, const Obj* fd, Font& font)
{
    const std::int64_t first = to_int(lookup_number(doc, fd, "FirstChar", 0));
    CodeCount count{&doc.budget};
    Obj* w = lookup(doc, fd, "Widths");
    if (w && w->kind == kind_array) {
        for (std::size_t i = 0; i < w->items.size(); ++i) {
            Obj* v = resolve(doc, w->items[i].get());
            // An entry that is no number is skipped but still takes its place, so later widths
            // stay on their codes: with FirstChar 32, entry 33 belongs to code 65.
            if (v && v->kind == kind_number) set_width(font, count, first + static_cast<std::int64_t>(i), v->number / 1000);
        }
    }
    double missing = lookup_number(doc, lookup(doc, fd, "FontDescriptor"), "MissingWidth", 500);
    // A MissingWidth of zero or less is replaced by half the font size, so codes without a width
    // still advance.
    font.default_width = missing > 0 ? missing / 1000 : 0.5;
    Obj* enc = lookup(doc, fd, "Encoding");
    Obj* diff = enc && enc->kind == kind_dict ? lookup(doc, enc, "Differences") : nullptr;
    if (diff && diff->kind == kind_array) {
        // A number sets the current code and each name after it takes the next one: [65 /B /C]
        // makes 65 show "B" and 66 "C".
        std::int64_t code = 0;
        for (const auto& item : diff->items) {
            Obj* v = resolve(doc, item.get());
            if (!v) continue;
            if (v->kind == kind_number) {
                code = to_int(v->number);
            } else if (v->kind == kind_name) {
                std::uint32_t cp = glyph_unicode(v->text);
                // A name without a known code point leaves the character already in the table, yet
                // the code below still moves on, as the name uses up its place.
                if (code >= 0 && code <= 255 && cp != 0) font.simple_map[static_cast<std::size_t>(code)] = cp;
                ++code;
            }
        }
    }
    // Has to come last: standard_widths looks glyphs up through simple_map, which must already
    // hold the Differences, and for Courier it replaces the default width set above.
    if (!w || w->kind != kind_array) standard_widths(doc, fd, font);
}

void composite_widths(Document& doc, const Obj* fd, Font& font)
{
    font.two_byte = true;
    Obj* desc = nullptr;
    if (Obj* d = lookup(doc, fd, "DescendantFonts"); d && d->kind == kind_array && !d->items.empty())
        desc = resolve(doc, d->items[0].get());
    font.default_width = lookup_number(doc, desc, "DW", 1000) / 1000;
    Obj* w = lookup(doc, desc, "W");
    if (!w || w->kind != kind_array) return;
    const auto& items = w->items;
    CodeCount count{&doc.budget};
    // W mixes two forms, "first [w w ...]" and "first last w". Each branch moves i past its own
    // form; anything that fits neither ends the reading, since the next start is unknown, and the
    // widths found so far stay.
    for (std::size_t i = 0; i < items.size();) {
        Obj* c = resolve(doc, items[i].get());
        if (!c || c->kind != kind_number || i + 1 >= items.size()) break;
        Obj* next = resolve(doc, items[i + 1].get());
        if (!next) break;
        const std::int64_t first = to_int(c->number);
        if (next->kind == kind_array) {
            for (std::size_t j = 0; j < next->items.size(); ++j) {
                Obj* v = resolve(doc, next->items[j].get());
                // 120 [400 325] gives code 120 the width 0.4 and code 121 the width 0.325.
                if (v && v->kind == kind_number) set_width(font, count, first + static_cast<std::int64_t>(j), v->number / 1000);
            }
            i += 2;
        } else if (next->kind == kind_number) {
            if (i + 2 >= items.size()) break;
            Obj* v = resolve(doc, items[i + 2].get());
            const double width = v && v->kind == kind_number ? v->number / 1000 : font.default_width;
            const std::int64_t last = to_int(next->number);
            // The second test bounds a range with a huge last code to 65536 steps, and the check
            // inside leaves as soon as the font's allowance is spent.
            for (std::int64_t code = first; code <= last && code - first < 65536; ++code) {
                if (count.full()) break;
                set_width(font, count, code, width);
            }
            i += 3;
        } else {
            break;
        }
    }
}

}

FontPtr load_font(Document& doc, const Obj* fd)
{
    auto font = std::make_shared<Font>();
    // Codes below 32 stay 0, which decode_code turns into "no text" unless a Differences name or
    // the ToUnicode map says otherwise.
    for (std::uint32_t c = 32; c < 256; ++c) font->simple_map[c] = c;
    for (std::uint32_t c = 128; c < 160; ++c) font->simple_map[c] = cp1252_code(static_cast<unsigned char>(c));
    font->simple_map[0xAD] = '-';   // the encodings' "hyphen": a visible glyph
    // Without a font dictionary the caller still gets a usable font: single-byte codes, the table
    // above as it stands and a width of 0.
    if (!fd || fd->kind != kind_dict) return font;
    const bool type0 = lookup_text(doc, fd, "Subtype") == "Type0";
    if (type0) composite_widths(doc, fd, *font);
    else simple_widths(doc, fd, *font);
    // Done once the Differences are in, so names such as "nbspace" are normalised too and
    // decode_code can use the table directly. Code 0xAD survives because it was set to a hyphen
    // above; as U+00AD it would become 0.
    for (std::uint32_t& cp : font->simple_map) cp = plain_code_point(cp);
    if (Obj* tu = lookup(doc, fd, "ToUnicode"); tu && tu->kind == kind_dict && tu->has_stream)
        parse_tounicode(decode_stream(doc, tu), *font, &doc.budget);
    // A simple font's codes are single bytes whatever its ToUnicode map
    // declares: only a composite font's encoding decides the code length.
    font->two_byte = type0;
    return font;
}

void parse_tounicode(std::string_view data, Font& font, Budget* budget)
{
    Lexer lex{data, 0, budget};
    lex.part_limit = max_operand_parts;
    std::vector<ObjPtr> ops;
    CodeCount count{budget};
    while (ObjPtr o = parse_object(lex)) {
        if (o->kind != kind_keyword) {
            // Operands pile up until a keyword arrives; the keyword then decides what they mean.
            if (ops.size() < max_cmap_operands) ops.push_back(std::move(o));
            continue;
        }
        const std::string& kw = o->text;
        if (kw == "endbfchar") {
            // Source and destination come in pairs; an odd operand at the end is ignored.
            for (std::size_t i = 0; i + 1 < ops.size(); i += 2) {
                const Obj& src = *ops[i];
                const Obj& dst = *ops[i + 1];
                if (src.kind != kind_string) continue;
                if (dst.kind == kind_string && short_text(dst))
                    map_code(font, count, code_of(src.text), utf16be_to_utf8(dst.text));
                else if (dst.kind == kind_name) map_code(font, count, code_of(src.text), glyph_text(dst.text));
            }
        } else if (kw == "endbfrange") {
            for (std::size_t i = 0; i + 2 < ops.size(); i += 3) {
                const Obj& lo = *ops[i];
                const Obj& hi = *ops[i + 1];
                const Obj& dst = *ops[i + 2];
                if (lo.kind != kind_string || hi.kind != kind_string) continue;
                const std::uint32_t low = code_of(lo.text), high = code_of(hi.text);
                // Reversed ranges and those of more than 65536 codes are skipped whole, not cut
                // short.
                if (high < low || high - low >= 65536) continue;
                if (dst.kind == kind_string) {
                    if (!short_text(dst)) continue;
                    for (std::uint32_t k = 0; k <= high - low; ++k) {
                        if (count.full()) break;
                        // The offset is added to the stored UTF-16 bytes before conversion: codes
                        // 0x20 to 0x22 with destination 0041 give "A", "B" and "C".
                        map_code(font, count, low + k, utf16be_to_utf8(add_to(dst.text, k)));
                    }
                } else if (dst.kind == kind_array) {
                    // With an array each code has its own text, and the shorter of array and range
                    // decides how many are mapped. An unsuitable item leaves its code unmapped
                    // without shifting the others.
                    for (std::size_t k = 0; k < dst.items.size() && k <= high - low; ++k)
                        if (dst.items[k]->kind == kind_string && short_text(*dst.items[k]))
                            map_code(font, count, low + static_cast<std::uint32_t>(k), utf16be_to_utf8(dst.items[k]->text));
                }
            }
        }
        // Clearing at "begin" matters as much as at "end": in "2 beginbfchar" the count is an
        // operand too and would shift every pair after it by one. The lexer's part count restarts
        // with the emptied list.
        if (kw.rfind("end", 0) == 0 || kw.rfind("begin", 0) == 0) {
            ops.clear();
            lex.parts = 0;
        }
    }
}

bool decode_code(const Font& font, std::string_view bytes, std::size_t& i, Glyph& g)
{
    const std::size_t step = font.two_byte ? 2 : 1;
    // The size is compared first because bytes.size() - step would wrap around for a shorter
    // string. In a two-byte font an odd last byte is left unread.
    if (bytes.size() < step || i > bytes.size() - step) return false;
    std::uint32_t code = static_cast<unsigned char>(bytes[i]);
    if (step == 2) code = (code << 8) | static_cast<unsigned char>(bytes[i + 1]);
    i += step;
    // Callers may pass the same Glyph again, so the text of the previous code has to go; a
    // two-byte code without a mapping then comes back with empty text.
    g.text.clear();
    // A ToUnicode entry wins even if it holds only the zero byte for "no text".
    if (auto it = font.to_unicode.find(code); it != font.to_unicode.end()) {
        g.text = it->second;
    } else if (step == 1) {
        std::uint32_t cp = font.simple_map[code];
        if (cp == 0) g.text.assign(1, '\0');
        else append_utf8(g.text, cp);
    }
    auto w = font.widths.find(code);
    g.width = w != font.widths.end() ? w->second : font.default_width;
    // PDF word spacing applies to the single-byte code 32, so this looks at the code and not at
    // the text it maps to.
    g.one_byte_space = step == 1 && code == 32;
    return true;
}

std::vector<Glyph> decode_codes(const Font& font, std::string_view bytes)
{
    std::vector<Glyph> out;
    Glyph g;
    // decode_code itself moves i, and its false at the end stops the loop. Each push_back copies g
    // before it is filled again.
    for (std::size_t i = 0; decode_code(font, bytes, i, g);) out.push_back(g);
    return out;
}

}
