// The producer statements kept with their truth (wkhtmltopdf, Chromium,
// WeasyPrint, pdflatex, ReportLab, LibreOffice Writer) through the real
// program's import (Alt+O). SQLite then finds every row as a voucher with the
// statement's date, amount and direction, narration and reference (at most one
// row in fifty differing), no control character in a narration, reference or
// ledger name, each UPI row's party ledger named from the narration's name
// field, and no party ledger of another name.
#include <gtest/gtest.h>

#include <string>

#include "tests/import/producer_files.h"
#include "tests/ui/classic/bank_program_check.h"

namespace {

using producerfiles::fixtures;

class ProgramBankProducerFiles : public testing::TestWithParam<std::size_t> {};

}

TEST_P(ProgramBankProducerFiles, RowsNarrationsAndParties)
{
    banktest::import_fixture(producerfiles::fixtures()[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(EachStatement, ProgramBankProducerFiles, testing::Range<std::size_t>(0, fixtures().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::string(fixtures()[info.param].name);
                         });
