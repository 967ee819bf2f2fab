// The producer statements kept with their truth (wkhtmltopdf, Chromium,
// WeasyPrint, pdflatex, ReportLab, LibreOffice Writer) through the real
// program's import (Alt+O). SQLite then finds every row as a voucher with the
// statement's date, amount and direction, narration and reference (at most one
// row in fifty differing), no control character in a narration, reference or
// ledger name, each UPI row's party ledger named from the narration's name
// field, and no party ledger of another name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/import/producer_files.h"
#include "tests/ui/classic/bank_program_check.h"

namespace {

using banktest::Printed;
using namespace producerfiles;

class ProgramBankProducerFiles : public testing::TestWithParam<std::size_t> {};

}

TEST_P(ProgramBankProducerFiles, RowsNarrationsAndParties)
{
    const Fixture& f = fixtures()[GetParam()];
    SCOPED_TRACE(std::string(f.name) + " - " + f.what);
    const std::vector<Fields> csv = read_csv(path_of(f.name, ".csv"));
    ASSERT_GT(csv.size(), 50u);
    std::vector<Printed> printed;
    std::set<std::string> parties;
    for (std::size_t i = 1; i < csv.size(); ++i) {
        const Fields& r = csv[i];
        printed.push_back({date_of(r), amount_of(r), r[c_narration], r[c_ref], upi_party(r[c_narration])});
        if (!printed.back().party.empty()) parties.insert(printed.back().party);
    }
    banktest::import_and_check(path_of(f.name, ".pdf"), printed, parties);
}

INSTANTIATE_TEST_SUITE_P(EachStatement, ProgramBankProducerFiles, testing::Range<std::size_t>(0, fixtures().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::string(fixtures()[info.param].name);
                         });
