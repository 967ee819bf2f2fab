// The two kinds of PDF file. Both are written as a list of object bodies,
// object n being the n-th body, then a cross-reference table of their byte
// offsets and the trailer. Everything is ASCII except the JPEG data and the
// raster header's binary comment line.
#include "print/pdf_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "print/output.h"
#include "print/printing.h"

namespace {

// Object n's text in the file.
std::string numbered(size_t n, const std::string& body) { return std::to_string(n) + " 0 obj\n" + body + "\nendobj\n"; }

// The cross-reference table of objects at these offsets, at byte `xref`, and the trailer.
std::string xref_and_trailer(const std::vector<size_t>& offsets, size_t xref)
{
    std::string out = "xref\n0 " + std::to_string(offsets.size() + 1) + "\n";
    out += "0000000000 65535 f \n";
    for (size_t off : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// The header, the objects with their offsets, the cross-reference table and the trailer.
std::string assemble(const std::string& header, const std::vector<std::string>& objects)
{
    std::string out = header;
    std::vector<size_t> offsets;
    for (size_t k = 0; k < objects.size(); ++k) {
        offsets.push_back(out.size());
        out += numbered(k + 1, objects[k]);
    }
    out += xref_and_trailer(offsets, out.size());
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
const char* const kRasterHeader = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

// The raster file's page n (from 0) of that width and height in points: its picture, its
// contents and the page, objects 3 + 3n to 5 + 3n.
std::vector<std::string> raster_page_objects(const JpegPage& jp, size_t n, double width, double height)
{
    const std::string w = pdf_number(width), h = pdf_number(height);
    const std::string content = "q " + w + " 0 0 " + h + " 0 0 cm /Im1 Do Q\n";
    const size_t picture = 3 + 3 * n;
    return {stream("/Type /XObject /Subtype /Image /Width " + std::to_string(jp.pixel_width) + " /Height " +
                       std::to_string(jp.pixel_height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode ",
                   jp.bytes) +
                "\nendstream",
            stream("", content) + "endstream",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h + "] /Resources << /XObject << /Im1 " +
                std::to_string(picture) + " 0 R >> >> /Contents " + std::to_string(picture + 1) + " 0 R >>"};
}

std::vector<size_t> raster_kids(size_t pages)
{
    std::vector<size_t> kids;
    for (size_t i = 0; i < pages; ++i)
        kids.push_back(5 + 3 * i);
    return kids;
}

// Raster pages written out as each ends: their objects go to the pages file, their
// offsets counted from its start, and the page's picture is let go.
class RasterStream : public RasterPdf {
public:
    RasterStream(PartFile& out, Slices* slices) : m_out(out), m_slices(slices) {}

    void end_page() override
    {
        RasterPdf::end_page();
        if (ok)
            for (const std::string& body : raster_page_objects(jpeg_pages.back(), written, width, height)) {
                const std::string text = numbered(3 + offsets.size(), body);
                offsets.push_back(size);
                size += text.size();
                m_out.put(text);
            }
        jpeg_pages.clear();
        ++written;
        if (m_slices)
            m_slices->page_ended();
    }

    std::vector<size_t> offsets;  // of objects 3 on, in the pages file
    size_t size = 0;              // of the pages file
    size_t written = 0;           // pages ended

private:
    PartFile& m_out;
    Slices* m_slices;
};

// The pages file's bytes appended to the file, a piece at a time.
void copy_into(PartFile& to, const std::string& from, Slices* slices)
{
    std::ifstream in(from, std::ios::binary);
    std::string piece(size_t(1) << 20, '\0');
    for (size_t n = 1; in; ++n) {
        in.read(piece.data(), std::streamsize(piece.size()));
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        to.put(got == std::streamsize(piece.size()) ? piece : piece.substr(0, size_t(got)));
        if (slices) {
            // The file goes to the disk as it grows: its sync at the end would hold a slice.
            if (n % 8 == 0)
                to.sync();
            slices->pause_point();
        }
    }
    if (in.bad())
        throw std::runtime_error("Cannot write " + to.path() + " (is it open in another program?)");
}

// The bytes make_pdf gives, into the file a page at a time: the raster pages' objects into
// a pages file beside it as they end, then the header and page tree, those pages and the
// table. When no page could be made that way, the vector file as make_pdf writes it.
void write_pdf(PartFile& file, const Layout& layout, Slices* slices)
{
    {
        PartFile pages(file.path() + ".pages");
        RasterStream raster(pages, slices);
        layout(raster);
        if (raster.ok && raster.written > 0) {
            const std::string head =
                kRasterHeader + numbered(1, kCatalog) + numbered(2, page_tree(raster_kids(raster.written)));
            std::vector<size_t> offsets = {std::strlen(kRasterHeader), std::strlen(kRasterHeader) + numbered(1, kCatalog).size()};
            for (size_t off : raster.offsets)
                offsets.push_back(head.size() + off);
            file.put(head);
            copy_into(file, pages.temp(), slices);
            file.put(xref_and_trailer(offsets, head.size() + raster.size));
            return;
        }
    }
    PausingPage<PdfPage> vector(slices);
    layout(vector);
    std::string out;
    write_vector_pdf(out, vector);
    file.put(out);
}

}

std::string write_raster_pdf(const RasterPdf& page)
{
    std::vector<std::string> objects = {kCatalog, page_tree(raster_kids(page.jpeg_pages.size()))};
    for (size_t i = 0; i < page.jpeg_pages.size(); ++i)
        for (std::string& o : raster_page_objects(page.jpeg_pages[i], i, page.width, page.height))
            objects.push_back(std::move(o));
    return assemble(kRasterHeader, objects);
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

std::string preview_pdf_path(const std::string& exports_dir, const std::string& title)
{
    std::string path = exports_dir;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + safe_file_name(title) + "-" + file_time_stamp() + ".pdf";
}

std::string save_preview_pdf(const std::string& exports_dir, const std::string& title, const Layout& layout)
{
    return write_pdf_file(preview_pdf_path(exports_dir, title), layout);
}

std::string write_pdf_file(const std::string& path, const Layout& layout)
{
    PartFile file(path);
    write_pdf(file, layout, nullptr);
    return file.commit_new();
}

PdfFileWork::PdfFileWork(std::string path, Layout layout) : m_path(std::move(path)), m_layout(std::move(layout))
{
    m_slices = std::make_unique<Slices>([this] {
        PartFile file(m_path);
        write_pdf(file, m_layout, m_slices.get());
        m_saved = file.commit_new();
    }, kPagesAtOnce);
}

PdfFileWork::~PdfFileWork()
{
    // The layout unwinds and the files it was writing are removed.
    m_slices->stop();
}

void PdfFileWork::run_for(std::chrono::milliseconds budget) { m_slices->run_for(budget); }

bool PdfFileWork::finished() const { return m_slices->finished(); }

int PdfFileWork::pages() const { return m_slices->pages(); }
