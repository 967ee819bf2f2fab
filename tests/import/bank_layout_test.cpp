// Whole statements: 300 rows drawn in five bank layouts over several pages,
// plain and encrypted by qpdf (AES-256, R6), read back through read_pdf and
// parse_statement; LibreOffice's copy of the plain columns; and groff's table
// (tbl), whose Type 1 fonts carry two-byte ToUnicode codespaces. Every row's
// date, signed amount, balance and narration words equal the CSV's.
#include <gtest/gtest.h>

#include <sstream>

#include "import/bank/statement.h"
#include "tests/import/statement_files.h"

namespace {

using kit::BankLayout;

using kit::date_of;
using kit::paise_of;

std::vector<std::string> words(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

void expect_rows(const bank::Statement& st, const std::vector<kit::CsvRow>& csv, bool balances)
{
    EXPECT_TRUE(st.notes.empty()) << (st.notes.empty() ? "" : st.notes[0]);
    ASSERT_EQ(st.rows.size(), csv.size() - 1);
    int64_t sum = 0;
    for (std::size_t i = 1; i < csv.size(); ++i) {
        const bank::Row& row = st.rows[i - 1];
        const kit::CsvRow& want = csv[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + want[1]);
        EXPECT_EQ(row.date, date_of(want[0]));
        const int64_t amount = want[3].empty() ? paise_of(want[4]) : -paise_of(want[3]);
        EXPECT_EQ(row.amount, amount);
        sum += amount;
        EXPECT_EQ(row.has_balance, balances);
        if (balances) {
            EXPECT_EQ(row.balance, paise_of(want[5]));
        }
        EXPECT_EQ(words(row.narration), words(want[1]));
        EXPECT_EQ(row.note, "");
    }
    if (balances) {
        EXPECT_TRUE(st.opening_found);
        EXPECT_EQ(st.opening, paise_of(csv[1][5]) - st.rows.front().amount);
        EXPECT_EQ(st.closing, paise_of(csv.back()[5]));
    } else {
        EXPECT_EQ(st.closing, st.opening + sum);
    }
    EXPECT_EQ(st.from, date_of(csv[1][0]));
    EXPECT_EQ(st.to, date_of(csv.back()[0]));
}

struct LayoutCase {
    const char* id;
    BankLayout layout;
    bool balances;
    bank::Learnt learnt;   // T, M, B, Xn, Xa as learnt from the drawn pages
};

// One line a transaction: no pair has a clear split, so T is 1.1 times the
// usual gap of 13 and nothing is taken above or below. Narrations over three
// lines: T is the gap inside a transaction, one line above and one below.
const LayoutCase layouts[] = {
    {"columns", BankLayout::columns, true, {14.3, 0, 0, 90, 403.992}},
    {"value date and marks", BankLayout::value_date_marks, true, {14.3, 0, 0, 138, 373.784}},
    {"one amount column with marks", BankLayout::amount_marks, false, {14.3, 0, 0, 90, 433.992}},
    {"newest first with serials", BankLayout::newest_first, true, {14.3, 0, 0, 102, 413.992}},
    {"narrations over three lines", BankLayout::wrapped, true, {10, 1, 1, 90, 393.992}},
};

}

TEST(BankLayouts, PlainAndEncrypted)
{
    kit::TempDir dir;
    const std::vector<kit::CsvRow> csv = kit::bank_rows(300, 11);
    for (const LayoutCase& c : layouts) {
        SCOPED_TRACE(c.id);
        const std::string plain = dir.file("plain.pdf"), locked = dir.file("locked.pdf");
        ASSERT_TRUE(kit::write_bank_statement_pdf(plain, csv, c.layout));
        ASSERT_EQ(kit::run_tool("qpdf --encrypt u5er 0wner 256 -- " + plain + " " + locked), 0);
        for (const auto& [path, password] : {std::pair{plain, ""}, std::pair{locked, "u5er"}}) {
            SCOPED_TRACE(path);
            const std::vector<pdf::PageText> pages = read_pdf(kit::read_file(path), password);
            ASSERT_GT(pages.size(), 3u);
            bank::Learnt learnt;
            const bank::Statement st = bank::parse_statement(pages, 20261214, &learnt);
            EXPECT_NEAR(learnt.line_gap, c.learnt.line_gap, 1e-9);
            EXPECT_EQ(learnt.lines_above, c.learnt.lines_above);
            EXPECT_EQ(learnt.lines_below, c.learnt.lines_below);
            EXPECT_EQ(learnt.narration_x, c.learnt.narration_x);
            EXPECT_NEAR(learnt.amount_x, c.learnt.amount_x, 1e-6);
            expect_rows(st, csv, c.balances);
            EXPECT_EQ(st.bank, "State Bank of India");
            EXPECT_EQ(st.account, "XXXXXX7890");
            EXPECT_EQ(st.ifsc, "SBIN0004321");
        }
    }
}

TEST(BankLayouts, LibreOfficeColumns)
{
    if (!kit::have_tool("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    kit::TempDir dir;
    const std::vector<kit::CsvRow> csv = kit::bank_rows(300, 5);
    const std::string path = dir.file("statement.csv");
    // Blanks after each narration keep LibreOffice's fitted column clear of the
    // reference beside it.
    std::vector<kit::CsvRow> padded = csv;
    for (std::size_t i = 1; i < padded.size(); ++i) padded[i][1] += "    ";
    ASSERT_TRUE(kit::write_file(path, kit::to_csv(padded)));
    const std::string pdf = kit::libreoffice_pdf(path, true);
    ASSERT_FALSE(pdf.empty());
    const std::vector<pdf::PageText> pages = read_pdf(kit::read_file(pdf), "");
    expect_rows(bank::parse_statement(pages, 20261214), csv, true);
}

TEST(BankLayouts, GroffTable)
{
    if (!kit::have_tool("command -v groff")) GTEST_SKIP() << "groff is not installed";
    kit::TempDir dir;
    const std::vector<kit::CsvRow> csv = kit::bank_rows(150, 7);
    // The heading repeats on every page (.TS H with .TH of the ms macros); the
    // narrations stand 6 ens clear of the references.
    std::string source = ".nr PS 8\n.nr VS 10\n.LP\nState Bank of India\n.TS H\ntab(;);\nl l6 l r r r.\n";
    for (std::size_t i = 0; i < csv.size(); ++i) {
        for (std::size_t c = 0; c < csv[i].size(); ++c) source += (c ? ";" : "") + csv[i][c];
        source += i == 0 ? "\n.TH\n" : "\n";
    }
    source += ".TE\n";
    const std::string src = dir.file("statement.ms"), pdf = dir.file("statement.pdf");
    ASSERT_TRUE(kit::write_file(src, source));
    std::string said;
    ASSERT_EQ(kit::run_tool("{ groff -ms -t -Tpdf " + src + " > " + pdf + "; }", &said), 0) << said;
    const std::vector<pdf::PageText> pages = read_pdf(kit::read_file(pdf), "");
    ASSERT_GT(pages.size(), 1u);
    expect_rows(bank::parse_statement(pages, 20261214), csv, true);
}
