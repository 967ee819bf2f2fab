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
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}
