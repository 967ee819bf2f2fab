// The GSTR-1 workbook for the GST offline tool, read by real programs: Info-ZIP's unzip
// (entries and CRCs), openpyxl (sheets, cells, types, frozen panes, styles) and
// LibreOffice, which must convert every one of the 22 sheets.
#include "core/seed.h"
#include "gst/gstr1_workbook.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"

#include <gtest/gtest.h>

namespace {

// Builds one small return by hand, turns it into the GSTR-1 workbook and has other programs read
// the file back. The sample is fixed, so the expected cells do not depend on how a return is
// computed; the fixture company supplies only the name and GSTIN of the help sheet. The Python
// script and its expected output form a pair and must change together, along with the sample. The
// last test skips the file and checks unit labels and the summary band in memory.
Gstr1Data sample()
{
    Gstr1Data d{.from = 20240401, .to = 20240430};
    // Two invoices of one party make the summary tell recipients from invoices: 1 and 2. The first
    // has two rates, so it fills two rows, yet its value counts once: 1480 + 118 = 1598. Taxable
    // value adds up by row: 300 + 1000 + 100 = 1400.
    d.b2b = {{.gstin = "08AAPFJ1234K1Z5", .party = "Jaipur Stores", .number = "INV/1", .pos = "08-Rajasthan",
              .note_type = "C", .date = 20240405, .value = 1480,
              .items = {{.rate = 0, .taxable = 300}, {.rate = 18, .taxable = 1000, .cgst = 90, .sgst = 90, .cess = 12.5}}},
             {.gstin = "08AAPFJ1234K1Z5", .party = "Jaipur Stores", .number = "INV/2", .pos = "08-Rajasthan",
              .note_type = "C", .date = 20240406, .value = 118,
              .items = {{.rate = 18, .taxable = 100, .cgst = 9, .sgst = 9}}}};
    // A negative row, as left by a credit note alone, must reach the sheet with its sign.
    d.b2cs = {{.type = "OE", .pos = "08-Rajasthan", .supply_type = "INTRA", .rate = 5, .taxable = -200, .cgst = -5,
               .sgst = -5}};
    // The two spellings of the unit show that KGS is written with its label and kgs is passed on
    // unchanged. The empty description must give an empty cell.
    d.hsn_b2b = {{.hsn = "1006", .description = "Rice", .uqc = "KGS", .qty = 2.5, .value = 105, .rate = 5, .taxable = 100},
                 {.hsn = "8414", .uqc = "kgs", .qty = 1, .rate = 18}};
    // The total of 3 is written as given and not worked out from the two numbers of the range.
    d.docs = {{.nature = "Invoices for outward supply", .from_no = "INV/1", .to_no = "INV/2", .total = 3, .cancelled = 1}};
    d.exempt = {0, 300, 0, 0};
    return d;
}

// Prints Python's own representation of the cells, so an empty cell (None) differs from an empty
// string and 3 from 3.0. Rows 1 to 3 are the summary band, row 4 the headings, and data starts in
// row 5.
const char* const kPython = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(len(wb.sheetnames), '|'.join(wb.sheetnames))
b2b = wb['b2b,sez,de']
print('freeze', b2b.freeze_panes, wb['eco'].freeze_panes, wb['Help Instruction'].freeze_panes)
for r in (1, 2, 3, 4, 5, 6):
    print(r, [c.value for c in b2b[r]])
print('types', [type(c.value).__name__ for c in b2b[3]])
print('formats', b2b['C3'].number_format, b2b['E3'].number_format, b2b['E5'].number_format)
print('fills', b2b['A1'].fill.fgColor.rgb, b2b['M2'].fill.fgColor.rgb, b2b['A4'].fill.fgColor.rgb)
print('hsn', [c.value for c in wb['hsn(b2b)'][5]], wb['hsn(b2b)']['C6'].value)
print('b2cs', [c.value for c in wb['b2cs'][5]])
print('exemp', [c.value for c in wb['exemp'][6]], [c.value for c in wb['exemp'][3]])
print('docs', [c.value for c in wb['docs'][3]], [c.value for c in wb['docs'][5]])
print('exp', [c.value for c in wb['exp'][3]])
h = wb['Help Instruction']
print('help', h['A1'].value, '/', h['A2'].value, '/', h['A4'].value, h.column_dimensions['A'].width)
)";

// Counts must read as int and amounts as float, which openpyxl decides by the decimal point in the
// stored number. A sheet without data, such as exp, still shows zeros in its summary. The text
// stops one character short of the full GSTIN, so it can only be compared as a prefix.
const char* const kExpected =
    "22 Help Instruction|b2b,sez,de|b2ba|b2cl|b2cla|b2cs|b2csa|cdnr|cdnra|cdnur|cdnura|exp|expa|at|ata|atadj|atadja|"
    "exemp|hsn(b2b)|hsn(b2c)|docs|eco\n"
    "freeze A5 A5 None\n"
    "1 ['Summary For B2B(4)', None, None, None, None, None, None, None, None, None, None, None, None]\n"
    "2 ['No. of Recipients', None, 'No. of Invoices', None, 'Total Invoice Value', None, None, None, None, None, None, "
    "'Total Taxable Value', 'Total Cess']\n"
    "3 [1, None, 2, None, 1598.0, None, None, None, None, None, None, 1400.0, 12.5]\n"
    "4 ['GSTIN/UIN of Recipient', 'Receiver Name', 'Invoice Number', 'Invoice date', 'Invoice Value', "
    "'Place Of Supply', 'Reverse Charge', 'Applicable % of Tax Rate', 'Invoice Type', 'E-Commerce GSTIN', 'Rate', "
    "'Taxable Value', 'Cess Amount']\n"
    "5 ['08AAPFJ1234K1Z5', 'Jaipur Stores', 'INV/1', '05-Apr-2024', 1480.0, '08-Rajasthan', 'N', None, 'Regular B2B', "
    "None, 0.0, 300.0, 0.0]\n"
    "6 ['08AAPFJ1234K1Z5', 'Jaipur Stores', 'INV/1', '05-Apr-2024', 1480.0, '08-Rajasthan', 'N', None, 'Regular B2B', "
    "None, 18.0, 1000.0, 12.5]\n"
    "types ['int', 'NoneType', 'int', 'NoneType', 'float', 'NoneType', 'NoneType', 'NoneType', 'NoneType', 'NoneType', "
    "'NoneType', 'float', 'float']\n"
    "formats 0 #,##0.00 0.00\n"
    "fills FF0070C0 FF0070C0 FFF8CBAD\n"
    "hsn ['1006', None, 'KGS-KILOGRAMS', 2.5, 105.0, 5.0, 100.0, 0.0, 0.0, 0.0, 0.0] kgs\n"
    "b2cs ['OE', '08-Rajasthan', None, 5.0, -200.0, 0.0, None]\n"
    "exemp ['Intra-State supplies to registered persons', 0.0, 300.0, 0.0] [None, 0.0, 300.0, 0.0]\n"
    "docs [None, None, None, 3, 1] ['Invoices for outward supply', 'INV/1', 'INV/2', 3, 1]\n"
    "exp [None, 0, None, 0.0, None, 0, None, None, 0.0, 0.0]\n"
    "help GSTR-1  -  GST Traders / GSTIN 08AABCG1234F1Z";

TEST(Gstr1Workbook, OpensInTheToolsThatReadIt)
{
    kit::GstCompany g;
    kit::TempDir tmp;
    const std::string book = gstr1_workbook(g.books(), sample());
    const std::string path = tmp.file("GSTR-1.xlsx");
    ASSERT_TRUE(kit::write_file(path, book));

    std::string out;
    ASSERT_EQ(kit::run_tool("unzip -t '" + path + "'", &out), 0) << out;
    ASSERT_EQ(kit::run_tool("unzip -Z1 '" + path + "'", &out), 0);
    // unzip -Z1 lists names in archive order, so the comparison fixes the sequence of the entries
    // as well as their names.
    std::string entries = "[Content_Types].xml\n_rels/.rels\nxl/workbook.xml\nxl/_rels/workbook.xml.rels\nxl/styles.xml\n";
    for (int n = 1; n <= 22; ++n) entries += "xl/worksheets/sheet" + std::to_string(n) + ".xml\n";
    EXPECT_EQ(out, entries);
    // Python's zipfile checks every entry's CRC with zlib.
    EXPECT_EQ(kit::run_tool("/usr/bin/python3 -c 'import sys,zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() "
                            "is not None)' '" + path + "'", &out),
              0)
        << out;

    // A machine without openpyxl fails the test here with a clear message instead of skipping it.
    ASSERT_TRUE(kit::have_tool("/usr/bin/python3 -c 'import openpyxl'")) << "python3-openpyxl is needed";
    ASSERT_TRUE(kit::write_file(tmp.file("read.py"), kPython));
    ASSERT_EQ(kit::run_tool("/usr/bin/python3 -W ignore '" + tmp.file("read.py") + "' '" + path + "'", &out), 0) << out;
    // Only as many characters as kExpected has are compared; the rest of the help line is checked
    // next.
    EXPECT_EQ(out.substr(0, std::string(kExpected).size()), kExpected) << out;
    // The period comes from the sample's own dates in 2024, not from the company's books.
    EXPECT_NE(out.find("    Period 1-Apr-24 to 30-Apr-24 / Help Instructions 110.0"), std::string::npos) << out;
}

// The UserInstallation setting gives soffice a profile inside the temporary directory, so the run
// neither touches the user's profile nor collides with an instance already open. The commands are
// joined by &&, so a failed conversion or a missing b2b file gives a non-zero status.
TEST(Gstr1Workbook, LibreOfficeConvertsEverySheet)
{
    ASSERT_TRUE(kit::have_tool("soffice --version")) << "LibreOffice Calc is needed";
    kit::GstCompany g;
    kit::TempDir tmp;
    ASSERT_TRUE(kit::write_file(tmp.file("g.xlsx"), gstr1_workbook(g.books(), sample())));
    std::string out;
    // The last filter option (-1) writes one CSV per sheet.
    const int status = kit::run_tool(
        "cd '" + tmp.path() + "' && soffice -env:UserInstallation=file://" + tmp.path() +
            "/lo --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' "
            "--outdir out g.xlsx && ls out | wc -l && cat out/g-b2b,sez,de.csv",
        &out);
    ASSERT_EQ(status, 0) << out;
    // The line breaks on both sides make 22 the whole line, so a count such as 122 would not pass.
    EXPECT_NE(out.find("\n22\n"), std::string::npos) << out;
    EXPECT_NE(out.find("08AAPFJ1234K1Z5,Jaipur Stores,INV/1,05-Apr-2024,"), std::string::npos) << out;
}

TEST(Gstr1Workbook, SummaryAndHelpers)
{
    // Only an exact code gets a label. NA, another spelling and unknown codes come back unchanged.
    EXPECT_EQ(uqc_label("KGS"), "KGS-KILOGRAMS");
    EXPECT_EQ(uqc_label("NA"), "NA");
    EXPECT_EQ(uqc_label("kgs"), "kgs");
    EXPECT_EQ(uqc_label("XYZ"), "XYZ");
    // Every unit a company is seeded with carries the offline tool's label.
    for (const StandardUnit& u : standard_units()) {
        SCOPED_TRACE(u.uqc);
        EXPECT_TRUE(uqc_label(u.uqc).starts_with(std::string(u.uqc) + "-"));
        // For a three-letter code the label must be longer than 5 characters: the code, the hyphen
        // and at least two letters of a name.
        EXPECT_GT(uqc_label(u.uqc).size(), std::string(u.uqc).size() + 2);
    }
    EXPECT_EQ(uqc_label("MTS"), "MTS-METRIC TON");
    EXPECT_EQ(uqc_label("SQF"), "SQF-SQUARE FEET");

    std::vector<XlSheet> sheets;
    // The new sheet is named by its index, which stays valid when the vector grows; a reference
    // could be left dangling.
    const size_t at = gstr1_new_sheet(sheets, "s", "T", {"a", "b", "c"});
    // Columns count from 0 and this sheet has three, so the caption for column 5 and the value for
    // column 9 are dropped and the rows keep their width.
    gstr1_set_summary(sheets, at, {{1, "Count"}, {5, "dropped"}},
                      {{1, {.text = "7", .numeric = true}}, {2, {.text = "7.50", .numeric = true}}, {9, {.text = "x"}}});
    const XlSheet& s = sheets[at];
    EXPECT_EQ(s.rows.size(), 4u);
    EXPECT_EQ(s.rows[1].size(), 3u);
    EXPECT_EQ(s.rows[1][1].text, "Count");
    EXPECT_EQ(s.rows[2][1].style, 10); // whole numbers without decimals
    EXPECT_EQ(s.rows[2][2].style, -1); // amounts take the band's "#,##0.00"
    EXPECT_EQ(s.row_styles, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(s.frozen_rows, 4u);
    // Row 3 holds the headings. at() throws if no height was set for it.
    EXPECT_EQ(s.row_heights.at(3), 32);
}

}
