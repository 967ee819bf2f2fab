// The layout building blocks, read back as the operator lines of a vector page.
#include <gtest/gtest.h>

#include "print/blocks.h"
#include "print/pdf_page.h"

namespace {

// The lines one drawing step appends to a page 842 points high.
std::string drawn(const std::function<void(Page&)>& step)
{
    PdfPage p;
    p.begin_page();
    step(p);
    return p.current;
}

TEST(Blocks, FrameBox)
{
    EXPECT_EQ(drawn([](Page& p) { frame_box(p, 42, 535, 700); }),
              "0.70 w 30.00 800.00 m 565.00 800.00 l S\n"
              "0.70 w 30.00 100.00 m 565.00 100.00 l S\n"
              "0.70 w 30.00 800.00 m 30.00 100.00 l S\n"
              "0.70 w 565.00 800.00 m 565.00 100.00 l S\n");
    // No height: top and bottom on one line, two sides of no length.
    EXPECT_EQ(drawn([](Page& p) { frame_box(p, 42, 100, 0); }),
              "0.70 w 30.00 800.00 m 130.00 800.00 l S\n"
              "0.70 w 30.00 800.00 m 130.00 800.00 l S\n"
              "0.70 w 30.00 800.00 m 30.00 800.00 l S\n"
              "0.70 w 130.00 800.00 m 130.00 800.00 l S\n");
}

TEST(Blocks, HeaderCell)
{
    EXPECT_EQ(drawn([](Page& p) { header_cell(p, 100, 300, "Invoice No.", "S/12"); }),
              "BT /F1 7.40 Tf 303.00 733.00 Td (Invoice No.) Tj ET\n"
              "BT /F2 8.60 Tf 303.00 722.00 Td (S/12) Tj ET\n");
}

TEST(Blocks, ColumnRules)
{
    EXPECT_EQ(drawn([](Page& p) { column_rules(p, {30, 60, 300}, 30, 565, 200, 400); }),
              "0.40 w 60.00 642.00 m 60.00 442.00 l S\n"
              "0.40 w 300.00 642.00 m 300.00 442.00 l S\n"
              "0.60 w 30.00 642.00 m 30.00 442.00 l S\n"
              "0.60 w 565.00 642.00 m 565.00 442.00 l S\n");
    // One column: only the two outer edges.
    EXPECT_EQ(drawn([](Page& p) { column_rules(p, {30}, 30, 565, 200, 400); }),
              "0.60 w 30.00 642.00 m 30.00 442.00 l S\n"
              "0.60 w 565.00 642.00 m 565.00 442.00 l S\n");
}

}
