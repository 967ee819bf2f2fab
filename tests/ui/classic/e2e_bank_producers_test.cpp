// Statements from producers the other import tests do not use, through the
// real program's import (Alt+O): LibreOffice Writer's table of an HTML page,
// its rows broken across pages and long words cut at the cell's end, and
// groff's boxed table under the me macros with dates as "01 May 26" and one
// amount column marked Dr or Cr, and a PDF library's table with narrations
// justified in DejaVu Serif. SQLite then finds every row as a voucher with
// the statement's date, amount and direction, narration and reference (at
// most one row in fifty differing), each UPI row's party ledger named from the
// narration's name field, and no party ledger of another name.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core/books.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/producer_statement.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"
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

        kit::ClassicProgram p([](const kit::ProgramFolder& f) {
            const std::string db = kit::create_test_traders(f);
            Books b;
            b.open(db);
            banktest::add_import_ledgers(b);
            return db;
        });
        setenv("QV_PICK_FILE", pdf.c_str(), 1);
        const kit::ProgramRun run = p.play(import_script(), 120000);
        unsetenv("QV_PICK_FILE");
        EXPECT_TRUE(run.done);
        EXPECT_EQ(p.crash_log(), "");
        EXPECT_EQ(p.status(), std::to_string(rows.size() - 1) + " bank entries saved");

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
        ASSERT_EQ(saved.size(), rows.size() - 1);
        std::set<std::string> parties;
        std::vector<std::string> differing;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const kit::CsvRow& r = rows[i];
            const bool out = !r[kit::f_out].empty();
            const std::string key = std::to_string(kit::date_of(r[kit::f_date])) + "|" +
                                    std::to_string(out ? -kit::paise_of(r[kit::f_out]) : kit::paise_of(r[kit::f_in])) +
                                    "|" + r[kit::f_narration] + "|" + kit::producer_reference(c.producer, r);
            const std::string party = kit::producer_party(r[kit::f_narration]);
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
        // At most one row in fifty with a narration or reference of its own.
        EXPECT_LE(50 * differing.size(), 2 * (rows.size() - 1));
        for (const std::string& d : differing) std::printf("%s\n", d.c_str());
        for (const std::string& name :
             lines_of(sql(p.db, "SELECT l.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE g.name IN "
                                "('Sundry Debtors','Sundry Creditors')")))
            EXPECT_TRUE(parties.count(name) || name == "UPI Transaction") << name;
    }
}
