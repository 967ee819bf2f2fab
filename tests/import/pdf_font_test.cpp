// Fonts: glyph names, ToUnicode CMaps (bfchar, bfrange with its carry,
// codespaces), encodings with Differences, widths.
#include <gtest/gtest.h>

#include <string>

#include "import/pdf/font.h"
#include "import/pdf/page_text.h"
#include "import/pdf/text_rows.h"
#include "tests/import/pdf_maker.h"

namespace {

using namespace pdf;

std::string utf8(std::uint32_t cp)
{
    std::string s;
    append_utf8(s, cp);
    return s;
}

FontPtr font_of(Document& doc, const std::string& dict)
{
    Lexer lex{dict, 0, nullptr};
    static std::vector<ObjPtr> keep;
    keep.push_back(parse_object(lex));
    return load_font(doc, keep.back().get());
}

}

TEST(PdfFont, GlyphNames)
{
    struct Case {
        const char* name;
        std::uint32_t want;
    };
    const Case cases[] = {
        {"rupee", 0x20B9},      {"minus", 0x2D},        {"A", 'A'},           {"z", 'z'},
        {"uni20B9", 0x20B9},    {"uni20b9", 0x20B9},    {"uni20B920AC", 0},   {"uni20B", 0},
        {"u20B9", 0x20B9},      {"u1F600", 0x1F600},    {"u20B9X", 0},        {"u12", 0},
        {"udieresis", 0xFC},    {"uacute", 0xFA},       {"ucircumflex", 0xFB}, {"Udieresis", 0xDC},
        {"eacute", 0xE9},       {"germandbls", 0xDF},   {"g17", 0},           {"Euro", 0},
        {"one.tnum", '1'},      {"space", ' '},         {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(glyph_unicode(c.name), c.want);
    }
}

TEST(PdfFont, ToUnicode)
{
    struct Case {
        const char* id;
        std::string cmap;
        std::uint32_t code;
        std::string want;
    };
    const Case cases[] = {
        {"bfchar", "1 beginbfchar <01> <0041> endbfchar", 1, "A"},
        {"bfchar name", "1 beginbfchar <02> /rupee endbfchar", 2, utf8(0x20B9)},
        {"bfchar unknown name", "1 beginbfchar <02> /g17 endbfchar", 2, std::string(1, '\0')},
        {"bfchar ligature", "1 beginbfchar <03> <00660069> endbfchar", 3, "fi"},
        {"bfrange", "1 beginbfrange <0010> <0012> <00FF> endbfrange", 0x11, utf8(0x100)},
        {"bfrange carry", "1 beginbfrange <0010> <0012> <00FF> endbfrange", 0x12, utf8(0x101)},
        {"bfrange array", "1 beginbfrange <05> <07> [<0058> 1 <005A>] endbfrange", 7, "Z"},
        {"bfrange surrogate", "1 beginbfrange <01> <01> <D83DDE00> endbfrange", 1, "\xF0\x9F\x98\x80"},
        {"later wins", "2 beginbfchar <01> <0041> <01> <0042> endbfchar", 1, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Font f;
        parse_tounicode(c.cmap, f);
        auto it = f.to_unicode.find(c.code);
        ASSERT_NE(it, f.to_unicode.end());
        EXPECT_EQ(it->second, c.want);
    }
    Font lo;
    parse_tounicode("1 beginbfrange <05> <07> [<0058> 1 <005A>] endbfrange", lo);
    EXPECT_FALSE(lo.to_unicode.count(6));   // a number in the array passes its code over
    EXPECT_FALSE(lo.two_byte);
    Font big;
    parse_tounicode("1 beginbfrange <000000> <010000> <0041> endbfrange", big);
    EXPECT_TRUE(big.to_unicode.empty());    // more than 65536 codes: skipped whole
    Font down;
    parse_tounicode("1 beginbfrange <0012> <0010> <0041> endbfrange", down);
    EXPECT_TRUE(down.to_unicode.empty());
    // The carry runs over the whole destination and is lost past its first byte
    // (U+FFFF is no character, U+0000 no text).
    Font wrap;
    parse_tounicode("1 beginbfrange <01> <02> <0041FFFF> endbfrange", wrap);
    EXPECT_EQ(wrap.to_unicode[1], "A");
    EXPECT_EQ(wrap.to_unicode[2], "B");
    Font lost;
    parse_tounicode("1 beginbfrange <01> <02> <FFFF> endbfrange", lost);
    EXPECT_EQ(lost.to_unicode[2], std::string(1, '\0'));
}

TEST(PdfFont, CodeWidth)
{
    Document doc("%PDF-1.7\n");
    // Simple fonts: a one-byte codespace keeps one-byte codes even with two-byte sources.
    FontPtr simple = font_of(doc, "<< /Subtype /TrueType >>");
    EXPECT_FALSE(simple->two_byte);
    EXPECT_EQ(simple->default_width, 0.5);
    EXPECT_EQ(simple->simple_map[0x80], 0x20ACu);
    EXPECT_EQ(simple->simple_map[0x81], 0u);
    EXPECT_EQ(simple->simple_map[0xE9], 0xE9u);
    EXPECT_EQ(simple->simple_map[0x1F], 0u);
    FontPtr diff = font_of(doc, "<< /Subtype /Type1 /Encoding << /Differences [128 /rupee /Euro /A 300 /B] >>"
                                " /FirstChar 65 /Widths [600 700] >>");
    EXPECT_EQ(diff->simple_map[128], 0x20B9u);
    EXPECT_EQ(diff->simple_map[129], 0u);   // Euro is not known: stays 0
    EXPECT_EQ(diff->simple_map[130], static_cast<std::uint32_t>('A'));
    EXPECT_EQ(diff->widths[65], 0.6);
    EXPECT_EQ(diff->widths[66], 0.7);
    FontPtr t0 = font_of(doc, "<< /Subtype /Type0 /DescendantFonts [<< /DW 800 /W [1 [100 200] 10 12 300] >>] >>");
    EXPECT_TRUE(t0->two_byte);
    EXPECT_EQ(t0->default_width, 0.8);
    EXPECT_EQ(t0->widths[2], 0.2);
    EXPECT_EQ(t0->widths[12], 0.3);
    auto glyphs = decode_codes(*t0, std::string("\x00\x02\x00\x05\x07", 5));
    ASSERT_EQ(glyphs.size(), 2u);   // the odd last byte is dropped
    EXPECT_EQ(glyphs[0].text, "");  // no CMap: no text, but the pen moves
    EXPECT_EQ(glyphs[0].width, 0.2);
    EXPECT_EQ(glyphs[1].width, 0.8);
}

// groff gives its Type 1 fonts a ToUnicode map whose codespace is two bytes:
// the codes of a simple font are still single bytes, and the map's two-byte
// sources name them. A composite font reads two bytes with the same map.
TEST(PdfFont, SimpleFontWithTwoByteCodespace)
{
    const std::string cmap = "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                             "2 beginbfrange <008b> <008c> [<00660066> <00660069>] <00ad> <00ad> <002d> endbfrange";
    Document doc(pdftest::make_pdf({{1, pdftest::stream_body(cmap)}}));
    load_xref(doc);
    FontPtr simple = font_of(doc, "<< /Subtype /Type1 /ToUnicode 1 0 R >>");
    EXPECT_FALSE(simple->two_byte);
    std::string text;
    for (const Glyph& g : decode_codes(*simple, "Ab\x8b\xad" "9")) text += g.text;
    EXPECT_EQ(text, "Abff-9");
    FontPtr type0 = font_of(doc, "<< /Subtype /Type0 /ToUnicode 1 0 R >>");
    EXPECT_TRUE(type0->two_byte);
    text.clear();
    for (const Glyph& g : decode_codes(*type0, std::string("\x00\x8b\x00\xad", 4))) text += g.text;
    EXPECT_EQ(text, "ff-");
}

// Any white space a font maps a code to is a blank, and a control character
// is no text: wkhtmltopdf maps the space glyph to a TAB. Format characters,
// non-characters and private-use code points are no text either.
TEST(PdfFont, WhiteSpaceIsABlankAndControlsAreNoText)
{
    struct Case {
        const char* id;
        const char* dest;
        std::string want;
    };
    const Case cases[] = {
        {"tab", "<0009>", " "},
        {"no-break space", "<00A0>", " "},
        {"thin space", "<2009>", " "},
        {"ideographic space", "<3000>", " "},
        {"line feed", "<000A>", " "},
        {"two blanks", "<00200020>", " "},
        {"a control character", "<0001>", std::string(1, '\0')},
        {"delete", "<007F>", std::string(1, '\0')},
        {"a ligature around a tab", "<004100090042>", "A B"},
        {"a letter after a control", "<00070041>", "A"},
        {"the rupee stays", "<20B9>", "\xE2\x82\xB9"},
        {"a right-to-left override", "<202E>", std::string(1, '\0')},
        {"letters around direction marks", "<0041202A200F2066004220692069>", "AB"},
        {"zero-width space and joiner", "<0041200B200D0042>", "AB"},
        {"a word joiner", "<004120600064>", "Ad"},
        {"byte order mark", "<FEFF0031>", "1"},
        {"soft hyphen", "<0050005900AD>", "PY"},
        {"non-characters", "<FFFE0041FFFFFDD0FDEF>", "A"},
        {"a plane's last two", "<D83FDFFE0042DBFFDFFF>", "B"},
        {"private use", "<E000>", std::string(1, '\0')},
        {"private use beside letters", "<0052F8FF0053DB80DC00DBFFDFFD>", "RS"},
        {"a tag", "<DB40DC410043>", "C"},
        {"a filler and a variation selector", "<31640044FE0F>", "D"},
        {"the grapheme joiner", "<0045034F>", "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Font f;
        parse_tounicode(std::string("1 beginbfchar <03> ") + c.dest + " endbfchar", f);
        EXPECT_EQ(f.to_unicode[3], c.want);
    }
    Document doc("%PDF-1.7\n");
    FontPtr diff = font_of(doc, "<< /Subtype /Type1 /Encoding << /Differences [200 /nbspace /uni0009 /uni0041] >> >>");
    EXPECT_EQ(diff->simple_map[200], 0x20u);
    EXPECT_EQ(diff->simple_map[201], 0x20u);
    EXPECT_EQ(diff->simple_map[202], 0x41u);
    EXPECT_EQ(diff->simple_map[0xA0], 0x20u);   // the start table's no-break space
    EXPECT_EQ(diff->simple_map[0x7F], 0u);
    // Glyph names of invisible and private characters make no text; the
    // encodings' hyphen at 0xAD is a visible one.
    FontPtr names = font_of(doc, "<< /Subtype /Type1 /Encoding << /Differences [200 /uni202E /uniE000 /uniFEFF] >> >>");
    EXPECT_EQ(names->simple_map[200], 0u);
    EXPECT_EQ(names->simple_map[201], 0u);
    EXPECT_EQ(names->simple_map[202], 0u);
    EXPECT_EQ(names->simple_map[0xAD], static_cast<std::uint32_t>('-'));
}

// A space glyph parts two words however narrow kerning makes it, and one
// mapped to a TAB is a space glyph too.
TEST(PdfFont, SpaceGlyphPartsWords)
{
    const std::string tab_map = "1 beginbfchar <20> <0009> endbfchar";
    struct Case {
        const char* id;
        std::string content;
        bool tab_font;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        // Glyphs half the size wide: the space, 5 points, is pulled back 4.
        {"a kerned space", "BT /F1 10 Tf 72 700 Td [(AB) ( ) 400 (CD)] TJ ET", false, {"AB", "CD"}},
        {"a kerned space in one string", "BT /F1 10 Tf 72 700 Td [(AB ) 400 (CD)] TJ ET", false, {"AB", "CD"}},
        {"glyphs that touch", "BT /F1 10 Tf 72 700 Td [(AB) 50 (CD)] TJ ET", false, {"ABCD"}},
        {"a space mapped to a TAB", "BT /F1 10 Tf 72 700 Td (AB CD) Tj ET", true, {"AB", "CD"}},
        {"a kerned TAB", "BT /F1 10 Tf 72 700 Td [(AB ) 400 (CD)] TJ ET", true, {"AB", "CD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A font that names no standard one: its glyphs are half the size wide.
        const std::string font = c.tab_font ? "<< /Type /Font /Subtype /Type1 /BaseFont /PlainSans /ToUnicode 6 0 R >>"
                                            : "<< /Type /Font /Subtype /Type1 /BaseFont /PlainSans >>";
        const std::string pdf = pdftest::make_pdf({
            {1, "<< /Type /Catalog /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
            {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
                "/Contents 4 0 R >>"},
            {4, pdftest::stream_body(c.content)},
            {5, font},
            {6, pdftest::stream_body(tab_map)},
        });
        const std::vector<PageText> pages = read_pdf(pdf, "");
        ASSERT_EQ(pages.size(), 1u);
        const std::vector<TextRow> rows = pdf_lines(pages[0]);
        ASSERT_EQ(rows.size(), 1u);
        std::vector<std::string> cells;
        for (const TextPiece& p : rows[0].cells) cells.push_back(p.text);
        EXPECT_EQ(cells, c.cells);
    }
}
