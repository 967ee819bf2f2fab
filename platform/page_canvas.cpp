// Printed pages on Cairo: an RGB24 image surface for bitmaps, a PDF surface
// scaled to device units for the printer. A recorded page keeps its drawing
// calls, measures its texts on a bitmap of one pixel and, asked for its pixels,
// makes them with the same calls on a bitmap of its size. Text is laid out by Pango with fixed
// font options, so a text measures the same on every machine and every page
// of a document: on bitmaps grey antialiasing, slight hinting and whole-pixel
// advances; on a document the font's own unhinted advances (hinting there
// would round each advance to a whole point and space letters unevenly).
// Lines along an axis and rectangles are filled without antialiasing, so they
// cover exactly the device units the mapping gives them.
#include "platform/page_canvas.h"

#include "platform/fonts.h"
#include "platform/picture_file.h"
#include "platform/cairo_picture.h"
#include "platform/pango_text.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace plat {

// The calls drawn on a recorded page, packed: an op byte, then its numbers as
// 4-byte integers and a text's bytes. Fonts and pictures are kept aside and
// named by their place.
struct PageRecord::Impl {
    enum Op : unsigned char { Text, Line, Fill, Image };
    std::string ops;
    std::vector<PageFont> fonts;
    std::vector<std::shared_ptr<const Picture>> pictures;

    void put(int v) { ops.append(reinterpret_cast<const char*>(&v), sizeof v); }
    static int take(const std::string& s, size_t& at)
    {
        int v = 0;
        std::memcpy(&v, s.data() + at, sizeof v);
        at += sizeof v;
        return v;
    }

    int font_index(const PageFont& f)
    {
        for (size_t i = fonts.size(); i-- > 0;) {
            const PageFont& k = fonts[i];
            if (k.px == f.px && k.bold == f.bold && k.italic == f.italic && k.family == f.family)
                return int(i);
        }
        fonts.push_back(f);
        return int(fonts.size() - 1);
    }

    void replay(PageCanvas& c) const
    {
        size_t at = 0;
        while (at < ops.size()) {
            const auto op = Op(ops[at++]);
            int v[5];
            switch (op) {
            case Text: {
                v[0] = take(ops, at), v[1] = take(ops, at), v[2] = take(ops, at), v[3] = take(ops, at);
                c.text(v[0], v[1], std::string_view(ops.data() + at, size_t(v[3])), fonts[size_t(v[2])]);
                at += size_t(v[3]);
                break;
            }
            case Line:
                for (int& x : v)
                    x = take(ops, at);
                c.line(v[0], v[1], v[2], v[3], v[4]);
                break;
            case Fill:
                for (int& x : v)
                    x = take(ops, at);
                c.fill_rect(v[0], v[1], v[2], v[3], v[4]);
                break;
            case Image:
                for (int& x : v)
                    x = take(ops, at);
                c.image(*pictures[size_t(v[0])], v[1], v[2], v[3], v[4]);
                break;
            }
        }
    }
};

PageRecord::PageRecord() : m(std::make_unique<Impl>()) {}
PageRecord::~PageRecord() = default;

Picture PageRecord::picture() const
{
    if (w <= 0 || h <= 0)
        return {};
    std::unique_ptr<PageCanvas> page = PageCanvas::bitmap(w, h);
    m->replay(*page);
    if (!page->ok())
        return {};
    return page->picture();
}

bool PageRecord::same_calls(const PageRecord& other) const
{
    if (w != other.w || h != other.h || m->ops != other.m->ops || m->fonts.size() != other.m->fonts.size() ||
        m->pictures.size() != other.m->pictures.size())
        return false;
    for (size_t i = 0; i < m->fonts.size(); ++i) {
        const PageFont &a = m->fonts[i], &b = other.m->fonts[i];
        if (a.family != b.family || a.px != b.px || a.bold != b.bold || a.italic != b.italic)
            return false;
    }
    for (size_t i = 0; i < m->pictures.size(); ++i) {
        const Picture *a = m->pictures[i].get(), *b = other.m->pictures[i].get();
        if (a != b && (!a || !b || a->w != b->w || a->h != b->h || a->px != b->px))
            return false;
    }
    return true;
}

size_t PageRecord::bytes() const
{
    size_t n = sizeof(*this) + sizeof(Impl) + m->ops.capacity() + m->fonts.capacity() * sizeof(PageFont);
    for (const PageFont& f : m->fonts)
        n += f.family.capacity();
    return n + m->pictures.capacity() * sizeof(m->pictures[0]);
}

// Texts laid out and kept per page surface: a report's dates, names and types come again
// line after line, and each text is measured before it is drawn.
constexpr size_t kTextsKept = 4096;

struct PageCanvas::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::unique_ptr<TextLayouts> texts;
    int w = 0, h = 0;
    bool document = false;
    std::shared_ptr<PageRecord> record;  // a recorded page's calls
    bool finished = false;

    ~Impl()
    {
        texts.reset();
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
    }

    void start(cairo_surface_t* s, double scale, TextMetrics metrics)
    {
        surface = s;
        cr = cairo_create(surface);
        if (scale != 1.0)
            cairo_scale(cr, scale, scale);
        // The layouts take the context's matrix as it is now: text is laid out
        // in device units.
        PangoLayout* first = new_text_layout(cr, metrics);
        texts = std::make_unique<TextLayouts>(pango_layout_get_context(first), kTextsKept);
        g_object_unref(first);
    }

    PangoLayout* laid(std::string_view utf8, const PageFont& f)
    {
        return texts->layout(utf8, f.family, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, f.italic, f.px);
    }

    void fill_box(int l, int t, int r, int b, double grey)
    {
        if (r <= l || b <= t)
            return;
        cairo_save(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgb(cr, grey, grey, grey);
        cairo_rectangle(cr, l, t, r - l, b - t);
        cairo_fill(cr);
        cairo_restore(cr);
    }

    const unsigned char* data() const
    {
        if (document || record || !surface)
            return nullptr;
        cairo_surface_flush(surface);
        return cairo_image_surface_get_data(surface);
    }
};

PageCanvas::PageCanvas() : m(std::make_unique<Impl>()) {}

PageCanvas::~PageCanvas()
{
    if (m->document && !m->finished)
        finish();
}

std::unique_ptr<PageCanvas> PageCanvas::bitmap(int w, int h)
{
    register_fonts();
    std::unique_ptr<PageCanvas> c(new PageCanvas());
    c->m->w = std::clamp(w, 0, 32767);
    c->m->h = std::clamp(h, 0, 32767);
    c->m->start(cairo_image_surface_create(CAIRO_FORMAT_RGB24, c->m->w, c->m->h), 1.0, TextMetrics::Hinted);
    c->m->fill_box(0, 0, c->m->w, c->m->h, 1.0);
    return c;
}

std::unique_ptr<PageCanvas> PageCanvas::recording(int w, int h)
{
    register_fonts();
    std::unique_ptr<PageCanvas> c(new PageCanvas());
    c->m->w = std::clamp(w, 0, 32767);
    c->m->h = std::clamp(h, 0, 32767);
    // Texts are measured on a bitmap of one pixel, as a bitmap page measures them.
    c->m->start(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1), 1.0, TextMetrics::Hinted);
    c->m->record.reset(new PageRecord());
    c->m->record->w = c->m->w;
    c->m->record->h = c->m->h;
    return c;
}

std::unique_ptr<PageCanvas> PageCanvas::document(const std::string& path, double w_pt, double h_pt,
                                                 double units_per_inch)
{
    register_fonts();
    std::unique_ptr<PageCanvas> c(new PageCanvas());
    c->m->document = true;
    double upi = units_per_inch > 0 ? units_per_inch : 72.0;
    c->m->w = int(std::lround(w_pt / 72.0 * upi));
    c->m->h = int(std::lround(h_pt / 72.0 * upi));
    c->m->start(cairo_pdf_surface_create(path.c_str(), w_pt, h_pt), 72.0 / upi, TextMetrics::Outline);
    return c;
}

bool PageCanvas::ok() const
{
    return cairo_surface_status(m->surface) == CAIRO_STATUS_SUCCESS && cairo_status(m->cr) == CAIRO_STATUS_SUCCESS;
}

int PageCanvas::width() const { return m->w; }
int PageCanvas::height() const { return m->h; }

void PageCanvas::text(int x, int y, std::string_view utf8, const PageFont& font)
{
    if (utf8.empty())
        return;
    if (m->record) {
        PageRecord::Impl& r = *m->record->m;
        r.ops += char(PageRecord::Impl::Text);
        r.put(x), r.put(y), r.put(r.font_index(font)), r.put(int(utf8.size()));
        r.ops.append(utf8);
        return;
    }
    PangoLayoutLine* first = pango_layout_get_line_readonly(m->laid(utf8, font), 0);
    if (!first)
        return;
    cairo_save(m->cr);
    cairo_set_source_rgb(m->cr, 0, 0, 0);
    cairo_move_to(m->cr, x, y);
    pango_cairo_show_layout_line(m->cr, first);
    cairo_restore(m->cr);
}

int PageCanvas::text_width(std::string_view utf8, const PageFont& font)
{
    if (utf8.empty())
        return 0;
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(m->laid(utf8, font), nullptr, &logical);
    return logical.width;
}

void PageCanvas::line(int x1, int y1, int x2, int y2, int width)
{
    int w = std::max(width, 1);
    if (x1 == x2 && y1 == y2)
        return;
    if (m->record) {
        PageRecord::Impl& r = *m->record->m;
        r.ops += char(PageRecord::Impl::Line);
        r.put(x1), r.put(y1), r.put(x2), r.put(y2), r.put(w);
        return;
    }
    if (y1 == y2 || x1 == x2) {
        // A 1-unit line stops short of its end point; a wider one is capped
        // half its width beyond both ends, so frame corners close.
        bool across = y1 == y2;
        int a = across ? x1 : y1, b = across ? x2 : y2, at = across ? y1 : x1;
        int lo, hi;
        if (w == 1) {
            lo = a < b ? a : b + 1;
            hi = a < b ? b : a + 1;
        } else {
            lo = std::min(a, b) - w / 2;
            hi = std::max(a, b) - w / 2 + w;
        }
        int side = at - w / 2;
        if (across)
            m->fill_box(lo, side, hi, side + w, 0.0);
        else
            m->fill_box(side, lo, side + w, hi, 0.0);
        return;
    }
    cairo_save(m->cr);
    cairo_set_source_rgb(m->cr, 0, 0, 0);
    cairo_set_line_width(m->cr, w);
    cairo_set_line_cap(m->cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(m->cr, x1 + 0.5, y1 + 0.5);
    cairo_line_to(m->cr, x2 + 0.5, y2 + 0.5);
    cairo_stroke(m->cr);
    cairo_restore(m->cr);
}

void PageCanvas::fill_rect(int l, int t, int r, int b, int grey)
{
    if (m->record) {
        PageRecord::Impl& rec = *m->record->m;
        rec.ops += char(PageRecord::Impl::Fill);
        rec.put(l), rec.put(t), rec.put(r), rec.put(b), rec.put(grey);
        return;
    }
    m->fill_box(l, t, r, b, std::clamp(grey, 0, 255) / 255.0);
}

void PageCanvas::image(const Picture& pic, int x, int y, int w, int h)
{
    if (pic.w <= 0 || pic.h <= 0 || w <= 0 || h <= 0 || pic.px.size() < size_t(pic.w) * size_t(pic.h))
        return;
    if (m->record) {
        image(std::make_shared<const Picture>(pic), x, y, w, h);
        return;
    }
    // A surface of its own: a document keeps the source until it writes the page.
    cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pic.w, pic.h);
    unsigned char* dst = cairo_image_surface_get_data(src);
    if (!dst) {
        cairo_surface_destroy(src);
        return;
    }
    int dst_stride = cairo_image_surface_get_stride(src);
    for (int row = 0; row < pic.h; ++row)
        std::memcpy(dst + size_t(row) * size_t(dst_stride), pic.px.data() + size_t(row) * size_t(pic.w),
                    size_t(pic.w) * 4);
    cairo_surface_mark_dirty(src);
    paint_scaled(m->cr, src, pic.w, pic.h, x, y, w, h, CAIRO_FILTER_BEST);
    cairo_surface_destroy(src);
}

void PageCanvas::image(std::shared_ptr<const Picture> pic, int x, int y, int w, int h)
{
    if (!pic)
        return;
    if (!m->record) {
        image(*pic, x, y, w, h);
        return;
    }
    if (pic->w <= 0 || pic->h <= 0 || w <= 0 || h <= 0 || pic->px.size() < size_t(pic->w) * size_t(pic->h))
        return;
    PageRecord::Impl& r = *m->record->m;
    int at = -1;
    for (size_t i = 0; i < r.pictures.size(); ++i)
        if (r.pictures[i] == pic)
            at = int(i);
    if (at < 0) {
        r.pictures.push_back(std::move(pic));
        at = int(r.pictures.size() - 1);
    }
    r.ops += char(PageRecord::Impl::Image);
    r.put(at), r.put(x), r.put(y), r.put(w), r.put(h);
}

Colour PageCanvas::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m->w || y >= m->h)
        return colour_none;
    const unsigned char* data = m->data();
    if (!data)
        return colour_none;
    uint32_t v;
    std::memcpy(&v, data + size_t(y) * size_t(cairo_image_surface_get_stride(m->surface)) + size_t(x) * 4, 4);
    return rgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

std::string PageCanvas::jpeg(int quality) const
{
    const unsigned char* data = m->data();
    if (!data || !ok())
        return {};
    return encode_jpeg(reinterpret_cast<const uint32_t*>(data), m->w, m->h,
                       cairo_image_surface_get_stride(m->surface), quality);
}

Picture PageCanvas::picture() const
{
    if (m->record)
        return m->record->picture();
    const unsigned char* data = m->data();
    if (!data)
        return {};
    return picture_of_pixels(data, cairo_image_surface_get_stride(m->surface), m->w, m->h, true);
}

std::shared_ptr<const PageRecord> PageCanvas::record()
{
    if (!m->record)
        return nullptr;
    m->record->m->ops.shrink_to_fit();
    std::shared_ptr<const PageRecord> kept = std::move(m->record);
    // Drawing on goes to a fresh recording of the same page size.
    m->record.reset(new PageRecord());
    m->record->w = m->w;
    m->record->h = m->h;
    return kept;
}

void PageCanvas::show_page()
{
    if (m->document && !m->finished)
        cairo_show_page(m->cr);
}

bool PageCanvas::finish()
{
    if (!m->document)
        return false;
    if (!m->finished) {
        m->finished = true;
        cairo_surface_finish(m->surface);
    }
    return cairo_surface_status(m->surface) == CAIRO_STATUS_SUCCESS;
}

}
