// The report files: which cells become spreadsheet numbers, the worksheet
// name, and a two-section table written in the three formats and compared
// with golden files; then the real tools read what was written (xmllint for
// the XML, LibreOffice for the .xls).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "print/report_files.h"
#include "reports/csv.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"
#include "tests/print/print_kit.h"

namespace {

TEST(ReportFiles, SpreadsheetNumbers)
{
    // The rows pin down what counts as a number: a decimal point with at least one digit, commas
    // dropped, blanks around it trimmed, and a leading "(-)" as the one accepted sign. So
    // "(-)1,500.00" gives -1500, while "12" and "-5.00" remain text.
    struct Row {
        const char* id;
        const char* text;
        // Empty means the cell stays text, which is not the same as zero: a parser that returned 0
        // for "" or "." would fail here.
        std::optional<double> want;
    };
    const std::vector<Row> rows = {
        {"1.1 Indian grouping", "1,23,456.78", 123456.78},
        {"1.2 (-) is negative", "(-)0.50", -0.5},
        {"1.3 (-) with grouping", "(-)1,500.00", -1500},
        {"1.4 blanks around", "  42.10 ", 42.1},
        {"1.5 point first", ".5", 0.5},
        {"2.1 whole number stays text", "12", std::nullopt},
        {"2.2 minus sign not taken", "-5.00", std::nullopt},
        {"2.3 two points stay text", "1.2.3", std::nullopt},
        {"2.4 dotted date stays text", "01.04.2026", std::nullopt},
        {"2.5 empty", "", std::nullopt},
        {"2.6 a point alone", ".", std::nullopt},
        {"2.7 (-) alone", "(-)", std::nullopt},
        {"2.8 Dr suffix", "500.00 Dr", std::nullopt},
        {"2.9 percent", "18.0%", std::nullopt},
        {"2.10 commas only", ",.,", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        // The comparison is exact, with no tolerance, so the parsed value must be the very double
        // the literal gives.
        EXPECT_EQ(spreadsheet_number(r.text), r.want);
    }
}

TEST(ReportFiles, WorksheetName)
{
    struct Row {
        const char* id;
        std::string title, want;
    };
    // One character of three bytes in UTF-8, which lets the rows below place the 28-byte limit
    // inside it or just after it.
    const std::string rupee = "\xE2\x82\xB9";
    // The limit counts bytes but never splits a character: 26 letters and the sign make 29 bytes,
    // so the whole sign goes, while 25 and the sign make exactly 28 and stay. Each forbidden
    // character becomes one blank, and a name left with nothing else falls back to "Report".
    const std::vector<Row> rows = {
        {"1 short", "Trial Balance", "Trial Balance"},
        {"2 forbidden characters", "A/B:C*D?E[F]G\\H", "A B C D E F G H"},
        {"3 cut at 28 bytes", "Stock Summary of the Main Godown", "Stock Summary of the Main Go"},
        {"4 cut before a split character", std::string(26, 'x') + rupee + "y", std::string(26, 'x')},
        {"5 character ending at 28 kept", std::string(25, 'x') + rupee + "y", std::string(25, 'x') + rupee},
        {"6 empty title", "", "Report"},
        {"7 nothing but forbidden", "[/]", "Report"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(worksheet_name(r.title), r.want);
    }
}

// Two sections: the first with a title, lead, a bold and a level-2 body row, a
// total and a closing row; the second without headers or title. Texts hold the
// characters that must be escaped.
RTable two_sections()
{
    RTable t;
    t.title = "Sales & <Returns>";
    t.company = "Acme \"Main\" Traders  1-Apr-26 to 30-Jun-26";
    RSection a({"Particulars", "Qty", "Amount"}, {4, 1, 2}, "lrr");
    a.title = "Goods";
    a.lead.push_back(RRow({"Opening", "", "1,000.00"}, 2));
    a.rows.push_back(RRow({"Fans", "12", "1,23,456.78"}, 0, true));
    a.rows.push_back(RRow({"  Ceiling fans ", "5", "(-)0.50"}, 2));
    // Both cells look numeric but must stay text in the spreadsheet, by the rules of rows 2.2 and
    // 2.3 above.
    a.rows.push_back(RRow({"Voucher 1.2.3", "1.2.3", "-5.00"}, 1));
    // The total is fixed text, not computed: 1,000.00 + 1,23,456.78 - 0.50, leaving out the
    // voucher row.
    a.set_total({"Total", "17", "1,24,456.28"});
    a.closing.push_back(RRow({"Carried", "", "=SUM(A1)"}, 1));
    t.sections.push_back(a);
    RSection b;
    b.rows.push_back(RRow({"Tom's", "a<b"}));
    // A row with no cells at all, so the writers cannot count on a first cell.
    b.rows.push_back(RRow());
    t.sections.push_back(b);
    t.notes = {"Note & more"};
    return t;
}

std::string golden(const std::string& name)
{
    return kit::read_file(std::string(TAMSO_TEST_DATA) + "/export/" + name);
}

TEST(ReportFiles, TwoSectionsMatchGoldenFiles)
{
    CompanyInfo info = kit::company_info("Acme Traders");
    info.mailing = "Acme & Sons";
    kit::Company co(info);
    const RTable t = two_sections();
    EXPECT_EQ(report_html(co.books(), t), golden("two_sections.html"));
    EXPECT_EQ(report_xml_2003(co.books(), t), golden("two_sections.xml"));
    // The golden CSV begins with the UTF-8 byte order mark, which report_csv leaves out, so it is
    // put in front here.
    EXPECT_EQ("\xEF\xBB\xBF" + report_csv(t), golden("two_sections.csv"));
}

TEST(ReportFiles, EmptyTableKeepsTheHeads)
{
    kit::Company co;
    RTable t;
    t.title = "";
    const std::string xml = report_xml_2003(co.books(), t);
    EXPECT_NE(xml.find("<Worksheet ss:Name=\"Report\"><Table>\n<Row><Cell ss:StyleID=\"t\"><Data ss:Type=\"String\">"
                       "Test Traders</Data></Cell></Row>\n"),
              std::string::npos)
        << xml;
    // With no sections, an empty row follows the heads and the table closes at once.
    EXPECT_NE(xml.find("<Row/>\n</Table></Worksheet>\n</Workbook>\n"), std::string::npos) << xml;
    const std::string html = report_html(co.books(), t);
    EXPECT_NE(html.find("<h1>Test Traders</h1><h2></h2><div class=\"c\"></div>\n</body></html>\n"),
              std::string::npos)
        << html;
}

TEST(ReportFiles, RealToolsReadTheFiles)
{
    kit::Company co;
    kit::TempDir dir;
    RTable t = two_sections();
    t.title = "Stock \xE2\x82\xB9 Summary of the Main Godown";  // the cut falls after the rupee sign
    const std::string xml = report_xml_2003(co.books(), t);
    const std::string xml_path = printkit::save(dir, "report.xml", xml);
    // With --noout xmllint prints no document, and its exit status tells whether the XML is well
    // formed.
    printkit::Run lint = printkit::run({"xmllint", "--noout", xml_path});
    EXPECT_EQ(lint.status, 0);

    const std::string xls_path = printkit::save(dir, "report.xls", xml);
    // A profile of its own inside the temporary directory keeps this run apart from any
    // LibreOffice already open for the user.
    printkit::Run convert =
        printkit::run({"soffice", "-env:UserInstallation=file://" + dir.path() + "/lo", "--headless", "--convert-to",
                       "csv", "--outdir", dir.path() + "/out", xls_path});
    // Without a successful conversion there is no CSV to read, so the test stops here.
    ASSERT_EQ(convert.status, 0);
    const std::string csv = kit::read_file(dir.path() + "/out/report.csv");
    EXPECT_NE(csv.find("Fans,12,"), std::string::npos) << csv;
    // Had the spreadsheet taken 1.2.3 for a date or -5.00 for a number, the cells could come back
    // written differently.
    EXPECT_NE(csv.find("Voucher 1.2.3,1.2.3,-5.00"), std::string::npos) << csv;
    // The escaped characters must come back as plain ones after the round trip.
    EXPECT_NE(csv.find("Tom's,a<b"), std::string::npos) << csv;
}

}

