// The xlsx sheet reader over workbooks saved by LibreOffice Calc (fixtures in
// tests/data/xlsx, made from calc_types.fods with
// `libreoffice --headless --convert-to xlsx|xls|ods calc_types.fods`) and over
// small hand-written workbooks for the cases Calc does not write.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/kit/tempdir.h"
#include "util/xlsx.h"
#include "util/zip.h"
#include "tests/kit/errors.h"
#include "tests/util/zip_maker.h"

namespace {

using Row = std::vector<std::string>;

// Reads one fixture as raw bytes from below TAMSO_TEST_DATA. A missing or empty file fails the
// running test with its name, but EXPECT does not stop it, so the caller goes on with an empty
// string and further failures may follow from that first one.
std::string fixture(const std::string& name)
{
    std::string bytes = kit::read_file(std::string(TAMSO_TEST_DATA) + "/xlsx/" + name);
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

using kit::error_of;

// A zip of stored entries.
std::string zip_of(const std::map<std::string, std::string>& parts)
{
    // The map hands its parts over sorted by name, so the order of entries in the archive cannot
    // be chosen here, and a part name can occur once at most.
    std::vector<ziptest::ZipEntry> entries;
    for (const auto& [name, data] : parts) entries.push_back({name, data});
    return ziptest::make_zip(entries);
}

// A cell's s attribute is an index into cellXfs: 0 and 1 carry the Kg format, 2 the date format
// and 3 a built-in one. The xf tags in cellStyleXfs and cellStyles are there to be skipped. Were
// the one in cellStyleXfs counted, each index would move by one, and s="2" would turn 45123 into
// "45123 Kg".
const char* styles_kg =
    R"(<styleSheet><numFmts count="2"><numFmt numFmtId="164" formatCode="0.00&quot; Kg&quot;"/>)"
    R"(<numFmt numFmtId="165" formatCode="dd/mm/yy"/></numFmts>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="164"/></cellStyleXfs>)"
    R"(<cellXfs count="4"><xf numFmtId="164" fontId="0"/><xf numFmtId="164" fontId="0"/><xf numFmtId="165"/><xf numFmtId="2"/></cellXfs>)"
    R"(<cellStyles><xf numFmtId="164"/></cellStyles></styleSheet>)";

// A one-sheet workbook whose sheet data is given.
std::string workbook(const std::string& sheet_data, const std::string& shared = "", const std::string& styles = styles_kg)
{
    // The sheet is reached through its r:id: rId1 in the workbook part matches the Id in the
    // relationships, whose Target is relative to xl/. The given sheet data goes in as it is,
    // unescaped, so that a case can pass broken XML too.
    std::map<std::string, std::string> parts = {
        {"xl/workbook.xml", R"(<workbook><sheets><sheet name="One" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheet_data + "</sheetData></worksheet>"},
        {"xl/styles.xml", styles},
    };
    // With no shared strings given, the part is left out altogether instead of being written as an
    // empty list, so most callers also cover a workbook that lacks it.
    if (!shared.empty()) parts["xl/sharedStrings.xml"] = "<sst>" + shared + "</sst>";
    return zip_of(parts);
}

// Reads the first sheet with the default styles_kg, so the s values 0 to 3 in the cases below
// refer to that list.
XlsxRows read(const std::string& sheet_data, const std::string& shared = "")
{
    return read_xlsx_sheet(workbook(sheet_data, shared), 0);
}

}

TEST(Xlsx, ReadsWorkbookSavedByCalc)
{
    std::string book = fixture("calc_types.xlsx");
    XlsxRows rows = read_xlsx_sheet(book, 0);
    // Text cells keep their spelling, such as the leading zero of "0101", while dates come out as
    // day numbers and a unit from the number format follows its value. The two blank rows stay as
    // empty rows, so that an index into the result is still the sheet's row number less one.
    XlsxRows want = {
        {"Name", "Qty", "Rate", "Date", "Active", "Share", "Code", "Big"},
        {"Rice & <Dal> \"best\"", "12.5 Kg", "1234.5", "45122", "TRUE", "0.18", "0101", "10000000000000000"},
        {"Sundry", "40 pcs", "99.99", "46113", "FALSE", "0 Kg", "7", "-2.5"},
        {},
        {},
        {"", "\xE2\x82\xB9 rupee", "", "0.5", "TRUE", "ab", "1.25 Kg"},
    };
    EXPECT_EQ(rows, want);
    EXPECT_EQ(read_xlsx_sheet(book, 1), (XlsxRows{{"only"}}));
    EXPECT_EQ(xlsx_sheet_names(book), (std::vector<std::string>{"Items", "Second & last"}));
    // The index counts from 0 but the message counts from 1, so index 2 of a two-sheet book is
    // reported as sheet 3 and index -1 as sheet 0.
    EXPECT_EQ(error_of([&] { read_xlsx_sheet(book, 2); }), "The workbook has no sheet 3");
    EXPECT_EQ(error_of([&] { read_xlsx_sheet(book, -1); }), "The workbook has no sheet 0");
    // The same book in older or other formats.
    EXPECT_EQ(error_of([&] { read_xlsx_sheet(fixture("calc_types.xls"), 0); }),
              "Not an Excel (.xlsx) file (save it as Excel Workbook)");
    // An .ods file is itself a zip, so it gets past the archive check and is refused later for
    // having no workbook part. The message is the one that the SheetList test gets after erasing
    // xl/workbook.xml.
    EXPECT_EQ(error_of([&] { read_xlsx_sheet(fixture("calc_types.ods"), 0); }), "Not an Excel workbook");
}

TEST(Xlsx, ReadsWorkbookSavedWithZip64)
{
    // The same workbook packed again by Info-ZIP with its Zip64 records forced.
    kit::TempDir tmp;
    std::string in = tmp.file("in"), out = tmp.file("zip64.xlsx");
    ASSERT_TRUE(kit::write_file(tmp.file("calc.xlsx"), fixture("calc_types.xlsx")));
    // zip runs inside the unpacked directory so that the entries are named xl/workbook.xml and so
    // on, with no directory in front. The steps are joined with && so that a failing one gives a
    // nonzero status, which the next line turns into a clear message.
    std::string cmd = "mkdir '" + in + "' && cd '" + in + "' && unzip -q ../calc.xlsx && zip -q -r -X -fz '" + out + "' .";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "Info-ZIP zip and unzip are needed";
    std::string book = kit::read_file(out);
    // These four bytes open the Zip64 end of central directory record. Without this check, a zip
    // tool that ignored the option would leave an ordinary archive, and the reads below would pass
    // without testing Zip64 at all.
    ASSERT_NE(book.find("PK\x06\x06"), std::string::npos);
    EXPECT_EQ(read_xlsx_sheet(book, 0), read_xlsx_sheet(fixture("calc_types.xlsx"), 0));
    EXPECT_EQ(read_xlsx_sheet(book, 1), (XlsxRows{{"only"}}));
    EXPECT_EQ(xlsx_sheet_names(book), (std::vector<std::string>{"Items", "Second & last"}));
}

TEST(Xlsx, EveryStyleTagCounts)
{
    // Each "<xf " inside the cell styles is one style, even one without its
    // end; its attributes are read up to the next tag.
    const std::string styles =
        R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="0 &quot;Kg&quot;"/></numFmts>)"
        R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="164"<xf numFmtId="2"/><xf <xf numFmtId="164">)"
        R"(<alignment/></xf></cellXfs><xf numFmtId="164"/></styleSheet>)";
    std::string data;
    // Row number and style index are the same, so each result row shows what one style does. The
    // cells have no reference and therefore land in column A.
    for (int s = 1; s <= 5; ++s)
        data += "<row r=\"" + std::to_string(s) + "\"><c s=\"" + std::to_string(s) + "\"><v>1</v></c></row>";
    // Style 1 lacks its end but still gives Kg, because its attributes stop at the next tag. Style
    // 2 follows directly, style 3 is a bare tag without a format, and style 4 gives Kg although it
    // has a child element. Were the bare tag skipped, the Kg of style 4 would show up at 3. Index
    // 5 would hit the xf after the closing cellXfs, which must not count.
    XlsxRows want = {{"1 Kg"}, {"1"}, {"1"}, {"1 Kg"}, {"1"}};
    EXPECT_EQ(read_xlsx_sheet(workbook(data, "", styles), 0), want);
}

TEST(Xlsx, RowsAndColumns)
{
    // The wanted rows are compared exactly, lengths included: a row reaches as far as its last
    // cell and is not filled up to the widest row.
    struct Case {
        const char* id;
        std::string data;
        XlsxRows want;
    };
    // A reference sets the position, and a cell or row without one takes the next place: after C2
    // the unnamed cell lands in D2, giving {"", "", "3", "4"}. Row number 0 is treated like a
    // missing one, so after row 2 it becomes row 3. Skipped places are filled with empty rows or
    // texts, as with AA1, the 27th column, which has 26 empty texts before it. A row that is not
    // closed is dropped without an error, and the rows before it are kept.
    const Case cases[] = {
        {"rows 1, 2 and 5", R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)"
                            R"(<row r="5"><c r="A5"><v>5</v></c></row>)",
         {{"1"}, {"2"}, {}, {}, {"5"}}},
        {"B2 and D2 only", R"(<row r="2"><c r="B2"><v>1</v></c><c r="D2"><v>2</v></c></row>)", {{}, {"", "1", "", "2"}}},
        {"rows and cells without references", R"(<row><c><v>1</v></c><c><v>2</v></c></row><row><c r="C2"><v>3</v></c><c><v>4</v></c></row>)",
         {{"1", "2"}, {"", "", "3", "4"}}},
        {"repeated row number writes again", R"(<row r="1"><c r="B1"><v>1</v></c></row><row r="1"><c r="A1"><v>2</v></c><c r="B1"><v>3</v></c></row>)",
         {{"2", "3"}}},
        {"rows never shrink", R"(<row r="3"><c r="A3"><v>3</v></c></row><row r="1"><c r="A1"><v>1</v></c></row>)",
         {{"1"}, {}, {"3"}}},
        {"self-closing row and cell", R"(<row r="2"/><row r="3"><c r="B3" s="1"/><c r="C3"><v>1</v></c></row>)",
         {{}, {}, {"", "", "1"}}},
        {"column AA", R"(<row r="1"><c r="AA1"><v>1</v></c></row>)", {{"", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                                                         "", "", "", "", "", "", "", "", "", "", "", "", "1"}}},
        {"lower-case reference counts as none", R"(<row r="1"><c r="B1"><v>1</v></c><c r="c1"><v>2</v></c></row>)", {{"", "1", "2"}}},
        {"row number below 1 follows the last row", R"(<row r="2"><c><v>1</v></c></row><row r="0"><c><v>2</v></c></row>)",
         {{}, {"1"}, {"2"}}},
        {"other elements starting with c or row", R"(<row r="1"><col/><c r="A1"><v>1</v></c></row><rowBreaks count="1"><brk id="3"/></rowBreaks>)",
         {{"1"}}},
        {"cell tag without its end takes the rest", R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></row><row r="2"><c><v>3</v></c></row>)",
         {{"1", "2"}, {"3"}}},
        {"row without its end stops reading", R"(<row r="1"><c><v>1</v></c></row><row r="2"><c><v>2</v></c>)", {{"1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(read(c.data), c.want);
    }
}

TEST(Xlsx, CellTexts)
{
    // Items are numbered from 0. Item 2 must keep its outer blanks, item 3 joins its two runs and
    // ignores the formatting between them, and item 4 is escaped twice, so one pass of unescaping
    // must leave "&lt;" and not "<".
    const std::string shared = R"(<si><t>zero</t></si><si><t>one</t></si><si><t xml:space="preserve"> two </t></si>)"
                               R"(<si><r><rPr><b/></rPr><t>Sun</t></r><r><t>dry</t></r></si><si><t>&amp;lt; &#8377; &#x20B9;</t></si>)";
    struct Case {
        const char* id;
        std::string cell;  // inside <row r="1">
        std::string want;
    };
    // Numbers are written anew with up to ten significant digits: 12.50 becomes 12.5, and
    // 0.30000000000000004 becomes 0.3. Whole values below 1e15 come out plain, so
    // 999999999999999.0 loses its fraction while 1e15 turns into 1e+15. The eighteen digits must
    // come through unchanged, which a trip through a double could not promise. Style 0 does carry
    // the Kg format, yet adds no unit; otherwise the many cells without an s attribute would gain
    // one.
    const Case cases[] = {
        {"shared 3 is the fourth", R"(<c r="A1" t="s"><v>3</v></c>)", "Sundry"},
        {"shared beyond the list", R"(<c r="A1" t="s"><v>99</v></c>)", ""},
        {"shared negative", R"(<c r="A1" t="s"><v>-1</v></c>)", ""},
        {"shared keeps blanks", R"(<c r="A1" t="s"><v>2</v></c>)", " two "},
        {"shared unescaped once", R"(<c r="A1" t="s"><v>4</v></c>)", "&lt; \xE2\x82\xB9 \xE2\x82\xB9"},
        {"bool 1", R"(<c r="A1" t="b"><v>1</v></c>)", "TRUE"},
        {"bool 0", R"(<c r="A1" t="b"><v>0</v></c>)", "FALSE"},
        {"bool other", R"(<c r="A1" t="b"><v>true</v></c>)", "FALSE"},
        {"inline string", R"(<c r="A1" t="inlineStr"><is><t>Hello &amp; bye</t></is></c>)", "Hello & bye"},
        {"inline rich text", R"(<c r="A1" t="inlineStr"><is><r><t>Sun</t></r><r><t xml:space="preserve">dry</t></r></is></c>)", "Sundry"},
        {"formula string", R"(<c r="A1" t="str"><f>A2&amp;"x"</f><v>a&lt;b</v></c>)", "a<b"},
        {"error", R"(<c r="A1" t="e"><v>#N/A</v></c>)", "#N/A"},
        {"date type", R"(<c r="A1" t="d"><v>2023-07-15</v></c>)", "2023-07-15"},
        {"unit style", R"(<c r="A1" s="1"><v>12.50</v></c>)", "12.5 Kg"},
        {"style 0 never adds a unit", R"(<c r="A1" s="0"><v>12.50</v></c>)", "12.5"},
        {"type n with unit", R"(<c r="A1" s="1" t="n"><v>3</v></c>)", "3 Kg"},
        {"empty value gets no unit", R"(<c r="A1" s="1"></c>)", ""},
        {"date style", R"(<c r="A1" s="2"><v>45123</v></c>)", "45123"},
        {"built-in format", R"(<c r="A1" s="3"><v>1.50</v></c>)", "1.5"},
        {"style beyond the list", R"(<c r="A1" s="9"><v>1</v></c>)", "1"},
        {"eighteen digits stay", R"(<c r="A1"><v>123456789012345678</v></c>)", "123456789012345678"},
        {"1.0E+16", R"(<c r="A1"><v>1.0E+16</v></c>)", "1e+16"},
        {"1e15 is not below 1e15", R"(<c r="A1"><v>1e15</v></c>)", "1e+15"},
        {"largest plain whole", R"(<c r="A1"><v>999999999999999.0</v></c>)", "999999999999999"},
        {"2.0", R"(<c r="A1"><v>2.0</v></c>)", "2"},
        {"float noise", R"(<c r="A1"><v>0.30000000000000004</v></c>)", "0.3"},
        {"1.5E3", R"(<c r="A1"><v>1.5E3</v></c>)", "1500"},
        {"negative", R"(<c r="A1"><v>-2.50</v></c>)", "-2.5"},
        {"ten digits", R"(<c r="A1"><v>3.14159265358979</v></c>)", "3.141592654"},
        {"small", R"(<c r="A1"><v>1.5e-7</v></c>)", "1.5e-07"},
        {"not a number", R"(<c r="A1"><v>abc.d</v></c>)", "0"},
        {"no value", R"(<c r="A1"/>)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        XlsxRows rows = read("<row r=\"1\">" + c.cell + "</row>", shared);
        // The next line indexes rows[0], so a wrong size has to end the test here. Even the
        // self-closing cell must yield one row holding one empty text.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], Row{c.want});
    }
}

TEST(Xlsx, FormatUnits)
{
    struct Case {
        const char* code;
        const char* unit;
    };
    // The unit is the text after the number in the first section. "Rs." stands before the digits
    // and gives none, in 0 "ltr" 0 "ml" the last text wins, and "box" is found although the second
    // section has no text. Quoted, escaped and bare letters all work, and blanks at the end are
    // trimmed. A quote, bracket or backslash left open at the end of the code must give an empty
    // unit.
    const Case cases[] = {
        {R"(0.00 "Kg")", "Kg"},
        {R"(#,##0" pcs")", "pcs"},
        {"0.0%", ""},
        {R"("Rs."#,##0.00)", ""},
        {"0.00E+00", ""},
        {"General", ""},
        {R"(0.00 "Kg";-0.00 "Kg")", "Kg"},
        {R"([Red]0.00 "box";[Blue]0)", "box"},
        {R"(0 \N\o\s)", "Nos"},
        {R"(0 "ltr" 0 "ml")", "ml"},
        {R"(#,##0.000 "Kg  ")", "Kg"},
        {R"(0 ")", ""},
        {"0 [Red", ""},
        {"0 mtr", "mtr"},
        {"0.00\\", ""},
        {"dd/mm/yyyy", ""},
        {R"(0 "123")", ""},
        {R"(?/? "sq ft")", "sq ft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(xlsx_format_unit(c.code), c.unit);
    }
}

TEST(Xlsx, DateFormats)
{
    struct Case {
        long id;
        const char* code;
        bool date;
    };
    // Built-in ids such as 14, 22 and 47 are dates by their number alone, with no code given. For
    // id 164 the code decides, and its date letters count just where they are not quoted, escaped
    // or in brackets: the d in "days", \d and [Red] makes no date. The bare m in "0 mtr" must not
    // make one either.
    const Case cases[] = {
        {14, "", true},          {22, "", true},           {47, "", true},         {2, "", false},
        {0, "", false},          {164, "General", false},  {164, "dd/mm/yyyy", true}, {164, "mm/dd/yy", true},
        {164, "[$-4009]DD-MMM-YYYY", true}, {164, "hh:mm", true}, {164, R"(0.00 "days")", false},
        {164, "0 mtr", false},   {164, "#,##0;[Red]-#,##0", false}, {164, R"(\d\d 0)", false},
        {164, "@", false},       {164, "0.00E+00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.code);
        EXPECT_EQ(xlsx_format_is_date(c.id, c.code), c.date);
    }
    // The number cells of a date style are listed, in row and column order; their
    // texts stay day numbers. A text cell of that style is no date.
    std::vector<XlsxCell> dates;
    // Row 3 is written before row 1 so that the order of the list is tested and not merely copied
    // from the file. B1 is a number in the Kg style, C1 a text and D1 empty in the date style;
    // none of these three may be listed.
    const XlsxRows rows = read_xlsx_sheet(
        workbook(R"(<row r="3"><c r="B3" s="2"><v>45123</v></c></row>)"
                 R"(<row r="1"><c r="A1" s="2"><v>46113</v></c><c r="B1" s="1"><v>5</v></c>)"
                 R"(<c r="C1" s="2" t="inlineStr"><is><t>01/04/2026</t></is></c><c r="D1" s="2"/></row>)"),
        0, &dates);
    EXPECT_EQ(rows[0][0], "46113");
    // Positions are row then column, both from 0: A1 is {0, 0} and B3 is {2, 1}.
    EXPECT_EQ(dates, (std::vector<XlsxCell>{{0, 0}, {2, 1}}));
}

// Formula cells whose value the writer did not keep (openpyxl writes "<v></v>", others no
// <v> at all) read as empty and are listed; a kept value, an empty text result and a
// plain empty cell are not.
TEST(Xlsx, FormulasWithoutAKeptValueAreListed)
{
    std::vector<XlsxCell> dates, unvalued;
    // Row 2 comes before row 1 in the data, yet C1 is expected first in the list. D2 has an empty
    // value too, but its type str marks an empty text as a real result, so it is left out. E2 has
    // no formula at all.
    const XlsxRows rows = read_xlsx_sheet(
        workbook(R"(<row r="2"><c r="A2"><f>B2*2</f><v></v></c><c r="B2"><f t="shared" si="0"/></c>)"
                 R"(<c r="C2"><f>1+1</f><v>2</v></c><c r="D2" t="str"><f>""</f><v></v></c><c r="E2"/></row>)"
                 R"(<row r="1"><c r="C1" s="2"><f>TODAY()</f></c></row>)"),
        0, &dates, &unvalued);
    EXPECT_EQ(rows[1], (Row{"", "", "2", "", ""}));
    EXPECT_EQ(unvalued, (std::vector<XlsxCell>{{0, 2}, {1, 0}, {1, 1}}));
    // C1 has the date style but no value, so it belongs to the unvalued list and not to the dates.
    EXPECT_TRUE(dates.empty());
}

TEST(Xlsx, HiddenSheets)
{
    // The archive holds nothing but the workbook part, and each sheet points to the same undefined
    // relationship. Names and hidden states must therefore come from that part alone, without
    // opening a worksheet.
    const std::string book = zip_of({{"xl/workbook.xml", R"(<workbook><sheets><sheet name="Old" state="hidden" r:id="r1"/>)"
                                                         R"(<sheet name="Older" state="veryHidden" r:id="r1"/>)"
                                                         R"(<sheet name="Shown" state="visible" r:id="r1"/>)"
                                                         R"(<sheet name="Plain" r:id="r1"/></sheets></workbook>)"}});
    EXPECT_EQ(xlsx_sheet_names(book), (std::vector<std::string>{"Old", "Older", "Shown", "Plain"}));
    // Both hidden and veryHidden count as hidden, while a sheet marked visible or without a state
    // does not. Index 4 is one past the last sheet and must answer false instead of failing.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(xlsx_sheet_hidden(book, i), i < 2) << i;
}

TEST(Xlsx, TextHelpers)
{
    struct Case {
        const char* in;
        std::string out;
    };
    // Each entity is decoded once and its result is not looked at again. 8377 and hexadecimal 20B9
    // are the same character, in either case of the letters. 1114112 is hexadecimal 110000, one
    // past the last Unicode code point, so it stays as written, as do a number too long for an
    // integer, an unknown name and a bare ampersand.
    const Case unescape[] = {
        {"&amp;lt;", "&lt;"},
        {"&#8377;", "\xE2\x82\xB9"},
        {"&#x20B9;&#X20b9;", "\xE2\x82\xB9\xE2\x82\xB9"},
        {"&#65;&#xe9;&#x1F600;", "A\xC3\xA9\xF0\x9F\x98\x80"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"a & b", "a & b"},
        {"a & b;", "a & b;"},
        {"&bogus;x", "&bogus;x"},
        {"&#;&#x;&#xZZ;&#12a;", "&#;&#x;&#xZZ;&#12a;"},
        {"&#1114112;", "&#1114112;"},
        {"&#99999999999999999999;", "&#99999999999999999999;"},
        {"", ""},
    };
    for (const Case& c : unescape) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(xlsx_unescape(c.in), c.out);
    }

    // An attribute is found by a space, its name, an equals sign and a double quote, and its value
    // comes back unescaped. A missing attribute gives the same empty text as an empty one. The
    // space in front is what keeps "r" from matching inside "tr".
    EXPECT_EQ(xlsx_attr(R"(<c r="B2" s="3" t="s">)", "r"), "B2");
    EXPECT_EQ(xlsx_attr(R"(<c r="B2" s="3" t="s">)", "t"), "s");
    EXPECT_EQ(xlsx_attr(R"(<c r="B2">)", "t"), "");
    EXPECT_EQ(xlsx_attr(R"(<sheet name="A &amp; B"/>)", "name"), "A & B");
    EXPECT_EQ(xlsx_attr("<c r='B2'>", "r"), "");     // single quotes are not found
    EXPECT_EQ(xlsx_attr("<c\tr=\"B2\">", "r"), "");  // nor a tab before the name
    EXPECT_EQ(xlsx_attr(R"(<c tr="B2">)", "r"), "");

    EXPECT_EQ(xlsx_text_runs(R"(<si><r><t>Sun</t></r><r><t xml:space="preserve">dry</t></r></si>)"), "Sundry");
    // Self-closing runs add nothing and must not swallow the text up to a later closing tag. The
    // tab element merely starts with the same letter and is no run.
    EXPECT_EQ(xlsx_text_runs(R"(<si><t/><t xml:space="preserve"/><tab>x</tab><t>y</t></si>)"), "y");
    EXPECT_EQ(xlsx_text_runs(R"(<t>a &amp; b</t><t>unclosed)"), "a & b");
    EXPECT_EQ(xlsx_text_runs("no runs"), "");
}

TEST(Xlsx, SheetList)
{
    // The targets cover each way to build a path: a leading slash counts from the archive root,
    // "worksheets/b.xml" gets xl/ put in front, and "xl/c.xml" already has it. r9 is not defined,
    // and r4 is defined twice, where the later entry wins.
    std::map<std::string, std::string> parts = {
        {"xl/workbook.xml", R"(<workbook><sheets><sheet name="Abs" r:id="r1"/><sheet name="Rel" r:id="r2"/>)"
                            R"(<sheet name="Xl" r:id="r3"/><sheet name="Lost" r:id="r9"/><sheet name="Later" r:id="r4"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="r1" Target="/xl/worksheets/a.xml"/><Relationship Id="r2" Target="worksheets/b.xml"/>)"
         R"(<Relationship Id="r3" Target="xl/c.xml"/><Relationship Id="r4" Target="old.xml"/><Relationship Id="r4" Target="new.xml"/></Relationships>)"},
        {"xl/worksheets/a.xml", R"(<sheetData><row><c><v>1</v></c></row></sheetData>)"},
        {"xl/worksheets/b.xml", R"(<sheetData><row><c><v>2</v></c></row></sheetData>)"},
        {"xl/c.xml", R"(<sheetData><row><c><v>3</v></c></row></sheetData>)"},
        {"xl/new.xml", R"(<sheetData><row><c><v>4</v></c></row></sheetData>)"},
    };
    auto sheets = xlsx_sheets(parts);
    // A sheet without a usable relationship stays in the list with an empty path. Dropping it
    // would shift the index of each sheet after it, so that "Later" would no longer be 4.
    std::vector<std::pair<std::string, std::string>> want = {
        {"Abs", "xl/worksheets/a.xml"}, {"Rel", "xl/worksheets/b.xml"}, {"Xl", "xl/c.xml"}, {"Lost", ""}, {"Later", "xl/new.xml"}};
    EXPECT_EQ(sheets, want);
    std::string book = zip_of(parts);
    EXPECT_EQ(read_xlsx_sheet(book, 0), (XlsxRows{{"1"}}));
    EXPECT_EQ(read_xlsx_sheet(book, 2), (XlsxRows{{"3"}}));
    EXPECT_EQ(read_xlsx_sheet(book, 4), (XlsxRows{{"4"}}));
    // The lost sheet fails when it is read, not when the book is listed or its other sheets are
    // read.
    EXPECT_EQ(error_of([&] { read_xlsx_sheet(book, 3); }), "The sheet could not be read");
    EXPECT_FALSE(xlsx_sheet_hidden(book, 0));
    EXPECT_FALSE(xlsx_sheet_hidden(book, 5));

    // A workbook without relationships, styles or shared strings still reads its texts as raw values.
    parts.erase("xl/_rels/workbook.xml.rels");
    // Without relationships no sheet has a path, so reading fails, but the names on the next line
    // still come from the workbook part.
    EXPECT_EQ(error_of([&] { read_xlsx_sheet(zip_of(parts), 0); }), "The sheet could not be read");
    EXPECT_EQ(xlsx_sheet_names(zip_of(parts)), (std::vector<std::string>{"Abs", "Rel", "Xl", "Lost", "Later"}));
    parts.erase("xl/workbook.xml");
    EXPECT_EQ(error_of([&] { read_xlsx_sheet(zip_of(parts), 0); }), "Not an Excel workbook");
    EXPECT_EQ(error_of([&] { read_xlsx_sheet("not a zip", 0); }), "Not an Excel (.xlsx) file");
}

TEST(Xlsx, SizesFromTheFileAreCapped)
{
    // Excel's own limits are read; one row or column further fails.
    XlsxRows last = read(R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)");
    // XFD is column 24 * 676 + 6 * 26 + 4 = 16384. This sheet spans the largest possible rectangle
    // and still reads because just its last row is wide, so the size cap further down cannot be
    // counting rows times columns.
    ASSERT_EQ(last.size(), 1048576u);
    ASSERT_EQ(last.back().size(), 16384u);
    EXPECT_EQ(last.back().back(), "1");
    struct Case {
        const char* id;
        std::string data;
        const char* error;
    };
    // XFE is column 16385. The unnamed cell after XFD1 would land there as well, so the limit has
    // to hold for counted positions and not merely for written references. The overlong row number
    // and column letters must end in the same error instead of wrapping round to a small value.
    const Case cases[] = {
        {"row past the limit", R"(<row r="1048577"><c><v>1</v></c></row>)", "The sheet could not be read"},
        {"huge row number", R"(<row r="99999999999999999999999"><c><v>1</v></c></row>)", "The sheet could not be read"},
        {"column past the limit", R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)", "The sheet could not be read"},
        {"long column letters", R"(<row r="1"><c r="ZZZZZZZZZZZZZZZZ1"><v>1</v></c></row>)", "The sheet could not be read"},
        {"cells without references past the limit",
         "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>", "The sheet could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(error_of([&] { read(c.data); }), c.error);
    }
    // A long shared string in many cells: each copy counts, and a cell written
    // again gives back what it held.
    std::string long_si = "<si><t>" + std::string(1 << 20, 'x') + "</t></si>";
    std::string cell = R"(<c r="A1" t="s"><v>0</v></c>)";
    std::string many, again;
    // The string is 1 MiB long. Forty rows would hold 40 MiB and are refused, although the file
    // stores the text once. Writing A1 forty times holds 1 MiB at the end, so the replaced text
    // must be taken off the total.
    for (int r = 1; r <= 40; ++r) {
        many += "<row r=\"" + std::to_string(r) + "\">" + cell + "</row>";
        again += "<row r=\"1\">" + cell + "</row>";
    }
    EXPECT_EQ(error_of([&] { read(many, long_si); }), "The sheet could not be read (too large)");
    XlsxRows once = read(again, long_si);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0][0].size(), std::size_t(1) << 20);
    // Half of the text is 915 characters, while the first twenty rows take 911. The cut leaves
    // "<row" of row 21 behind, which must not count as a row, so 20 rows remain.
    XlsxRows some = read(many.substr(0, many.size() / 2), long_si);
    EXPECT_EQ(some.size(), 20u);
    // Many rows reaching the last column would fill memory: the grid is capped.
    std::string wide;
    // Each row is filled up to column 16384, so 300 short rows of input ask for 4,915,200 texts in
    // memory.
    for (int r = 1; r <= 300; ++r) wide += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD1\"><v>1</v></c></row>";
    EXPECT_EQ(error_of([&] { read(wide); }), "The sheet could not be read (too large)");
}
