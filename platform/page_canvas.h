// The surface printed pages are drawn on: a white 24-bit bitmap in memory
// (the pages of a PDF file), a record of a page's drawing (the pages of the
// preview, made into the bitmap's pixels when shown) or a PDF document for the
// printer. Coordinates are whole device units from the top-left corner: the
// bitmap's pixels, or the printer's dots. Text is placed by its baseline.
// Drawing goes through Cairo and Pango, which stay out of this header.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/canvas.h"

namespace plat {

// A print font. "Arial" is drawn with Liberation Sans, which has its metrics.
struct PageFont {
    std::string family = "Arial";
    int px = 12;  // character (em) height in device units
    bool bold = false;
    bool italic = false;
};

// A page's drawing calls as recorded: a small fraction of its pixels, made
// into the very pixels a bitmap of the same size given the same calls holds.
class PageRecord {
public:
    ~PageRecord();
    PageRecord(const PageRecord&) = delete;
    PageRecord& operator=(const PageRecord&) = delete;

    int w = 0, h = 0;  // the size in pixels
    // The page as an opaque picture; empty when it cannot be made.
    Picture picture() const;
    // The bytes the record holds, pictures drawn on it aside.
    size_t bytes() const;
    // The other record holds the same calls, so makes the same pixels.
    bool same_calls(const PageRecord& other) const;

private:
    friend class PageCanvas;
    PageRecord();
    struct Impl;
    std::unique_ptr<Impl> m;
};

class PageCanvas {
public:
    // A white bitmap of w x h pixels.
    static std::unique_ptr<PageCanvas> bitmap(int w, int h);
    // A white page of w x h pixels whose drawing calls are recorded, not
    // made into pixels; record() takes them.
    static std::unique_ptr<PageCanvas> recording(int w, int h);
    // A PDF document written to path, every page w_pt x h_pt points, drawn in
    // device units of 1/units_per_inch inch. Pages are ended with show_page and
    // the file completed by finish.
    static std::unique_ptr<PageCanvas> document(const std::string& path, double w_pt, double h_pt,
                                                double units_per_inch);
    ~PageCanvas();
    PageCanvas(const PageCanvas&) = delete;
    PageCanvas& operator=(const PageCanvas&) = delete;

    // Nothing went wrong with the surface so far.
    bool ok() const;
    // The size in device units.
    int width() const;
    int height() const;

    // One line of black text, its left edge at x and its baseline at y.
    void text(int x, int y, std::string_view utf8, const PageFont& font);
    // The advance width of the text in whole device units.
    int text_width(std::string_view utf8, const PageFont& font);
    // A black line `width` units wide (at least 1). Horizontal and vertical
    // lines cover whole units: from the start up to the end, end excluded,
    // `width` units across centred on the line.
    void line(int x1, int y1, int x2, int y2, int width);
    // Fills left, top up to right, bottom (excluded) with grey 0 (black) to 255 (white).
    void fill_rect(int l, int t, int r, int b, int grey);
    // The picture scaled into the box with smooth filtering.
    void image(const Picture& pic, int x, int y, int w, int h);
    // The same; a recorded page keeps the picture shared rather than a copy.
    void image(std::shared_ptr<const Picture> pic, int x, int y, int w, int h);

    // ---- bitmaps ----
    // The colour of a pixel as 0x00BBGGRR; colour_none outside or on a document.
    Colour pixel(int x, int y) const;
    // The page as a JPEG file; empty when it cannot be encoded.
    std::string jpeg(int quality) const;
    // The page as an opaque picture (a recording's made now).
    Picture picture() const;

    // ---- recordings ----
    // The calls recorded so far, taken: what is drawn afterwards starts a new
    // record. Null on a bitmap or document.
    std::shared_ptr<const PageRecord> record();

    // ---- documents ----
    // Ends the current page; drawing goes on on a new blank one.
    void show_page();
    // Completes and closes the file; false when it could not be written.
    bool finish();

private:
    PageCanvas();
    struct Impl;
    std::unique_ptr<Impl> m;
};

}
