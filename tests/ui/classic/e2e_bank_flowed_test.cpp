// Statements whose cells are paragraphs flowed into narrow columns (Cairo and
// Pango in a proportional font, and LibreOffice Calc's print of a sheet with
// narrow wrapped columns), through the real program's import: narrations cut
// inside words at a different place in every row, a value date close to the
// date, a reference column of NEFT UTRs with letters wrapped over two lines,
// dates in the middle or at the bottom of their cells and newest first.
// SQLite then finds every row as a voucher with the CSV's date, amount,
// direction, narration and reference, each UPI row's party ledger named from
// the narration's name field, and no party ledger with another name.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <set>
#include <sstream>
#include <string>

#include "core/books.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/flowed_statement.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"
#include "tests/ui/classic/bank_statements.h"

namespace {

using banktest::lines_of;
using banktest::sql;

bool is_cash(const std::string& narration)
{
    return narration.rfind("ATM WDL", 0) == 0 || narration.rfind("CASH DEPOSIT", 0) == 0;
}

// The settings as offered, Ctrl+A on the preview and time to save.
std::string import_script()
{
    std::string s = "test{ENTER}%oe{UP}{ENTER}{WAIT}^a{WAIT}^a";
    for (int i = 0; i < 100; ++i) s += "{WAIT}";
    return s + "^{F11}";
}

void import_and_check(const std::string& pdf_path, const std::vector<kit::CsvRow>& rows)
{
    kit::ClassicProgram p(banktest::import_company);
    setenv("QV_PICK_FILE", pdf_path.c_str(), 1);
    const kit::ProgramRun run = p.play(import_script(), 120000);
    unsetenv("QV_PICK_FILE");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(p.crash_log(), "");
    EXPECT_EQ(p.status(), std::to_string(rows.size() - 1) + " bank entries saved");

    const std::string bank = sql(p.db, "SELECT id FROM ledgers WHERE name='State Bank of India'");
    const std::vector<std::string> saved =
        lines_of(sql(p.db, "SELECT v.date, t.name, e.amount, l.name, v.ref_no, v.narration FROM vouchers v "
                           "JOIN vtypes t ON t.id=v.vtype JOIN entries e ON e.voucher=v.id AND e.ledger=" +
                               bank.substr(0, bank.size() - 1) +
                               " JOIN entries o ON o.voucher=v.id AND o.ledger<>e.ledger JOIN ledgers l ON "
                               "l.id=o.ledger ORDER BY v.date, v.id"));
    ASSERT_EQ(saved.size(), rows.size() - 1);
    // Rows of one day may be saved in any order: each row is looked for among its day's.
    std::multiset<std::string> want, got(saved.begin(), saved.end());
    std::set<std::string> parties;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const kit::CsvRow& r = rows[i];
        const bool out = !r[kit::f_out].empty();
        const std::string party = kit::flowed_party(r[kit::f_narration]);
        if (!party.empty()) parties.insert(party);
        const std::string line =
            std::to_string(kit::date_of(r[kit::f_date])) + "|" +
            (is_cash(r[kit::f_narration]) ? "Contra" : out ? "Payment" : "Receipt") + "|" +
            std::to_string(out ? -kit::paise_of(r[kit::f_out]) : kit::paise_of(r[kit::f_in])) + "|" +
            (party.empty() ? std::string("*") : party) + "|" + r[kit::f_reference] + "|" + r[kit::f_narration];
        want.insert(line);
    }
    // The other ledger of a row without a UPI party is the matching's choice.
    for (const std::string& w : want) {
        const std::size_t star = w.find("|*|");
        auto it = got.end();
        if (star == std::string::npos) {
            it = got.find(w);
        } else {
            for (auto g = got.begin(); g != got.end(); ++g) {
                const std::vector<std::string> parts = {w.substr(0, star), w.substr(star + 3)};
                const std::size_t bar = g->find('|', g->find('|', g->find('|') + 1) + 1);
                const std::size_t next = g->find('|', bar + 1);
                if (bar != std::string::npos && next != std::string::npos && g->substr(0, bar) == parts[0] &&
                    g->substr(next + 1) == parts[1]) {
                    it = g;
                    break;
                }
            }
        }
        if (it == got.end()) ADD_FAILURE() << "not saved: " << w;
        else got.erase(it);
    }
    for (const std::string& g : got) ADD_FAILURE() << "saved, not in the statement: " << g;
    // Every party ledger is a party of the statement, named whole.
    for (const std::string& name :
         lines_of(sql(p.db, "SELECT l.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE g.name IN "
                            "('Sundry Debtors','Sundry Creditors')")))
        EXPECT_TRUE(parties.count(name) || name == "UPI Transaction") << name;
}

// n rows printed by LibreOffice Calc, each cell's text at anchor in its row.
void import_calc(kit::CalcAnchor anchor, bool newest_first, int n, unsigned seed)
{
    if (!kit::have_tool("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    kit::TempDir dir;
    const std::vector<kit::CsvRow> rows = kit::flowed_rows(n, seed, 20261001);
    const std::string pdf = kit::calc_flowed_statement(dir.path(), rows, anchor, newest_first);
    ASSERT_FALSE(pdf.empty());
    import_and_check(pdf, rows);
}

}

TEST(ProgramBankImport, FlowedCharactersValueDatesAndUtrs)
{
    kit::TempDir dir;
    const std::vector<kit::CsvRow> rows = kit::flowed_rows(150, 1, 20261001);
    kit::FlowedLayout layout;
    layout.reference_width = 48;
    const std::string path = dir.file("statement.pdf");
    ASSERT_TRUE(kit::write_flowed_statement(path, rows, layout));
    import_and_check(path, rows);
}

TEST(ProgramBankImport, FlowedWordsCentredNewestFirst)
{
    kit::TempDir dir;
    const std::vector<kit::CsvRow> rows = kit::flowed_rows(150, 5, 20261001);
    kit::FlowedLayout layout;
    layout.reference_width = 70;
    layout.wrap = kit::FlowedLayout::Wrap::words;
    layout.value_date = false;
    layout.middle = true;
    layout.newest_first = true;
    const std::string path = dir.file("statement.pdf");
    ASSERT_TRUE(kit::write_flowed_statement(path, rows, layout));
    import_and_check(path, rows);
}

TEST(ProgramBankImport, CalcNarrowColumnsValueDatesAndUtrs) { import_calc(kit::CalcAnchor::top, false, 50, 13); }

// Newest first, each cell's text in the middle of its row or at its bottom:
// rows of one to five lines, the date line among the narration's or below them.
TEST(ProgramBankImport, CalcCentredNewestFirst) { import_calc(kit::CalcAnchor::middle, true, 160, 17); }

TEST(ProgramBankImport, CalcBottomNewestFirst) { import_calc(kit::CalcAnchor::bottom, true, 100, 19); }
