// Hostile files made in the test: loops, trees and forms that multiply work,
// deep nesting, decompression bombs, absurd sizes. Each is read in a child
// process whose time and memory are measured: it must end within 2 s (3 s of
// processor time when sanitized) under 300 MB resident, with pages or a message.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "import/pdf/page_text.h"
#include "tests/import/child_measure.h"
#include "tests/import/pdf_maker.h"
#include "tests/import/zlib_data.h"
#include "tests/kit/program.h"

namespace {

using childtest::Reading;
using pdftest::make_pdf;
using pdftest::stream_body;

Reading read_in_child(const std::function<std::string()>& make)
{
    // The outer function makes the file and hands back a second one that only reads it, so the two
    // steps can be run and timed apart.
    return childtest::run_in_child_fastest([&] {
        std::string bytes = make();
        // The bytes are captured by value, because the local string is gone by the time the
        // returned function runs.
        return std::function<std::string()>([bytes] {
            try {
                // Both ways out give text that can be printed and compared, so a refused file
                // counts as a proper end just like one that was read.
                return "pages " + std::to_string(read_pdf(bytes, "").size());
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
        });
    }, sanitized ? 3.0 : 2.0);
}

const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// A file whose only page shows content and has the given resources besides F1.
std::string page_with(const std::string& contents_body, const std::string& more_objects_resources = "",
                      std::map<int, std::string> extra = {})
{
    // Objects 1 to 5 are taken, and further resources start at 6. Object 3 refers to the font as 5
    // 0 R and to the content as 4 0 R, so these numbers must stay together.
    std::map<int, std::string> objs = {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> " + more_objects_resources +
                " >> /Contents 4 0 R >>"},
        {4, contents_body},
        {5, font},
    };
    // Assignment replaces an object that is already there. The bfrange case needs this to put its
    // own page in place of object 3; an insert would keep the old one.
    for (auto& [k, v] : extra) objs[k] = v;
    return make_pdf(objs);
}

std::string lzw_bomb(int groups)
{
    // Each group: a clear code, then codes that name ever longer runs of zeros.
    std::string out;
    unsigned long long buf = 0;
    int bits = 0;
    // Packs bits from the top down as the LZW decoder reads them, keeping fewer than 8 pending
    // between calls.
    auto put = [&](unsigned code, int width) {
        buf = (buf << width) | code;
        bits += width;
        while (bits >= 8) {
            out += static_cast<char>((buf >> (bits - 8)) & 0xFF);
            bits -= 8;
        }
    };
    for (int g = 0; g < groups; ++g) {
        put(256, 9);
        put(0, 9);
        int width = 9;
        // From a fresh table each code is sent just when the decoder is about to define it, so it
        // means the previous run plus one zero: after the single 0, code 258 gives 2 zeros, 259
        // gives 3, and so on. Output grows with the square of the number of codes. The last one,
        // 4093, still fits in 12 bits.
        for (unsigned code = 258; code < 4094; ++code) {
            put(code, width);
            // The width grows one code early, as LZWDecode does by default. After code 510 n is
            // 512, so 511 is already sent in 10 bits although it would fit in 9. The largest bound
            // is tested first because it also meets the smaller ones.
            const unsigned n = code + 2;   // table size after this code, plus one
            if (n >= 2048) width = 12;
            else if (n >= 1024) width = 11;
            else if (n >= 512) width = 10;
        }
    }
    put(257, 12);
    if (bits) out += static_cast<char>((buf << (8 - bits)) & 0xFF);
    return out;
}

}

TEST(PdfHostile, EachEndsInBounds)
{
    const std::string text = "BT /F1 10 Tf 72 700 Td (Hello) Tj ET";
    auto kids_twice = [&] {
        std::map<int, std::string> tree;
        tree[1] = "<< /Type /Catalog /Pages 10 0 R >>";
        // The 40 nodes from 10 to 49 each name the next one twice, which makes 2^40 paths to the
        // one page. No node is its own ancestor, so a check for loops alone does not stop the
        // walk.
        for (int i = 10; i < 50; ++i)
            tree[i] = "<< /Type /Pages /Kids [" + std::to_string(i + 1) + " 0 R " + std::to_string(i + 1) + " 0 R] >>";
        tree[50] = "<< /Type /Page /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>";
        tree[4] = stream_body(text);
        tree[5] = font;
        return make_pdf(tree);
    };
    auto bfranges = [] {
        std::string cmap = "1 begincodespacerange <0000> <FFFF> endcodespacerange\n500 beginbfrange\n";
        // Each range covers exactly 65536 codes, the most a range may have before it is skipped
        // whole. All 500 together ask for over 32 million entries, though they only rewrite the
        // same codes.
        for (int i = 0; i < 500; ++i) cmap += "<0000> <FFFF> <0041>\n";
        cmap += "endbfrange\n";
        return page_with(stream_body("BT /F2 10 Tf 72 700 Td <00010002> Tj ET"), "",
                         {{3, "<< /Type /Page /MediaBox [0 0 595 842] /Resources << /Font << /F2 6 0 R >> >> /Contents 4 0 R >>"},
                          {6, "<< /Type /Font /Subtype /Type0 /ToUnicode 7 0 R /DescendantFonts [<< /W [0 65535 500] >>] >>"},
                          {7, stream_body(cmap)}});
    };

    // Holds a function instead of the bytes, so a large file exists only while its own case runs.
    struct Case {
        const char* id;
        std::function<std::string()> bytes;
    };
    // In the object loop 2 leads to 3 and 3 back to 2, so no page tree is ever reached. In the
    // page tree loop a node is its own child and the catalog is its second one.
    const Case cases[] = {
        {"object loop", [] { return make_pdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "3 0 R"}, {3, "2 0 R"}}); }},
        {"page tree loop",
         [] { return make_pdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [2 0 R 1 0 R] >>"}}); }},
        {"kids twice per level", kids_twice},
        {"form drawing itself twice",
         [&] {
             // Each run of the form starts two more, so the work doubles with every level of
             // depth.
             return page_with(stream_body("/Fm Do"), "/XObject << /Fm 6 0 R >>",
                              {{6, stream_body(text + " /Fm Do /Fm Do", "/Subtype /Form /Resources << /Font << /F1 5 0 R >> "
                                                                         "/XObject << /Fm 6 0 R >> >>")}});
         }},
        {"a million [ in content", [] { return page_with(stream_body(std::string(1000000, '['))); }},
        {"a million [ as an object",
         [] { return make_pdf({{1, "<< /Type /Catalog /Pages " + std::string(1000000, '[') + " >>"}}); }},
        {"10 KB flate bomb",
         [] { return page_with(stream_body(pdftest::deflate_zeros(10 << 20), "/Filter /FlateDecode")); }},
        {"lzw bomb", [] { return page_with(stream_body(lzw_bomb(3), "/Filter /LZWDecode")); }},
        {"filter chain bomb",
         [] {
             // The first step gives only some kilobytes and the second swells them to 24 MB, so
             // the size of the file and of the first result tell nothing about the last.
             return page_with(stream_body(pdftest::deflate(pdftest::deflate_zeros(24 << 20)),
                                          "/Filter [/FlateDecode /FlateDecode]"));
         }},
        {"huge Length", [&] { return page_with("<< /Length 99999999999999999999 >>\nstream\n" + text + "\nendstream"); }},
        {"Columns 2^31",
         [&] {
             // 2147483648 is one more than a signed 32-bit integer can hold.
             return page_with(stream_body(pdftest::deflate(text),
                                          "/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 2147483648 >>"));
         }},
        {"W [9 9 9]",
         [] {
             // Three fields of 9 bytes make an entry of 27 bytes, so the data holds one entry
             // while /Size claims 100 million. Each field is also wider than a 64-bit integer. The
             // 9 after startxref is the length of the header line, where object 1 begins.
             return "%PDF-1.5\n1 0 obj << /Type /XRef /W [9 9 9] /Size 100000000 /Root 2 0 R /Length 27 >>\nstream\n" +
                    std::string(27, '\xFF') + "\nendstream\nendobj\nstartxref\n9\n%%EOF";
         }},
        {"500 bfranges of 65536", bfranges},
    };
    // On a loaded machine the limits grow with the load, as the program tests' waits do.
    const double load = kit::wait_factor() / (sanitized ? 4.0 : 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case gets its own child, so memory used by one does not count for the next and a
        // crash is reported under its id.
        Reading r = read_in_child(c.bytes);
        EXPECT_TRUE(r.ended) << r.result;
        EXPECT_FALSE(r.result.empty());
        if (sanitized) {
            EXPECT_LT(r.cpu_s, kit::cpu_limit_ms(3000) / 1000.0 * load);
        } else {
            EXPECT_LT(r.wall_s, 2.0 * load);
        }
        // Unlike the time limits this one is not scaled, since a busy machine does not make the
        // reader need more memory.
        EXPECT_LT(r.rss_mb, 300);
        std::printf("  %-28s %-32s wall %.2f s, cpu %.2f s, %ld MB\n", c.id, r.result.c_str(), r.wall_s, r.cpu_s, r.rss_mb);
    }
}

// Pages sharing one stream that decodes to the stream's limit: past the file's
// limit the reading ends with the message.
TEST(PdfHostile, FileWideLimit)
{
    std::string rle;
    // A length byte of 0x81 repeats the next byte 257 - 129 = 128 times. 262144 such pairs, 512 KB
    // in all, decode to exactly 32 MB. The explicit length 2 keeps the zero byte in the string.
    for (int i = 0; i < (32 << 20) / 128; ++i) rle += std::string("\x81\x00", 2);
    std::map<int, std::string> objs = {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                       {4, stream_body(rle, "/Filter /RunLengthDecode")}};
    std::string kids;
    // Nine pages of 32 MB come to 288 MB. The pages share object 4, so the limit is passed only if
    // the stream counts again for each page.
    for (int i = 0; i < 9; ++i) {
        objs[10 + i] = "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>";
        kids += std::to_string(10 + i) + " 0 R ";
    }
    objs[2] = "<< /Type /Pages /Kids [" + kids + "] >>";
    const std::string pdf = make_pdf(objs);
    Reading r = read_in_child([&] { return pdf; });
    EXPECT_TRUE(r.ended);
    // Both limits give the same words. The stream must therefore not exceed its own limit by a
    // single byte, or this check would pass without reaching the one for the file.
    EXPECT_EQ(r.result, "This PDF is too large to read");
    std::printf("  file-wide limit: wall %.2f s, cpu %.2f s, %ld MB\n", r.wall_s, r.cpu_s, r.rss_mb);
    // A chain whose last filter would give 200 MB is refused past the stream's limit.
    const std::string chain = page_with(stream_body(pdftest::deflate(pdftest::deflate_zeros(200 << 20)),
                                                    "/Filter [/FlateDecode /FlateDecode]"));
    Reading c = read_in_child([&] { return chain; });
    EXPECT_TRUE(c.ended);
    // One page with one stream keeps the limit for the whole file out of play, and the first
    // filter's output is small, so the refusal has to come while the second filter runs.
    EXPECT_EQ(c.result, "This PDF is too large to read");
    EXPECT_LT(c.rss_mb, 300);
    std::printf("  stream limit: wall %.2f s, cpu %.2f s, %ld MB\n", c.wall_s, c.cpu_s, c.rss_mb);
}
