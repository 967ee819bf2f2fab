// The two kinds of PDF file. Both are written as a list of object bodies,
// object n being the n-th body, then a cross-reference table of their byte
// offsets and the trailer. Everything is ASCII except the JPEG data and the
// raster header's binary comment line.
#include "print/pdf_file.h"

#include <cstdio>
#include <vector>

#include "print/output.h"

namespace {

// The header, the objects with their offsets, the cross-reference table and the trailer.
std::string assemble(const std::string& header, const std::vector<std::string>& objects)
{
    std::string out = header;
    std::vector<size_t> offsets;
    for (size_t k = 0; k < objects.size(); ++k) {
        offsets.push_back(out.size());
        out += std::to_string(k + 1) + " 0 obj\n";
        out += objects[k];
        out += "\nendobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n";
    out += "0000000000 65535 f \n";
    for (size_t off : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::string page_tree(const std::vector<size_t>& page_objects)
{
    std::string kids;
    for (size_t n : page_objects)
        kids += std::to_string(n) + " 0 R ";
    return "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_objects.size()) + " >>";
}

std::string stream(const std::string& dict_head, const std::string& data)
{
    return "<< " + dict_head + "/Length " + std::to_string(data.size()) + " >>\nstream\n" + data;
}

const char* const kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";

}

std::string write_raster_pdf(const RasterPdf& page)
{
    const std::string w = pdf_number(page.width), h = pdf_number(page.height);
    const std::string content = "q " + w + " 0 0 " + h + " 0 0 cm /Im1 Do Q\n";
    std::vector<std::string> objects = {kCatalog, ""};
    std::vector<size_t> kids;
    for (size_t i = 0; i < page.jpeg_pages.size(); ++i) {
        const JpegPage& jp = page.jpeg_pages[i];
        size_t picture = 3 + 3 * i;
        objects.push_back(stream("/Type /XObject /Subtype /Image /Width " + std::to_string(jp.pixel_width) +
                                     " /Height " + std::to_string(jp.pixel_height) +
                                     " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode ",
                                 jp.bytes) +
                          "\nendstream");
        objects.push_back(stream("", content) + "endstream");
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
                          "] /Resources << /XObject << /Im1 " + std::to_string(picture) + " 0 R >> >> /Contents " +
                          std::to_string(picture + 1) + " 0 R >>");
        kids.push_back(picture + 2);
    }
    objects[1] = page_tree(kids);
    return assemble("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", objects);
}

void write_vector_pdf(std::string& out, const PdfPage& page)
{
    const std::string w = pdf_number(page.width), h = pdf_number(page.height);
    std::vector<std::string> objects = {kCatalog, ""};
    for (const char* face : {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"})
        objects.push_back(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + face +
                          " /Encoding /WinAnsiEncoding >>");
    std::vector<size_t> kids;
    for (size_t i = 0; i < page.pages.size(); ++i) {
        size_t contents = 7 + 2 * i;
        objects.push_back(stream("", page.pages[i]) + "endstream");
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
                          "] /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R >> >> /Contents " +
                          std::to_string(contents) + " 0 R >>");
        kids.push_back(contents + 1);
    }
    objects[1] = page_tree(kids);
    out = assemble("%PDF-1.4\n", objects);
}

std::string make_pdf(const Layout& layout)
{
    {
        RasterPdf raster;
        layout(raster);
        if (raster.ok && !raster.jpeg_pages.empty())
            return write_raster_pdf(raster);
    }
    PdfPage vector;
    layout(vector);
    std::string out;
    write_vector_pdf(out, vector);
    return out;
}

std::string save_preview_pdf(const std::string& exports_dir, const std::string& title, const Layout& layout)
{
    std::string path = exports_dir;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += safe_file_name(title) + "-" + file_time_stamp() + ".pdf";
    std::string bytes = make_pdf(layout);
    return write_new_file(path, bytes);
}
