// The vector page: operator lines byte for byte, one-byte text, Helvetica
// widths, and pages that come out in the order they were ended.
#include <gtest/gtest.h>

#include "print/pdf_page.h"

namespace {

// The A4 height the layouts use.
constexpr double kA4Height = 841.89;

// A new page is A4 rounded to whole points, which is why the tests that check exact coordinates
// set the height to 841.89 themselves.
TEST(PdfPage, MadeAtItsDefaultSize)
{
    PdfPage p;
    EXPECT_EQ(p.width, 595);
    EXPECT_EQ(p.height, 842);
    EXPECT_FALSE(p.fixed_size);
}

TEST(PdfPage, OperatorLines)
{
    struct Row {
        const char* id;
        std::function<void(PdfPage&)> draw;
        const char* line;
    };
    // Callers measure y down from the top and the operators measure it up from the bottom, so text
    // at y 40 lands at 841.89 - 40 = 801.89. A rectangle is given by its top but written by its
    // lower edge: 841.89 - 127.89 - 14 = 700.00. Greys run from 0 to 255 and are written as a
    // fraction: 235 / 255 = 0.92.
    const std::vector<Row> rows = {
        {"1.1 bold text", [](PdfPage& p) { p.text(40, 40, "Total", true, 9, false); },
         "BT /F2 9.00 Tf 40.00 801.89 Td (Total) Tj ET\n"},
        {"1.2 plain text", [](PdfPage& p) { p.text(30, 40, "X", false, 10, false); },
         "BT /F1 10.00 Tf 30.00 801.89 Td (X) Tj ET\n"},
        {"1.3 italic", [](PdfPage& p) { p.text(1, 2, "i", false, 8, true); }, "BT /F3 8.00 Tf 1.00 839.89 Td (i) Tj ET\n"},
        {"1.4 bold italic", [](PdfPage& p) { p.text(1, 2, "b", true, 8.5, true); },
         "BT /F4 8.50 Tf 1.00 839.89 Td (b) Tj ET\n"},
        {"1.5 escapes", [](PdfPage& p) { p.text(0, 0, "a(b)c\\d", false, 9, false); },
         "BT /F1 9.00 Tf 0.00 841.89 Td (a\\(b\\)c\\\\d) Tj ET\n"},
        {"1.6 rupee and accent", [](PdfPage& p) { p.text(0, 0, "\xE2\x82\xB9 5 caf\xC3\xA9", false, 9, false); },
         "BT /F1 9.00 Tf 0.00 841.89 Td (Rs. 5 caf?) Tj ET\n"},
        {"2.1 rule", [](PdfPage& p) { p.line(30, 81.89, 565.28, 81.89, 0.8); },
         "0.80 w 30.00 760.00 m 565.28 760.00 l S\n"},
        {"3.1 band", [](PdfPage& p) { p.fill_rect(30, 127.89, 535.28, 14, 235); },
         "0.92 g 30.00 700.00 535.28 14.00 re f 0 g\n"},
        {"3.2 white", [](PdfPage& p) { p.fill_rect(0, 0, 1, 1, 255); }, "1.00 g 0.00 840.89 1.00 1.00 re f 0 g\n"},
        {"3.3 black", [](PdfPage& p) { p.fill_rect(0, 0, 1, 1, 0); }, "0.00 g 0.00 840.89 1.00 1.00 re f 0 g\n"},
        {"4.1 picture", [](PdfPage& p) { p.image(0, 0, 10, 10, "\x89PNG not really"); }, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        PdfPage p;
        // Set before anything is drawn, because the height goes into every y written; the default
        // 842 would turn 801.89 into 802.00.
        p.height = kA4Height;
        p.begin_page();
        r.draw(p);
        // Comparing the whole of current also shows that begin_page adds no operators of its own
        // and that a picture leaves no line in it.
        EXPECT_EQ(p.current, r.line);
    }
}

TEST(PdfPage, OneByteText)
{
    struct Row {
        const char* id;
        std::string in, out;
    };
    // Only the rupee sign is spelled out. Another multi-byte letter, whole or cut short, becomes
    // one question mark, while each stray continuation byte gets its own. Literals such as "\xAC"
    // "1" are split because a hex escape would otherwise swallow the digit or letter after it.
    const std::vector<Row> rows = {
        {"1 ascii", "Sales 12/A", "Sales 12/A"},
        {"2 rupee", "\xE2\x82\xB9", "Rs."},
        {"3 two-byte letter", "\xC3\xA9x", "?x"},
        {"4 other three-byte sign", "\xE2\x82\xAC" "1", "?1"},
        {"5 four-byte", "\xF0\x9F\x98\x80!", "?!"},
        {"6 stray continuation", "\x80\x80" "a", "??a"},
        {"7 cut short", "ab\xE2\x82", "ab?"},
        {"8 rupee cut short", "\xE2", "?"},
        {"9 control kept", "a\tb", "a\tb"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(to_pdf_text(r.in), r.out);
    }
}

TEST(PdfPage, HelveticaWidths)
{
    struct Row {
        const char* id;
        std::string text;
        bool bold;
        double size, width;
    };
    // Widths are thousandths of the font size, measured on the text after its change to one byte.
    // The rupee sign is measured as "Rs.": 722 + 500 + 278 = 1500, or 15.0 at size 10. An accent
    // has the width of its question mark, 556 or bold 611. Size 1000 shows the table's own
    // numbers.
    const std::vector<Row> rows = {
        {"1 empty", "", false, 10, 0},
        {"2 rupee as Rs.", "\xE2\x82\xB9", false, 10, 15.0},
        {"3 accent regular", "\xC3\xA9", false, 10, 5.56},
        {"4 accent bold", "\xC3\xA9", true, 10, 6.11},
        {"5 tab", "\t", false, 10, 5.56},
        {"6 quotes and grave", "'`", false, 1000, 191 + 333},
        {"7 bold quotes", "'`", true, 1000, 238 + 333},
        {"8 at sign", "@@", false, 1000, 2030},
        {"9 at sign bold", "@", true, 1000, 975},
        {"10 i m W", "imW", false, 1000, 222 + 833 + 944},
        {"11 bold i m W", "imW", true, 1000, 278 + 889 + 944},
        {"12 digits and space", "10 5", false, 9, (556 * 3 + 278) * 9 / 1000.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        PdfPage p;
        EXPECT_NEAR(p.text_width(r.text, r.bold, r.size), r.width, 1e-9);
    }
}

TEST(PdfPage, PagesInTheOrderEnded)
{
    PdfPage p;
    p.height = kA4Height;
    p.begin_page();
    p.end_page();
    p.begin_page();
    p.end_page();
    // Pages with nothing drawn on them are still kept, as empty strings.
    ASSERT_EQ(p.pages.size(), 2u);
    EXPECT_EQ(p.pages[0], "");
    EXPECT_EQ(p.pages[1], "");

    p.begin_page();
    p.text(0, 0, "one", false, 9, false);
    p.end_page();
    p.begin_page();  // starts blank
    p.text(0, 0, "two", false, 9, false);
    p.end_page();
    ASSERT_EQ(p.pages.size(), 4u);
    EXPECT_NE(p.pages[2].find("(one)"), std::string::npos);
    // Fails if begin_page carried the previous page's operators over.
    EXPECT_EQ(p.pages[3].find("(one)"), std::string::npos);
    EXPECT_NE(p.pages[3].find("(two)"), std::string::npos);
}

TEST(PdfPage, NumbersIgnoreTheLocale)
{
    EXPECT_EQ(pdf_number(0.125), "0.12");  // the binary value is exactly half: to even, as printf
    EXPECT_EQ(pdf_number(-3.456), "-3.46");
    EXPECT_EQ(pdf_number(1234567.891), "1234567.89");
}

}
