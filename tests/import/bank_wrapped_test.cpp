// Statements laid out as banks print them, made two ways from one CSV (a
// monospaced text layout written here, and LibreOffice Calc's print of a
// sheet): one amount column with Dr or Cr and a balance but no opening row,
// narrations wrapped inside a word and at a blank after a long token, page
// totals and carried forward lines, a footer on every page and a cheque
// column left of the narration. Each reading equals the CSV row for row; and
// the directions on pages where only a mark, or nothing, tells them.
#include <gtest/gtest.h>

#include "import/bank/statement.h"
#include "import/pdf/page_text.h"
#include "tests/import/bank_pages.h"
#include "tests/import/wrapped_statements.h"
#include "tests/kit/tempdir.h"

namespace {

using banktest::FixLine;

using kit::date_of;
using kit::paise_of;

void expect_rows(const bank::Statement& st, const std::vector<kit::CsvRow>& csv)
{
    ASSERT_EQ(st.rows.size(), csv.size() - 1);
    for (std::size_t i = 1; i < csv.size(); ++i) {
        const bank::Row& row = st.rows[i - 1];
        const kit::CsvRow& want = csv[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + want[wraptest::c_narration]);
        EXPECT_EQ(row.date, date_of(want[wraptest::c_date]));
        const int64_t amount = paise_of(want[wraptest::c_amount]);
        EXPECT_EQ(row.amount, want[wraptest::c_mark] == "Dr" ? -amount : amount);
        EXPECT_TRUE(row.has_balance);
        EXPECT_EQ(row.balance, paise_of(want[wraptest::c_balance]));
        EXPECT_EQ(row.narration, want[wraptest::c_narration]);
        EXPECT_EQ(row.reference, want[wraptest::c_cheque]);
        EXPECT_EQ(row.note, "");
        EXPECT_FALSE(row.undecided);
    }
    EXPECT_TRUE(st.opening_found);
    EXPECT_EQ(st.opening, 10000000);
    EXPECT_EQ(st.closing, paise_of(csv.back()[wraptest::c_balance]));
}

// How many narrations the text layout cuts inside a word, and how many it cuts
// at a blank that follows a token of 12 characters or more.
std::pair<int, int> cuts(const std::vector<kit::CsvRow>& csv)
{
    int inside = 0, after_token = 0;
    for (std::size_t i = 1; i < csv.size(); ++i) {
        const std::string& n = csv[i][wraptest::c_narration];
        for (std::size_t at = wraptest::text_wrap; at < n.size(); at += wraptest::text_wrap) {
            if (n[at - 1] != ' ' && n[at] != ' ') ++inside;
            const std::size_t blank = n[at] == ' ' ? at : n[at - 1] == ' ' ? at - 1 : std::string::npos;
            if (blank != std::string::npos) {
                const std::size_t start = n.rfind(' ', blank - 1);
                if (blank - (start == std::string::npos ? 0 : start + 1) >= 12) ++after_token;
            }
        }
    }
    return {inside, after_token};
}

}

TEST(BankWrapped, TextLayoutRowForRow)
{
    kit::TempDir dir;
    const std::vector<kit::CsvRow> csv = wraptest::wrapped_rows(120, 3);
    const auto [inside, after_token] = cuts(csv);
    EXPECT_GT(inside, 5);
    EXPECT_GT(after_token, 0);
    // Shorter statements of the same rows, on fewer pages.
    for (int n : {12, 40}) {
        SCOPED_TRACE(n);
        const std::vector<kit::CsvRow> some = wraptest::wrapped_rows(n, 3);
        expect_rows(bank::parse_statement(read_pdf(wraptest::text_statement_pdf(some), ""), 20261214), some);
    }
    const std::string path = dir.file("text.pdf");
    ASSERT_TRUE(kit::write_file(path, wraptest::text_statement_pdf(csv)));
    ASSERT_EQ(kit::run_tool("qpdf --check " + path), 0);
    std::string text;
    ASSERT_EQ(kit::run_tool("pdftotext -layout " + path + " -", &text), 0);
    EXPECT_NE(text.find("Page Total"), std::string::npos);
    EXPECT_NE(text.find("Carried forward"), std::string::npos);
    const std::vector<pdf::PageText> pages = read_pdf(kit::read_file(path), "");
    EXPECT_GT(pages.size(), 2u);
    expect_rows(bank::parse_statement(pages, 20261214), csv);
}

TEST(BankWrapped, CalcRowForRow)
{
    if (!kit::have_tool("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    kit::TempDir dir;
    const std::vector<kit::CsvRow> csv = wraptest::wrapped_rows(30, 5);
    const std::string pdf = wraptest::calc_statement_pdf(dir.path(), csv);
    ASSERT_FALSE(pdf.empty());
    std::string text;
    ASSERT_EQ(kit::run_tool("pdftotext -layout " + pdf + " -", &text), 0);
    EXPECT_NE(text.find("Page Total"), std::string::npos);
    const std::vector<pdf::PageText> pages = read_pdf(kit::read_file(pdf), "");
    EXPECT_GE(pages.size(), 3u);
    expect_rows(bank::parse_statement(pages, 20261214), csv);
}

// Directions where the balance cannot settle them: the first row of a statement
// without an opening row takes its own mark, also from a Dr/Cr column of its
// own; in one column of amounts without marks nothing tells, and the row is
// left for the user.
TEST(BankWrapped, DirectionsWithoutABalanceBefore)
{
    struct Case {
        const char* id;
        std::vector<FixLine> lines;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"a Cr mark on the first row",
         {{100, {{36, "01/10/2026"}, {96, "UPI/CR/1/RAVI"}, {440, "9,425.03"}, {476, "Cr"}, {540, "1,09,425.03"}}},
          {112, {{36, "02/10/2026"}, {96, "RENT"}, {440, "425.03"}, {476, "Dr"}, {540, "1,09,000.00"}}}},
         {"20261001 942503 10942503|UPI/CR/1/RAVI||", "20261002 -42503 10900000|RENT||"}},
        {"a Dr mark in a column of its own",
         {{100, {{36, "01/10/2026"}, {96, "CHQ PAID"}, {400, "500.00"}, {480, "Dr"}, {540, "9,500.00"}}},
          {112, {{36, "02/10/2026"}, {96, "SALARY"}, {400, "1,000.00"}, {480, "Cr"}, {540, "10,500.00"}}}},
         {"20261001 -50000 950000|CHQ PAID||", "20261002 100000 1050000|SALARY||"}},
        {"one column without marks",
         {{100, {{36, "01/10/2026"}, {96, "FIRST"}, {440, "500.00"}, {540, "9,500.00"}}},
          {112, {{36, "02/10/2026"}, {96, "SECOND"}, {446, "1,000.00"}, {540, "10,500.00"}}},
          {124, {{36, "03/10/2026"}, {96, "THIRD"}, {452, "200.00"}, {540, "10,300.00"}}}},
         {"20261001 50000 950000|FIRST||money in or out could not be read - check it",
          "20261002 100000 1050000|SECOND||", "20261003 -20000 1030000|THIRD||"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const bank::Statement st = bank::parse_statement({banktest::page(c.lines)}, 20261214);
        EXPECT_EQ(banktest::rows_text(st), c.rows);
        ASSERT_FALSE(st.rows.empty());
        EXPECT_EQ(st.rows[0].undecided, c.rows[0].find("could not be read") != std::string::npos);
    }
}

// Footers right below a page's last row: a page total, carried forward,
// continued, and a line that every page repeats.
TEST(BankWrapped, PageFootersAreNoPartOfARow)
{
    auto page = [](const std::string& date, const std::string& footer, double footer_y) {
        return banktest::page({{100, {{36, date}, {96, "NEFT/N1234/ASHA TRADERS"}, {440, "100.00"}, {540, "1,100.00"}}},
                               {footer_y, {{96, footer}}}});
    };
    for (const char* footer : {"Page Total 131365.32 Dr", "Carried forward 1,100.00", "Continued"}) {
        SCOPED_TRACE(footer);
        const bank::Statement st = bank::parse_statement({page("01/10/2026", footer, 110)}, 20261214);
        ASSERT_EQ(st.rows.size(), 1u);
        EXPECT_EQ(st.rows[0].narration, "NEFT/N1234/ASHA TRADERS");
        EXPECT_EQ(st.rows[0].reference, "");
    }
    const bank::Statement st = bank::parse_statement(
        {page("01/10/2026", "Branch 0042 Mumbai", 110), page("02/10/2026", "Branch 0042 Mumbai", 110)}, 20261214);
    ASSERT_EQ(st.rows.size(), 2u);
    EXPECT_EQ(st.rows[0].narration, "NEFT/N1234/ASHA TRADERS");
    EXPECT_EQ(st.rows[1].narration, "NEFT/N1234/ASHA TRADERS");
}
