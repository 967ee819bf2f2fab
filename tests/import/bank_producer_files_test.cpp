// Statements made once by producers the generated tests cannot run everywhere
// (wkhtmltopdf, headless Chromium, WeasyPrint, pdflatex with longtable, a
// ReportLab table, LibreOffice Writer; enscript's Courier passbook through
// ps2pdf, Apache FOP, jsPDF's autotable, Ghostscript re-distilling, PDFBox,
// XeLaTeX, groff's gropdf, cairo, asciidoctor-pdf, rst2pdf, LibreOffice Calc,
// PDF::Builder, LuaLaTeX on turned pages, Prawn rewritten by qpdf), kept with
// the truth of every row in tests/data/statements. Each is read as the import
// reads it and compared row for row: every date, amount and direction right,
// no control, format or private character in a text, the party name of every
// UPI row right, and at most one narration or reference in fifty differing.
#include <gtest/gtest.h>

#include "import/bank/matching.h"
#include "import/bank/statement.h"
#include "import/pdf/page_text.h"
#include "tests/import/producer_files.h"

namespace {

using namespace producerfiles;

// The statement read as the import reads it, row for row against its truth.
// A fixture whose texts are held has at most one narration or reference in
// fifty differing and every UPI party whole; the others have theirs counted.
void check_statement(const Fixture& f)
{
    SCOPED_TRACE(std::string(f.name) + " - " + f.what);
    const std::vector<Fields> csv = read_csv(path_of(f.name, ".csv"));
    const std::string pdf = kit::read_file(path_of(f.name, ".pdf"));
    ASSERT_GT(csv.size(), 50u);
    ASSERT_FALSE(pdf.empty());
    const bank::Statement st = bank::parse_statement(read_pdf(pdf, ""), 20261214);
    ASSERT_EQ(st.rows.size(), csv.size() - 1);
    std::vector<std::string> differing;
    std::size_t narrations = 0, references = 0, upi = 0, parties = 0;
    for (std::size_t i = 1; i < csv.size(); ++i) {
        const bank::Row& row = st.rows[i - 1];
        const Fields& want = csv[i];
        const std::string at = "row " + std::to_string(i) + " " + want[c_narration] + ":";
        EXPECT_EQ(row.date, date_of(want)) << at;
        EXPECT_EQ(row.amount, amount_of(want)) << at;
        EXPECT_FALSE(has_hidden_character(row.narration) || has_hidden_character(row.reference))
            << at << " [" << row.narration << "]";
        std::string what;
        if (row.narration != want[c_narration]) {
            what += " narration [" + row.narration + "]";
            ++narrations;
        }
        if (row.reference != want[c_ref]) {
            what += " reference [" + row.reference + "]";
            ++references;
        }
        const std::string party = upi_party(want[c_narration]);
        if (!party.empty()) {
            ++upi;
            const std::string read = bank::narration_party_name(row.narration);
            if (read != party) {
                what += " party [" + read + "]";
                ++parties;
            }
            if (f.texts_held) {
                EXPECT_EQ(read, party) << at;
            }
        }
        if (!what.empty()) differing.push_back(at + what);
    }
    const bool few = 50 * differing.size() <= csv.size() - 1;
    for (const std::string& d : differing) {
        if (few || !f.texts_held) std::printf("%s\n", d.c_str());
        else ADD_FAILURE() << d;
    }
    std::printf("%s: %zu rows, %zu narrations, %zu references, %zu of %zu UPI parties differ\n", f.name,
                csv.size() - 1, narrations, references, parties, upi);
}

}

TEST(BankProducerFiles, EachStatementRowForRow)
{
    for (const Fixture& f : fixtures()) check_statement(f);
}

TEST(BankProducerFiles, MoreStatementsRowForRow)
{
    for (const Fixture& f : more_fixtures()) check_statement(f);
}
