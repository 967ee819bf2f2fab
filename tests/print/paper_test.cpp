// Paper sizes from the company's print settings, and the printer's sheet that
// no setting changes.
#include <gtest/gtest.h>

#include "print/device_page.h"
#include "print/paper.h"
#include "print/pdf_page.h"
#include "tests/kit/company.h"

namespace {

TEST(PaperSize, FromThePrintSettings)
{
    struct Row {
        const char* id;
        std::string paper, orient;
        bool report;
        double w, h;
    };
    // Sizes are in points, 72 to the inch: A4 is 210 mm / 25.4 * 72 = 595.28 wide and Letter 8.5 *
    // 72 = 612. Landscape swaps the sides for reports only, and both settings are matched letter
    // for letter, with A4 portrait for anything else.
    const std::vector<Row> rows = {
        {"1 nothing stored", "", "", true, 595.28, 841.89},
        {"2 A4", "A4", "Portrait", false, 595.28, 841.89},
        {"3 A5 portrait", "A5", "", false, 419.53, 595.28},
        {"4 Letter landscape report", "Letter", "Landscape", true, 792, 612},
        {"5 Letter landscape voucher", "Letter", "Landscape", false, 612, 792},
        {"6 A4 landscape report", "A4", "Landscape", true, 841.89, 595.28},
        {"7 A5 landscape report", "A5", "Landscape", true, 595.28, 419.53},
        {"8 other letter case is A4", "letter", "", false, 595.28, 841.89},
        {"9 unknown paper", "Legal", "", false, 595.28, 841.89},
        {"10 orientation word exact", "A4", "landscape", true, 595.28, 841.89},
    };
    kit::Company co;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        co.books().meta_set("prt.paper", r.paper);
        co.books().meta_set("prt.rpt_orient", r.orient);
        // A new page for each row, so that no size is carried over from the row before.
        PdfPage page;
        page_size(page, co.books(), r.report);
        EXPECT_EQ(page.width, r.w);
        EXPECT_EQ(page.height, r.h);
    }
}

TEST(PaperSize, APrinterSheetStaysAsItIs)
{
    kit::Company co;
    co.books().meta_set("prt.paper", "A5");
    // No device is needed, since page_size is all that is called and nothing is drawn.
    GdiPage page(nullptr, 600 / 72.0, 600 / 72.0, 0, 0);
    // This flag makes page_size leave the sheet alone; without it A5 would give 419.53 x 595.28.
    page.fixed_size = true;
    page.width = 612;
    page.height = 792;
    page_size(page, co.books(), false);
    EXPECT_EQ(page.width, 612);
    EXPECT_EQ(page.height, 792);
}

}
