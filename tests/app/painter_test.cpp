// Painter: the scaling rule, text fitting (condense first, then cut),
// wrapping, boxes, pictures and dimming, on a real offscreen canvas.
#include <gtest/gtest.h>

#include <cstring>

#include "app/painter.h"

namespace {

// Draws through Painter onto small in-memory canvases and mostly reads pixels back, so the rules
// are judged by what lands on the canvas. Surface supplies the white canvas, and a Painter built
// on it with a scale turns units into pixels. Where the shape of the letters can't be predicted,
// the same text is also drawn straight on a second canvas and the two are compared pixel by pixel.
// Wrapping is tested first with a plain character count as its measure, then with a real font.
constexpr Colour kWhite = rgb(255, 255, 255);
constexpr Colour kInk = rgb(200, 0, 0);

// The constructor paints the whole canvas white, so any other colour found later was put there by
// the test.
struct Surface {
    explicit Surface(int w = 400, int h = 120) : canvas(w, h) { canvas.fill(0, 0, w, h, kWhite); }
    plat::Canvas canvas;
    bool blank() const
    {
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.pixel(x, y) != kWhite) return false;
        return true;
    }
    // Loops over this canvas's own size, so the other surface must be at least as large; the
    // callers give both the default 400 by 120.
    bool same_as(const Surface& o) const
    {
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.pixel(x, y) != o.canvas.pixel(x, y)) return false;
        return true;
    }
};

TEST(Painter, ScalingRule)
{
    Surface s(8, 8);
    Painter p(s.canvas, 1.5);
    // The two edges are rounded, not the width: 1 x 1.5 = 1.5 goes to 2 and (1 + 1) x 1.5 = 3
    // stays. Rounding the width by itself would turn 1.5 into 2 and colour a second column and
    // row.
    p.fill(1, 1, 1, 1, kInk); // left 2, right 3: exactly the pixel (2, 2)
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(s.canvas.pixel(x, y), x == 2 && y == 2 ? kInk : kWhite) << x << "," << y;

    struct Case {
        double scale;
        int v, px;
    };
    // Halves go up: 6 x 1.25 = 7.5 gives 8. The negative case fixes the exact rule, add a half and
    // drop the fraction: -16 x 1.5 = -24, plus 0.5 is -23.5, cut towards zero to -23. Rounding to
    // nearest would give -24.
    const Case cases[] = {{1.0, 7, 7}, {1.25, 7, 9}, {1.25, 6, 8}, {1.5, 3, 5}, {2.0, 232, 464}, {1.5, -16, -23}};
    for (const Case& c : cases) {
        Surface t(4, 4);
        EXPECT_EQ(Painter(t.canvas, c.scale).px(c.v), c.px) << c.scale << " x " << c.v;
    }
}

TEST(Painter, FrameAndLines)
{
    Surface s(10, 10);
    Painter p(s.canvas, 1.0);
    p.frame(1, 1, 5, 4, kInk);
    EXPECT_EQ(s.canvas.pixel(1, 1), kInk);
    // Starting at 1, a width of 5 ends at x = 5 and a height of 4 at y = 4, so this is the last
    // corner inside the frame.
    EXPECT_EQ(s.canvas.pixel(5, 4), kInk);
    EXPECT_EQ(s.canvas.pixel(3, 2), kWhite); // inside stays
    EXPECT_EQ(s.canvas.pixel(6, 1), kWhite);
    p.hline(0, 10, 8, kInk);
    EXPECT_EQ(s.canvas.pixel(9, 8), kInk);
    EXPECT_EQ(s.canvas.pixel(9, 9), kWhite);
}

TEST(Painter, TextFitsByCondensingThenCutting)
{
    const std::string text = "Ledger Account Summary for the Year";
    Surface probe;
    Painter measure(probe.canvas, 1.0);
    const int tw = probe.canvas.text_width(text, measure.font(kFontBody));
    // The widths below are percentages of this one, so a font that measured next to nothing would
    // make them meaningless.
    ASSERT_GT(tw, 100);

    TextFit exact = measure.fit_text(text, kFontBody, tw);
    EXPECT_EQ(exact.percent, 100);
    EXPECT_FALSE(exact.ellipsis);

    // 20% narrower: condensed (78% first, then 75, 72, 70), no ellipsis.
    const int narrow = tw * 80 / 100;
    // With scale 1.0 units and pixels are the same number, so the canvas's pixel width can be
    // passed as a box width.
    TextFit fit = measure.fit_text(text, kFontBody, narrow);
    EXPECT_GE(fit.percent, 70);
    EXPECT_LE(fit.percent, 78);
    // Of the steps 78, 75, 72 and 70 only the last is not a multiple of 3, so this says the text
    // fitted before the final step was needed.
    EXPECT_EQ(fit.percent % 3, 0);
    EXPECT_FALSE(fit.ellipsis);
    EXPECT_LE(probe.canvas.text_width(text, measure.shrunk_font(kFontBody, fit.percent)), narrow);

    Surface drawn, condensed;
    Painter(drawn.canvas, 1.0).text(10, 10, narrow, 30, text, kInk, kFontBody, 'l');
    Painter pc(condensed.canvas, 1.0);
    // Canvas takes right and bottom edges where Painter takes width and height, hence 10 + narrow
    // and 10 + 30 = 40. The last argument turns the ellipsis off.
    condensed.canvas.text(10, 10, 10 + narrow, 40, text, kInk, pc.shrunk_font(kFontBody, fit.percent),
                          plat::Align::Left, false);
    EXPECT_TRUE(drawn.same_as(condensed)) << "drawn condensed and whole";

    // 40% narrower: more than 30% too wide keeps the font and ends in an ellipsis.
    const int cut = tw * 60 / 100;
    // Even at 70% the text needs roughly 70% of its full width, which can't go into 60%.
    // Condensing is then given up altogether, so the percentage returns to 100 instead of staying
    // at 70.
    TextFit fit2 = measure.fit_text(text, kFontBody, cut);
    EXPECT_EQ(fit2.percent, 100);
    EXPECT_TRUE(fit2.ellipsis);
    Surface drawn2, ellipsed;
    Painter(drawn2.canvas, 1.0).text(10, 10, cut, 30, text, kInk, kFontBody, 'l');
    ellipsed.canvas.text(10, 10, 10 + cut, 40, text, kInk, measure.font(kFontBody), plat::Align::Left, true);
    EXPECT_TRUE(drawn2.same_as(ellipsed));

    // Nothing at all for an empty text or a box without width.
    Surface none;
    Painter pn(none.canvas, 1.0);
    pn.text(10, 10, 0, 30, text, kInk, kFontBody, 'l');
    pn.text(10, 10, 100, 30, "", kInk, kFontBody, 'l');
    EXPECT_TRUE(none.blank());
}

TEST(Painter, TextWidthInUnits)
{
    Surface s;
    Painter one(s.canvas, 1.0), two(s.canvas, 2.0);
    int w1 = one.text_width("Balance Sheet", kFontBody);
    int w2 = two.text_width("Balance Sheet", kFontBody);
    EXPECT_GT(w1, 50);
    // The result is in units, so doubling the scale must not double it; the small tolerance allows
    // for letter widths that don't scale exactly.
    EXPECT_NEAR(w2, w1, 3);
    EXPECT_EQ(one.text_width("", kFontBody), 0);
}

struct WrapCase {
    const char* id;
    const char* text;
    int max_lines;
    size_t width; // characters that fit on a line
    std::vector<std::string> lines;
};

TEST(Painter, WrapLines)
{
    const WrapCase cases[] = {
        {"2.1", "alpha beta gamma", 3, 10, {"alpha beta", "gamma"}},
        {"2.2 one line takes every word", "alpha beta gamma", 1, 5, {"alpha beta gamma"}},
        {"2.3 two blanks give one", "a  b", 2, 10, {"a b"}},
        {"2.4 line feed is a separator", "a\nb\n\nc", 3, 10, {"a b c"}},
        {"2.5 empty", "", 3, 10, {}},
        {"2.6 last allowed line collects", "one two three four five", 2, 7, {"one two", "three four five"}},
        {"2.7 a long word stays whole", "extraordinarily long", 3, 5, {"extraordinarily", "long"}},
        {"2.8 no lines allowed", "a b", 0, 10, {}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.id);
        // Stands in for font measuring. "alpha beta" is exactly 10 characters and still fits a
        // width of 10, so the limit is inclusive.
        auto fits = [&](const std::string& s) { return s.size() <= c.width; };
        EXPECT_EQ(wrap_lines(c.text, c.max_lines, fits), c.lines);
    }

    Surface s(400, 200);
    Painter p(s.canvas, 1.0);
    const char* words = "The quick brown fox jumps over the lazy dog again and again";
    int all = p.wrap_text(0, 0, 120, 20, 9, words, kInk, kFontBody);
    // Between 4 and 8 lines means the limit of 9 played no part, so the results of 2 and 1 below
    // come from their own limits.
    EXPECT_GT(all, 3);
    EXPECT_LT(all, 9);
    EXPECT_EQ(p.wrap_text(0, 0, 120, 20, 2, words, kInk, kFontBody), 2);
    EXPECT_EQ(p.wrap_text(0, 0, 120, 20, 1, words, kInk, kFontBody), 1);
    EXPECT_EQ(p.wrap_text(0, 0, 120, 20, 3, "", kInk, kFontBody), 0);
}

TEST(Painter, RoundRectBorder)
{
    Surface s(60, 40);
    Painter p(s.canvas, 1.0);
    p.round_rect(0, 0, 30, 30, 4, rgb(0, 0, 200)); // no border: outlined in the fill colour
    // Sampled halfway along the top edge, clear of the rounded corners.
    EXPECT_EQ(s.canvas.pixel(15, 0), rgb(0, 0, 200));
    EXPECT_EQ(s.canvas.pixel(15, 15), rgb(0, 0, 200));
    p.round_rect(30, 0, 30, 30, 4, rgb(0, 0, 200), rgb(0, 150, 0));
    EXPECT_EQ(s.canvas.pixel(45, 0), rgb(0, 150, 0));
    EXPECT_EQ(s.canvas.pixel(45, 15), rgb(0, 0, 200));
}

TEST(Painter, PicturesAndDimming)
{
    Surface s(100, 60);
    Painter p(s.canvas, 1.0);
    p.image(0, 0, 40, 30, "NO SUCH PICTURE");
    EXPECT_TRUE(s.blank());
    // Stops the test here if the picture is missing, since the next two lines dereference the
    // pointer.
    ASSERT_NE(picture("LOGOC"), nullptr);
    EXPECT_EQ(picture("LOGOC")->w, 304);
    EXPECT_EQ(picture("LOGOC")->h, 240);
    for (const char* name : {"LOGOD", "LOGOT", "LOGOTD", "APPICON"}) EXPECT_NE(picture(name), nullptr) << name;

    p.image(0, 0, 0, 48, "LOGOC"); // width from the proportions: 48 x 304 / 240 = 60
    EXPECT_NE(s.canvas.pixel(10, 6), kWhite);  // the T's top bar
    EXPECT_EQ(s.canvas.pixel(70, 20), kWhite); // right of 60
    EXPECT_EQ(s.canvas.pixel(30, 55), kWhite); // below 48

    Surface d(20, 20);
    Painter(d.canvas, 2.0).dim(0, 0, 5, 5); // 10 by 10 pixels
    Colour c = d.canvas.pixel(5, 5);
    // White moves 110/255 of the way to the dimming colour: (255 - 11) x 110 / 255 = 105 leaves
    // 150 in the low byte, and (255 - 32) x 110 / 255 = 96 leaves 159 in the third. The tolerance
    // of 2 covers rounding in the blend.
    EXPECT_NEAR(int(c & 0xFF), 255 - (255 - 11) * 110 / 255, 2);
    EXPECT_NEAR(int((c >> 16) & 0xFF), 255 - (255 - 32) * 110 / 255, 2);
    EXPECT_EQ(d.canvas.pixel(10, 10), kWhite);
}

TEST(Painter, ClipsArePoppedWhenThePainterEnds)
{
    Surface s(40, 40);
    {
        Painter p(s.canvas, 1.0);
        p.push_clip(Rect{0, 0, 5, 5});
        p.push_clip(Rect{0, 0, 2, 2});
        EXPECT_EQ(p.clip_depth(), 2);
    }
    Painter after(s.canvas, 1.0);
    // Lies outside both clips pushed above. Had either one outlived its painter, this fill would
    // be cut away and the pixel would stay white.
    after.fill(30, 30, 2, 2, kInk);
    EXPECT_EQ(s.canvas.pixel(31, 31), kInk);
}

}
