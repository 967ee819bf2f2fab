// The .xlsx writer: its CRC-32 against zlib's, the stored archive against Info-ZIP's
// unzip and our own reader, the worksheet XML in the cases that decide styles, padding,
// widths and heights, and the refusal to grow past what one ZIP archive can hold.
#include "util/xlsx.h"
#include "util/xlsx_writer.h"
#include "util/zip.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <stdexcept>

namespace {

// zlib starts a checksum from 0 and takes the length as uInt, so this suits test strings and not
// data of 4 GiB or more.
uint32_t zlib_crc(const std::string& s)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(s.data()), uInt(s.size())));
}

// The worksheet part of a one-sheet workbook.
std::string sheet_xml(const XlSheet& sh) { return unzip(xlsx_package({sh})).at("xl/worksheets/sheet1.xml"); }

TEST(XlsxWriter, CrcIsZlibs)
{
    // The fixed seed gives the same noise in each run, so a mismatch can be repeated.
    std::mt19937 random(7);
    std::string noise(1 << 20, '\0');
    for (char& c : noise) c = char(random());
    // The single zero byte needs the counted constructor, since a plain literal would end before
    // it. The bytes above 0x7f show whether a char is sign-extended before it indexes the table or
    // enters the sum.
    for (const std::string& s : {std::string(), std::string("123456789"), std::string(1, '\0'), std::string("\xff\xfe"),
                                 noise}) {
        SCOPED_TRACE(s.size());
        EXPECT_EQ(zip_crc32(s), zlib_crc(s));
    }
    // This is the published check value of CRC-32, which ties the result to the standard and not
    // just to the zlib in use.
    EXPECT_EQ(zip_crc32("123456789"), 0xCBF43926u);
}

TEST(XlsxWriter, StoredArchiveOpensWithUnzip)
{
    kit::TempDir tmp;
    // The entries include an empty one, one of 70000 bytes, which does not fit a 16-bit length,
    // and one with control and high bytes that must pass through untouched.
    const std::vector<ZipEntry> entries = {
        {"[Content_Types].xml", "<a/>"}, {"_rels/.rels", ""}, {"xl/workbook.xml", std::string(70000, 'x')},
        {"xl/_rels/workbook.xml.rels", "r"}, {"xl/styles.xml", "s\n"}, {"xl/worksheets/sheet1.xml", "\x01\x02\xff"}};
    const std::string zip = zip_store(entries);
    ASSERT_TRUE(kit::write_file(tmp.file("a.zip"), zip));
    std::string out;
    // unzip -t recomputes the checksum of each entry, and -Z1 below lists the names in archive
    // order, so the writer must keep the order it was given.
    EXPECT_EQ(kit::run_tool("unzip -t '" + tmp.file("a.zip") + "'", &out), 0) << out;
    EXPECT_EQ(kit::run_tool("unzip -Z1 '" + tmp.file("a.zip") + "'", &out), 0);
    EXPECT_EQ(out, "[Content_Types].xml\n_rels/.rels\nxl/workbook.xml\nxl/_rels/workbook.xml.rels\nxl/styles.xml\n"
                   "xl/worksheets/sheet1.xml\n");
    // The end record counts six and six.
    EXPECT_EQ(zip.substr(zip.size() - 22, 4), "PK\x05\x06");
    // The end record is 22 bytes long without a comment, so this is its offset 8: the entries on
    // this disk and in total, each 16 bits with the low byte first. The length is passed because
    // the text contains zero bytes.
    EXPECT_EQ(zip.substr(zip.size() - 14, 4), std::string("\x06\x00\x06\x00", 4));
    const auto back = unzip(zip);
    for (const ZipEntry& e : entries) EXPECT_EQ(back.at(e.name), e.bytes) << e.name;
}

TEST(XlsxWriter, RefusesToPassOneArchivesLimits)
{
    const std::vector<ZipEntry> entries = {{"xl/worksheets/sheet1.xml", std::string(1000, 'x')}};
    // The sum is the exact archive size: end record, local header, central header, the 24-byte
    // name stored twice, and the data, 1146 in all. A limit equal to the size is allowed, and one
    // byte less is refused.
    EXPECT_NO_THROW(zip_store(entries, 22 + 30 + 46 + 2 * 24 + 1000));
    try {
        zip_store(entries, 22 + 30 + 46 + 2 * 24 + 999);
        FAIL() << "no refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The file is too large for one workbook");
    }
    // 4 GiB is the most any archive may reach, whatever the caller allows.
    EXPECT_EQ(zip_max_bytes, 0xFFFFFFFFull);
    // The entry count is a 16-bit field that ends at 65535. These empty entries need about 5 MB,
    // far below the byte limit, so it is their number that must cause the refusal.
    EXPECT_THROW(zip_store(std::vector<ZipEntry>(65536), UINT64_MAX), std::runtime_error);
}

TEST(XlsxWriter, ColumnNames)
{
    // Columns count from 1 and there is no zero digit, so the names grow a letter after 26 and
    // again after 26 + 676 = 702.
    const std::vector<std::pair<size_t, std::string>> cases = {
        {1, "A"}, {3, "C"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& [n, name] : cases) EXPECT_EQ(xlsx_column_name(n), name) << n;
}

TEST(XlsxWriter, WorksheetXml)
{
    // A style of -1 means that the cell has none of its own and takes what its row gives it.
    auto text = [](std::string t, int32_t style = -1) { return XlCell{.text = std::move(t), .style = style}; };
    auto number = [](std::string t) { return XlCell{.text = std::move(t), .numeric = true}; };
    struct Case {
        const char* id;
        XlSheet sheet;
        std::vector<std::string> holds;
        std::vector<std::string> lacks;
    };
    // Row indexes in the sheet count from 0, so height entry 0 appears as r="1", and 4 frozen rows
    // make A5 the first cell that scrolls. In a head row 20 bytes give 20 * 0.6 + 3 = 15.0 and 30
    // bytes give 21.0, while a single letter is raised to 10.0. The given width 12.25 is written
    // with one decimal, as 12.2.
    const std::vector<Case> cases = {
        {"5.1 no rows: the default columns and empty sheet data", {.name = "E"},
         {"<cols><col min=\"1\" max=\"20\" width=\"20\" customWidth=\"1\"/></cols><sheetData></sheetData>"},
         {"<sheetViews>"}},
        {"5.2 no row styles at all: no style attribute, empty cells left out",
         {.rows = {{text("a"), text(""), number("1.50")}}},
         {"<c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c><c r=\"C1\"><v>1.50</v></c>"}, {"B1"}},
        {"5.3 with row styles, unstyled rows take 5 for text and 6 for numbers",
         {.rows = {{text("h")}, {text("a"), text(""), number("2")}}, .row_styles = {4}},
         {"<c r=\"A2\" t=\"inlineStr\" s=\"5\"><is><t>a</t></is></c><c r=\"B2\" s=\"5\"/><c r=\"C2\" s=\"6\"><v>2</v></c>"},
         {}},
        {"5.4 a band row is padded to the widest row",
         {.rows = {{text("1"), text("2"), text("3")}, std::vector<XlCell>(8, text("x"))}, .row_styles = {2}},
         {"<c r=\"C1\" t=\"inlineStr\" s=\"2\"><is><t>3</t></is></c><c r=\"D1\" s=\"2\"/><c r=\"E1\" s=\"2\"/>"
          "<c r=\"F1\" s=\"2\"/><c r=\"G1\" s=\"2\"/><c r=\"H1\" s=\"2\"/></row>"},
         {"I1"}},
        {"5.5 a cell's own style wins; bold rows take 9",
         {.rows = {{text("a", 3), text("b")}}, .bold_rows = {0}},
         {"<c r=\"A1\" t=\"inlineStr\" s=\"3\">", "<c r=\"B1\" t=\"inlineStr\" s=\"9\">"}, {}},
        {"5.6 heights cut to whole points; frozen rows",
         {.rows = {{text("a")}}, .frozen_rows = 4, .row_heights = {{0, 32.9}}},
         {"<row r=\"1\" ht=\"32\" customHeight=\"1\">",
          "<pane ySplit=\"4\" topLeftCell=\"A5\" activePane=\"bottomLeft\" state=\"frozen\"/>"},
         {}},
        {"5.7 text escaped, numbers as they are",
         {.rows = {{text("a<b & \"c\""), number("<1>")}}},
         {"<t>a&lt;b &amp; &quot;c&quot;</t>", "<v><1></v>"}, {}},
        {"5.8 automatic widths: at least 10, at most 48, head rows at 0.6, title bands not at all",
         {.rows = {{text(std::string(60, 'x'))}, {text(std::string(20, 'y')), text(std::string(30, 'z'))}, {text(std::string(60, 'q'))}},
          .row_styles = {1, 4}},
         {"<col min=\"1\" max=\"1\" width=\"48.0\" customWidth=\"1\"/><col min=\"2\" max=\"2\" width=\"21.0\" "
          "customWidth=\"1\"/>"},
         {}},
        {"5.8b a wrapped head widens by 0.6 a byte, never below 10",
         {.rows = {{text(std::string(20, 'y')), text("z")}}, .row_styles = {4}},
         {"<col min=\"1\" max=\"1\" width=\"15.0\" customWidth=\"1\"/><col min=\"2\" max=\"2\" width=\"10.0\" "
          "customWidth=\"1\"/>"},
         {}},
        {"5.9 given widths", {.rows = {{text("a")}}, .col_widths = {12.25, 110}},
         {"<cols><col min=\"1\" max=\"1\" width=\"12.2\" customWidth=\"1\"/><col min=\"2\" max=\"2\" width=\"110.0\" "
          "customWidth=\"1\"/></cols>"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string xml = sheet_xml(c.sheet);
        // The worksheet is written as a single line, which lets the expected pieces below span
        // neighbouring tags without regard to line breaks.
        EXPECT_EQ(xml.find('\n'), std::string::npos);
        for (const std::string& h : c.holds) EXPECT_NE(xml.find(h), std::string::npos) << h << "\n" << xml;
        for (const std::string& l : c.lacks) EXPECT_EQ(xml.find(l), std::string::npos) << l << "\n" << xml;
    }
}

TEST(XlsxWriter, OneTableWorkbook)
{
    // The rows differ in length on purpose, and their texts need escaping or hold UTF-8. The
    // 40-byte heading meets the upper width: it gets 40.0, although 24 bytes already get 30.4.
    const std::vector<std::vector<std::string>> rows = {
        {"Name", std::string(24, 'h'), std::string(40, 'w')}, {"Ram & Sons", "12.50", "<x>"}, {"S\xC3\xA9t"}};
    const std::string book = make_xlsx("Ledgers", rows);
    // Both functions must produce the same bytes, not just the same cells.
    EXPECT_EQ(book, xlsx_from_table("Ledgers", rows));
    const auto parts = unzip(book);
    const std::string& xml = parts.at("xl/worksheets/sheet1.xml");
    EXPECT_NE(xml.find("<col min=\"1\" max=\"1\" width=\"14.0\" customWidth=\"1\"/><col min=\"2\" max=\"2\" "
                       "width=\"30.4\" customWidth=\"1\"/><col min=\"3\" max=\"3\" width=\"40.0\" customWidth=\"1\"/>"),
              std::string::npos);
    EXPECT_NE(xml.find("<row r=\"1\" ht=\"30\" customHeight=\"1\">"), std::string::npos);
    EXPECT_NE(xml.find("topLeftCell=\"A2\""), std::string::npos);
    EXPECT_NE(parts.at("xl/workbook.xml").find("<sheet name=\"Ledgers\" sheetId=\"1\" r:id=\"rId1\"/>"), std::string::npos);
    // Our own reader takes every text back unchanged, numbers typed as text included.
    EXPECT_EQ(xlsx_sheet_names(book), std::vector<std::string>{"Ledgers"});
    const XlsxRows back = read_xlsx_sheet(book, 0);
    ASSERT_EQ(back.size(), 3u);
    // "12.50" keeps its last zero because it was stored as text; as a number cell the reader would
    // have returned "12.5".
    EXPECT_EQ(back[1], (std::vector<std::string>{"Ram & Sons", "12.50", "<x>"}));
    EXPECT_EQ(back[2].at(0), "S\xC3\xA9t");
}

}
