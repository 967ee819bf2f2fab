// The producer statements kept with their truth (wkhtmltopdf, Chromium,
// WeasyPrint, pdflatex, ReportLab, LibreOffice Writer) through the real
// program's import (Alt+O). SQLite then finds every row as a voucher with the
// statement's date, amount and direction, narration and reference (at most one
// row in fifty differing), no control character in a narration, reference or
// ledger name, each UPI row's party ledger named from the narration's name
// field, and no party ledger of another name.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>
#include <set>
#include <string>

#include "core/books.h"
#include "tests/import/producer_files.h"
#include "tests/kit/classic_program.h"
#include "tests/ui/classic/bank_statements.h"

namespace {

using banktest::lines_of;
using banktest::sql;
using namespace producerfiles;

// Login, Alt+O, the bank statement, the settings as offered, the preview
// accepted and time to save.
std::string import_script()
{
    std::string s = "test{ENTER}%oe{UP}{ENTER}{WAIT}^a{WAIT}^a";
    for (int i = 0; i < 100; ++i) s += "{WAIT}";
    return s + "^{F11}";
}

class ProgramBankProducerFiles : public testing::TestWithParam<std::size_t> {};

}

TEST_P(ProgramBankProducerFiles, RowsNarrationsAndParties)
{
    const Fixture& f = fixtures()[GetParam()];
    SCOPED_TRACE(std::string(f.name) + " - " + f.what);
    const std::vector<Fields> csv = read_csv(path_of(f.name, ".csv"));
    ASSERT_GT(csv.size(), 50u);
    kit::ClassicProgram p([](const kit::ProgramFolder& folder) {
        const std::string db = kit::create_test_traders(folder);
        Books b;
        b.open(db);
        banktest::add_import_ledgers(b);
        return db;
    });
    const std::string pdf = path_of(f.name, ".pdf");
    setenv("QV_PICK_FILE", pdf.c_str(), 1);
    const kit::ProgramRun run = p.play(import_script(), 120000);
    unsetenv("QV_PICK_FILE");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(p.crash_log(), "");
    EXPECT_EQ(p.status(), std::to_string(csv.size() - 1) + " bank entries saved");

    // Each voucher as date|bank amount|narration|reference, with its other ledger.
    std::string bank = sql(p.db, "SELECT id FROM ledgers WHERE name='State Bank of India'");
    bank = bank.substr(0, bank.find('\n'));
    std::multimap<std::string, std::string> saved;
    for (const std::string& line :
         lines_of(sql(p.db, "SELECT v.date, e.amount, v.narration, v.ref_no, l.name FROM vouchers v JOIN entries e "
                            "ON e.voucher=v.id AND e.ledger=" + bank +
                            " JOIN entries o ON o.voucher=v.id AND o.ledger<>e.ledger JOIN ledgers l ON "
                            "l.id=o.ledger ORDER BY v.date, v.id"))) {
        const std::size_t bar = line.rfind('|');
        saved.emplace(line.substr(0, bar), line.substr(bar + 1));
    }
    ASSERT_EQ(saved.size(), csv.size() - 1);
    std::set<std::string> parties;
    std::vector<std::string> differing;
    for (std::size_t i = 1; i < csv.size(); ++i) {
        const Fields& r = csv[i];
        const std::string key = std::to_string(date_of(r)) + "|" + std::to_string(amount_of(r)) + "|" +
                                r[c_narration] + "|" + r[c_ref];
        const std::string party = upi_party(r[c_narration]);
        if (!party.empty()) parties.insert(party);
        auto it = saved.find(key);
        if (it == saved.end()) {
            differing.push_back("not saved: " + key);
            continue;
        }
        if (!party.empty()) {
            EXPECT_EQ(it->second, party) << key;
        }
        saved.erase(it);
    }
    for (const auto& [key, ledger] : saved) differing.push_back("saved, not in the statement: " + key);
    // At most one row in fifty with a narration or reference of its own (each
    // such row shows as one not saved and one saved).
    EXPECT_LE(50 * differing.size(), 2 * (csv.size() - 1));
    for (const std::string& d : differing) std::printf("%s\n", d.c_str());
    EXPECT_EQ(sql(p.db, "SELECT count(*) FROM vouchers WHERE narration GLOB '*[' || char(1) || '-' || char(31) || ']*' "
                        "OR ref_no GLOB '*[' || char(1) || '-' || char(31) || ']*'"),
              "0\n");
    EXPECT_EQ(sql(p.db, "SELECT count(*) FROM ledgers WHERE name GLOB '*[' || char(1) || '-' || char(31) || ']*'"), "0\n");
    for (const std::string& name :
         lines_of(sql(p.db, "SELECT l.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE g.name IN "
                            "('Sundry Debtors','Sundry Creditors')")))
        EXPECT_TRUE(parties.count(name) || name == "UPI Transaction") << name;
}

INSTANTIATE_TEST_SUITE_P(EachStatement, ProgramBankProducerFiles, testing::Range<std::size_t>(0, fixtures().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::string(fixtures()[info.param].name);
                         });
