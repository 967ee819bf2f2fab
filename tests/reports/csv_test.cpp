// The CSV text of a report: its line structure, read back by Python's csv module, the
// quoting of fields, and the apostrophe before fields a spreadsheet would run.
#include "reports/csv.h"
#include "tests/kit/tempdir.h"
#include "util/json.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using Cells = std::vector<std::string>;

// A Trial Balance of two sections with lead, total and closing rows and notes.
RTable two_sections() {
    RTable t;
    t.title = "Trial Balance";
    t.company = "Test Traders  1-Apr-26 to 31-Mar-27";
    t.subtitle = "not written";

    RSection a({"Particulars", "Debit", "Credit"}, {6, 2, 2}, "lrr");
    a.title = "Section titles are not written";
    RRow lead({"Opening Stock", "1,23,456.00"});
    a.lead.push_back(lead);
    a.rows.push_back(RRow({"  Cash", "1,000.00", ""}, 1, false, "ledger:3"));
    a.rows.push_back(RRow({"Sundry Debtors\n", "", "(-)500.00"}));
    a.set_total({"Grand Total", "1,24,456.00", "500.00"});
    RRow diff({"Difference in opening balances", "", "10.00"});
    diff.second = true;
    a.closing.push_back(diff);
    t.sections.push_back(a);

    RSection b({"  Name", "Say \"hi\""}, {4, 2}, "lr");
    b.rows.push_back(RRow({"a", "b", "c"})); // more cells than headers: written as they are
    b.rows.push_back(RRow(Cells{}));          // a row without cells is an empty line
    b.rows.push_back(RRow({"only one"}));
    t.sections.push_back(b);

    t.notes = {"First note", "Second, with a comma"};
    return t;
}

// What Python's csv module reads from the text: a list of rows, each a list of fields.
std::vector<Cells> python_rows(const std::string& csv) {
    kit::TempDir dir;
    const std::string file = dir.file("report.csv");
    const std::string script = dir.file("read.py");
    EXPECT_TRUE(kit::write_file(file, "\xEF\xBB\xBF" + csv));
    EXPECT_TRUE(kit::write_file(script,
                                "import csv, json, sys\n"
                                "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                "    print(json.dumps(list(csv.reader(f, strict=True))))\n"));
    const std::string cmd = "python3 '" + script + "' '" + file + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << "python3 is needed";
    std::vector<Cells> rows;
    for (const Json& r : json_read(out).items) {
        Cells cells;
        for (const Json& c : r.items) cells.push_back(c.text);
        rows.push_back(cells);
    }
    return rows;
}

TEST(ReportCsv, Lines) {
    const std::string csv = report_csv(two_sections());
    EXPECT_EQ(csv,
              "\"Trial Balance\"\n"
              "\"Test Traders  1-Apr-26 to 31-Mar-27\"\n"
              "\n"
              "\"Particulars\",\"Debit\",\"Credit\"\n"
              "\"Opening Stock\",\"1,23,456.00\"\n"
              "\"Cash\",\"1,000.00\",\"\"\n"
              "\"Sundry Debtors\",\"\",\"(-)500.00\"\n"
              "\"Grand Total\",\"1,24,456.00\",\"500.00\"\n"
              "\"Difference in opening balances\",\"\",\"10.00\"\n"
              "\n"
              "\"  Name\",\"Say \"\"hi\"\"\"\n"
              "\"a\",\"b\",\"c\"\n"
              "\n"
              "\"only one\"\n"
              "\"First note\"\n"
              "\"Second, with a comma\"\n");
    EXPECT_EQ(csv.find('\r'), std::string::npos);
}

TEST(ReportCsv, PythonReadsItBack) {
    const std::vector<Cells> rows = python_rows(report_csv(two_sections()));
    const std::vector<Cells> expected = {
        {"Trial Balance"},
        {"Test Traders  1-Apr-26 to 31-Mar-27"},
        {},
        {"Particulars", "Debit", "Credit"},
        {"Opening Stock", "1,23,456.00"},
        {"Cash", "1,000.00", ""},
        {"Sundry Debtors", "", "(-)500.00"},
        {"Grand Total", "1,24,456.00", "500.00"},
        {"Difference in opening balances", "", "10.00"},
        {},
        {"  Name", "Say \"hi\""},
        {"a", "b", "c"},
        {},
        {"only one"},
        {"First note"},
        {"Second, with a comma"},
    };
    EXPECT_EQ(rows, expected);
}

TEST(ReportCsv, EdgeTables) {
    RTable empty;
    empty.title = "List of Budgets";
    empty.company = "Test Traders";
    empty.notes = {"No budgets"};
    EXPECT_EQ(report_csv(empty), "\"List of Budgets\"\n\"Test Traders\"\n\"No budgets\"\n");

    // A section without rows or total gives its headers; one without headers an empty line.
    RTable t;
    t.sections.push_back(RSection({"A", "B"}, {1, 1}, "ll"));
    RSection bare;
    bare.rows.push_back(RRow({"x"}));
    t.sections.push_back(bare);
    EXPECT_EQ(report_csv(t), "\"\"\n\"\"\n\n\"A\",\"B\"\n\n\n\"x\"\n");

    // A total line is written only when the section has one.
    RSection s({"A"}, {1}, "l");
    s.total = RRow({"not shown"});
    RTable u;
    u.sections.push_back(s);
    EXPECT_EQ(report_csv(u), "\"\"\n\"\"\n\n\"A\"\n");
}

TEST(ReportCsv, Fields) {
    struct Case {
        const char* id;
        std::string cell;
        std::string written; // by csv_row
    } cases[] = {
        {"1 plain", "Cash", "\"Cash\""},
        {"2 empty", "", "\"\""},
        {"3 one quote", "\"", "\"\"\"\""},
        {"4 quote inside", "5\" pipe", "\"5\"\" pipe\""},
        {"5 tree indent trimmed", "    Cash", "\"Cash\""},
        {"6 line feed at the end trimmed", "Cash\n", "\"Cash\""},
        {"7 blanks only", " \t\r\n ", "\"\""},
        {"8 line feed inside kept", "Line 1\nLine 2", "\"Line 1\nLine 2\""},
        {"9 grouping commas", "1,23,456.00", "\"1,23,456.00\""},
        {"10 UTF-8 kept", "\xE2\x82\xB9 Ganesh", "\"\xE2\x82\xB9 Ganesh\""},
        // Fields a spreadsheet would take for a formula get an apostrophe ...
        {"11 equals", "=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"12 at", "@SUM(A1:A2)", "\"'@SUM(A1:A2)\""},
        {"13 plus", "+91 98290 12345", "\"'+91 98290 12345\""},
        {"14 minus", "-2+3", "\"'-2+3\""},
        {"15 minus text", "- Ram", "\"'- Ram\""},
        {"16 tab after an indent", "  \t=1+1", "\"'=1+1\""},
        {"17 lone minus", "-", "\"'-\""},
        // ... unless they are plain numbers or amounts.
        {"18 negative amount", "(-)1,200.00", "\"(-)1,200.00\""},
        {"19 positive change", "+20.0%", "\"+20.0%\""},
        {"20 negative change", "-16.7%", "\"-16.7%\""},
        {"21 signed amount", "+1,200.00", "\"+1,200.00\""},
        {"22 negative count", "-1,234", "\"-1,234\""},
        {"23 two points", "-1.2.3", "\"'-1.2.3\""},
        {"24 Dr amount", "1,000.00 Dr", "\"1,000.00 Dr\""},
        {"25 equals later", "a=b", "\"a=b\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string out;
        csv_row(out, RRow({c.cell}));
        EXPECT_EQ(out, c.written + "\n");
    }

    // Headers, the title, the company line and notes keep their blanks but get the
    // same apostrophe.
    RTable t;
    t.title = "=cmd|' /C calc'!A0";
    t.company = "@Traders";
    RSection s({"  Name", "\tTab", "+Sign"}, {1, 1, 1}, "lll");
    t.sections.push_back(s);
    t.notes = {"-note"};
    EXPECT_EQ(report_csv(t), "\"'=cmd|' /C calc'!A0\"\n\"'@Traders\"\n\n\"  Name\",\"'\tTab\",\"'+Sign\"\n\"'-note\"\n");

    // csv_quote itself only quotes.
    EXPECT_EQ(csv_quote(""), "\"\"");
    EXPECT_EQ(csv_quote("\""), "\"\"\"\"");
    EXPECT_EQ(csv_quote("=1"), "\"=1\"");
    EXPECT_EQ(csv_quote(" a\tb "), "\" a\tb \"");
}

TEST(ReportCsv, PythonReadsAwkwardFields) {
    RTable t;
    t.title = "Quotes \" and \"\"";
    RSection s({"A", "B"}, {1, 1}, "ll");
    s.rows.push_back(RRow({"Line 1\nLine 2", "a,b", "\"", "=2*3", "-16.7%"}));
    t.sections.push_back(s);
    const std::vector<Cells> rows = python_rows(report_csv(t));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (Cells{"Quotes \" and \"\""}));
    EXPECT_EQ(rows[4], (Cells{"Line 1\nLine 2", "a,b", "\"", "'=2*3", "-16.7%"}));
}

}
