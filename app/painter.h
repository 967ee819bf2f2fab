// The drawing context handed to every screen and frame painter for one paint.
// Screens think in units (pixels at 96 dots per inch); the painter turns a
// unit value v into the pixel value (int)(v * scale + 0.5) and a rectangle
// x, y, w, h into left = x, top = y, right = x + w, bottom = y + h, each so
// scaled. Text is fitted to its box: condensed down to 70% before it is cut
// with an ellipsis.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/palette.h"
#include "app/screen.h"
#include "platform/canvas.h"

// Base font ids: "Segoe UI" (drawn with the bundled Open Sans).
enum : int {
    kFontBody = 0,       // 14 regular
    kFontBodyBold = 1,   // 14 semibold
    kFontSmall = 2,      // 12 regular
    kFontSmallBold = 3,  // 12 semibold
    kFontHeading = 4,    // 15 semibold
    kFontItalic = 5,     // 14 italic
    kFontTitle = 6,      // 20 semibold
    kFontDisplay = 7,    // 30 bold
};

// How a text fits its box: the font's percent (100 = not condensed) and
// whether it still needs an end ellipsis.
struct TextFit {
    int percent = 100;
    bool ellipsis = false;
};

class Painter {
public:
    // offset_x: the device offset of the painted area's origin (the sidebar's
    // width, scaled), already applied to the canvas by whoever built this.
    Painter(plat::Canvas& canvas, double scale, int offset_x = 0);
    // Takes back every clip still pushed, so a paint that failed halfway
    // leaves the canvas as it found it.
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    plat::Canvas& canvas;
    const double scale;
    const int offset_x;

    // The scaling rule.
    int px(double v) const { return static_cast<int>(v * scale + 0.5); }

    plat::Font make_font(int size, int weight, bool italic) const;
    // Base fonts 0 to 7, made on first use.
    const plat::Font& font(int id);
    // The base font condensed to `percent` of its width.
    plat::Font shrunk_font(int id, int percent);

    void fill(int x, int y, int w, int h, Colour c);
    void frame(int x, int y, int w, int h, Colour c);
    void hline(int x1, int x2, int y, Colour c);
    void vline(int x, int y1, int y2, Colour c);
    // Corner ellipses of 2 x radius; a border of kNoBorder outlines in the fill colour.
    void round_rect(int x, int y, int w, int h, int radius, Colour fill, Colour border = kNoBorder);

    // Width in units.
    int text_width(std::string_view utf8, int font_id);
    // One line in the box, vertically centred; align 'r' right, 'c' centred, else left.
    void text(int x, int y, int w, int h, std::string_view utf8, Colour c, int font_id, char align);
    // How `utf8` in the font fits a box `box_px` pixels wide.
    TextFit fit_text(std::string_view utf8, int font_id, int box_px);
    // Words over at most max_lines lines; the last allowed line takes every
    // remaining word (and is condensed or cut). Returns the lines drawn.
    int wrap_text(int x, int y, int w, int line_height, int max_lines, std::string_view utf8, Colour c,
                  int font_id);

    // A picture resource scaled into the box; w < 1 keeps its proportions from h.
    void image(int x, int y, int w, int h, std::string_view name);
    // Darkens the rectangle (left, top, right, bottom) as behind a pop-up.
    void dim(int left, int top, int right, int bottom);

    // Narrows drawing to a rectangle in units until pop_clip.
    void push_clip(const Rect& r);
    void pop_clip();
    int clip_depth() const { return m_clips; }
    void pop_clip_to(int depth);

    // A clip for one scope: popped (with any clip pushed inside it) on exit.
    class Clip {
    public:
        Clip(Painter& p, const Rect& r) : m_p(p), m_depth(p.clip_depth()) { p.push_clip(r); }
        ~Clip() { m_p.pop_clip_to(m_depth); }
        Clip(const Clip&) = delete;
        Clip& operator=(const Clip&) = delete;

    private:
        Painter& m_p;
        int m_depth;
    };

private:
    int m_clips = 0;
    std::array<std::optional<plat::Font>, 8> m_fonts;
};

// The lines wrap_text draws: words split at blanks and line feeds (empty
// words dropped), joined by one blank while `fits` accepts the line; the last
// allowed line takes every remaining word.
std::vector<std::string> wrap_lines(std::string_view utf8, int max_lines,
                                    const std::function<bool(const std::string&)>& fits);

// A picture resource decoded once per process: nothing while the resource is
// missing or short (looked up again on the next call).
const plat::Picture* picture(std::string_view name);
