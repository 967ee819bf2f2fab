// Painting a picture's surface into a box of a Cairo context, as the window's
// canvas and the print pages both do, and a surface's pixels as a picture. For
// platform/ only.
#pragma once
#include <cairo.h>

#include "platform/canvas.h"

namespace plat {

// Paints src (src_w x src_h) scaled into the box x, y, w, h, clipped to it, its
// edges padded rather than faded.
void paint_scaled(cairo_t* cr, cairo_surface_t* src, int src_w, int src_h, int x, int y, int w, int h,
                  cairo_filter_t filter);

// The picture of an image surface's pixels (w x h, rows `stride` bytes apart): ARGB32 as
// they are, RGB24 made opaque. Empty without pixels.
Picture picture_of_pixels(const unsigned char* data, int stride, int w, int h, bool rgb24);

}
