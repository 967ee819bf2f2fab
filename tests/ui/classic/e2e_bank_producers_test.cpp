// Statements from producers the other import tests do not use, through the
// real program's import (Alt+O): LibreOffice Writer's table of an HTML page,
// its rows broken across pages and long words cut at the cell's end, and
// groff's boxed table under the me macros with dates as "01 May 26" and one
// amount column marked Dr or Cr, and a PDF library's table with narrations
// justified in DejaVu Serif. SQLite then finds every row as a voucher with
// the statement's date, amount and direction, narration and reference (at
// most one row in fifty differing), each UPI row's party ledger named from the
// narration's name field, and no party ledger of another name. The same for
// statements made by other programs, kept with the truth of every row.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <initializer_list>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "core/books.h"
#include "import/bank/matching.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/producer_statement.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/truth_statements.h"
#include "tests/ui/classic/bank_program_check.h"
#include "tests/ui/classic/bank_statements.h"

namespace {

using banktest::import_and_check;
using banktest::Printed;

struct Case {
    kit::Producer producer;
    int rows;
    unsigned seed;
    const char* name;
};

const Case kProducerCases[] = {{kit::Producer::writer_html, 160, 31, "WriterHtml"},
                               {kit::Producer::groff_me_marks, 160, 32, "GroffMeMarks"},
                               {kit::Producer::cairo_justified, 160, 33, "CairoJustified"}};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << kit::producer_name(c.producer);
}

class ProgramBankImportProducers : public testing::TestWithParam<Case> {};

}

TEST_P(ProgramBankImportProducers, NarrationsReferencesAndParties)
{
    const Case& c = GetParam();
    SCOPED_TRACE(kit::producer_name(c.producer));
    if (kit::producer_missing(c.producer)) return;
    kit::TempDir dir;
    const std::vector<kit::CsvRow> rows = kit::producer_rows(c.rows, c.seed, 20261001);
    std::string said;
    const std::string pdf = kit::producer_statement(c.producer, dir.path(), rows, &said);
    ASSERT_FALSE(pdf.empty()) << said;
    std::vector<Printed> printed;
    std::set<std::string> parties;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const kit::CsvRow& r = rows[i];
        const bool out = !r[kit::f_out].empty();
        printed.push_back({kit::date_of(r[kit::f_date]),
                           out ? -kit::paise_of(r[kit::f_out]) : kit::paise_of(r[kit::f_in]), r[kit::f_narration],
                           kit::producer_reference(c.producer, r), kit::producer_party(r[kit::f_narration])});
        if (!printed.back().party.empty()) parties.insert(printed.back().party);
    }
    import_and_check(pdf, printed, parties);
}

INSTANTIATE_TEST_SUITE_P(EachProducer, ProgramBankImportProducers, testing::ValuesIn(kProducerCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Statements made by other programs with the truth of every row, through the
// program: each row a voucher as printed, a UPI row's party ledger named as the
// bank's own narration names it, and no ledger named by a guessed blank.
namespace {

void import_truth_statement(const char* name)
{
    SCOPED_TRACE(name);
    std::vector<Printed> printed;
    std::set<std::string> parties;
    for (const kit::TruthRow& r : kit::truth_rows(name)) {
        // The party a UPI row may be given, from the narration as printed.
        const bool upi = r.narration.rfind("UPI", 0) == 0;
        const std::string party = upi ? bank::narration_party_name(r.narration) : std::string();
        printed.push_back({r.date, r.amount, r.narration, r.reference, party});
        if (!party.empty()) parties.insert(party);
        if (upi && !bank::narration_upi_id(r.narration).empty()) parties.insert(bank::narration_upi_id(r.narration));
    }
    ASSERT_FALSE(printed.empty());
    import_and_check(kit::truth_statement_path(name, "pdf"), printed, parties);
}

// Each statement of a group is a test of its own, named after the statement.
std::string statement_name(const testing::TestParamInfo<const char*>& info)
{
    return info.param;
}

class ProgramBankImportTruth : public testing::TestWithParam<const char*> {};

}

TEST_P(ProgramBankImportTruth, RowsAsPrinted)
{
    import_truth_statement(GetParam());
}

// Narrations cut every 30 characters (a ReportLab canvas), wrapped at 34 with
// longer words cut, and groff's text blocks broken by .br.
INSTANTIATE_TEST_SUITE_P(CutByCount, ProgramBankImportTruth,
                         testing::Values("s01_hdfc_rl", "s04_amt_drcr_rl", "s05_pnb_groff"), statement_name);

// ReportLab tables whose long words are split where the cell ends (cells
// centred vertically; two-line headings), and a LibreOffice Writer table.
INSTANTIATE_TEST_SUITE_P(CutByCell, ProgramBankImportTruth,
                         testing::Values("s10_middle_rl", "s02_sbi_rl", "s07_canara_lo"), statement_name);

// A ReportLab table with two dates, groff's cash credit account, LibreOffice
// newest first, and a PDF written by hand in Courier without a ToUnicode map.
INSTANTIATE_TEST_SUITE_P(InTables, ProgramBankImportTruth,
                         testing::Values("s03_icici_rl", "s06_cc_groff", "s08_newest_lo", "s09_raw_courier"),
                         statement_name);
