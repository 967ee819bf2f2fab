// PDF files made to push the reader's memory, each within the file limit: text
// shown glyph by glyph or in one huge string, fonts of huge or long-texted maps,
// pages whose content, images or strings run to hundreds of megabytes, object
// streams of many objects, wide page trees and long chains of updates; one
// string, name or word as large as the bound on what is held, objects read in
// passing of huge lists or texts, forms drawn inside each other, and a file
// that comes close to every bound at once.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/import/pdf_maker.h"
#include "tests/import/zlib_data.h"

namespace hostile {

using pdftest::make_pdf;
using pdftest::stream_body;

inline const std::string helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

inline std::string flate_body(const std::string& data)
{
    return stream_body(pdftest::deflate(data, true, 1), "/Filter /FlateDecode");
}

// Ends a file of objects 1, 2, ... written at the offsets: its cross-reference
// table and a trailer naming object 1 as the catalog.
inline void end_pdf(std::string& out, const std::vector<std::size_t>& offsets)
{
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (std::size_t at : offsets) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
}

// One page of font F1 whose contents are the given stream objects' bodies.
inline std::string page_of(const std::vector<std::string>& contents, const std::string& font = helvetica,
                           const std::string& resources_extra = "", std::map<int, std::string> more = {})
{
    std::string refs;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        more[10 + static_cast<int>(i)] = contents[i];
        refs += std::to_string(10 + i) + " 0 R ";
    }
    more[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    more[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    more[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> " +
              resources_extra + " >> /Contents [" + refs + "] >>";
    more[5] = font;
    return make_pdf(more);
}

// Millions of one-glyph shows, each its own piece of text.
inline std::string glyph_by_glyph()
{
    std::string c = "BT /F1 10 Tf 72 700 Td ";
    for (int i = 0; i < 5'000'000; ++i) c += "(a)Tj ";
    return page_of({flate_body(c + "ET")});
}

// One string of 10 million codes shown at once.
inline std::string one_huge_string()
{
    return page_of({flate_body("BT /F1 10 Tf 72 700 Td (" + std::string(10'000'000, 'a') + ") Tj ET")});
}

// A TJ array of a million strings.
inline std::string huge_tj_array()
{
    std::string c = "BT /F1 10 Tf 72 700 Td [";
    for (int i = 0; i < 1'000'000; ++i) c += "(a)-1 ";
    return page_of({flate_body(c + "] TJ ET")});
}

// The ToUnicode map and W array of a composite font: ranges of 65,536 codes,
// each code standing for units UTF-16 units and 600 wide.
inline std::pair<std::string, std::string> composite_maps(int ranges, int units)
{
    std::string dst(static_cast<std::size_t>(units) * 4, '0');
    for (int i = 0; i < units; ++i) dst.replace(static_cast<std::size_t>(i) * 4, 4, "4E00");
    std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                       "1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange\n" +
                       std::to_string(ranges) + " beginbfrange\n";
    std::string widths;
    char lo[64];
    for (int r = 0; r < ranges; ++r) {
        std::snprintf(lo, sizeof lo, "<%04X0000> <%04XFFFF> ", r, r);
        cmap += std::string(lo) + "<" + dst + ">\n";
        widths += std::to_string(r * 65536) + " " + std::to_string(r * 65536 + 65535) + " 600 ";
    }
    cmap += "endbfrange endcmap end end\n";
    return {cmap, widths};
}

// ranges x 65,536 codes a font, fonts fonts all used on one page, or one font
// used on each of pages pages.
inline std::string fonts_of_big_maps(int fonts, int pages, int ranges, int units)
{
    std::map<int, std::string> objs;
    objs[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    std::string font_refs, show = "BT ";
    for (int f = 0; f < fonts; ++f) {
        const auto [cmap, widths] = composite_maps(ranges, units);
        const int base = 1000 + 3 * f;
        objs[base] = "<< /Type /Font /Subtype /Type0 /BaseFont /Big /Encoding /Identity-H /DescendantFonts [" +
                     std::to_string(base + 1) + " 0 R] /ToUnicode " + std::to_string(base + 2) + " 0 R >>";
        objs[base + 1] = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Big /W [" + widths + "] >>";
        objs[base + 2] = flate_body(cmap);
        font_refs += "/F" + std::to_string(f) + " " + std::to_string(base) + " 0 R ";
        show += "/F" + std::to_string(f) + " 10 Tf 72 700 Td <00410042> Tj ";
    }
    objs[3] = flate_body(show + "ET");
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        objs[100000 + p] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << " + font_refs +
                           ">> >> /Contents 3 0 R >>";
        kids += std::to_string(100000 + p) + " 0 R ";
    }
    objs[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    return make_pdf(objs);
}

// 100,000 shows of eight glyphs in a font whose 256 codes each stand for units
// characters.
inline std::string long_texted_glyphs(int units)
{
    std::string dst;
    for (int i = 0; i < units; ++i) dst += "4E00";
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                             "1 begincodespacerange <00> <FF> endcodespacerange\n"
                             "1 beginbfrange <00> <FF> <" + dst + "> endbfrange endcmap end end\n";
    std::string c = "BT /F1 10 Tf 72 700 Td ";
    for (int i = 0; i < 100'000; ++i) c += "(abcdefgh)Tj ";
    return page_of({flate_body(c + "ET")}, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>", "",
                   {{6, flate_body(cmap)}});
}

// A page whose contents are n streams, each inflating to nearly 32 MB.
inline std::string contents_of_big_streams(int n)
{
    const std::string blank = stream_body(pdftest::deflate_zeros((std::size_t(32) << 20) - 64), "/Filter /FlateDecode");
    std::vector<std::string> parts(static_cast<std::size_t>(n), blank);
    parts.push_back(stream_body("BT /F1 10 Tf 72 700 Td (Hello) Tj ET"));
    return page_of(parts);
}

// n pages, each drawing an image of mb megabytes stored raw, or holding a
// string of that many megabytes in its dictionary.
inline std::string pages_of_big_parts(int n, int mb, bool images)
{
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    auto object = [&](const std::string& head, const std::string& big, const std::string& tail) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + head;
        out += big;
        out += tail + "\nendobj\n";
    };
    const std::string blob(static_cast<std::size_t>(mb) << 20, 'x');
    object("<< /Type /Catalog /Pages 2 0 R >>", "", "");
    std::string kids;
    for (int i = 0; i < n; ++i) kids += std::to_string(5 + 2 * i) + " 0 R ";
    object("<< /Type /Pages /Count " + std::to_string(n) + " /Kids [" + kids + "] >>", "", "");
    object(helvetica, "", "");
    object(stream_body("BT /F1 10 Tf 72 700 Td (Hello) Tj q /Im1 Do Q ET"), "", "");
    for (int i = 0; i < n; ++i) {
        const std::string next = std::to_string(6 + 2 * i);
        if (images) {
            object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> "
                   "/XObject << /Im1 " + next + " 0 R >> >> /Contents 4 0 R >>", "", "");
            object("<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /Length " + std::to_string(blob.size()) +
                   " >>\nstream\n", blob, "\nendstream");
        } else {
            object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
                   "/Contents 4 0 R /Note (", blob, ") >>");
            object("null", "", "");
        }
    }
    end_pdf(out, offsets);
    return out;
}

// The page's resources stored in an object stream with n other objects, found
// through a cross-reference stream; the stream's list of object numbers and
// offsets begins with head.
inline std::string object_stream_of(int n, std::string head = "")
{
    std::string body;
    std::vector<std::string> objs;
    objs.push_back("<< /Font << /F1 5 0 R >> >>");   // object 6
    for (int i = 0; i < n; ++i) objs.push_back("<< /A [1 2 3] /B (text) >>");
    for (std::size_t i = 0; i < objs.size(); ++i) {
        head += std::to_string(6 + i) + " " + std::to_string(body.size()) + " ";
        body += objs[i] + "\n";
    }
    const int stm = 6 + static_cast<int>(objs.size());
    std::string out = "%PDF-1.7\n";
    std::map<int, std::size_t> at;
    auto object = [&](int num, const std::string& b) {
        at[num] = out.size();
        out += std::to_string(num) + " 0 obj\n" + b + "\nendobj\n";
    };
    object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources 6 0 R /Contents 4 0 R >>");
    object(4, stream_body("BT /F1 10 Tf 72 700 Td (Hello) Tj ET"));
    object(5, helvetica);
    object(stm, stream_body(pdftest::deflate(head + body, true, 1),
                            "/Type /ObjStm /Filter /FlateDecode /N " + std::to_string(objs.size()) + " /First " +
                                std::to_string(head.size())));
    const int size = stm + 2;
    std::string table;
    auto entry = [&](int type, std::uint32_t a, std::uint32_t b) {
        table += static_cast<char>(type);
        for (int s = 24; s >= 0; s -= 8) table += static_cast<char>((a >> s) & 0xFF);
        for (int s = 24; s >= 0; s -= 8) table += static_cast<char>((b >> s) & 0xFF);
    };
    for (int num = 0; num < size; ++num) {
        if (num == size - 1) entry(1, static_cast<std::uint32_t>(out.size()), 0);
        else if (at.count(num)) entry(1, static_cast<std::uint32_t>(at[num]), 0);
        else if (num >= 6 && num < stm) entry(2, static_cast<std::uint32_t>(stm), static_cast<std::uint32_t>(num - 6));
        else entry(0, 0, 0);
    }
    const std::size_t xref = out.size();
    object(size - 1, stream_body(table, "/Type /XRef /W [1 4 4] /Size " + std::to_string(size) + " /Root 1 0 R"));
    return out + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// A page tree of wide intermediate nodes whose leaves hold no page.
inline std::string wide_tree_of_no_pages(int width)
{
    std::map<int, std::string> objs;
    objs[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    std::string top;
    int next = 3;
    for (int i = 0; i < width; ++i) {
        const int node = next++;
        top += std::to_string(node) + " 0 R ";
        std::string kids;
        for (int j = 0; j < width; ++j) {
            objs[next] = "<< /Type /Pages /Kids [] /Count 0 >>";
            kids += std::to_string(next++) + " 0 R ";
        }
        objs[node] = "<< /Type /Pages /Kids [" + kids + "] /Count 0 >>";
    }
    objs[2] = "<< /Type /Pages /Kids [" + top + "] /Count 0 >>";
    return make_pdf(objs);
}

// A one-page file followed by n updates, each changing its content.
inline std::string updated_times(int n)
{
    std::string out = pdftest::one_page("BT /F1 10 Tf 72 700 Td (First) Tj ET");
    std::size_t prev = std::stoul(out.substr(out.rfind("startxref") + 10));
    for (int i = 0; i < n; ++i) {
        const std::size_t at = out.size();
        out += "4 0 obj\n" + stream_body("BT /F1 10 Tf 72 700 Td (Update " + std::to_string(i) + ") Tj ET") + "\nendobj\n";
        const std::size_t xref = out.size();
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
        out += "xref\n4 1\n" + std::string(line) + "trailer\n<< /Size 6 /Root 1 0 R /Prev " + std::to_string(prev) +
               " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        prev = xref;
    }
    return out;
}

// One page whose dictionary holds, after its own entries, entries written as
// head, then n bytes of fill, then tail; the root of the page tree gets the
// entries pages_extra, the trailer trailer_extra.
inline std::string page_holding(const std::string& head, std::size_t n, char fill, const std::string& tail,
                                const std::string& pages_extra = "", const std::string& trailer_extra = "")
{
    std::string out = "%PDF-1.7\n";
    out.reserve(n + 4096);
    std::vector<std::size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 " + pages_extra + " >>");
    offsets.push_back(out.size());
    out += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
           "/Contents 4 0 R " + head;
    out.append(n, fill);
    out += tail + " >>\nendobj\n";
    object(stream_body("BT /F1 10 Tf 72 700 Td (Hello) Tj ET"));
    object(helvetica);
    end_pdf(out, offsets);
    if (!trailer_extra.empty()) out.insert(out.rfind("/Root 1 0 R"), trailer_extra + " ");
    return out;
}

// A page whose dictionary holds twelve strings of 7.5 MiB and whose content
// decodes to 33 MB of text: each near its bound, all of them together past
// what may be held.
inline std::string near_every_bound()
{
    std::string strings;
    for (int i = 0; i < 12; ++i)
        strings += "/N" + std::to_string(i) + " (" + std::string(std::size_t(7864320), 'y') + ") ";
    const std::string unit = "BT /F1 10 Tf 72 700 Td (Hello) Tj ET\n";
    std::string content;
    content.reserve(33'000'000);
    while (content.size() + unit.size() <= 33'000'000) content += unit;
    return make_pdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
            "/Contents 4 0 R " + strings + ">>"},
        {4, flate_body(content)},
        {5, helvetica},
    });
}

// A page drawing a form that draws the next, n deep, each form's content
// decoding to nearly 32 MiB of blanks.
inline std::string forms_inside_each_other(int n)
{
    std::map<int, std::string> objs;
    std::string names;
    for (int i = 0; i < n; ++i) {
        const std::string tail = i + 1 < n ? " /Fm" + std::to_string(i + 1) + " Do" : " BT /F1 10 Tf 72 700 Td (Hello) Tj ET";
        std::string data((std::size_t(32) << 20) - 64, ' ');
        data += tail;
        objs[100 + i] = stream_body(pdftest::deflate(data, true, 1), "/Subtype /Form /Filter /FlateDecode");
        names += "/Fm" + std::to_string(i) + " " + std::to_string(100 + i) + " 0 R ";
    }
    return page_of({stream_body("/Fm0 Do")}, helvetica, "/XObject << " + names + ">>", objs);
}

}
