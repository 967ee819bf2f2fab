#include "platform/pango_text.h"

#include <algorithm>
#include <string>

#include "platform/fonts.h"

namespace plat {

PangoLayout* new_text_layout(cairo_t* cr, TextMetrics metrics)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    if (metrics == TextMetrics::Hinted) {
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    } else {
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_context_set_round_glyph_positions(pango_layout_get_context(layout), FALSE);
    }
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    return layout;
}

PangoFontDescription* new_font_description(std::string_view family, int weight, bool italic, int px)
{
    PangoFontDescription* desc = pango_font_description_new();
    const std::string name = font_family(family);
    pango_font_description_set_family(desc, name.c_str());
    pango_font_description_set_weight(desc, PangoWeight(std::clamp(weight, 100, 1000)));
    pango_font_description_set_style(desc, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(desc, double(std::max(px, 1)) * PANGO_SCALE);
    return desc;
}

void set_layout_text(PangoLayout* layout, std::string_view utf8)
{
    const char* end = nullptr;
    if (g_utf8_validate(utf8.data(), gssize(utf8.size()), &end)) {
        pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
        return;
    }
    gchar* fixed = g_utf8_make_valid(utf8.data(), gssize(utf8.size()));
    pango_layout_set_text(layout, fixed, -1);
    g_free(fixed);
}

}
