// Statements laid out by producers the other statement tests do not use:
// LibreOffice Writer's table of an HTML page, groff's boxed tbl tables under
// the mom macros (justified text blocks, references wrapped in a narrow
// column) and the me macros (one amount column marked Dr or Cr), and a
// fixed-width passbook print in Courier whose lines are cut every so many
// characters, with page heads and footers, and Cairo's table with narrations
// justified in DejaVu Serif (blanks stretched wider than the gap between
// columns, dates inside them). Each reading is compared with its CSV row for
// row: every date, amount and direction and the party name of every UPI row
// right, and at most one narration or reference in fifty differing.
#include <gtest/gtest.h>

#include "import/bank/matching.h"
#include "import/bank/statement.h"
#include "import/pdf/page_text.h"
#include "tests/kit/producer_statement.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"

namespace {

using kit::Producer;

struct Differences {
    std::vector<std::string> wrong;      // date, amount or direction
    std::vector<std::string> texts;      // narration or reference
    std::vector<std::string> parties;    // party names
};

Differences compare(Producer p, const bank::Statement& st, const std::vector<kit::CsvRow>& csv)
{
    Differences out;
    if (st.rows.size() != csv.size() - 1) {
        out.wrong.push_back("rows: " + std::to_string(st.rows.size()) + " for " + std::to_string(csv.size() - 1));
        return out;
    }
    for (std::size_t i = 1; i < csv.size(); ++i) {
        const bank::Row& row = st.rows[i - 1];
        const kit::CsvRow& want = csv[i];
        const std::string at = "row " + std::to_string(i) + " " + want[kit::f_narration] + ":";
        const int64_t amount =
            want[kit::f_out].empty() ? kit::paise_of(want[kit::f_in]) : -kit::paise_of(want[kit::f_out]);
        if (row.date != kit::date_of(want[kit::f_date]) || row.amount != amount)
            out.wrong.push_back(at + " date " + std::to_string(row.date) + " amount " + std::to_string(row.amount));
        std::string what;
        if (row.narration != want[kit::f_narration]) what += " narration [" + row.narration + "]";
        if (row.reference != kit::producer_reference(p, want)) what += " reference [" + row.reference + "]";
        if (!what.empty()) out.texts.push_back(at + what);
        const std::string party = kit::producer_party(want[kit::f_narration]);
        if (!party.empty() && bank::narration_party_name(row.narration) != party)
            out.parties.push_back(at + " party [" + bank::narration_party_name(row.narration) + "]");
    }
    return out;
}

struct Case {
    Producer producer;
    int rows;
    unsigned seed;
};

}

TEST(BankProducers, EachStatementRowForRow)
{
    const Case cases[] = {
        {Producer::writer_html, 400, 21},
        {Producer::groff_mom_boxed, 600, 22},
        {Producer::groff_me_marks, 500, 23},
        {Producer::groff_passbook, 1000, 24},
        {Producer::cairo_justified, 700, 25},
        {Producer::cairo_justified_narrow, 700, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kit::producer_name(c.producer));
        if (kit::producer_missing(c.producer)) continue;
        kit::TempDir dir;
        const std::vector<kit::CsvRow> csv = kit::producer_rows(c.rows, c.seed);
        std::string said;
        const std::string pdf = kit::producer_statement(c.producer, dir.path(), csv, &said);
        EXPECT_FALSE(pdf.empty()) << said;
        if (pdf.empty()) continue;
        const bank::Statement st = bank::parse_statement(read_pdf(kit::read_file(pdf), ""), 20261214);
        const Differences d = compare(c.producer, st, csv);
        // No row with a wrong date, amount or direction, no broken party name,
        // and at most one narration or reference in fifty differing.
        for (const std::string& w : d.wrong) ADD_FAILURE() << w;
        for (const std::string& w : d.parties) ADD_FAILURE() << w;
        const bool few = 50 * d.texts.size() <= csv.size() - 1;
        for (const std::string& w : d.texts) {
            if (few) std::printf("%s\n", w.c_str());
            else ADD_FAILURE() << w;
        }
        std::printf("%s: %zu rows, %zu wrong, %zu narrations or references differ, %zu party names differ\n",
                    kit::producer_name(c.producer), csv.size() - 1, d.wrong.size(), d.texts.size(), d.parties.size());
    }
}
