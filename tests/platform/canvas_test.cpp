// Painting into the memory canvas, checked pixel by pixel.
#include "platform/canvas.h"
#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using plat::Canvas;
using plat::Colour;
using plat::rgb;

const Colour kWhite = rgb(255, 255, 255);
const Colour kRed = rgb(200, 30, 40);
const Colour kBlue = rgb(10, 60, 220);

int count_colour(const Canvas& c, Colour col)
{
    int n = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            n += c.pixel(x, y) == col;
    return n;
}

// Columns [from, to) that hold any pixel different from the background.
bool inked(const Canvas& c, int x0, int x1, int y0, int y1, Colour bg)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (c.pixel(x, y) != bg)
                return true;
    return false;
}

// A distance, not a yes or no: callers compare it with the number of pixels or colour steps they
// allow.
int near(int a, int b) { return std::abs(a - b); }

TEST(Canvas, FontsAreRegistered) { EXPECT_TRUE(plat::register_fonts()); }

TEST(Canvas, FillIsPixelExact)
{
    Canvas c(8, 8);
    c.fill(0, 0, 8, 8, kWhite);
    // The right and bottom edges are exclusive, so (2, 2) to (3, 3) is a single pixel.
    c.fill(2, 2, 3, 3, kRed);
    EXPECT_EQ(c.pixel(2, 2), kRed);
    EXPECT_EQ(count_colour(c, kRed), 1);
    c.fill(4, 4, 4, 8, kBlue);           // empty rectangle
    c.fill(5, 5, 6, 6, plat::colour_none);
    // 64 pixels less the red one leaves 63, which shows that neither the empty rectangle nor the
    // fill with colour_none painted anything.
    EXPECT_EQ(count_colour(c, kWhite), 63);
    // Reading outside the canvas gives colour_none.
    EXPECT_EQ(c.pixel(-1, 0), plat::colour_none);
}

TEST(Canvas, TranslateAndClip)
{
    Canvas c(20, 20);
    c.fill(0, 0, 20, 20, kWhite);
    {
        // The saved state is restored when this block ends, which undoes the translation for the
        // fill after it.
        Canvas::State saved(c);
        c.translate(5, 5);
        // The clip is given in translated coordinates, so it covers canvas pixels 5 to 8 both
        // ways. The fill below reaches far past it on every side.
        c.push_clip(0, 0, 4, 4);
        c.fill(-10, -10, 30, 30, kRed);   // only the clip's 16 pixels
        c.pop_clip();
        // Outside the clip just popped, so it paints only if pop_clip really lifted it.
        c.fill(10, 10, 11, 11, kBlue);     // at (15, 15)
    }
    c.fill(0, 0, 1, 1, kBlue);             // origin restored
    c.restore();                           // an extra restore is ignored
    EXPECT_EQ(count_colour(c, kRed), 16);
    EXPECT_EQ(c.pixel(5, 5), kRed);
    // Pixel 8 is the last one inside the clip and 9 the first outside, which pins its exclusive
    // edge.
    EXPECT_EQ(c.pixel(8, 8), kRed);
    EXPECT_EQ(c.pixel(9, 9), kWhite);
    EXPECT_EQ(c.pixel(15, 15), kBlue);
    EXPECT_EQ(c.pixel(0, 0), kBlue);
}

TEST(Canvas, RoundRectBorderAndFill)
{
    Canvas c(40, 30);
    c.fill(0, 0, 40, 30, kWhite);
    c.round_rect(0, 0, 40, 30, 12, 12, kRed, kBlue);
    EXPECT_EQ(c.pixel(20, 0), kBlue);     // top edge
    EXPECT_EQ(c.pixel(20, 29), kBlue);    // bottom edge, inside the rectangle
    EXPECT_EQ(c.pixel(0, 15), kBlue);
    EXPECT_EQ(c.pixel(39, 15), kBlue);
    EXPECT_EQ(c.pixel(20, 1), kRed);      // one-pixel border
    EXPECT_EQ(c.pixel(20, 15), kRed);
    EXPECT_EQ(c.pixel(0, 0), kWhite);     // rounded corners leave the corner pixel
    EXPECT_EQ(c.pixel(39, 29), kWhite);

    // No border colour: outlined in the fill colour.
    c.fill(0, 0, 40, 30, kWhite);
    c.round_rect(0, 0, 40, 30, 12, 12, kRed, plat::colour_none);
    EXPECT_EQ(c.pixel(20, 0), kRed);
    EXPECT_EQ(count_colour(c, kBlue), 0);
}

TEST(Canvas, BlendDims)
{
    Canvas c(10, 10);
    c.fill(0, 0, 10, 10, kWhite);
    c.blend(0, 0, 5, 10, rgb(11, 18, 32), 110);
    // An alpha of 110 leaves 255 - 110 = 145 of the white. Red adds 11 * 110 / 255, which is 4 in
    // whole numbers, so about 149 is expected; green comes to 152 and blue to 158. The allowance
    // of 1 covers rounding.
    Colour d = c.pixel(2, 2);
    // 255 * (1 - 110/255) + v * 110/255
    EXPECT_LE(near(plat::red_of(d), 145 + 11 * 110 / 255), 1);
    EXPECT_LE(near(plat::green_of(d), 145 + 18 * 110 / 255), 1);
    EXPECT_LE(near(plat::blue_of(d), 145 + 32 * 110 / 255), 1);
    EXPECT_EQ(c.pixel(7, 2), kWhite);
    // With alpha 0 even a strong colour must leave the background as it was.
    c.blend(5, 0, 10, 10, kRed, 0);
    EXPECT_EQ(c.pixel(7, 2), kWhite);
}

TEST(Canvas, TextWidthGrowsWithTextAndShrinksWhenCondensed)
{
    Canvas c(10, 10);
    plat::Font f;   // "Segoe UI" 14 px
    int one = c.text_width("Tamso", f);
    int two = c.text_width("Tamso ERP Modern", f);
    EXPECT_GT(one, 20);
    EXPECT_GT(two, one);
    EXPECT_EQ(c.text_width("", f), 0);

    plat::Font narrow = f;
    narrow.condense_pct = 70;
    int condensed = c.text_width("Tamso ERP Modern", narrow);
    EXPECT_LT(condensed, two);
    // Condensing is a percentage of the normal width: a text 120 pixels wide should come to 84 at
    // 70 percent, give or take 3.
    EXPECT_LE(near(condensed, two * 70 / 100), 3);

    plat::Font bold = f;
    bold.weight = 700;
    EXPECT_GT(c.text_width("Tamso ERP Modern", bold), two);
    plat::Font big = f;
    big.px = 28;
    // Twice the pixel size must widen the text by more than half; an exact doubling is not
    // demanded.
    EXPECT_GT(c.text_width("Tamso ERP Modern", big), two * 3 / 2);
    EXPECT_GT(c.line_height(big), c.line_height(f));

    // Broken UTF-8 is measured and drawn, not rejected.
    EXPECT_GT(c.text_width(std::string_view("ab\xff\xfe" "cd", 6), f), 0);
}

TEST(Canvas, EllipsisKeepsTextInsideTheBox)
{
    Canvas c(300, 40);
    plat::Font f;
    const char* longer = "Outstanding receivables of every party for the whole year";
    // The box below is only 100 pixels wide. If the text were not much wider, nothing would need
    // shortening and the checks would prove nothing, so the test stops here.
    ASSERT_GT(c.text_width(longer, f), 200);

    c.fill(0, 0, 300, 40, kWhite);
    c.text(50, 5, 150, 35, longer, rgb(0, 0, 0), f, plat::Align::Left, true);
    EXPECT_FALSE(inked(c, 0, 50, 0, 40, kWhite));
    EXPECT_FALSE(inked(c, 150, 300, 0, 40, kWhite));
    EXPECT_FALSE(inked(c, 0, 300, 0, 5, kWhite));
    // Ink in the first ten columns shows the text was drawn from the left edge; the checks above
    // would also pass on a blank canvas.
    EXPECT_TRUE(inked(c, 50, 60, 5, 35, kWhite));
    // The ellipsis ends the line a little before the edge rather than a letter cut by it.
    EXPECT_FALSE(inked(c, 149, 150, 5, 35, kWhite));

    // Without the ellipsis the text runs to the box edge and is clipped there.
    c.fill(0, 0, 300, 40, kWhite);
    c.text(50, 5, 150, 35, longer, rgb(0, 0, 0), f, plat::Align::Left, false);
    EXPECT_FALSE(inked(c, 150, 300, 0, 40, kWhite));
    // Ink in the last ten columns shows the text was cut at the edge and not shortened before it.
    EXPECT_TRUE(inked(c, 140, 150, 5, 35, kWhite));
}

TEST(Canvas, TextAlignmentAndVerticalCentre)
{
    Canvas c(200, 60);
    plat::Font f;
    auto ink_span = [&](int& left, int& right, int& top, int& bottom) {
        // The span starts inside out, so the first inked pixel sets all four sides. On a blank
        // canvas right stays -1 and the check for 190 fails.
        left = 1000, right = -1, top = 1000, bottom = -1;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
                if (c.pixel(x, y) != kWhite) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
    };
    int l, r, t, b;
    c.fill(0, 0, 200, 60, kWhite);
    c.text(0, 0, 200, 60, "HHHH", rgb(0, 0, 0), f, plat::Align::Right, true);
    ink_span(l, r, t, b);
    EXPECT_GE(r, 190);
    EXPECT_LE(near((t + b) / 2, 30), 3);   // capitals sit around the middle

    c.fill(0, 0, 200, 60, kWhite);
    c.text(0, 0, 200, 60, "HHHH", rgb(0, 0, 0), f, plat::Align::Center, true);
    ink_span(l, r, t, b);
    // Centred ink leaves equal margins, so left and right add up to about the width: 80 and 119
    // make 199.
    EXPECT_LE(near(l + r, 200), 4);

    c.fill(0, 0, 200, 60, kWhite);
    c.text(0, 0, 0, 60, "HHHH", rgb(0, 0, 0), f, plat::Align::Left, true);   // no width: nothing
    EXPECT_EQ(count_colour(c, kWhite), 200 * 60);
}

TEST(Canvas, ImageBlendsPremultipliedAlpha)
{
    // 2 x 2: opaque blue, half-transparent red, transparent, opaque green (B, G, R, A).
    const unsigned char bgra[] = {255, 0, 0, 255, 0, 0, 128, 128, 0, 0, 0, 0, 0, 255, 0, 255};
    plat::Picture pic = plat::picture_from_bgra(bgra, 2, 2);
    ASSERT_EQ(pic.px.size(), 4u);
    // The word holds alpha, red, green and blue from the top byte down. Red stays at 128 beside
    // alpha 128, so the bytes are taken as already multiplied by alpha.
    EXPECT_EQ(pic.px[1], 0x80800000u);

    Canvas c(10, 10);
    c.fill(0, 0, 10, 10, kWhite);
    // The last two numbers are width and height, unlike fill and text, which take the far corner.
    // This covers pixels 1 and 2 both ways.
    c.image(pic, 1, 1, 2, 2);
    EXPECT_EQ(c.pixel(1, 1), rgb(0, 0, 255));
    Colour half = c.pixel(2, 1);
    // Over white, the pixel's own red of 128 is added to the 127 that alpha 128 lets through,
    // giving 255. Green has nothing of its own and stays near 127.
    EXPECT_EQ(plat::red_of(half), 255);
    EXPECT_LE(near(plat::green_of(half), 127), 1);
    EXPECT_EQ(c.pixel(1, 2), kWhite);
    EXPECT_EQ(c.pixel(2, 2), rgb(0, 255, 0));
    EXPECT_EQ(c.pixel(3, 3), kWhite);   // nothing outside the box

    // Scaled up 2x: each corner keeps its colour, nothing spills past the box.
    c.fill(0, 0, 10, 10, kWhite);
    // Each picture pixel now covers about two by two, from 4 to 7 both ways, so only the outermost
    // corners are compared; this leaves open how the pixels between them are blended.
    c.image(pic, 4, 4, 4, 4);
    EXPECT_EQ(c.pixel(4, 4), rgb(0, 0, 255));
    EXPECT_EQ(c.pixel(7, 7), rgb(0, 255, 0));
    EXPECT_EQ(c.pixel(8, 8), kWhite);
    EXPECT_EQ(c.pixel(3, 4), kWhite);

    // Damaged or empty pictures draw nothing.
    plat::Picture bad = pic;
    // Three pixels no longer fill the 2 x 2 size the picture still states, so drawing it must be
    // refused rather than read past the end.
    bad.px.resize(3);
    c.fill(0, 0, 10, 10, kWhite);
    c.image(bad, 0, 0, 10, 10);
    c.image(plat::Picture{}, 0, 0, 10, 10);
    EXPECT_EQ(count_colour(c, kWhite), 100);
}

// A sample of the frame's text, written for a look (not compared).
TEST(Canvas, WritesASample)
{
    Canvas c(560, 200);
    c.fill(0, 0, 560, 200, rgb(244, 246, 250));
    c.fill(0, 0, 560, 52, kWhite);
    c.fill(0, 51, 560, 52, rgb(218, 226, 238));
    // The braces give face, pixel size, weight, italic and condensing percentage in that order;
    // later fonts leave off the trailing ones to take the defaults.
    plat::Font title{"Segoe UI", 20, 600, false, 100};
    c.text(24, 0, 400, 52, "Tamso ERP Modern", rgb(15, 30, 54), title, plat::Align::Left, true);
    c.text(440, 0, 490, 52, "\u2014", rgb(74, 88, 114), plat::Font{"Segoe UI", 14, 600}, plat::Align::Center, false);
    c.text(500, 0, 550, 52, "\u2715", rgb(74, 88, 114), plat::Font{"Segoe UI", 14, 600}, plat::Align::Center, false);
    c.round_rect(24, 64, 224, 92, 28, 28, rgb(241, 245, 252), rgb(218, 226, 238));
    c.text(24, 64, 224, 92, "Accept  Ctrl+A", rgb(10, 61, 143), plat::Font{"Segoe UI", 12, 400}, plat::Align::Center,
           true);
    c.text(24, 100, 536, 124, "Sales \u20b9 1,23,456.00  Narration in italic", rgb(15, 30, 54),
           plat::Font{"Segoe UI", 14, 400, true}, plat::Align::Left, true);
    c.text(24, 124, 200, 148, "Condensed to fit the box", rgb(15, 30, 54), plat::Font{"Segoe UI", 14, 400, false, 72},
           plat::Align::Left, true);
    c.text(24, 148, 140, 172, "A text too wide for its box", rgb(180, 35, 24), plat::Font{"Segoe UI", 14, 700},
           plat::Align::Left, true);
    c.text(24, 172, 536, 196, "Arial stands in as Liberation Sans 0123456789", rgb(0, 0, 0), plat::Font{"Arial", 13, 400},
           plat::Align::Left, true);
    // Laid over the right part of the canvas after the text, so the sample also shows dimming
    // across the box of the line at y 100.
    c.blend(300, 64, 536, 140, rgb(11, 18, 32), 110);
    // The one thing checked is that the PNG could be written, to GoogleTest's temporary folder;
    // wrong glyphs or colours in it would not fail the test.
    EXPECT_TRUE(c.save_png(::testing::TempDir() + "tamso_canvas_sample.png"));
}

}
