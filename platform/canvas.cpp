// The canvas: a Cairo ARGB32 image surface with a Pango layout for text.
// Text is laid out with fixed font options (grey antialiasing, slight hinting,
// whole-pixel advances) so that widths do not depend on the desktop settings.
// The layout's context keeps the unscaled matrix it was made with: positions
// and widths are those of the plain font, and condensed text is that layout
// drawn under a horizontal scale.
#include "platform/canvas.h"

#include "platform/fonts.h"
#include "platform/cairo_picture.h"
#include "platform/memory.h"
#include "platform/pango_text.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

constexpr size_t kLargeBitmapBytes = size_t(2) << 20;

}

Picture picture_from_bgra(const unsigned char* bytes, int w, int h)
{
    Picture pic;
    if (!bytes || w <= 0 || h <= 0)
        return pic;
    pic.w = w;
    pic.h = h;
    pic.px.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < pic.px.size(); ++i) {
        const unsigned char* p = bytes + i * 4;
        uint32_t a = p[3];
        // Premultiplied colour never exceeds alpha; clamp damaged data.
        uint32_t r = std::min<uint32_t>(p[2], a), g = std::min<uint32_t>(p[1], a), b = std::min<uint32_t>(p[0], a);
        pic.px[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return pic;
}

struct Canvas::Impl {
    std::unique_ptr<LargeBlock> pixels;  // a large bitmap's own memory (the surface's)
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    PangoLayout* layout = nullptr;
    PangoFontDescription* desc = nullptr;
    Font desc_font;
    bool desc_valid = false;
    std::string laid_text; // the layout's text, while text_valid
    bool text_valid = false;
    int w = 0, h = 0;
    int depth = 0;   // saves not yet restored
    std::function<void(const TextDrawn&)> watch;

    // The device pixels of the user-space rectangle inside the current clip.
    bool device_rect(double x0, double y0, double x1, double y1, TextDrawn& out) const
    {
        double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
        cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
        x0 = std::max(x0, cx0);
        y0 = std::max(y0, cy0);
        x1 = std::min(x1, cx1);
        y1 = std::min(y1, cy1);
        if (x1 <= x0 || y1 <= y0)
            return false;
        cairo_user_to_device(cr, &x0, &y0);
        cairo_user_to_device(cr, &x1, &y1);
        out.l = std::max(0, int(std::floor(x0)));
        out.t = std::max(0, int(std::floor(y0)));
        out.r = std::min(w, int(std::ceil(x1)));
        out.b = std::min(h, int(std::ceil(y1)));
        return out.r > out.l && out.b > out.t;
    }

    ~Impl()
    {
        if (desc)
            pango_font_description_free(desc);
        if (layout)
            g_object_unref(layout);
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
    }

    void set_colour(Colour c, double alpha = 1.0)
    {
        cairo_set_source_rgba(cr, red_of(c) / 255.0, green_of(c) / 255.0, blue_of(c) / 255.0, alpha);
    }

    static double condense_of(const Font& f)
    {
        int p = std::clamp(f.condense_pct, 10, 400);
        return p / 100.0;
    }

    void set_font(const Font& f)
    {
        if (desc_valid && f.family == desc_font.family && f.px == desc_font.px && f.weight == desc_font.weight &&
            f.italic == desc_font.italic)
            return;
        if (desc)
            pango_font_description_free(desc);
        desc = new_font_description(f.family, f.weight, f.italic, f.px);
        pango_layout_set_font_description(layout, desc);
        desc_font = f;
        desc_valid = true;
    }

    // Puts one line of text into the layout, unbounded and without ellipsis. The layout
    // keeps its shaped text while the text and font stay the same: a text measured and then
    // drawn is shaped once.
    void set_text(std::string_view utf8, const Font& f)
    {
        const Font before = desc_font;
        const bool had_font = desc_valid;
        set_font(f);
        const bool same_font = had_font && before.family == desc_font.family && before.px == desc_font.px &&
                               before.weight == desc_font.weight && before.italic == desc_font.italic;
        if (!same_font || !text_valid || utf8 != laid_text) {
            set_layout_text(layout, utf8);
            laid_text.assign(utf8);
            text_valid = true;
        }
        // Unchanged settings leave the layout as it is.
        pango_layout_set_width(layout, -1);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    }

    // Logical width and height of the layout in Pango units.
    void extents(int& width, int& height)
    {
        PangoRectangle logical{};
        pango_layout_get_extents(layout, nullptr, &logical);
        width = logical.width;
        height = logical.height;
    }
};

Canvas::Canvas(int w, int h) : m(std::make_unique<Impl>())
{
    register_fonts();
    m->w = std::clamp(w, 0, 32767);
    m->h = std::clamp(h, 0, 32767);
    // A window's bitmap of some megabytes lies in large pages, so its first paint does
    // not fault in every 4 KB of it; smaller ones come from Cairo as usual.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, m->w);
    const size_t bytes = stride > 0 ? size_t(stride) * size_t(m->h) : 0;
    if (bytes >= kLargeBitmapBytes) {
        m->pixels = std::make_unique<LargeBlock>(bytes);
        if (m->pixels->data())
            m->surface =
                cairo_image_surface_create_for_data(m->pixels->data(), CAIRO_FORMAT_ARGB32, m->w, m->h, stride);
    }
    if (!m->surface)
        m->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m->w, m->h);
    m->cr = cairo_create(m->surface);
    m->layout = new_text_layout(m->cr);
}

Canvas::~Canvas() = default;

int Canvas::width() const { return m->w; }
int Canvas::height() const { return m->h; }

void Canvas::fill(int l, int t, int r, int b, Colour c)
{
    if (c == colour_none || r <= l || b <= t)
        return;
    cairo_save(m->cr);
    cairo_set_antialias(m->cr, CAIRO_ANTIALIAS_NONE);
    m->set_colour(c);
    cairo_rectangle(m->cr, l, t, r - l, b - t);
    cairo_fill(m->cr);
    cairo_restore(m->cr);
}

void Canvas::round_rect(int l, int t, int r, int b, int ellipse_w, int ellipse_h, Colour fill, Colour border)
{
    if (r <= l || b <= t || (fill == colour_none && border == colour_none))
        return;
    if (border == colour_none)
        border = fill;
    cairo_t* cr = m->cr;
    // The outline is a 1-pixel line centred half a pixel inside the rectangle.
    double x0 = l + 0.5, y0 = t + 0.5, x1 = r - 0.5, y1 = b - 0.5;
    double rx = std::min(std::max(ellipse_w, 0) / 2.0, (x1 - x0) / 2.0);
    double ry = std::min(std::max(ellipse_h, 0) / 2.0, (y1 - y0) / 2.0);
    cairo_save(cr);
    cairo_new_path(cr);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    } else {
        auto corner = [&](double cx, double cy, double a0, double a1) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, rx, ry);
            cairo_arc(cr, 0, 0, 1, a0, a1);
            cairo_restore(cr);
        };
        corner(x1 - rx, y0 + ry, -M_PI / 2, 0);
        corner(x1 - rx, y1 - ry, 0, M_PI / 2);
        corner(x0 + rx, y1 - ry, M_PI / 2, M_PI);
        corner(x0 + rx, y0 + ry, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    }
    if (fill != colour_none) {
        m->set_colour(fill);
        cairo_fill_preserve(cr);
    }
    m->set_colour(border);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Canvas::blend(int l, int t, int r, int b, Colour c, int alpha)
{
    if (c == colour_none || r <= l || b <= t || alpha <= 0)
        return;
    cairo_save(m->cr);
    cairo_set_antialias(m->cr, CAIRO_ANTIALIAS_NONE);
    m->set_colour(c, std::min(alpha, 255) / 255.0);
    cairo_rectangle(m->cr, l, t, r - l, b - t);
    cairo_fill(m->cr);
    cairo_restore(m->cr);
}

int Canvas::text_width(std::string_view utf8, const Font& font)
{
    if (utf8.empty())
        return 0;
    m->set_text(utf8, font);
    int w = 0, h = 0;
    m->extents(w, h);
    return int(std::lround(double(w) / PANGO_SCALE * Impl::condense_of(font)));
}

int Canvas::line_height(const Font& font)
{
    m->set_text("Ag", font);
    int w = 0, h = 0;
    m->extents(w, h);
    return (h + PANGO_SCALE - 1) / PANGO_SCALE;
}

void Canvas::text(int l, int t, int r, int b, std::string_view utf8, Colour c, const Font& font, Align align,
                  bool end_ellipsis)
{
    if (utf8.empty() || r <= l || b <= t || c == colour_none)
        return;
    double sx = Impl::condense_of(font);
    cairo_t* cr = m->cr;
    cairo_save(cr);
    cairo_rectangle(cr, l, t, r - l, b - t);
    cairo_clip(cr);

    // Laid out unscaled and drawn condensed: the box is 1/sx wider for the layout.
    m->set_text(utf8, font);
    int lw = 0, lh = 0;
    m->extents(lw, lh);
    // Only a text wider than its box is laid out again to end in an ellipsis.
    if (end_ellipsis && double(lw) * sx > double(r - l) * PANGO_SCALE) {
        pango_layout_set_width(m->layout, int(double(r - l) / sx * PANGO_SCALE));
        pango_layout_set_ellipsize(m->layout, PANGO_ELLIPSIZE_END);
        m->extents(lw, lh);
    }
    int tw = int(std::lround(double(lw) / PANGO_SCALE * sx));
    int th = (lh + PANGO_SCALE - 1) / PANGO_SCALE;
    int x = l;
    if (align == Align::Center)
        x = l + ((r - l) - tw) / 2;
    else if (align == Align::Right)
        x = r - tw;
    int y = t + ((b - t) - th) / 2;

    if (m->watch) {
        TextDrawn seen;
        if (m->device_rect(std::max(x, l), std::max(y, t), std::min(x + tw, r), std::min(y + th, b), seen)) {
            seen.c = c;
            seen.text = utf8;
            m->watch(seen);
        }
    }

    cairo_translate(cr, x, y);
    cairo_scale(cr, sx, 1.0);
    m->set_colour(c);
    pango_cairo_show_layout(cr, m->layout);
    cairo_restore(cr);
}

void Canvas::watch_text(std::function<void(const TextDrawn&)> watch) { m->watch = std::move(watch); }

void Canvas::image(const Picture& pic, int l, int t, int w, int h)
{
    if (pic.w <= 0 || pic.h <= 0 || w <= 0 || h <= 0 || pic.px.size() < size_t(pic.w) * size_t(pic.h))
        return;
    // Cairo only reads a source surface, so it may wrap the picture's pixels.
    cairo_surface_t* src = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pic.px.data())), CAIRO_FORMAT_ARGB32, pic.w, pic.h,
        pic.w * 4);
    paint_scaled(m->cr, src, pic.w, pic.h, l, t, w, h, CAIRO_FILTER_GOOD);
    cairo_surface_destroy(src);
}

void Canvas::translate(int dx, int dy) { cairo_translate(m->cr, dx, dy); }

void Canvas::push_clip(int l, int t, int r, int b)
{
    save();
    cairo_rectangle(m->cr, l, t, std::max(r - l, 0), std::max(b - t, 0));
    cairo_clip(m->cr);
}

void Canvas::pop_clip() { restore(); }

void Canvas::save()
{
    cairo_save(m->cr);
    ++m->depth;
}

void Canvas::restore()
{
    // An unmatched restore would put the Cairo context into a lasting error state.
    if (m->depth == 0)
        return;
    cairo_restore(m->cr);
    --m->depth;
}

const uint32_t* Canvas::pixels() const
{
    cairo_surface_flush(m->surface);
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(m->surface));
}

int Canvas::stride() const { return cairo_image_surface_get_stride(m->surface); }

Colour Canvas::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m->w || y >= m->h)
        return colour_none;
    const uint32_t* data = pixels();
    if (!data)
        return colour_none;
    uint32_t v = *reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(data) +
                                                    size_t(y) * size_t(stride()) + size_t(x) * 4);
    return rgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

bool Canvas::save_png(const std::string& path) const
{
    cairo_surface_flush(m->surface);
    return cairo_surface_write_to_png(m->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}
