// The vector back-end: one operator line per drawing call, y flipped to PDF's
// bottom-up axis, widths from the published Helvetica metrics.
#include "print/pdf_page.h"

#include <charconv>

namespace {

// Advance widths of codes 32 to 126 in thousandths of the size (Adobe's
// Helvetica and Helvetica-Bold metrics under WinAnsiEncoding).
constexpr short kHelvetica[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,  556,
    556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667, 611, 778,
    722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278,
    278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};
constexpr short kHelveticaBold[95] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667, 611, 778,
    722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333,
    278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};

}

std::string pdf_number(double v)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    if (res.ec != std::errc())
        return "0.00";
    return std::string(buf, res.ptr);
}

std::string to_pdf_text(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        if (b == 0xE2 && s.size() - i >= 3 && static_cast<unsigned char>(s[i + 1]) == 0x82 &&
            static_cast<unsigned char>(s[i + 2]) == 0xB9) {
            out += "Rs.";
            i += 3;
            continue;
        }
        size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        out += '?';
        i += std::min(len, s.size() - i);
    }
    return out;
}

PdfPage::PdfPage()
{
    width = 595;
    height = 842;
    fixed_size = false;
}

void PdfPage::begin_page() { current.clear(); }

void PdfPage::end_page() { pages.push_back(current); }

void PdfPage::text(double x, double y, const std::string& text, bool bold, double size, bool italic)
{
    std::string escaped;
    for (char c : to_pdf_text(text)) {
        if (c == '(' || c == ')' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    const char* font = bold ? (italic ? "F4" : "F2") : (italic ? "F3" : "F1");
    current += "BT /";
    current += font;
    current += " " + pdf_number(size) + " Tf " + pdf_number(x) + " " + pdf_number(height - y) + " Td (" + escaped +
               ") Tj ET\n";
}

void PdfPage::line(double x1, double y1, double x2, double y2, double w)
{
    current += pdf_number(w) + " w " + pdf_number(x1) + " " + pdf_number(height - y1) + " m " + pdf_number(x2) + " " +
               pdf_number(height - y2) + " l S\n";
}

void PdfPage::fill_rect(double x, double y, double w, double h, int grey)
{
    current += pdf_number(grey / 255.0) + " g " + pdf_number(x) + " " + pdf_number(height - y - h) + " " +
               pdf_number(w) + " " + pdf_number(h) + " re f 0 g\n";
}

double PdfPage::text_width(const std::string& text, bool bold, double size)
{
    const short* widths = bold ? kHelveticaBold : kHelvetica;
    long total = 0;
    for (char c : to_pdf_text(text)) {
        auto b = static_cast<unsigned char>(c);
        total += (b >= 32 && b <= 126) ? widths[b - 32] : 556;
    }
    return double(total) * size / 1000.0;
}

void PdfPage::image(double, double, double, double, const std::string&) {}
