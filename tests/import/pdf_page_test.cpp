// Page text: media boxes, text matrices, spacing, TJ, forms, fonts chosen by
// Tf, pages whose content cannot be read, and the file-level messages.
#include <gtest/gtest.h>

#include <string>

#include "import/pdf/page_text.h"
#include "tests/import/pdf_maker.h"

namespace {

using pdftest::make_pdf;
using pdftest::one_page;
using pdftest::stream_body;

// The pieces of the first page as "text@x,y" (x and y to two places).
std::string pieces_of(const std::string& pdf)
{
    // Only the first page is looked at. Each piece ends with a space, so expected strings do too,
    // and an empty result means a page without text, distinct from "no pages".
    auto pages = read_pdf(pdf, "");
    if (pages.empty()) return "no pages";
    std::string out;
    char buf[64];
    for (const auto& p : pages[0].pieces) {
        std::snprintf(buf, sizeof buf, "%s@%.2f,%.2f ", p.text.c_str(), p.x, p.y);
        out += buf;
    }
    return out;
}

// An empty string stands for a file read without an exception, so a test can expect success and
// failure through the same comparison.
std::string message_of(const std::string& pdf)
{
    try {
        read_pdf(pdf, "");
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}

TEST(PdfPage, Placement)
{
    struct Case {
        const char* id;
        std::string content;
        std::string box;
        std::string want;
    };
    // The expected y runs down from the top of the box: 842 - 800 = 42, and in 1.2 the box's
    // corner is taken off too, 110 - 10 = 100 and 812 - 700 = 112. The default font advances 5
    // points a glyph at size 10, so in 3.2 B lands at 72 + 5 + (5 + 5 of Tw) = 87, in 3.4 at 72 +
    // 5 + 250/1000 * 10 = 79.5, and in 3.5 at 72 + 5 * 50% = 74.5. In 3.1 the glyph at size 0.4 is
    // not reported but still moves the pen by 0.2.
    const Case cases[] = {
        {"1.1 from the top", "BT /F1 10 Tf 72 800 Td (A) Tj ET", "[0 0 595 842]", "A@72.00,42.00 "},
        {"1.2 origin of the box", "BT /F1 10 Tf 110 700 Td (A) Tj ET", "[10 20 620 812]", "A@100.00,112.00 "},
        {"2.1 rotated", "BT /F1 10 Tf 0 1 -1 0 100 100 Tm (A) Tj ET", "[0 0 595 842]", ""},
        {"2.2 upside down", "BT /F1 10 Tf 1 0 0 -1 100 100 Tm (A) Tj ET", "[0 0 595 842]", ""},
        {"3.1 tiny font moves the pen", "BT /F1 0.4 Tf 10 10 Td (A) Tj /F1 10 Tf (B) Tj ET", "[0 0 595 842]",
         "B@10.20,832.00 "},
        {"3.2 space and Tw", "BT /F1 10 Tf 5 Tw 72 800 Td (A B) Tj ET", "[0 0 595 842]", "A@72.00,42.00 B@87.00,42.00 "},
        {"3.3 Tc", "BT /F1 10 Tf 2 Tc 72 800 Td (A) Tj (B) Tj ET", "[0 0 595 842]", "A@72.00,42.00 B@79.00,42.00 "},
        {"3.4 TJ moves right", "BT /F1 10 Tf 72 800 Td [(A) -250 (B)] TJ ET", "[0 0 595 842]",
         "A@72.00,42.00 B@79.50,42.00 "},
        {"3.5 Tz", "BT /F1 10 Tf 50 Tz 72 800 Td (A) Tj (B) Tj ET", "[0 0 595 842]", "A@72.00,42.00 B@74.50,42.00 "},
        // The glyphs of one string, end to end on one line, are one piece.
        {"3.10 a string", "BT /F1 10 Tf 2 Tc 72 800 Td (AB) Tj ET", "[0 0 595 842]", "AB@72.00,42.00 "},
        {"3.11 a string turned", "BT /F1 10 Tf 0 1 -1 0 100 100 Tm (AB) Tj 1 0 0 1 72 42 Tm (CD) Tj ET", "[0 0 595 842]",
         "CD@72.00,800.00 "},
        {"3.6 leading and T*", "BT /F1 10 Tf 12 TL 72 800 Td (A) Tj T* (B) Tj ET", "[0 0 595 842]",
         "A@72.00,42.00 B@72.00,54.00 "},
        {"3.7 TD sets leading", "BT /F1 10 Tf 72 800 Td 0 -14 TD (A) Tj T* (B) Tj ET", "[0 0 595 842]",
         "A@72.00,56.00 B@72.00,70.00 "},
        {"3.8 quote operators", "BT /F1 10 Tf 10 TL 72 800 Td (A) ' 1 2 (B) \" ET", "[0 0 595 842]",
         "A@72.00,52.00 B@72.00,62.00 "},
        {"3.9 cm and q Q", "q 1 0 0 1 100 0 cm BT /F1 10 Tf 0 800 Td (A) Tj ET Q BT /F1 10 Tf 0 800 Td (B) Tj ET",
         "[0 0 595 842]", "A@100.00,42.00 B@0.00,42.00 "},
        {"4.1 unknown font", "BT /F9 10 Tf 72 800 Td (A) Tj /F1 10 Tf (B) Tj ET", "[0 0 595 842]", "B@72.00,42.00 "},
        {"4.2 inline image skipped", "BI /W 2 /H 1 ID \x01\x02 EI BT /F1 10 Tf 72 800 Td (A) Tj ET", "[0 0 595 842]",
         "A@72.00,42.00 "},
        {"4.3 no media box", "BT /F1 10 Tf 72 700 Td (A) Tj ET", "null", "A@72.00,92.00 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(pieces_of(one_page(c.content, c.box)), c.want);
    }
    // Empty content still gives a page with its size: 620 - 10 by 812 - 20. A null box falls back
    // to 612 by 792, the same height that puts case 4.3 at 792 - 700 = 92.
    auto pages = read_pdf(one_page("", "[10 20 620 812]"), "");
    EXPECT_EQ(pages[0].width, 610);
    EXPECT_EQ(pages[0].height, 792);
    pages = read_pdf(one_page("", "null"), "");
    EXPECT_EQ(pages[0].width, 612);
    EXPECT_EQ(pages[0].height, 792);
}

// A simple font without widths that names a standard font advances by that
// font's own widths (an "m" at 10 points from 72), its subset tag and style
// suffix aside, every Courier glyph 600 wide; any other name, half the font
// size; widths the font gives are its own.
TEST(PdfPage, StandardFontsWithoutWidths)
{
    // The second number is the right edge of the "m": 72 plus its width in thousandths times the
    // size. Helvetica's 833 gives 72 + 8.33 = 80.33, Courier's 600 gives 78, and the half-size
    // fallback gives 77.
    const std::pair<const char*, double> cases[] = {
        {"Helvetica", 80.33},  {"Helvetica-Bold", 80.89}, {"Helvetica-Oblique", 80.33}, {"Times-Roman", 79.78},
        {"Times-Bold", 80.33}, {"ABCDEF+Arial,Bold", 80.89}, {"PlainSans", 77.00},
        {"Courier", 78.00},    {"Courier-BoldOblique", 78.00}, {"CourierNewPSMT", 78.00},
        {"Helvetica /FirstChar 109 /LastChar 109 /Widths [300]", 75.00},
    };
    for (const auto& [name, right] : cases) {
        SCOPED_TRACE(name);
        // The name is pasted in unescaped, which lets the last case carry /FirstChar, /LastChar
        // and /Widths along with it; its width of 300 gives 72 + 3 = 75 in place of Helvetica's
        // 80.33.
        const std::string font = std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + name + " >>";
        const auto pages = read_pdf(one_page("BT /F1 10 Tf 72 800 Td (m) Tj ET", "[0 0 595 842]", font), "");
        ASSERT_EQ(pages.size(), 1u);
        // The count is asserted before the piece is indexed, so a font that yields no text fails
        // here and not by reading past the end.
        ASSERT_EQ(pages[0].pieces.size(), 1u);
        EXPECT_NEAR(pages[0].pieces[0].x_right, right, 0.005);
    }
}

TEST(PdfPage, Forms)
{
    // The form has no resources of its own, so /F1 and /Fm inside it must be found through the
    // page's, and the page takes its media box from the parent node. The form's matrix shifts x by
    // 100. In the first check X lands at 10 + 100 = 110 and 842 - (700 + 50) = 92, while C has no
    // font set at page level and leaves no piece.
    auto with_form = [](const std::string& page_content, const std::string& form_content) {
        return make_pdf({
            {1, "<< /Type /Catalog /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 595 842] >>"},
            {3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> /XObject << /Fm 6 0 R >> >>"
                " /Contents 4 0 R >>"},
            {4, stream_body(page_content)},
            {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
            {6, stream_body(form_content, "/Type /XObject /Subtype /Form /Matrix [1 0 0 1 100 0]")},
        });
    };
    // Placed through the form's matrix and the CTM at the Do; its text state stays inside.
    EXPECT_EQ(pieces_of(with_form("q 1 0 0 1 0 50 cm /Fm Do Q BT 10 10 Td (C) Tj ET",
                                  "BT /F1 10 Tf 10 700 Td (X) Tj ET")),
              "X@110.00,92.00 ");
    // A form drawing itself is drawn once.
    EXPECT_EQ(pieces_of(with_form("/Fm Do", "BT /F1 10 Tf 10 700 Td (X) Tj ET /Fm Do /Fm Do")), "X@110.00,142.00 ");
}

TEST(PdfPage, UnreadablePagesAreEmpty)
{
    const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    // The second page is the control: it is readable in every case and differs from the first only
    // in its contents, with the font inherited from the parent node.
    auto two_pages = [&](const std::string& first_contents) {
        return make_pdf({
            {1, "<< /Type /Catalog /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /Resources << /Font << /F1 7 0 R >> >> >>"},
            {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>"},
            {4, first_contents},
            {5, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>"},
            {6, stream_body("BT /F1 10 Tf 72 700 Td (OK) Tj ET")},
            {7, font},
        });
    };
    // The first stream holds valid text operators under an image filter, so an "A" would appear if
    // its raw bytes were interpreted. The second pairs data that is not zlib with a negative
    // column count.
    const std::string cases[] = {
        stream_body("BT /F1 10 Tf 72 700 Td (A) Tj ET", "/Filter /DCTDecode"),
        stream_body("0000", "/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns -4 >>"),
    };
    for (const std::string& first : cases) {
        auto pages = read_pdf(two_pages(first), "");
        // An unreadable page keeps its place in the list, so the page after it is still found at
        // its own index.
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_TRUE(pages[0].pieces.empty());
        ASSERT_EQ(pages[1].pieces.size(), 1u);
        EXPECT_EQ(pages[1].pieces[0].text, "OK");
    }
}

TEST(PdfPage, CompositeFonts)
{
    // In /W, [1 [500]] gives code 1 half the font size; any other code takes the default of 1000,
    // a full size.
    const std::string t0 = "<< /Type /Font /Subtype /Type0 /DescendantFonts [<< /DW 1000 /W [1 [500]] >>] >>";
    // No CMap: no text, but the codes still move the pen by their widths.
    EXPECT_EQ(pieces_of(one_page("BT /F1 10 Tf 72 800 Td <00010002> Tj ET", "[0 0 595 842]", t0)), "");
    const std::string t0u = "<< /Type /Font /Subtype /Type0 /DescendantFonts [<< /DW 1000 /W [1 [500]] >>]"
                            " /ToUnicode 6 0 R >>";
    // Codes are two bytes long: 1 is "A", 2 is "B" and 3 is a space. Code 0x0020 has no entry
    // here, so it adds no text.
    const std::string cmap = "1 begincodespacerange <0000> <FFFF> endcodespacerange "
                             "3 beginbfchar <0001> <0041> <0002> <0042> <0003> <0020> endbfchar";
    // Built with make_pdf because the font needs a sixth object for its CMap, which one_page has
    // no place for. The string is A, space, B, 0x0020, so B lands at 72 + 5 + 10 = 87; if the 9 of
    // Tw were added to the space, it would be at 96.
    std::string pdf = make_pdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>"},
        {4, stream_body("BT /F1 10 Tf 9 Tw 72 800 Td <0001000300020020> Tj ET")},
        {5, t0u},
        {6, stream_body(cmap)},
    });
    // A two-byte space is not widened by Tw.
    EXPECT_EQ(pieces_of(pdf), "A@72.00,42.00 B@87.00,42.00 ");
}

TEST(PdfPage, FileMessages)
{
    // A missing or too late header gets the first message: after 1,100 spaces a "%PDF-1.7" no
    // longer counts. A file with a good header but no objects gets the longer one, which also
    // allows for damage.
    EXPECT_EQ(message_of("%PDF-1"), "This is not a PDF file");
    EXPECT_EQ(message_of(std::string(1100, ' ') + "%PDF-1.7"), "This is not a PDF file");
    EXPECT_EQ(message_of("%PDF-1.7\nnothing here at all\n"), "This is not a PDF file, or it is damaged");
    EXPECT_EQ(message_of(one_page("BT ET")), "");
    EXPECT_FALSE(pdf::is_encrypted(one_page("BT ET")));
    // Input that is not a PDF gives false, not an exception, so the question can be asked before
    // the file is read.
    EXPECT_FALSE(pdf::is_encrypted("junk"));
}
