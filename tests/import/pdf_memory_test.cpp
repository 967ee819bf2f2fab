// Hostile files at their full size, each read in a child process that has 300 MB
// of address space beyond what it starts with (no such limit under
// AddressSanitizer): a page stream of 50 MB, six Flate streams of 200 MiB each,
// a million objects, a content stream of a million q operators, half a million empty
// pages (their count told truly or not), the most pages a statement runs to
// with a row on each, and one more; and the files of hostile_pdfs.h. Each is
// refused with its message or read, none runs out of memory, the memory the
// reading adds beside the file stays under 200 MB (under AddressSanitizer, the
// bytes it holds allocated), and each ends within a bound that grows with the
// machine's load. Each file is a test of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "import/bank/statement.h"
#include "import/pdf/page_text.h"
#include "tests/import/child_measure.h"
#include "tests/import/hostile_pdfs.h"
#include "tests/import/pdf_maker.h"
#include "tests/kit/program.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/statement_pdf.h"
#include "tests/kit/tempdir.h"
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
    // Written in place: a map of a million bodies takes longer to make than to read.
    std::string out = "%PDF-1.7\n";
    out.reserve(std::size_t(80) << 20);
    std::vector<std::size_t> offsets;
    offsets.reserve(1000005);
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
    object(stream_body("BT /F1 10 Tf 72 700 Td (Hello) Tj ET"));
    object(font);
    char body[96];
    for (int i = 6; i < 1000006; ++i) {
        offsets.push_back(out.size());
        std::snprintf(body, sizeof body, "%d 0 obj\n<< /N %d /Next %d 0 R >>\nendobj\n", i, i, i + 1);
        out += body;
    }
    hostile::end_pdf(out, offsets);
    return out;
}

// n pages in one flat Kids list whose root declares count pages; each page
// empty, or showing one statement row in a stream of its own.
std::string many_pages(int n, int count, bool rows)
{
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    const int per = rows ? 2 : 1;
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    kids.reserve(static_cast<std::size_t>(n) * 10);
    for (int i = 0; i < n; ++i) kids += std::to_string(4 + per * i) + " 0 R ";
    object("<< /Type /Pages /Count " + std::to_string(count) + " /Kids [" + kids + "] >>");
    object(font);
    char row[160];
    for (int i = 0; i < n; ++i) {
        if (!rows) {
            object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 20] >>");
            continue;
        }
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 20] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
               std::to_string(5 + per * i) + " 0 R >>");
        const int day = 1 + i % 28;
        std::snprintf(row, sizeof row,
                      "BT /F1 6 Tf 4 8 Td (%02d/04/2026) Tj 40 0 Td (UPI/%06d/RAVI KUMAR) Tj 200 0 Td (1,000.00) Tj ET",
                      day, i);
        object(stream_body(row));
    }
    hostile::end_pdf(out, offsets);
    return out;
}

std::string a_million_q()
{
    std::string content;
    for (int i = 0; i < 1000000; ++i) content += "q ";
    content += "BT /F1 10 Tf 72 700 Td (Hello) Tj ET";
    return one_page(stream_body(content));
}

std::string repeated(const std::string& unit, int n)
{
    std::string out;
    out.reserve(unit.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

struct HostileFile {
    const char* name;   // the test's name
    std::function<std::string()> make;
    std::string want;   // what reading gives
};

const std::vector<HostileFile>& hostile_files()
{
    using namespace hostile;
    static const std::string too_many_pages = pdf::TooManyPages().what();
    static const std::string too_large = pdf::TooLarge().what();
    constexpr std::size_t mib = std::size_t(1) << 20;
    static const std::vector<HostileFile> files = {
        {"PageStreamOf50MB", page_stream_of_50_mb, too_large},
        {"SixFlateStreamsOf200MiB", six_flate_streams_of_200_mib, too_large},
        {"AMillionObjects", a_million_objects, "pages 1"},
        {"AMillionQOperators", a_million_q, "pages 1"},
        {"HalfAMillionEmptyPages", [] { return many_pages(500'000, 500'000, false); }, too_many_pages},
        {"HalfAMillionEmptyPagesSaidToBeOne", [] { return many_pages(500'000, 1, false); }, too_large},
        {"TenThousandPagesOfARowEach", [] { return many_pages(10000, 10000, true); }, "pages 10000"},
        {"OnePageMoreThanSaid", [] { return many_pages(10001, 10000, true); }, too_many_pages},
        {"FiveMillionOneGlyphShows", glyph_by_glyph, too_large},
        {"AStringOf10MillionCodes", one_huge_string, "pages 1"},
        {"ATJArrayOfAMillionStrings", huge_tj_array, "pages 1"},
        {"ShowsOf250CharacterGlyphs", [] { return long_texted_glyphs(250); }, too_large},
        {"ShowsOf1000CharacterGlyphs", [] { return long_texted_glyphs(1000); }, "pages 1"},
        {"AFontOf65536LongCodes", [] { return fonts_of_big_maps(1, 1, 1, 250); }, "pages 1"},
        {"TwentyFontsOfAMillionCodes", [] { return fonts_of_big_maps(20, 1, 16, 1); }, too_large},
        {"AFontOfAMillionCodesOn500Pages", [] { return fonts_of_big_maps(1, 500, 16, 1); }, "pages 500"},
        {"ContentsOfSeven32MBStreams", [] { return contents_of_big_streams(7); }, too_large},
        {"AnImageOf200MB", [] { return pages_of_big_parts(1, 200, true); }, "pages 1"},
        {"TenPagesOfA24MBImageEach", [] { return pages_of_big_parts(10, 24, true); }, "pages 10"},
        {"TenPagesOfA24MBStringEach", [] { return pages_of_big_parts(10, 24, false); }, too_large},
        {"AnObjectStreamOf400000Objects", [] { return object_stream_of(400'000); }, too_large},
        {"APageTreeOf160000Nodes", [] { return wide_tree_of_no_pages(400); }, too_large},
        {"TwentyThousandUpdates", [] { return updated_times(20'000); }, "pages 1"},
        // One string, name or word in the page's dictionary, past all that may
        // be held: refused as soon as it passes, not once it is whole.
        {"ALiteralStringOf120MiB", [] { return page_holding("/Note (", 125'829'121, 'x', ")"); }, too_large},
        {"AHexStringOf100MiB", [] { return page_holding("/Note <", 200 * mib, 'A', ">"); }, too_large},
        {"ANameOf100MiB", [] { return page_holding("/Note /", 100 * mib, 'n', ""); }, too_large},
        {"AWordOf100MiB", [] { return page_holding("/Note ", 100 * mib, 'w', ""); }, too_large},
        // Objects read in passing (the root of the page tree, looked at before
        // its pages are listed; the list of an object stream): a text past
        // their room is left out, a list past it takes no more. The trailer is
        // kept, and counted.
        {"AHexStringOf40MiBInThePageTreeRoot",
         [] { return page_holding("", 0, ' ', "", "/Note <" + std::string(80 * mib, 'A') + ">"); }, "pages 1"},
        {"AnObjectStreamListingAnArrayOf2MillionNumbers",
         [] { return object_stream_of(0, "[" + repeated("1 ", 2'000'000) + "] "); }, "pages 1"},
        {"AnArrayOf2MillionNumbersInTheTrailer",
         [] { return page_holding("", 0, ' ', "", "", "/Note [" + repeated("1 ", 2'000'000) + "]"); }, too_large},
        {"NearEveryBoundAtOnce", near_every_bound, too_large},
        {"EightFormsOf32MiBInsideEachOther", [] { return forms_inside_each_other(8); }, too_large},
    };
    return files;
}

class PdfMemoryFile : public testing::TestWithParam<std::size_t> {};

}

TEST_P(PdfMemoryFile, ReadOrRefusedWithinItsBound)
{
    const HostileFile& c = hostile_files()[GetParam()];
    // On a loaded machine the bound grows with the load, as the program tests' waits do.
    const double bound_s = (sanitized ? 40.0 : 10.0) * kit::wait_factor() / (sanitized ? 4.0 : 1.0);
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
    EXPECT_LT(childtest::counted_s(r), bound_s);
    EXPECT_LT(childtest::counted_mb(r), 200);
    std::printf("  %-46s %-32s wall %.2f s, cpu %.2f s, %ld MB resident, %ld MB allocated\n", c.name,
                r.result.c_str(), r.wall_s, r.cpu_s, r.rss_mb, r.heap_mb);
}

INSTANTIATE_TEST_SUITE_P(Hostile, PdfMemoryFile, testing::Range<std::size_t>(0, hostile_files().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) { return hostile_files()[info.param].name; });

// A statement of 1,000 pages (25,000 rows, drawn by Cairo and Pango as banks'
// files are) is read whole, every row's date and amount as in its CSV, within
// the same bound of memory as the hostile files.
TEST(PdfMemory, StatementOfAThousandPagesReadsWhole)
{
    kit::TempDir dir;
    const std::vector<kit::CsvRow> csv = kit::bank_rows(25'000);
    kit::StatementLayout layout;
    layout.row_h = 28.4;   // 25 rows a page
    const std::string path = dir.file("statement.pdf");
    ASSERT_TRUE(kit::write_statement_pdf(path, csv, layout));
    const std::string bytes = kit::read_file(path);
    const childtest::Reading r = childtest::run_in_child(
        [&] {
            return std::function<std::string()>([&] {
                try {
                    const std::vector<pdf::PageText> pages = read_pdf(bytes, "");
                    const bank::Statement st = bank::parse_statement(pages, 20261214);
                    // Compared as sets of (date, amount): the statement's rows may come in another order.
                    std::vector<std::pair<int, std::int64_t>> want, got;
                    for (std::size_t i = 1; i < csv.size(); ++i)
                        want.emplace_back(kit::date_of(csv[i][0]), kit::paise_of(csv[i][4]) - kit::paise_of(csv[i][3]));
                    for (const bank::Row& row : st.rows) got.emplace_back(row.date, row.amount);
                    std::sort(want.begin(), want.end());
                    std::sort(got.begin(), got.end());
                    const bool alike = want == got;
                    return "pages " + std::to_string(pages.size()) + ", rows " + std::to_string(st.rows.size()) +
                           (alike ? ", alike" : ", not alike");
                } catch (const std::exception& e) {
                    return std::string(e.what());
                }
            });
        },
        300);
    EXPECT_TRUE(r.ended) << r.result;
    EXPECT_EQ(r.result, "pages 1000, rows 25000, alike");
    EXPECT_LT(childtest::counted_mb(r), 200);
    std::printf("  %s: wall %.2f s, cpu %.2f s, %ld MB resident, %ld MB allocated\n", r.result.c_str(), r.wall_s, r.cpu_s,
                r.rss_mb, r.heap_mb);
}
