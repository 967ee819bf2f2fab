// Hostile files at their full size, each read in a child process that has 300 MB
// of address space beyond what it starts with (no such limit under
// AddressSanitizer): a page stream of 50 MB, six Flate streams of 200 MiB each,
// a million objects, a content stream of a million q operators. Each is refused
// with its message or read, none runs out of memory, and the memory the reading
// adds stays under 200 MB (plus the freed memory AddressSanitizer holds back).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "import/pdf/page_text.h"
#include "tests/import/child_measure.h"
#include "tests/import/pdf_maker.h"
#include "tests/import/zlib_data.h"

namespace {

using pdftest::make_pdf;
using pdftest::stream_body;

const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

std::string one_page(const std::string& contents_body)
{
    return make_pdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>"},
        {4, contents_body},
        {5, font},
    });
}

std::string page_stream_of_50_mb()
{
    const std::string unit = "BT /F1 10 Tf 72 700 Td (Hello world) Tj ET\n";
    std::string content;
    content.reserve(50u << 20);
    while (content.size() + unit.size() <= (50u << 20)) content += unit;
    return one_page(stream_body(content));
}

std::string six_flate_streams_of_200_mib()
{
    const std::string bomb = pdftest::deflate_zeros(std::size_t(200) << 20);
    std::map<int, std::string> objs = {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {5, font}};
    std::string kids;
    for (int i = 0; i < 6; ++i) {
        objs[10 + 2 * i] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
                           "/Contents " + std::to_string(11 + 2 * i) + " 0 R >>";
        objs[11 + 2 * i] = stream_body(bomb, "/Filter /FlateDecode");
        kids += std::to_string(10 + 2 * i) + " 0 R ";
    }
    objs[2] = "<< /Type /Pages /Kids [" + kids + "] /Count 6 >>";
    return make_pdf(objs);
}

std::string a_million_objects()
{
    std::map<int, std::string> objs = {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>"},
        {4, stream_body("BT /F1 10 Tf 72 700 Td (Hello) Tj ET")},
        {5, font},
    };
    for (int i = 6; i < 1000006; ++i) objs[i] = "<< /N " + std::to_string(i) + " /Next " + std::to_string(i + 1) + " 0 R >>";
    return make_pdf(objs);
}

std::string a_million_q()
{
    std::string content;
    for (int i = 0; i < 1000000; ++i) content += "q ";
    content += "BT /F1 10 Tf 72 700 Td (Hello) Tj ET";
    return one_page(stream_body(content));
}

}

TEST(PdfMemory, HostileFilesWithinTheirBound)
{
    struct Case {
        const char* id;
        std::function<std::string()> make;
        std::string want;   // what reading gives
    };
    const Case cases[] = {
        {"a page stream of 50 MB", page_stream_of_50_mb, "This PDF is too large to read"},
        {"six Flate streams of 200 MiB", six_flate_streams_of_200_mib, "This PDF is too large to read"},
        {"a million objects", a_million_objects, "pages 1"},
        {"a million q operators", a_million_q, "pages 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const childtest::Reading r = childtest::run_in_child(
            [&] {
                std::string bytes = c.make();
                return std::function<std::string()>([bytes] {
                    try {
                        return "pages " + std::to_string(read_pdf(bytes, "").size());
                    } catch (const std::exception& e) {
                        return std::string(e.what());
                    }
                });
            },
            300);
        EXPECT_TRUE(r.ended) << r.result;
        EXPECT_EQ(r.result, c.want);
        // AddressSanitizer keeps up to 256 MB of freed blocks in quarantine.
        EXPECT_LT(r.rss_mb, sanitized ? 200 + 256 : 200);
        std::printf("  %-32s %-32s wall %.2f s, cpu %.2f s, %ld MB\n", c.id, r.result.c_str(), r.wall_s, r.cpu_s,
                    r.rss_mb);
    }
}
