// Painter: scaling, fonts, boxes and text fitting over the platform canvas.
#include "app/painter.h"
#include "app/text_cuts.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

struct FontSpec {
    int size, weight;
    bool italic;
};

constexpr FontSpec kFonts[8] = {
    {14, 400, false}, {14, 600, false}, {12, 400, false}, {12, 600, false},
    {15, 600, false}, {14, 400, true},  {20, 600, false}, {30, 700, false},
};

// Where a text can be cut without splitting a character: at most `chars` code points.
size_t utf8_prefix(std::string_view s, size_t chars)
{
    size_t i = 0;
    for (size_t n = 0; i < s.size() && n < chars; ++n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

// Code points beyond which a text surely overflows a box box_px pixels wide.
size_t fit_chars(int box_px) { return size_t(std::max(box_px, 0)) + 32; }

// Code points of a text beyond which only an estimate of its width is taken.
constexpr size_t kMeasuredChars = 8192;

plat::Align to_align(char a)
{
    if (a == 'r') return plat::Align::Right;
    if (a == 'c') return plat::Align::Center;
    return plat::Align::Left;
}

}

Painter::Painter(plat::Canvas& c, double s, int off) : canvas(c), scale(s), offset_x(off) {}

plat::Font Painter::make_font(int size, int weight, bool italic) const
{
    plat::Font f;
    f.family = "Segoe UI";
    f.px = px(size);
    f.weight = weight;
    f.italic = italic;
    return f;
}

const plat::Font& Painter::font(int id)
{
    if (id < 0 || id > 7) id = 0;
    if (!m_fonts[id]) m_fonts[id] = make_font(kFonts[id].size, kFonts[id].weight, kFonts[id].italic);
    return *m_fonts[id];
}

plat::Font Painter::shrunk_font(int id, int percent)
{
    plat::Font f = font(id);
    f.condense_pct = std::clamp(percent, 1, 100);
    return f;
}

void Painter::fill(int x, int y, int w, int h, Colour c)
{
    canvas.fill(px(x), px(y), px(x + w), px(y + h), c);
}

void Painter::frame(int x, int y, int w, int h, Colour c)
{
    fill(x, y, w, 1, c);
    fill(x, y + h - 1, w, 1, c);
    fill(x, y, 1, h, c);
    fill(x + w - 1, y, 1, h, c);
}

void Painter::hline(int x1, int x2, int y, Colour c) { fill(x1, y, x2 - x1, 1, c); }

void Painter::vline(int x, int y1, int y2, Colour c) { fill(x, y1, 1, y2 - y1, c); }

void Painter::round_rect(int x, int y, int w, int h, int radius, Colour fill_c, Colour border)
{
    int e = static_cast<int>(2 * radius * scale + 0.5);
    canvas.round_rect(px(x), px(y), px(x + w), px(y + h), e, e, fill_c,
                      border == kNoBorder ? plat::colour_none : border);
}

int Painter::text_width(std::string_view utf8, int font_id)
{
    if (utf8.empty()) return 0;
    const size_t cut = utf8_prefix(utf8, kMeasuredChars);
    if (cut == utf8.size()) return static_cast<int>(canvas.text_width(utf8, font(font_id)) / scale + 0.5);
    // A very long text: its start measured, the rest taken in proportion (by bytes), so
    // the cost stays bounded and the answer far wider than any box.
    const double start = canvas.text_width(utf8.substr(0, cut), font(font_id));
    return static_cast<int>(start * (double(utf8.size()) / double(cut)) / scale + 0.5);
}

TextFit Painter::fit_text(std::string_view utf8, int font_id, int bw)
{
    TextFit fit;
    if (utf8_prefix(utf8, fit_chars(bw)) < utf8.size()) {
        fit.ellipsis = true;  // far longer than the box: cut, never condensed
        return fit;
    }
    int tw = canvas.text_width(utf8, font(font_id));
    if (tw <= bw) return fit;
    // Condense only when the box holds at least 70% of the text; wider texts keep
    // their font and are cut.
    if (bw >= 1 && 100LL * bw >= 70LL * tw) {
        int p = tw >= 2 ? std::max(static_cast<int>(100LL * bw / tw) / 3 * 3, 70) : (100 * bw) / 3 * 3;
        while (true) {
            int w = canvas.text_width(utf8, shrunk_font(font_id, p));
            fit.percent = p;
            if (w <= bw) return fit;
            if (p <= 70) break;
            p = std::max(p - 3, 70);
        }
        fit.ellipsis = true;
        return fit;
    }
    fit.ellipsis = true;
    return fit;
}

void Painter::text(int x, int y, int w, int h, std::string_view utf8, Colour c, int font_id, char align)
{
    if (utf8.empty() || w < 1) return;
    int l = px(x), t = px(y), r = px(x + w), b = px(y + h);
    // Only the start of a text can show (a cut text ends in an ellipsis whatever its
    // alignment), and no character that shows is narrower than a pixel: a text far
    // longer than its box is cut before it is measured or laid out, so painting a very
    // long text costs no more than painting a box full.
    std::string cut;
    const size_t keep = utf8_prefix(utf8, fit_chars(r - l));
    if (keep < utf8.size() && painter_cut_log()) painter_cut_log()->emplace_back(utf8);
    if (keep < utf8.size()) {
        cut.assign(utf8.substr(0, keep));
        cut += "\xE2\x80\xA6";
        utf8 = cut;
    }
    TextFit fit = fit_text(utf8, font_id, r - l);
    if (fit.ellipsis && painter_cut_log() && keep == utf8.size()) painter_cut_log()->emplace_back(utf8);
    if (painter_text_log())
        painter_text_log()->push_back(PaintedText{x, y, w, h, std::string(utf8), !cut.empty() || fit.ellipsis});
    plat::Font f = fit.percent < 100 ? shrunk_font(font_id, fit.percent) : font(font_id);
    canvas.text(l, t, r, b, utf8, c, f, to_align(align), true);
}

std::vector<std::string> wrap_lines(std::string_view utf8, int max_lines,
                                    const std::function<bool(const std::string&)>& fits)
{
    std::vector<std::string> lines;
    if (max_lines < 1) return lines;
    std::string line;
    size_t i = 0;
    while (i < utf8.size()) {
        size_t j = i;
        while (j < utf8.size() && utf8[j] != ' ' && utf8[j] != '\n') ++j;
        std::string_view word = utf8.substr(i, j - i);
        i = j + 1;
        if (word.empty()) continue;
        if (line.empty()) {
            line = word;
            continue;
        }
        std::string candidate = line + " " + std::string(word);
        if (!fits(candidate) && static_cast<int>(lines.size()) != max_lines - 1) {
            lines.push_back(std::move(line));
            line = word;
        } else {
            line = std::move(candidate);
        }
    }
    if (!line.empty() && static_cast<int>(lines.size()) < max_lines) lines.push_back(std::move(line));
    return lines;
}

int Painter::wrap_text(int x, int y, int w, int line_height, int max_lines, std::string_view utf8, Colour c,
                       int font_id)
{
    std::vector<std::string> lines =
        wrap_lines(utf8, max_lines, [&](const std::string& s) { return text_width(s, font_id) <= w; });
    for (size_t i = 0; i < lines.size(); ++i)
        text(x, y + line_height * static_cast<int>(i), w, line_height, lines[i], c, font_id, 'l');
    return static_cast<int>(lines.size());
}

void Painter::image(int x, int y, int w, int h, std::string_view name)
{
    const plat::Picture* pic = picture(name);
    if (!pic) return;
    if (w < 1) w = h * pic->w / std::max(pic->h, 1);
    canvas.image(*pic, px(x), px(y), px(w), px(h));
}

void Painter::dim(int left, int top, int right, int bottom)
{
    int l = px(left), t = px(top);
    canvas.blend(l, t, l + px(right - left), t + px(bottom - top), rgb(11, 18, 32), 110);
}

Painter::~Painter() { pop_clip_to(0); }

void Painter::push_clip(const Rect& r)
{
    canvas.push_clip(px(r.left), px(r.top), px(r.right), px(r.bottom));
    ++m_clips;
}

void Painter::pop_clip()
{
    if (m_clips == 0) return;
    canvas.pop_clip();
    --m_clips;
}

void Painter::pop_clip_to(int depth)
{
    while (m_clips > depth) pop_clip();
}

std::vector<std::string>*& painter_cut_log()
{
    static std::vector<std::string>* log = nullptr;
    return log;
}

std::vector<PaintedText>*& painter_text_log()
{
    static std::vector<PaintedText>* log = nullptr;
    return log;
}
