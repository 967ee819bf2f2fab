// Painting a picture's surface into a box of a Cairo context, as the window's
// canvas and the print pages both do. For platform/ only.
#pragma once
#include <cairo.h>

namespace plat {

// Paints src (src_w x src_h) scaled into the box x, y, w, h, clipped to it, its
// edges padded rather than faded.
void paint_scaled(cairo_t* cr, cairo_surface_t* src, int src_w, int src_h, int x, int y, int w, int h,
                  cairo_filter_t filter);

}
