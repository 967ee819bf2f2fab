// Text rows: grouping by baseline, order, duplicates and cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/pdf/text_rows.h"

namespace {

using pdf::TextPiece;

// Hand-placed pieces go through pdf_lines, and the resulting rows are checked for grouping, order,
// joins and edges. rows_of folds each row's text and baseline into one string, so the table of
// cases can compare a whole page at once. The second test reads the cells directly, because their
// edges and size do not show in that string.
TextPiece piece(double x, double y, double size, const std::string& text, double x_right = -1)
{
    // Any negative x_right means not given: the piece is then half its size wide, so size 10 at x
    // 10 ends at 15.
    return TextPiece{x, x_right < 0 ? x + size * 0.5 : x_right, y, size, text};
}

// Each row as its row_text, with its y after an at sign.
std::vector<std::string> rows_of(const std::vector<TextPiece>& pieces)
{
    pdf::PageText page;
    page.pieces = pieces;
    std::vector<std::string> out;
    for (const auto& r : pdf_lines(page)) {
        char y[32];
        // %g keeps six significant digits, which hides rounding noise in a mean such as 101.7.
        std::snprintf(y, sizeof y, "@%g", r.y);
        out.push_back(pdf::row_text(r) + y);
    }
    return out;
}

using V = std::vector<std::string>;

}

TEST(PdfRows, Grouping)
{
    struct Case {
        const char* id;
        std::vector<TextPiece> pieces;
        V want;
    };
    // At size 10 the limit lies between 3.4 and 3.6; at size 2 that share would be about 0.7, yet
    // 0.9 still joins, so small text has a floor. C at 106 is only 3 from B but 6 from A: rows do
    // not grow from neighbour to neighbour. Sideways, a gap of 1 joins and 2 splits.
    const Case cases[] = {
        {"3.4 apart: one row", {piece(10, 100, 10, "A"), piece(50, 103.4, 10, "B")}, {"A B@101.7"}},
        {"3.6 apart: two rows", {piece(10, 100, 10, "A"), piece(50, 103.6, 10, "B")}, {"A@100", "B@103.6"}},
        {"size 2, 0.9 apart", {piece(10, 100, 2, "A"), piece(50, 100.9, 2, "B")}, {"A B@100.45"}},
        {"size 2, 1.1 apart", {piece(10, 100, 2, "A"), piece(50, 101.1, 2, "B")}, {"A@100", "B@101.1"}},
        {"against the first piece",
         {piece(10, 100, 10, "A"), piece(30, 103, 10, "B"), piece(50, 106, 10, "C")},
         {"A B@101.5", "C@106"}},
        {"mean baseline",
         {piece(10, 100, 10, "A"), piece(30, 101, 10, "B"), piece(50, 102, 10, "C")},
         {"A B C@101"}},
        {"top row first", {piece(10, 300, 10, "low"), piece(10, 50, 10, "high")}, {"high@50", "low@300"}},
        {"left to right", {piece(90, 100, 10, "right"), piece(10, 100, 10, "left", 20)}, {"left right@100"}},
        {"touching join", {piece(10, 100, 10, "A", 16), piece(17, 100, 10, "B", 23)}, {"AB@100"}},
        {"overlap joins", {piece(10, 100, 10, "A", 23), piece(20, 100, 10, "C", 26)}, {"AC@100"}},
        {"gap splits", {piece(10, 100, 10, "A", 23), piece(25, 100, 10, "D", 30)}, {"A D@100"}},
        {"duplicate dropped", {piece(10, 100, 10, "A", 16), piece(10.5, 100, 10, "A", 16.5)}, {"A@100"}},
        {"near duplicate kept", {piece(10, 100, 10, "A", 16), piece(11.6, 100, 10, "A", 17.6)}, {"AA@100"}},
        {"no pieces", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(rows_of(c.pieces), c.want);
    }
}

TEST(PdfRows, CellsKeepTheirEdges)
{
    pdf::PageText page;
    page.pieces = {piece(10, 100, 10, "A", 16), piece(17, 100, 12, "B", 20), piece(40, 100, 10, "C", 45)};
    auto rows = pdf_lines(page);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].cells.size(), 2u);
    EXPECT_EQ(rows[0].cells[0].x, 10);
    EXPECT_EQ(rows[0].cells[0].x_right, 20);
    // B has size 12, but the joined cell keeps A's 10.
    EXPECT_EQ(rows[0].cells[0].size, 10);
    EXPECT_EQ(rows[0].cells[0].text, "AB");
    EXPECT_EQ(page.pieces.size(), 3u);   // the page is not changed
}
