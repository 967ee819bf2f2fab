// Device pages on plat::PageCanvas: the mapping from points to device units,
// the font cache, and the bitmap pages of PDF files and of the preview.
#include "print/device_page.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/picture_file.h"

namespace {

// Turns page coordinates in points into whole device units and passes the drawing on to the canvas
// in dc. The two bitmap pages start without a canvas: begin_page makes one from the current width
// and height and points dc at it, the drawing calls in between reach it, and end_page appends the
// result to a list and lets the canvas go. While dc is null the drawing calls do nothing and
// text_width answers 0. Fonts and measured widths belong to the page object, so they outlive a
// single page.
constexpr double kRasterDpi = 150.0;
constexpr double kShotDpi = 120.0;
constexpr int kJpegQuality = 88;

int trunc_int(double v) { return static_cast<int>(std::trunc(v)); }

}

int page_pixels(double points, double dpi) { return trunc_int(points / 72.0 * dpi + 0.5); }

GdiPage::GdiPage(plat::PageCanvas* device, double scale_x, double scale_y, int offset_x, int offset_y)
    : dc(device), sx(scale_x), sy(scale_y), ox(offset_x), oy(offset_y)
{
}

int GdiPage::map_x(double x) const { return trunc_int(x * sx) - ox; }
int GdiPage::map_y(double y) const { return trunc_int(y * sy) - oy; }

const plat::PageFont& GdiPage::font(double size, bool bold, bool italic)
{
    // The factor 4 leaves the two lowest bits for the styles: bold 8.5 gives 85 * 4 + 2 = 342.
    int key = trunc_int(size * 10) * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        plat::PageFont f;
        f.family = "Arial";
        // The pixel size follows the vertical scale alone: 12 points at 150 dpi is 25.
        f.px = trunc_int(size * sy + 0.5);
        f.bold = bold;
        f.italic = italic;
        it = fonts.emplace(key, f).first;
    }
    // The reference stays good while more fonts are added, since a std::map does not move its
    // elements.
    return it->second;
}

void GdiPage::begin_page() {}

void GdiPage::end_page()
{
    if (dc)
        dc->show_page();
    ++pages_ended;
}

void GdiPage::text(double x, double y, const std::string& text, bool bold, double size, bool italic)
{
    if (dc)
        dc->text(map_x(x), map_y(y), text, font(size, bold, italic));
}

double GdiPage::text_width(const std::string& text, bool bold, double size)
{
    if (!dc)
        return 0;
    // A report measures the same dates, names and types line after line: each is measured
    // once per font. The list starts afresh once it has grown long.
    constexpr size_t kWidthsKept = 20000;
    // Numbered as in font(), less the italic bit, because widths are measured with the upright
    // font.
    const int key = trunc_int(size * 10) * 4 + (bold ? 2 : 0);
    // The font's key in its bytes, then the text: made in a buffer kept for it.
    width_key.assign(reinterpret_cast<const char*>(&key), sizeof key);
    // The key takes a fixed number of bytes in front, so two different pairs of font and text
    // cannot make the same string.
    width_key.append(text);
    auto it = widths.find(width_key);
    if (it != widths.end())
        return it->second / sx;
    // The cache holds device units; dividing by sx on the way out gives points, the unit callers
    // lay out in.
    const int w = dc->text_width(text, font(size, bold, false));
    if (widths.size() >= kWidthsKept)
        widths.clear();
    widths.emplace(width_key, w);
    return w / sx;
}

void GdiPage::line(double x1, double y1, double x2, double y2, double width)
{
    // A thin rule must not vanish: 0.4 points at 150 dpi truncates to 0 and is raised to 1.
    if (dc)
        dc->line(map_x(x1), map_y(y1), map_x(x2), map_y(y2), std::max(trunc_int(width * sx), 1));
}

void GdiPage::fill_rect(double x, double y, double w, double h, int grey)
{
    // The far corner is mapped rather than the size, so rectangles that touch in points share one
    // device edge.
    if (dc)
        dc->fill_rect(map_x(x), map_y(y), map_x(x + w), map_y(y + h), grey);
}

void GdiPage::image(double x, double y, double w, double h, const std::string& bytes)
{
    if (dc)
        draw_image_bytes(*dc, map_x(x), map_y(y), trunc_int(w * sx), trunc_int(h * sy), bytes);
}

// ---- RasterPdf ----

RasterPdf::RasterPdf() : GdiPage(nullptr, kRasterDpi / 72.0, kRasterDpi / 72.0, 0, 0)
{
    width = 595.28;
    height = 841.89;
    fixed_size = false;
}

void RasterPdf::begin_page()
{
    // The size is read here, so width and height must be set before the page begins.
    pixel_width = page_pixels(width, kRasterDpi);
    pixel_height = page_pixels(height, kRasterDpi);
    bitmap = plat::PageCanvas::bitmap(pixel_width, pixel_height);
    dc = bitmap.get();
}

void RasterPdf::end_page()
{
    JpegPage page;
    if (bitmap)
        page.bytes = bitmap->jpeg(kJpegQuality);
    page.pixel_width = pixel_width;
    page.pixel_height = pixel_height;
    // A page that failed to encode is still appended, with empty bytes, so the list keeps one
    // entry for each ended page.
    if (page.bytes.empty())
        ok = false;
    jpeg_pages.push_back(std::move(page));
    ++pages_ended;
    // dc only borrows the bitmap, so it is cleared before the bitmap is freed.
    dc = nullptr;
    bitmap.reset();
}

// ---- ShotPages ----

ShotPages::ShotPages() : GdiPage(nullptr, kShotDpi / 72.0, kShotDpi / 72.0, 0, 0)
{
    width = 595.28;
    height = 841.89;
    fixed_size = false;
}

void ShotPages::begin_page()
{
    pixel_width = page_pixels(width, kShotDpi);
    pixel_height = page_pixels(height, kShotDpi);
    bitmap = plat::PageCanvas::recording(pixel_width, pixel_height);
    dc = bitmap.get();
}

void ShotPages::end_page()
{
    PageShot shot;
    if (bitmap)
        shot.bitmap = bitmap->record();
    shot.pixel_width = pixel_width;
    shot.pixel_height = pixel_height;
    shots.push_back(std::move(shot));
    ++pages_ended;
    dc = nullptr;
    bitmap.reset();
}

// ---- pictures ----

namespace {

std::shared_ptr<const plat::Picture> decoded(const std::string& bytes)
{
    if (bytes.empty())
        return nullptr;
    // The size test also protects the divisions by width and height in draw_picture.
    std::optional<plat::Picture> pic = plat::decode_picture(bytes);
    if (!pic || pic->w <= 0 || pic->h <= 0)
        return nullptr;
    return std::make_shared<const plat::Picture>(std::move(*pic));
}

void draw_picture(plat::PageCanvas& dc, int x, int y, int w, int h, std::shared_ptr<const plat::Picture> pic)
{
    if (!pic)
        return;
    // The smaller ratio keeps the whole picture in the box: 200 x 100 in a box of 100 x 100 scales
    // by 0.5 to 100 x 50, and starts 25 units down.
    double scale = std::min(double(h) / pic->h, double(w) / pic->w);
    int dw = trunc_int(pic->w * scale), dh = trunc_int(pic->h * scale);
    dc.image(std::move(pic), x, y + (h - dh) / 2, dw, dh);
}

}

void draw_image_bytes(plat::PageCanvas& dc, int x, int y, int w, int h, const std::string& bytes)
{
    draw_picture(dc, x, y, w, h, decoded(bytes));
}

void ShotPages::image(double x, double y, double w, double h, const std::string& bytes)
{
    if (!dc)
        return;
    // A letterhead's logo on every page is decoded once and its picture shared by the pages.
    if (bytes != image_bytes) {
        // A picture that cannot be decoded is remembered too, as null, so the same bytes are not
        // tried again on the next page.
        image_bytes = bytes;
        image_picture = decoded(bytes);
    }
    draw_picture(*dc, map_x(x), map_y(y), trunc_int(w * sx), trunc_int(h * sy), image_picture);
}
