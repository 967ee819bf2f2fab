// Text through Pango on a Cairo context, as the window's canvas and the print
// pages both draw it: layouts of a context with the same font options, font
// descriptions by family, weight, style and pixel size, and text that is made
// valid UTF-8 before Pango sees it. For platform/ only.
#pragma once
#include <cstddef>
#include <memory>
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

// Texts laid out once and kept for drawing and measuring again: a text measured and then
// drawn, or met again (a report's dates, names and types, line after line), is itemized and
// shaped once. Each layout is made on one context, as a layout of that context given the
// same font and text would be, so what it measures and draws is the same. At most
// `capacity` layouts are kept; the one least recently asked for makes room.
class TextLayouts {
public:
    TextLayouts(PangoContext* context, size_t capacity);
    ~TextLayouts();
    TextLayouts(const TextLayouts&) = delete;
    TextLayouts& operator=(const TextLayouts&) = delete;

    // The layout of the text in the font (as new_font_description takes it); it stays
    // valid until the next call.
    PangoLayout* layout(std::string_view utf8, std::string_view family, int weight, bool italic, int px);
    size_t size() const;
    size_t capacity() const { return m_capacity; }

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    size_t m_capacity;
};

}
