// PDF files checked by the real tools: qpdf --check for structure, pdfimages
// for the JPEG pages, pdftotext for the vector text; and the exact bytes the
// object list, cross-reference table and trailer must have.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <stdexcept>

#include "platform/clock.h"
#include "print/pdf_file.h"
#include "tests/kit/tempdir.h"
#include "tests/print/print_kit.h"

namespace {

using printkit::count;
using printkit::object;
using printkit::object_offset;
using printkit::run;

// A layout of n pages, each with a heading, a rule and a band.
Layout pages(int n, double w = 0, double h = 0)
{
    // The values are captured by copy, because the layout runs after this function has returned,
    // and make_pdf may run it twice.
    return [=](Page& p) {
        // With no width given, the page keeps the size it came with; a given size is set before
        // the first page begins.
        if (w > 0) {
            p.width = w;
            p.height = h;
        }
        for (int i = 0; i < n; ++i) {
            p.begin_page();
            p.text(40, 60, "Page heading " + std::to_string(i + 1), true, 14, false);
            p.line(30, 70, 565, 70, 0.8);
            p.fill_rect(30, 80, 500, 14, 235);
            p.text(40, 120, "Total Rs. 1,500.00", false, 9, false);
            p.end_page();
        }
    };
}

// The pictures pdfimages lists, each as "width x height encoding".
std::vector<std::string> listed_images(const kit::TempDir& dir, const std::string& pdf)
{
    printkit::Run list = run({"pdfimages", "-list", printkit::save(dir, "images.pdf", pdf)});
    std::vector<std::string> out;
    std::istringstream lines(list.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string page, num, type, w, h, colour, comp, bpc, enc;
        // This drops the tool's two heading lines: the column titles have "type" as their third
        // word, and the dashed rule is too few fields to read.
        if (fields >> page >> num >> type >> w >> h >> colour >> comp >> bpc >> enc && type == "image")
            out.push_back(w + "x" + h + " " + colour + " " + enc);
    }
    return out;
}

void expect_qpdf_clean(const kit::TempDir& dir, const std::string& bytes)
{
    std::string path = printkit::save(dir, "check.pdf", bytes);
    printkit::Run r = run({"qpdf", "--check", path});
    // Both are asked for: qpdf also ends with a status other than 0 when it has only warnings.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("No syntax or stream encoding errors found"), std::string::npos) << r.out;
}

TEST(PdfFile, OneA4RasterPage)
{
    kit::TempDir dir;
    std::string pdf = make_pdf(pages(1));

    EXPECT_EQ(pdf.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // The header takes 15 bytes: 9 for the version line, then "%", four high bytes and a line end
    // that mark the file as binary.
    EXPECT_EQ(object_offset(pdf, 1), 15u);
    EXPECT_EQ(object(pdf, 1), "<< /Type /Catalog /Pages 2 0 R >>");
    EXPECT_EQ(object(pdf, 2), "<< /Type /Pages /Kids [5 0 R ] /Count 1 >>");
    std::string picture = object(pdf, 3);
    // Only the start is compared, as the length after it depends on the JPEG. The picture has 150
    // pixels to the inch: 595.28 / 72 * 150 gives 1240 and 841.89 / 72 * 150 gives 1754.
    EXPECT_EQ(picture.rfind("<< /Type /XObject /Subtype /Image /Width 1240 /Height 1754 /ColorSpace /DeviceRGB "
                            "/BitsPerComponent 8 /Filter /DCTDecode /Length ",
                            0),
              0u);
    // The 37 bytes are the 36 characters of the drawing line and its line end.
    EXPECT_EQ(object(pdf, 4), "<< /Length 37 >>\nstream\nq 595.28 0 0 841.89 0 0 cm /Im1 Do Q\nendstream");
    EXPECT_EQ(object(pdf, 5), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << /XObject "
                              "<< /Im1 3 0 R >> >> /Contents 4 0 R >>");
    EXPECT_EQ(object(pdf, 6), "");
    // An entry must be exactly 20 bytes long, hence the space before each line end. The count of 6
    // is the five objects and the free entry 0.
    EXPECT_NE(pdf.find("xref\n0 6\n0000000000 65535 f \n0000000015 00000 n \n"), std::string::npos);
    EXPECT_NE(pdf.find("trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n"), std::string::npos);
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");

    expect_qpdf_clean(dir, pdf);
    EXPECT_EQ(listed_images(dir, pdf), (std::vector<std::string>{"1240x1754 rgb jpeg"}));
}

TEST(PdfFile, RasterPagesTakeTheSizeTheLayoutSet)
{
    kit::TempDir dir;
    // A landscape report: every page keeps the size, its picture covers it.
    std::string pdf = make_pdf(pages(2, 841.89, 595.28));
    // A raster page takes three objects, picture, contents and page, in that order: 3, 4, 5 and
    // then 6, 7, 8. So the pages are 5 and 8, their contents 4 and 7, and the size 8 + 1 = 9.
    EXPECT_EQ(object(pdf, 2), "<< /Type /Pages /Kids [5 0 R 8 0 R ] /Count 2 >>");
    for (int n : {4, 7})
        EXPECT_EQ(object(pdf, n), "<< /Length 37 >>\nstream\nq 841.89 0 0 595.28 0 0 cm /Im1 Do Q\nendstream");
    EXPECT_NE(object(pdf, 8).find("/MediaBox [0 0 841.89 595.28]"), std::string::npos);
    EXPECT_NE(pdf.find("trailer\n<< /Size 9 "), std::string::npos);
    expect_qpdf_clean(dir, pdf);
    EXPECT_EQ(listed_images(dir, pdf), (std::vector<std::string>{"1754x1240 rgb jpeg", "1754x1240 rgb jpeg"}));
}

TEST(PdfFile, TwoVectorPages)
{
    kit::TempDir dir;
    PdfPage p;
    // Only the height is set; the width stays as PdfPage starts it, which is why the MediaBox
    // below reads 595.00 and not 595.28.
    p.height = 841.89;
    pages(2)(p);
    // Old content in the target must be replaced, not added to; the header check below would fail
    // otherwise.
    std::string pdf = "left over";
    write_vector_pdf(pdf, p);

    EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.4\n");
    // The vector file has no binary marker line, so the first object follows the 9 bytes of the
    // version line.
    EXPECT_EQ(object_offset(pdf, 1), 9u);
    // Objects 3 to 6 are the four fonts, then each page takes two, contents before page: 7 and 8,
    // 9 and 10.
    EXPECT_EQ(object(pdf, 2), "<< /Type /Pages /Kids [8 0 R 10 0 R ] /Count 2 >>");
    EXPECT_EQ(object(pdf, 3), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    EXPECT_EQ(object(pdf, 6),
              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-BoldOblique /Encoding /WinAnsiEncoding >>");
    EXPECT_EQ(object(pdf, 7), "<< /Length " + std::to_string(p.pages[0].size()) + " >>\nstream\n" + p.pages[0] +
                                  "endstream");
    EXPECT_EQ(object(pdf, 10), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.00 841.89] /Resources << /Font << "
                               "/F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R >> >> /Contents 9 0 R >>");
    EXPECT_NE(pdf.find("xref\n0 11\n0000000000 65535 f \n0000000009 00000 n \n"), std::string::npos);
    EXPECT_NE(pdf.find("trailer\n<< /Size 11 /Root 1 0 R >>"), std::string::npos);

    expect_qpdf_clean(dir, pdf);
    printkit::Run text = run({"pdftotext", "-layout", printkit::save(dir, "vector.pdf", pdf), "-"});
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("Page heading 1"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Page heading 2"), std::string::npos) << text.out;
    EXPECT_EQ(count(text.out, "Total Rs. 1,500.00"), 2u) << text.out;
    // pdftotext ends every page with a form feed, so their number is the number of pages.
    EXPECT_EQ(count(text.out, "\f"), 2u);  // two pages
}

TEST(PdfFile, NoPageGivesAnEmptyVectorFile)
{
    kit::TempDir dir;
    int runs = 0;
    std::string pdf = make_pdf([&](Page&) { ++runs; });
    EXPECT_EQ(runs, 2);  // raster, then vector
    EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.4\n");
    EXPECT_EQ(object(pdf, 2), "<< /Type /Pages /Kids [] /Count 0 >>");
    // The fonts are written even when no page uses them, so the objects end at 6 and the size is
    // 7.
    EXPECT_EQ(object(pdf, 6).find("Helvetica-BoldOblique") != std::string::npos, true);
    EXPECT_EQ(object(pdf, 7), "");
    EXPECT_NE(pdf.find("trailer\n<< /Size 7 /Root 1 0 R >>"), std::string::npos);
}

TEST(PdfFile, PagesThatCannotBeEncodedFallBackToVector)
{
    kit::TempDir dir;
    // A page of no size cannot become a JPEG: the whole document is drawn again as vectors.
    std::vector<std::string> drawn_on;
    std::string pdf = make_pdf([&](Page& p) {
        // The type of the page handed in tells which of the two runs this is.
        drawn_on.push_back(dynamic_cast<PdfPage*>(&p) ? "vector" : "raster");
        // Set again in both runs; pages(1) has no width of its own and leaves the zero in place.
        p.width = 0;
        pages(1)(p);
    });
    EXPECT_EQ(drawn_on, (std::vector<std::string>{"raster", "vector"}));
    EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.4\n");
    // One page only: nothing of the failed raster run gets into the vector file.
    EXPECT_EQ(object(pdf, 2), "<< /Type /Pages /Kids [8 0 R ] /Count 1 >>");
    EXPECT_NE(object(pdf, 7).find("(Page heading 1) Tj"), std::string::npos);
}

TEST(PdfFile, ALayoutThatThrowsPassesThrough)
{
    int runs = 0;
    EXPECT_THROW(make_pdf([&](Page& p) {
                     ++runs;
                     p.begin_page();
                     p.text(10, 10, "half", false, 9, false);
                     throw std::runtime_error("Voucher not found");
                 }),
                 std::runtime_error);
    // One run shows that an exception from the layout is not taken for a failed encoding, which
    // would have drawn the document again.
    EXPECT_EQ(runs, 1);
}

TEST(PdfFile, PreviewSavedIntoTheExportsFolder)
{
    kit::TempDir dir;
    // The stamp in the file name is local time, so the zone is fixed to make 12:00:05 hold on any
    // machine.
    setenv("TZ", "UTC", 1);
    tzset();
    plat::set_time_source([] { return int64_t(1776254405); });  // 15-Apr-2026 12:00:05 UTC
    std::string exports = dir.file("Exports");                  // not made yet
    std::string path = save_preview_pdf(exports, "GST / Sales: April", pages(1));
    plat::set_time_source(nullptr);
    // The title is cleaned byte by byte: " / " becomes three underscores and ": " two, then a dash
    // and the time stamp follow.
    EXPECT_EQ(path, exports + "/GST___Sales__April-20260415-120005.pdf");
    std::string bytes = kit::read_file(path);
    EXPECT_EQ(bytes.substr(0, 9), "%PDF-1.4\n");
    expect_qpdf_clean(dir, bytes);
}

}
