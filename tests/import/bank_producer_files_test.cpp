// Statements made once by producers the generated tests cannot run everywhere
// (wkhtmltopdf, headless Chromium, WeasyPrint, pdflatex with longtable, a
// ReportLab table, LibreOffice Writer), kept with the truth of every row in
// tests/data/statements. Each is read as the import reads it and compared row
// for row: every date, amount and direction right, no control character in a
// text, the party name of every UPI row right, and at most one narration or
// reference in fifty differing.
#include <gtest/gtest.h>

#include "import/bank/matching.h"
#include "import/bank/statement.h"
#include "import/pdf/page_text.h"
#include "tests/import/producer_files.h"

namespace {

using namespace producerfiles;

bool has_control(const std::string& s)
{
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

}

TEST(BankProducerFiles, EachStatementRowForRow)
{
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(std::string(f.name) + " - " + f.what);
        const std::vector<Fields> csv = read_csv(path_of(f.name, ".csv"));
        const std::string pdf = kit::read_file(path_of(f.name, ".pdf"));
        ASSERT_GT(csv.size(), 50u);
        ASSERT_FALSE(pdf.empty());
        const bank::Statement st = bank::parse_statement(read_pdf(pdf, ""), 20261214);
        ASSERT_EQ(st.rows.size(), csv.size() - 1);
        std::vector<std::string> differing;
        for (std::size_t i = 1; i < csv.size(); ++i) {
            const bank::Row& row = st.rows[i - 1];
            const Fields& want = csv[i];
            const std::string at = "row " + std::to_string(i) + " " + want[c_narration] + ":";
            EXPECT_EQ(row.date, date_of(want)) << at;
            EXPECT_EQ(row.amount, amount_of(want)) << at;
            EXPECT_FALSE(has_control(row.narration) || has_control(row.reference)) << at << " [" << row.narration << "]";
            std::string what;
            if (row.narration != want[c_narration]) what += " narration [" + row.narration + "]";
            if (row.reference != want[c_ref]) what += " reference [" + row.reference + "]";
            if (!what.empty()) differing.push_back(at + what);
            const std::string party = upi_party(want[c_narration]);
            if (!party.empty()) {
                EXPECT_EQ(bank::narration_party_name(row.narration), party) << at;
            }
        }
        const bool few = 50 * differing.size() <= csv.size() - 1;
        for (const std::string& d : differing) {
            if (few) std::printf("%s\n", d.c_str());
            else ADD_FAILURE() << d;
        }
        std::printf("%s: %zu rows, %zu narrations or references differ\n", f.name, csv.size() - 1, differing.size());
    }
}
