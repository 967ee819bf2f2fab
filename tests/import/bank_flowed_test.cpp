// Statements whose cells are paragraphs flowed into narrow columns in a
// proportional font (Cairo and Pango), so that narrations and references
// break inside words at a different place in every row: character and word
// wrapping, a value date standing close to a two-digit day's date, a
// reference column of NEFT UTRs wrapped over two lines, dates in the middle
// of their cells, newest first. Each reading equals the CSV row for row.
#include <gtest/gtest.h>

#include "import/bank/statement.h"
#include "import/pdf/page_text.h"
#include "tests/kit/flowed_statement.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"

namespace {

using kit::date_of;
using kit::paise_of;

// The rows that differ from the CSV, one text each.
// A layout without a reference column prints no reference.
std::vector<std::string> differences(const bank::Statement& st, const std::vector<kit::CsvRow>& csv,
                                     bool references = true)
{
    std::vector<std::string> out;
    if (st.rows.size() != csv.size() - 1) {
        out.push_back("rows: " + std::to_string(st.rows.size()) + " for " + std::to_string(csv.size() - 1));
        return out;
    }
    for (std::size_t i = 1; i < csv.size(); ++i) {
        const bank::Row& row = st.rows[i - 1];
        const kit::CsvRow& want = csv[i];
        const int64_t amount = want[kit::f_out].empty() ? paise_of(want[kit::f_in]) : -paise_of(want[kit::f_out]);
        std::string what;
        if (row.date != date_of(want[kit::f_date])) what += " date " + std::to_string(row.date);
        if (row.amount != amount) what += " amount " + std::to_string(row.amount);
        if (row.narration != want[kit::f_narration]) what += " narration [" + row.narration + "]";
        if (row.reference != (references ? want[kit::f_reference] : std::string())) what += " reference [" + row.reference + "]";
        if (!what.empty()) out.push_back("row " + std::to_string(i) + " " + want[kit::f_narration] + ":" + what);
    }
    return out;
}

struct Case {
    const char* id;
    kit::FlowedLayout layout;
    unsigned seed;
};

kit::FlowedLayout layout(kit::FlowedLayout::Wrap wrap, bool value_date, double ref_width, bool middle, bool newest,
                         double pad = 4)
{
    kit::FlowedLayout l;
    l.wrap = wrap;
    l.value_date = value_date;
    l.reference_width = ref_width;
    l.middle = middle;
    l.newest_first = newest;
    l.pad = pad;
    return l;
}

}

TEST(BankFlowed, EachLayoutRowForRow)
{
    using W = kit::FlowedLayout::Wrap;
    const Case cases[] = {
        {"characters, value date, UTRs wrapped", layout(W::chars, true, 48, false, false), 1},
        {"words, value date, UTRs wrapped", layout(W::words, true, 48, false, false), 2},
        {"characters, no reference column", layout(W::chars, false, 0, false, false), 3},
        {"characters, centred, newest first", layout(W::chars, true, 48, true, true), 4},
        {"words, centred, newest first", layout(W::words, false, 70, true, true), 5},
        {"characters, centred, rows touching, newest first", layout(W::chars, false, 70, true, true, 0), 6},
        {"words, centred, rows touching", layout(W::words, true, 48, true, false, 0), 7},
    };
    kit::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::vector<kit::CsvRow> csv = kit::flowed_rows(150, c.seed);
        const std::string path = dir.file("flowed.pdf");
        ASSERT_TRUE(kit::write_flowed_statement(path, csv, c.layout));
        const bank::Statement st = bank::parse_statement(read_pdf(kit::read_file(path), ""), 20261214);
        const std::vector<std::string> diff = differences(st, csv, c.layout.reference_width > 0);
        for (const std::string& d : diff) ADD_FAILURE() << d;
    }
}

TEST(BankFlowed, CalcNarrowColumnsRowForRow)
{
    if (!kit::have_tool("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    kit::TempDir dir;
    const std::vector<kit::CsvRow> csv = kit::flowed_rows(80, 7);
    const std::string pdf = kit::calc_flowed_statement(dir.path(), csv);
    ASSERT_FALSE(pdf.empty());
    const bank::Statement st = bank::parse_statement(read_pdf(kit::read_file(pdf), ""), 20261214);
    for (const std::string& d : differences(st, csv)) ADD_FAILURE() << d;
}

// Calc's sheet printed newest first with each cell's text in the middle, at the
// bottom or at the top of its row: a row's date and amounts stand among, below
// or above its narration's lines, rows of one to five lines follow each other
// and a wrapped reference stands on lines of its own.
TEST(BankFlowed, CalcAnchoredNewestFirstRowForRow)
{
    if (!kit::have_tool("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    const std::pair<const char*, kit::CalcAnchor> anchors[] = {
        {"middle", kit::CalcAnchor::middle}, {"bottom", kit::CalcAnchor::bottom}, {"top", kit::CalcAnchor::top}};
    for (const auto& [id, anchor] : anchors) {
        SCOPED_TRACE(id);
        kit::TempDir dir;
        const std::vector<kit::CsvRow> csv = kit::flowed_rows(180, 11);
        const std::string pdf = kit::calc_flowed_statement(dir.path(), csv, anchor, true);
        ASSERT_FALSE(pdf.empty());
        const bank::Statement st = bank::parse_statement(read_pdf(kit::read_file(pdf), ""), 20261214);
        for (const std::string& d : differences(st, csv)) ADD_FAILURE() << d;
    }
}
