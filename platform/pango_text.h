// Text through Pango on a Cairo context, as the window's canvas and the print
// pages both draw it: one layout per context with the same font options, font
// descriptions by family, weight, style and pixel size, and text that is made
// valid UTF-8 before Pango sees it. For platform/ only.
#pragma once
#include <string_view>

#include <cairo.h>
#include <pango/pangocairo.h>

namespace plat {

// How glyphs are placed: hinted for pixels on a screen or bitmap; along the
// font's outlines for vector output (a printer's document), where hinting in
// the document's own units would round every advance to a whole point.
enum class TextMetrics { Hinted, Outline };

// A single-paragraph layout on cr. Hinted: grey antialiasing, slight hinting,
// hinted metrics. Outline: no hinting, unhinted metrics, unrounded positions.
PangoLayout* new_text_layout(cairo_t* cr, TextMetrics metrics = TextMetrics::Hinted);
// The caller frees it; weight 100-1000, px the absolute size in device pixels.
PangoFontDescription* new_font_description(std::string_view family, int weight, bool italic, int px);
// Puts the text into the layout; bytes that are not valid UTF-8 are replaced first.
void set_layout_text(PangoLayout* layout, std::string_view utf8);

}
