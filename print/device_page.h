// The device pages: a Page drawn on a device surface (plat::PageCanvas) in
// device units, text in "Arial". GdiPage draws on a surface it is given (the
// printer's document); RasterPdf draws each page into a 150 dpi bitmap and
// keeps it as a JPEG file (the pages of every PDF file); ShotPages records each
// page's drawing calls for a 120 dpi bitmap and keeps the records (the
// preview), which are made into pixels only when shown.
//
// Mapping: a point (x, y) is the device unit (trunc(x * sx) - ox,
// trunc(y * sy) - oy); a length w is trunc(w * sx) across and trunc(h * sy)
// down. Fonts are kept per page object under trunc(size * 10) * 4 + bold * 2
// + italic, so sizes that agree to a tenth of a point share the font made
// for the first of them.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/canvas.h"
#include "platform/page_canvas.h"
#include "print/page.h"

class GdiPage : public Page {
public:
    // A page on dc (not owned; may be null between bitmap pages).
    GdiPage(plat::PageCanvas* dc, double sx, double sy, int ox, int oy);

    plat::PageCanvas* dc;
    double sx, sy;  // device units per point
    int ox, oy;     // device offsets subtracted from every mapped point
    std::map<int, plat::PageFont> fonts;
    // Widths in device units already measured, by font and text.
    std::unordered_map<std::string, int> widths;
    std::string width_key;  // the key being looked for
    int pages_ended = 0;

    void begin_page() override;
    void end_page() override;
    void text(double x, double y, const std::string& text, bool bold, double size, bool italic) override;
    void line(double x1, double y1, double x2, double y2, double width) override;
    void fill_rect(double x, double y, double w, double h, int grey) override;
    double text_width(const std::string& text, bool bold, double size) override;
    void image(double x, double y, double w, double h, const std::string& bytes) override;

    // The cached font of a size and style, made on first use.
    const plat::PageFont& font(double size, bool bold, bool italic);

protected:
    int map_x(double x) const;
    int map_y(double y) const;
};

// One page of a raster PDF: its JPEG file (empty when encoding failed) and size.
struct JpegPage {
    std::string bytes;
    int pixel_width = 0;
    int pixel_height = 0;
};

class RasterPdf : public GdiPage {
public:
    RasterPdf();

    std::unique_ptr<plat::PageCanvas> bitmap;  // the page being drawn; null between pages
    int pixel_width = 0, pixel_height = 0;
    std::vector<JpegPage> jpeg_pages;
    bool ok = true;  // false once a page failed to encode

    void begin_page() override;
    void end_page() override;
};

// One preview page: its drawing recorded, its 120 dpi picture made when shown.
struct PageShot {
    std::shared_ptr<const plat::PageRecord> bitmap;
    int pixel_width = 0;
    int pixel_height = 0;
};

class ShotPages : public GdiPage {
public:
    ShotPages();

    std::unique_ptr<plat::PageCanvas> bitmap;
    int pixel_width = 0, pixel_height = 0;
    std::vector<PageShot> shots;

    void begin_page() override;
    void end_page() override;
    void image(double x, double y, double w, double h, const std::string& bytes) override;

private:
    std::string image_bytes;  // the last picture drawn, and its decoded picture
    std::shared_ptr<const plat::Picture> image_picture;
};

// The pixel size of a page of `points` at `dpi`: trunc(points / 72 * dpi + 0.5).
int page_pixels(double points, double dpi);

// Draws an encoded picture (PNG or JPEG) into the box x, y, w, h (device
// units): scaled by min(h / height, w / width) and truncated, at the box's
// left edge, centred vertically. Empty, oversized, damaged or zero-sized
// pictures draw nothing.
void draw_image_bytes(plat::PageCanvas& dc, int x, int y, int w, int h, const std::string& bytes);
