/*
 * Draws a Cairo surface scaled into a box, and copies a surface's pixels out into a Picture; the
 * two functions share no state.
 */
#include "platform/cairo_picture.h"

namespace plat {

void paint_scaled(cairo_t* cr, cairo_surface_t* src, int src_w, int src_h, int x, int y, int w, int h,
                  cairo_filter_t filter)
{
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, double(w) / src_w, double(h) / src_h);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    // Padding repeats the edge pixels without end, so the clip set above is what keeps the paint
    // inside the box.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

Picture picture_of_pixels(const unsigned char* data, int stride, int w, int h, bool rgb24)
{
    Picture pic;
    if (!data || w <= 0 || h <= 0)
        return pic;
    pic.w = w;
    pic.h = h;
    pic.px.resize(size_t(w) * size_t(h));
    // Cairo leaves the top byte of an RGB24 pixel undefined, so it is forced to 0xFF.
    const uint32_t opaque = rgb24 ? 0xFF000000u : 0;
    for (int y = 0; y < h; ++y) {
        auto row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        uint32_t* out = pic.px.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            out[x] = row[x] | opaque;
    }
    return pic;
}

}
