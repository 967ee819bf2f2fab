// A memory bitmap to paint on: solid and rounded rectangles, dimming, one-line
// text in a box, and pictures. Coordinates are device pixels; rectangles are
// given as left, top, right, bottom with right and bottom excluded.
// Colours use the Windows colour-value layout 0x00BBGGRR (see rgb()).
// Drawing goes through Cairo and Pango, which stay out of this header.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

using Colour = uint32_t;

// Callers use this value to mean "no colour".
constexpr Colour colour_none = 0xFFFFFFFF;

constexpr Colour rgb(int r, int g, int b)
{
    return Colour(r & 0xFF) | (Colour(g & 0xFF) << 8) | (Colour(b & 0xFF) << 16);
}
constexpr int red_of(Colour c) { return int(c & 0xFF); }
constexpr int green_of(Colour c) { return int((c >> 8) & 0xFF); }
constexpr int blue_of(Colour c) { return int((c >> 16) & 0xFF); }

// A font request. "Segoe UI" is drawn with Open Sans and "Arial" with
// Liberation Sans (the bundled fonts); other names go to fontconfig as given.
struct Font {
    std::string family = "Segoe UI";
    int px = 14;              // character height in pixels (the em size)
    int weight = 400;         // 400 normal, 600 semibold, 700 bold
    bool italic = false;
    int condense_pct = 100;   // below 100 the text is condensed horizontally
};

enum class Align { Left, Center, Right };

// A picture: premultiplied ARGB pixels (0xAARRGGBB), top row first.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
};

// Builds a picture from w * h pixels of 4 bytes each: blue, green, red, alpha
// (premultiplied), top row first.
Picture picture_from_bgra(const unsigned char* bytes, int w, int h);

// One line of text as it is about to be drawn: the device pixels its line
// covers (left, top, right, bottom; inside its box and the clip), its colour
// and the text.
struct TextDrawn {
    int l = 0, t = 0, r = 0, b = 0;
    Colour c = 0;
    std::string_view text;
};

class Canvas {
public:
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const;
    int height() const;

    void fill(int l, int t, int r, int b, Colour c);
    // A rectangle with rounded corners (corner ellipse ellipse_w by ellipse_h),
    // filled and outlined by a 1-pixel line inside the rectangle; a border of
    // colour_none outlines in the fill colour, a fill of colour_none only outlines.
    void round_rect(int l, int t, int r, int b, int ellipse_w, int ellipse_h, Colour fill, Colour border);
    // Lays colour c over the rectangle with opacity alpha (0 to 255).
    void blend(int l, int t, int r, int b, Colour c, int alpha);

    // Width of one line of text in pixels (condensing included).
    int text_width(std::string_view utf8, const Font& font);
    // Height of a line of the font in pixels (ascent plus descent).
    int line_height(const Font& font);
    // One line in the box, vertically centred, clipped to the box; with
    // end_ellipsis, text too wide for the box ends in an ellipsis.
    void text(int l, int t, int r, int b, std::string_view utf8, Colour c, const Font& font, Align align,
              bool end_ellipsis);

    // Tells `watch` of every visible line of text just before it is drawn,
    // while the pixels beneath it are still as they were (for checks of what
    // a paint shows, such as its colour contrast); an empty function stops it.
    void watch_text(std::function<void(const TextDrawn&)> watch);

    // Draws the picture scaled into the box (smooth filtering, source over).
    void image(const Picture& pic, int l, int t, int w, int h);

    // Moves the origin of everything drawn afterwards; undone by restore().
    void translate(int dx, int dy);
    // Saves the origin and clip, then narrows the clip to the rectangle;
    // pop_clip() puts both back.
    void push_clip(int l, int t, int r, int b);
    void pop_clip();
    // Saves and restores the origin and clip around a stretch of drawing.
    void save();
    void restore();

    // Saves on construction, restores on destruction.
    class State {
    public:
        explicit State(Canvas& c) : m_canvas(c) { m_canvas.save(); }
        ~State() { m_canvas.restore(); }
        State(const State&) = delete;
        State& operator=(const State&) = delete;

    private:
        Canvas& m_canvas;
    };

    // The bitmap: height rows of stride() bytes, each pixel 0xAARRGGBB (premultiplied).
    const uint32_t* pixels() const;
    int stride() const;
    // The colour at a pixel as 0x00BBGGRR (alpha dropped); colour_none outside.
    Colour pixel(int x, int y) const;
    bool save_png(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}
