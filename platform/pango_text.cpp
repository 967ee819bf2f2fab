/*
 * Builds Pango layouts with fixed font options and keeps laid-out texts for reuse. new_text_layout
 * puts the options on its layout's context, and a TextLayouts given that context makes further
 * layouts from it. layout() packs font and text into a key and looks it up; on a miss it fills a
 * new or recycled layout through desc_of and set_layout_text. The list, ordered by last use, and
 * the map of views into its keys have to change together: a key may change only while the map has
 * no entry for it.
 */
#include "platform/pango_text.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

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
    // The options went onto the context after the layout was made, so the layout has to be told to
    // drop what it worked out under the old ones.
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
    // Pango counts 1024 units to a device unit, so 12 px becomes 12288; zero or a negative px is
    // taken as 1.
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
    // The repaired copy can differ in length from the input, so Pango reads it up to its
    // terminating nul (-1).
    pango_layout_set_text(layout, fixed, -1);
    g_free(fixed);
}

struct TextLayouts::Impl {
    PangoContext* context = nullptr;
    struct Entry {
        std::string key;
        PangoLayout* layout = nullptr;
    };
    std::list<Entry> order; // the most recently asked for first
    // The views point into Entry::key. List nodes stay where they are when spliced, so views and
    // iterators outlive any reordering.
    std::unordered_map<std::string_view, std::list<Entry>::iterator> at; // keys seen in `order`
    std::string key; // the key being looked for
    struct Desc {
        std::string family;
        int weight = 0;
        bool italic = false;
        int px = 0;
        PangoFontDescription* desc = nullptr;
    };
    std::vector<Desc> descs;

    ~Impl()
    {
        for (Entry& e : order)
            g_object_unref(e.layout);
        for (Desc& d : descs)
            pango_font_description_free(d.desc);
        g_object_unref(context);
    }

    // Searches linearly and keeps what it makes until destruction. The returned pointer survives
    // growth of the vector, which moves only the Desc holding it.
    PangoFontDescription* desc_of(std::string_view family, int weight, bool italic, int px)
    {
        for (Desc& d : descs)
            if (d.px == px && d.weight == weight && d.italic == italic && d.family == family)
                return d.desc;
        descs.push_back({std::string(family), weight, italic, px, new_font_description(family, weight, italic, px)});
        return descs.back().desc;
    }

    // The font's numbers, its family and the text: no two fonts and texts give one key.
    void make_key(std::string_view utf8, std::string_view family, int weight, bool italic, int px)
    {
        const int head[3] = {px, weight, italic ? 1 : 0};
        key.assign(reinterpret_cast<const char*>(head), sizeof head);
        key.append(family);
        key += '\0';
        key.append(utf8);
    }
};

// A capacity of 0 becomes 1, because layout() recycles order.back() once the list is full and
// needs an entry there.
TextLayouts::TextLayouts(PangoContext* context, size_t capacity)
    : m(std::make_unique<Impl>()), m_capacity(std::max<size_t>(capacity, 1))
{
    // Takes a reference of its own, so the caller may release the layout the context came from, as
    // PageCanvas does.
    m->context = PANGO_CONTEXT(g_object_ref(context));
    m->at.reserve(m_capacity);
}

TextLayouts::~TextLayouts() = default;

size_t TextLayouts::size() const { return m->order.size(); }

PangoLayout* TextLayouts::layout(std::string_view utf8, std::string_view family, int weight, bool italic, int px)
{
    Impl& c = *m;
    c.make_key(utf8, family, weight, italic, px);
    if (const auto found = c.at.find(std::string_view(c.key)); found != c.at.end()) {
        c.order.splice(c.order.begin(), c.order, found->second);
        return found->second->layout;
    }
    if (c.order.size() < m_capacity) {
        PangoLayout* made = pango_layout_new(c.context);
        pango_layout_set_single_paragraph_mode(made, TRUE);
        c.order.push_front({std::string(), made});
    } else {
        // The least recently asked for gives up its place and its layout.
        c.at.erase(std::string_view(c.order.back().key));
        c.order.splice(c.order.begin(), c.order, std::prev(c.order.end()));
    }
    Impl::Entry& e = c.order.front();
    // The recycled entry left the map before this swap, since its view reads the characters
    // replaced here. The old key's buffer goes to c.key for the next lookup.
    e.key.swap(c.key);
    pango_layout_set_font_description(e.layout, c.desc_of(family, weight, italic, px));
    set_layout_text(e.layout, utf8);
    // The view has to be of e.key; c.key is overwritten by the next call.
    c.at.emplace(std::string_view(e.key), c.order.begin());
    return e.layout;
}

}
