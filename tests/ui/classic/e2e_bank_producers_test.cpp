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
#include "tests/ui/classic/bank_statements.h"

namespace {

using banktest::lines_of;
using banktest::sql;

// Login, Alt+O, the bank statement, the settings as offered, the preview
// accepted and time to save.
std::string import_script()
{
    std::string s = "test{ENTER}%oe{UP}{ENTER}{WAIT}^a{WAIT}^a";
    for (int i = 0; i < 100; ++i) s += "{WAIT}";
    return s + "^{F11}";
}

struct Case {
    kit::Producer producer;
    int rows;
    unsigned seed;
};

// A row as the statement prints it: date, signed amount, narration, reference,
// and the party ledger the import names for it (empty when none is checked).
struct Printed {
    int date = 0;
    int64_t amount = 0;
    std::string narration, reference, party;
};

// The statement at pdf imported through the program; SQLite then finds every
// printed row as a voucher on the bank's ledger, at most one in fifty with a
// narration or reference of its own, each checked party ledger as printed,
// and no party ledger named other than parties (or the common UPI ledger).
void import_and_check(const std::string& pdf, const std::vector<Printed>& printed, const std::set<std::string>& parties)
{
    kit::ClassicProgram p(banktest::import_company);
    setenv("QV_PICK_FILE", pdf.c_str(), 1);
    const kit::ProgramRun run = p.play(import_script(), 120000);
    unsetenv("QV_PICK_FILE");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(p.crash_log(), "");
    EXPECT_EQ(p.status(), std::to_string(printed.size()) + " bank entries saved");

    // Each voucher as date|bank amount|narration|reference, with its other ledger.
    std::string bank = sql(p.db, "SELECT id FROM ledgers WHERE name='State Bank of India'");
    bank = bank.substr(0, bank.find('\n'));
    std::multimap<std::string, std::string> saved;
    std::multimap<std::string, std::string> by_date_amount;   // date|amount: the rest, for the texts that differ
    for (const std::string& line :
         lines_of(sql(p.db, "SELECT v.date, e.amount, v.narration, v.ref_no, l.name FROM vouchers v JOIN entries e "
                            "ON e.voucher=v.id AND e.ledger=" + bank +
                            " JOIN entries o ON o.voucher=v.id AND o.ledger<>e.ledger JOIN ledgers l ON "
                            "l.id=o.ledger ORDER BY v.date, v.id"))) {
        const std::size_t bar = line.rfind('|');
        saved.emplace(line.substr(0, bar), line.substr(bar + 1));
        const std::size_t second = line.find('|', line.find('|') + 1);
        by_date_amount.emplace(line.substr(0, second), line.substr(second + 1));
    }
    ASSERT_EQ(saved.size(), printed.size());
    std::vector<std::string> differing;
    for (const Printed& r : printed) {
        const std::string date_amount = std::to_string(r.date) + "|" + std::to_string(r.amount);
        // No row with a wrong date, amount or direction.
        auto same = by_date_amount.find(date_amount);
        if (same == by_date_amount.end()) {
            ADD_FAILURE() << "no voucher of " << date_amount << " " << r.narration;
            continue;
        }
        by_date_amount.erase(same);
        const std::string key = date_amount + "|" + r.narration + "|" + r.reference;
        auto it = saved.find(key);
        if (it == saved.end()) {
            differing.push_back("not saved as printed: " + key);
            continue;
        }
        if (!r.party.empty()) {
            EXPECT_EQ(it->second, r.party) << key;
        }
        saved.erase(it);
    }
    for (const auto& [key, ledger] : saved) differing.push_back("saved, not as printed: " + key);
    // At most one row in fifty with a narration or reference of its own.
    EXPECT_LE(50 * differing.size(), 2 * printed.size());
    for (const std::string& d : differing) std::printf("%s\n", d.c_str());
    const std::vector<std::string> made =
        lines_of(sql(p.db, "SELECT l.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE g.name IN "
                           "('Sundry Debtors','Sundry Creditors')"));
    EXPECT_EQ(made.empty(), parties.empty());
    for (const std::string& name : made) EXPECT_TRUE(parties.count(name) || name == "UPI Transaction") << name;
}

}

TEST(ProgramBankImport, ProducersNarrationsReferencesAndParties)
{
    const Case cases[] = {{kit::Producer::writer_html, 160, 31},
                          {kit::Producer::groff_me_marks, 160, 32},
                          {kit::Producer::cairo_justified, 160, 33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(kit::producer_name(c.producer));
        if (kit::producer_missing(c.producer)) continue;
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
}

// Statements made by other programs with the truth of every row, through the
// program: each row a voucher as printed, a UPI row's party ledger named as the
// bank's own narration names it, and no ledger named by a guessed blank.
namespace {

void import_truth_statements(std::initializer_list<const char*> statements)
{
    for (const char* name : statements) {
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
}

}

// Narrations cut every 30 characters (a ReportLab canvas), wrapped at 34 with
// longer words cut, and groff's text blocks broken by .br.
TEST(ProgramBankImport, TruthStatementsCutByCount)
{
    import_truth_statements({"s01_hdfc_rl", "s04_amt_drcr_rl", "s05_pnb_groff"});
}

// ReportLab tables whose long words are split where the cell ends (cells
// centred vertically; two-line headings), and a LibreOffice Writer table.
TEST(ProgramBankImport, TruthStatementsCutByCell)
{
    import_truth_statements({"s10_middle_rl", "s02_sbi_rl", "s07_canara_lo"});
}

// A ReportLab table with two dates, groff's cash credit account, LibreOffice
// newest first, and a PDF written by hand in Courier without a ToUnicode map.
TEST(ProgramBankImport, TruthStatementsInTables)
{
    import_truth_statements({"s03_icici_rl", "s06_cc_groff", "s08_newest_lo", "s09_raw_courier"});
}
