// The device pages drawn on real bitmaps: pixel sizes of the papers, the
// mapping and rounding of lines, fills and pictures, the font cache, Arial
// text, and pictures refused before they are decoded.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/canvas.h"
#include "platform/page_canvas.h"
#include "platform/picture_file.h"
#include "print/device_page.h"
#include "print/pdf_page.h"
#include "tests/kit/tempdir.h"

namespace {

using plat::Colour;
using plat::rgb;

const Colour kWhite = rgb(255, 255, 255);
const Colour kBlack = rgb(0, 0, 0);
// Pixels per point at 150 dots per inch, a point being 1/72 inch: 10 points are 20.83 pixels.
constexpr double k150 = 150.0 / 72.0;

// A PNG file of w x h pixels of one colour, written by Cairo.
std::string png_of(int w, int h, Colour c)
{
    // The directory has to live until the file has been read; the returned string is filled before
    // dir is destroyed.
    kit::TempDir dir;
    plat::Canvas canvas(w, h);
    canvas.fill(0, 0, w, h, c);
    canvas.save_png(dir.file("p.png"));
    return kit::read_file(dir.file("p.png"));
}

// JPEG loses detail, so tests using these bytes check that a pixel is not white, not its exact
// colour.
std::string jpeg_of(int w, int h, int grey)
{
    auto page = plat::PageCanvas::bitmap(w, h);
    page->fill_rect(0, 0, w, h, grey);
    return page->jpeg(90);
}

bool all_white(const plat::PageCanvas& c)
{
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.pixel(x, y) != kWhite)
                return false;
    return true;
}

// The rows of column x holding a pixel other than white.
std::vector<int> inked_rows(const plat::PageCanvas& c, int x)
{
    // Rows are gathered from the top down, so the result can be compared with an ordered list and
    // front() is the topmost.
    std::vector<int> rows;
    for (int y = 0; y < c.height(); ++y)
        if (c.pixel(x, y) != kWhite)
            rows.push_back(y);
    return rows;
}

TEST(DevicePage, PixelSizesOfThePapers)
{
    struct Row {
        const char* id;
        double w, h;
        int raster_w, raster_h, shot_w, shot_h;
    };
    // Paper sizes are rounded to the nearest pixel, while the drawing positions in the tests below
    // are truncated. The A4 height at 150 dots per inch is 841.89 x 2.0833 = 1753.94, giving 1754;
    // at 120 it is 1403.15, giving 1403.
    const std::vector<Row> rows = {
        {"A4", 595.28, 841.89, 1240, 1754, 992, 1403},
        {"A5", 419.53, 595.28, 874, 1240, 699, 992},
        {"Letter", 612, 792, 1275, 1650, 1020, 1320},
        {"A4 landscape", 841.89, 595.28, 1754, 1240, 1403, 992},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        // The size is set before begin_page, so the page is made to it; the finished page is
        // looked for only after end_page. Taking a Page& lets both kinds run exactly the same
        // calls.
        auto one_page = [&](Page& p) {
            p.width = r.w;
            p.height = r.h;
            p.begin_page();
            p.end_page();
        };
        RasterPdf raster;
        one_page(raster);
        ASSERT_EQ(raster.jpeg_pages.size(), 1u);
        EXPECT_EQ(raster.jpeg_pages[0].pixel_width, r.raster_w);
        EXPECT_EQ(raster.jpeg_pages[0].pixel_height, r.raster_h);
        // Decoding the bytes checks the real picture against the size recorded beside it, as the
        // two could disagree.
        std::optional<plat::Picture> jpeg = plat::decode_picture(raster.jpeg_pages[0].bytes);
        ASSERT_TRUE(jpeg);
        EXPECT_EQ(jpeg->w, r.raster_w);
        EXPECT_EQ(jpeg->h, r.raster_h);
        EXPECT_TRUE(raster.ok);

        ShotPages shots;
        one_page(shots);
        ASSERT_EQ(shots.shots.size(), 1u);
        EXPECT_EQ(shots.shots[0].pixel_width, r.shot_w);
        EXPECT_EQ(shots.shots[0].pixel_height, r.shot_h);
        ASSERT_TRUE(shots.shots[0].bitmap);
        EXPECT_EQ(shots.shots[0].bitmap->w, r.shot_w);
        EXPECT_EQ(shots.shots[0].bitmap->h, r.shot_h);
    }
}

TEST(DevicePage, MadeAtTheirResolutionsOnA4)
{
    RasterPdf raster;
    // This is 150 / 72; the shots below use 120 / 72.
    EXPECT_DOUBLE_EQ(raster.sx, 2.0833333333333335);
    EXPECT_EQ(raster.width, 595.28);
    EXPECT_EQ(raster.height, 841.89);
    EXPECT_FALSE(raster.fixed_size);
    ShotPages shots;
    EXPECT_DOUBLE_EQ(shots.sy, 1.6666666666666667);
    EXPECT_EQ(shots.ox, 0);
}

TEST(DevicePage, LineWidthsInWholePixels)
{
    struct Row {
        const char* id;
        double width;
        std::vector<int> rows;  // of column 100
    };
    // y 50 points is pixel row trunc(104.17) = 104.
    const std::vector<Row> rows = {
        {"0.2 pt is raised to 1 px", 0.2, {104}},
        {"0.8 pt truncates to 1 px", 0.8, {104}},
        {"1 pt is 2 px", 1.0, {103, 104}},
        {"1.5 pt is 3 px", 1.5, {103, 104, 105}},
    };
    // The width is scaled, truncated and then raised to at least 1: 0.2 points are 0.42 pixels and
    // become 1, 0.8 are 1.67 and become 1, 1.5 are 3.125 and become 3. An even width puts its
    // extra row above the line, so 2 pixels cover 103 and 104, while 3 are centred on 104.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        auto canvas = plat::PageCanvas::bitmap(300, 300);
        GdiPage page(canvas.get(), k150, k150, 0, 0);
        page.line(10, 50, 100, 50, r.width);
        EXPECT_EQ(inked_rows(*canvas, 100), r.rows);
        // Full black shows that the edge row is not blended with the paper.
        EXPECT_EQ(canvas->pixel(100, r.rows.front()), kBlack);
    }
    // A 1-pixel line runs from trunc(20.83) = 20 up to trunc(208.33) = 208, excluded.
    auto canvas = plat::PageCanvas::bitmap(300, 300);
    GdiPage page(canvas.get(), k150, k150, 0, 0);
    page.line(10, 50, 100, 50, 0.2);
    EXPECT_EQ(canvas->pixel(19, 104), kWhite);
    EXPECT_EQ(canvas->pixel(20, 104), kBlack);
    EXPECT_EQ(canvas->pixel(207, 104), kBlack);
    EXPECT_EQ(canvas->pixel(208, 104), kWhite);
    page.line(20, 60, 20, 70, 0.2);  // vertical: column trunc(41.67) = 41, rows 125 to 145
    EXPECT_EQ(canvas->pixel(41, 125), kBlack);
    EXPECT_EQ(canvas->pixel(41, 144), kBlack);
    EXPECT_EQ(canvas->pixel(41, 145), kWhite);
    EXPECT_EQ(canvas->pixel(42, 130), kWhite);
}

TEST(DevicePage, FillsMapBothCorners)
{
    auto canvas = plat::PageCanvas::bitmap(100, 100);
    GdiPage page(canvas.get(), k150, k150, 0, 0);
    page.fill_rect(0, 0, 40, 40, 0);       // black to pixel 83
    // The far corner is mapped as a point of its own. Scaling the length instead would give
    // trunc(41.67) = 41 and end at 61, leaving pixel 61 black. Fills that meet on paper also meet
    // in pixels: this one ends at 62, where the next begins.
    page.fill_rect(10, 10, 20, 20, 255);   // white from 20 up to trunc(62.5) = 62
    page.fill_rect(30, 30, 1, 1, 128);     // from 62 to trunc(64.58) = 64
    EXPECT_EQ(canvas->pixel(82, 82), kBlack);
    EXPECT_EQ(canvas->pixel(83, 83), kWhite);
    EXPECT_EQ(canvas->pixel(19, 19), kBlack);
    EXPECT_EQ(canvas->pixel(20, 20), kWhite);
    EXPECT_EQ(canvas->pixel(61, 61), kWhite);
    EXPECT_EQ(canvas->pixel(62, 62), rgb(128, 128, 128));
    EXPECT_EQ(canvas->pixel(63, 63), rgb(128, 128, 128));
    EXPECT_EQ(canvas->pixel(64, 64), kBlack);
}

TEST(DevicePage, FontsAreSharedToATenthOfAPoint)
{
    auto canvas = plat::PageCanvas::bitmap(10, 10);
    const double printer = 600.0 / 72.0;
    GdiPage page(canvas.get(), printer, printer, 0, 0);
    page.text(1, 1, "a", false, 8.59, false);  // height trunc(71.58 + 0.5) = 72
    page.text(1, 1, "b", false, 8.5, false);   // would be 71, shares the first
    ASSERT_EQ(page.fonts.size(), 1u);
    // The key is the size in tenths of a point, truncated, times 4, plus the style: 8.59 and 8.5
    // both give 85, so 340. Bold and italic together add 3.
    EXPECT_EQ(page.fonts.begin()->first, 85 * 4);
    // The first request fixes the pixel height for everyone sharing the key, so drawing "b" before
    // "a" would give 71 here.
    EXPECT_EQ(page.fonts.begin()->second.px, 72);
    EXPECT_EQ(page.fonts.begin()->second.family, "Arial");
    page.text(1, 1, "c", true, 8.5, false);
    page.text(1, 1, "d", false, 8.5, true);
    page.text(1, 1, "e", true, 8.5, true);
    EXPECT_EQ(page.fonts.size(), 4u);
    EXPECT_TRUE(page.fonts.at(85 * 4 + 3).bold && page.fonts.at(85 * 4 + 3).italic);
    page.text_width("f", false, 12);  // measured upright
    EXPECT_EQ(page.fonts.count(120 * 4), 1u);
}

TEST(DevicePage, ArialTextOnItsBaseline)
{
    auto canvas = plat::PageCanvas::bitmap(400, 300);
    GdiPage page(canvas.get(), k150, k150, 0, 0);
    EXPECT_EQ(page.text_width("", false, 10), 0);
    page.text(10, 100, "HHHH", true, 20, false);  // baseline at pixel row 208
    // The limits start inside out, so the first inked pixel sets them all. If nothing is drawn,
    // bottom stays -1 and the first check below fails.
    int top = canvas->height(), bottom = -1, left = canvas->width();
    for (int x = 0; x < canvas->width(); ++x)
        for (int y : inked_rows(*canvas, x)) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
        }
    // Capitals stand on the baseline, so their last inked row is the one above 208; one row less
    // is accepted.
    EXPECT_GE(bottom, 206);
    EXPECT_LE(bottom, 207);
    EXPECT_NEAR(bottom - top, 30, 3);  // a capital of 20 points: 0.716 of 42 pixels
    EXPECT_NEAR(left, 22, 2);          // x 10 points is pixel 20, then the H's side bearing

    // Liberation Sans has Arial's widths, which are Helvetica's: within rounding of whole pixels.
    PdfPage helvetica;
    for (const char* text : {"Total", "Sales Invoice 12/A", "GSTIN: 08ABCDE1234F1Z5"}) {
        SCOPED_TRACE(text);
        for (bool bold : {false, true}) {
            double n = std::string(text).size();
            // The allowance grows with the length because each character may be rounded to a whole
            // pixel: half a pixel is 0.24 points at this resolution. For "Total" it comes to 1.25
            // points.
            EXPECT_NEAR(page.text_width(text, bold, 9), helvetica.text_width(text, bold, 9), 0.25 * n);
        }
    }
}

TEST(DevicePage, RupeeSignDrawnAndMeasuredAsItsGlyph)
{
    auto canvas = plat::PageCanvas::bitmap(200, 100);
    GdiPage page(canvas.get(), k150, k150, 0, 0);
    double rupee = page.text_width("\xE2\x82\xB9", false, 12);
    EXPECT_GT(rupee, 3);
    // Being narrower than "Rs." shows that the sign is measured as one glyph and not as those
    // letters.
    EXPECT_LT(rupee, page.text_width("Rs.", false, 12));
    page.text(5, 30, "\xE2\x82\xB9", false, 12, false);
    EXPECT_FALSE(all_white(*canvas));
}

TEST(DevicePage, PictureFittedAtTheLeftOfItsBox)
{
    const Colour red = rgb(220, 20, 20);
    struct Row {
        const char* id;
        std::string bytes;
    };
    const std::vector<Row> rows = {{"png", png_of(304, 240, red)}, {"jpeg", jpeg_of(304, 240, 40)}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        auto canvas = plat::PageCanvas::bitmap(300, 200);
        // 80/240 < 200/304: scaled by a third to 101 x 80, at the box's left edge.
        draw_image_bytes(*canvas, 10, 20, 200, 80, r.bytes);
        EXPECT_NE(canvas->pixel(10, 20), kWhite);
        // This is the last inked corner: 304 / 3 = 101.33 is cut to 101 columns, 10 to 110, and 80
        // rows, 20 to 99.
        EXPECT_NE(canvas->pixel(110, 99), kWhite);
        EXPECT_EQ(canvas->pixel(111, 60), kWhite);
        EXPECT_EQ(canvas->pixel(9, 60), kWhite);
        EXPECT_EQ(canvas->pixel(50, 19), kWhite);
        EXPECT_EQ(canvas->pixel(50, 100), kWhite);
    }
    // A wide picture is centred down its box: 400 x 100 into 200 x 80 is 200 x 50, placed 15 down.
    auto canvas = plat::PageCanvas::bitmap(300, 200);
    // Here the width is the tighter limit, 200/400 against 80/100. The 30 spare rows are split
    // evenly, so the picture covers rows 15 to 64.
    draw_image_bytes(*canvas, 0, 0, 200, 80, png_of(400, 100, red));
    EXPECT_EQ(canvas->pixel(100, 14), kWhite);
    EXPECT_NE(canvas->pixel(100, 15), kWhite);
    EXPECT_NE(canvas->pixel(199, 64), kWhite);
    EXPECT_EQ(canvas->pixel(100, 65), kWhite);

    // Through the page: the box is mapped like any length.
    auto page_canvas = plat::PageCanvas::bitmap(300, 200);
    GdiPage page(page_canvas.get(), k150, k150, 0, 0);
    // The height limits the picture again: 304 x 100 / 240 = 126.67 is truncated to 126, so column
    // 125 is the last one inked.
    page.image(0, 0, 96, 48, png_of(304, 240, red));  // 200 x 100 pixels: the picture 126 x 100
    EXPECT_NE(page_canvas->pixel(125, 99), kWhite);
    EXPECT_EQ(page_canvas->pixel(126, 50), kWhite);
    EXPECT_EQ(page_canvas->pixel(50, 100), kWhite);
}

TEST(DevicePage, PicturesThatDrawNothing)
{
    std::string png = png_of(16, 16, rgb(0, 0, 200));
    // Only one pixel separates this from widest, which is accepted at the end of the test, so the
    // limit itself is allowed. A height of 2 keeps both pictures small.
    std::string too_wide = png_of(plat::kMaxPictureSide + 1, 2, rgb(0, 0, 200));
    std::string widest = png_of(plat::kMaxPictureSide, 2, rgb(0, 0, 200));
    std::string zero_width = png;
    // A PNG holds its width in the four bytes at offset 16, after the signature and the header
    // chunk's length and name. The explicit length of 4 is needed because a plain literal would
    // end at its first zero.
    zero_width.replace(16, 4, std::string("\0\0\0\0", 4));
    // Since the picture in front is sound and trailing bytes alone are accepted below, only the
    // size of the file can be the reason for refusing this one.
    std::string oversized = png + std::string(plat::kMaxPictureBytes, '\0');  // a valid picture, then padding
    struct Row {
        const char* id;
        std::string bytes;
    };
    const std::vector<Row> rows = {
        {"1 empty", ""},
        {"2 not a picture", "GIF89a and then some"},
        {"3 cut short", png.substr(0, 40)},
        {"4 zero width", zero_width},
        {"5 wider than allowed", too_wide},
        {"6 a jpeg taller than allowed", jpeg_of(8, plat::kMaxPictureSide + 1, 0)},
        {"7 file over the byte limit", oversized},
        {"8 jpeg damaged at its start", std::string("\xFF\xD8\xFF\xE0garbage", 11)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_FALSE(plat::decode_picture(r.bytes));
        auto canvas = plat::PageCanvas::bitmap(50, 50);
        // Drawing is checked apart from decoding: a refused picture has to leave the whole box
        // untouched, with no part of it or placeholder drawn.
        draw_image_bytes(*canvas, 0, 0, 50, 50, r.bytes);
        EXPECT_TRUE(all_white(*canvas));
    }
    EXPECT_TRUE(plat::decode_picture(widest));
    EXPECT_TRUE(plat::decode_picture(png + "trailing bytes"));
}

TEST(DevicePage, ARasterPageThatFailsToEncodeIsMarked)
{
    RasterPdf raster;
    // The width is changed before begin_page, since the page takes its size there.
    raster.width = 0;  // a page of no pixels has no JPEG
    raster.begin_page();
    // Drawing on a page that has no pixels must still be harmless.
    raster.text(1, 1, "x", false, 9, false);
    raster.end_page();
    // The failed page keeps its place in the list with empty bytes, so a caller has to look at ok
    // and not at the number of pages. The bitmap and dc are null after end_page, even when
    // encoding failed.
    ASSERT_EQ(raster.jpeg_pages.size(), 1u);
    EXPECT_TRUE(raster.jpeg_pages[0].bytes.empty());
    EXPECT_FALSE(raster.ok);
    EXPECT_EQ(raster.bitmap, nullptr);
    EXPECT_EQ(raster.dc, nullptr);
}

}
