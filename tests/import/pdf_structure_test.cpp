// Whole files: one generated statement rewritten by qpdf (QDF, object streams,
// linearized, uncompressed) and damaged by hand (startxref, xref, Length, a
// looping Prev) reads to the same pages; the repair and loading rules on small
// files; pages found by scanning, with what they inherit.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "import/pdf/document.h"
#include "tests/import/pdf_maker.h"
#include "tests/import/statement_files.h"
#include "tests/kit/producer_statement.h"

namespace {

using pdftest::make_pdf;
using pdftest::stream_body;

std::string replace_last(std::string s, const std::string& from, const std::string& to)
{
    std::size_t p = s.rfind(from);
    if (p != std::string::npos) s.replace(p, from.size(), to);
    return s;
}

}

TEST(PdfStructure, QpdfRewritesAndDamage)
{
    kit::TempDir dir;
    const std::string plain = pdftest::make_statement(dir, 120);
    ASSERT_FALSE(plain.empty());
    const std::string want = pdftest::pages_text(read_pdf(plain, ""));
    ASSERT_NE(want.find("SHREE GANESH TRADERS"), std::string::npos);
    ASSERT_GE(std::count(want.begin(), want.end(), '\f'), 2);

    const std::string in = pdftest::quoted(dir.file("statement.pdf"));
    struct Variant {
        const char* id;
        const char* options;
    };
    const Variant variants[] = {
        {"qdf", "--qdf"},
        {"object streams", "--object-streams=generate"},
        {"linearized", "--linearize"},
        {"uncompressed", "--compress-streams=n --object-streams=disable"},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.id);
        const std::string out = dir.file(std::string(v.id) + ".pdf");
        ASSERT_EQ(kit::run_tool(std::string("qpdf ") + v.options + " " + in + " " + pdftest::quoted(out)), 0);
        EXPECT_EQ(pdftest::pages_text(read_pdf(kit::read_file(out), "")), want);
    }

    // Damage done to the plain table form.
    const std::string table_path = dir.file("table.pdf");
    ASSERT_EQ(kit::run_tool("qpdf --object-streams=disable " + in + " " + pdftest::quoted(table_path)), 0);
    const std::string table = kit::read_file(table_path);
    const std::size_t sx = table.rfind("startxref");
    const std::size_t xref_at = std::stoul(table.substr(sx + 9));
    std::string bad_start = table.substr(0, sx) + "startxref\n99999999\n%%EOF\n";
    std::string garbage_start = table;
    garbage_start.replace(xref_at, 4, "junk");
    const std::size_t trailer_at = table.find("trailer", xref_at);
    std::string cut_xref = table.substr(0, xref_at + (trailer_at - xref_at) / 2) + "\n" + table.substr(trailer_at);
    std::string cut_at_xref = table.substr(0, xref_at + (trailer_at - xref_at) / 2);
    std::string looping = replace_last(table, "/Root", "/Prev " + std::to_string(xref_at) + " /Root");
    std::string wrong_length = table;
    for (std::size_t p = wrong_length.find("/Length "); p != std::string::npos; p = wrong_length.find("/Length ", p + 1)) {
        std::size_t end = wrong_length.find_first_not_of("0123456789", p + 8);
        if (wrong_length.compare(end, 4, " 0 R") == 0) continue;
        wrong_length.replace(p + 8, end - (p + 8), "7");
    }
    struct Damage {
        const char* id;
        std::string bytes;
    };
    const Damage damages[] = {
        {"bad startxref", bad_start},
        {"startxref at garbage", garbage_start},
        {"cut xref", cut_xref},
        {"cut in the xref", cut_at_xref},
        {"looping Prev", looping},
        {"wrong Length", wrong_length},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.id);
        EXPECT_EQ(pdftest::pages_text(read_pdf(d.bytes, "")), want);
    }
}

TEST(PdfStructure, Loading)
{
    // The Length names an object being loaded: the endstream search takes over.
    std::string self_length = make_pdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>"},
        {4, "<< /Length 4 0 R >>\nstream\nBT /F1 10 Tf 72 700 Td (A) Tj ET\nendstream"},
        {5, "<< /Type /Font /Subtype /Type1 >>"},
    });
    auto pages = read_pdf(self_length, "");
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].pieces.size(), 1u);

    pdf::Document doc(make_pdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
        {3, "4 0 R"},
        {4, "3 0 R"},
        {5, "<< /Length 100000 >>\nstream\nabc\nendstream"},
        {6, "[1 2 3]"},
    }));
    pdf::load_xref(doc);
    EXPECT_EQ(pdf::resolve(doc, doc.get_object(3).get())->kind, pdf::kind_ref);   // a loop ends after 32 steps
    EXPECT_EQ(doc.get_object(5)->stream, "abc");   // a Length past the file: cut at endstream
    EXPECT_EQ(doc.get_object(99), nullptr);

    // Repair: object 12 found anywhere; of two definitions the later wins.
    std::string repaired = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                           "12 0 obj (first) endobj\n12 0 obj (second) endobj\n"
                           "trailer << /Root 1 0 R >>\nstartxref\n999\n%%EOF";
    pdf::Document rd(repaired);
    pdf::load_xref(rd);
    ASSERT_NE(rd.get_object(12), nullptr);
    EXPECT_EQ(rd.get_object(12)->text, "second");

    // W fields of more than 8 bytes are refused: the section gives no entries.
    auto xref_stream = [](const std::string& w, const std::string& data) {
        return "%PDF-1.5\n1 0 obj << /Type /XRef /W " + w + " /Size 2 /Root 2 0 R /Length " +
               std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n9\n%%EOF";
    };
    const std::string data("\x00\x00\x01\x09", 4);
    for (const auto& [w, entries] : {std::pair<std::string, std::size_t>{"[1 1 0]", 2}, {"[9 9 9]", 0}, {"[1 1 9]", 0}}) {
        SCOPED_TRACE(w);
        pdf::Document xd(xref_stream(w, data));
        std::set<std::uint64_t> visited;
        pdf::read_xref_section(xd, 9, visited);
        EXPECT_EQ(xd.xref.size(), entries);
        EXPECT_NE(xd.trailer, nullptr);
    }
}

// When the page tree cannot be walked, pages are found by scanning; each still
// takes the Resources and MediaBox of the Pages nodes above it, as the walk
// would give them, through a Parent chain that may loop or run long.
TEST(PdfStructure, PagesFoundByScanningInheritFromTheirParents)
{
    const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    const std::string show = stream_body("BT /F1 10 Tf 72 250 Td (Hello) Tj ET");
    // The catalog names no page tree that is there.
    std::map<int, std::string> objs = {
        {1, "<< /Type /Catalog /Pages 99 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /Font << /F1 5 0 R >> >> >>"},
        {3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 /MediaBox [0 0 400 300] >>"},
        {4, "<< /Type /Page /Parent 3 0 R /Contents 6 0 R >>"},
        {5, font},
        {6, show},
    };
    auto pages = read_pdf(make_pdf(objs), "");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width, 400);
    EXPECT_EQ(pages[0].height, 300);
    ASSERT_EQ(pages[0].pieces.size(), 1u);
    EXPECT_EQ(pages[0].pieces[0].text, "Hello");
    EXPECT_EQ(pages[0].pieces[0].y, 50);

    // The page's own entries come first.
    objs[4] = "<< /Type /Page /Parent 3 0 R /Contents 6 0 R /MediaBox [0 0 500 600] >>";
    pages = read_pdf(make_pdf(objs), "");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].height, 600);
    ASSERT_EQ(pages[0].pieces.size(), 1u);

    // A Parent chain that loops ends, with what it found.
    objs[3] = "<< /Type /Pages /Parent 7 0 R /Kids [4 0 R] /Count 1 /MediaBox [0 0 400 300] >>";
    objs[4] = "<< /Type /Page /Parent 3 0 R /Contents 6 0 R >>";
    objs[7] = "<< /Type /Pages /Parent 3 0 R >>";
    pages = read_pdf(make_pdf(objs), "");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].height, 300);
    EXPECT_TRUE(pages[0].pieces.empty());

    // A chain of a thousand nodes is followed no further than a tree is walked
    // deep: resources at its far end are not reached, and the page reads empty.
    std::map<int, std::string> chain = {{1, "<< /Type /Catalog /Pages 9 0 R >>"}, {5, font}, {6, show}};
    chain[4] = "<< /Type /Page /Parent 10 0 R /Contents 6 0 R >>";
    for (int i = 10; i < 1010; ++i) chain[i] = "<< /Type /Pages /Parent " + std::to_string(i + 1) + " 0 R >>";
    chain[1010] = "<< /Type /Pages /Resources << /Font << /F1 5 0 R >> >> >>";
    pages = read_pdf(make_pdf(chain), "");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].pieces.empty());
    EXPECT_GT(pages[0].unread, 0u);
}

// groff keeps a statement's Resources and MediaBox on the root of its page
// tree: with the catalog's way to the tree cut, the pages found by scanning
// read to the same text.
TEST(PdfStructure, ScannedPagesOfGroffReadAsWalkedOnes)
{
    if (kit::producer_missing(kit::Producer::groff_passbook)) GTEST_SKIP();
    kit::TempDir dir;
    const std::string path =
        kit::producer_statement(kit::Producer::groff_passbook, dir.path(), kit::producer_rows(60));
    ASSERT_FALSE(path.empty());
    const std::string whole = kit::read_file(path);
    const std::string want = pdftest::pages_text(read_pdf(whole, ""));
    ASSERT_NE(want.find("UPI"), std::string::npos);
    // The catalog's Pages entry renamed, at the same length.
    const std::size_t catalog = whole.find("/Type /Catalog");
    ASSERT_NE(catalog, std::string::npos);
    const std::size_t from = whole.rfind(" obj", catalog);
    const std::size_t pages = whole.find("/Pages", from);
    ASSERT_LT(pages, whole.find("endobj", from));
    std::string cut = whole;
    cut.replace(pages, 6, "/Pagez");
    EXPECT_EQ(pdftest::pages_text(read_pdf(cut, "")), want);
}
