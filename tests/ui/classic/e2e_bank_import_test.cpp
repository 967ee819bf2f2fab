// The bank statement import end to end: the real program, headless with QV_PICK_FILE,
// goes Alt+O, "Excel and bank statements", "Bank Statement (PDF)" on a 300-row
// statement locked with AES-256 (R6), types a wrong password and the right one,
// accepts the settings, sets one row's ledger with Enter and saves with Ctrl+A;
// SQLite then finds one voucher per row as the statement has it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <sstream>
#include <string>

#include "core/books.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/run_tool.h"
#include "tests/ui/classic/bank_statements.h"
#include "util/money.h"

namespace {

using banktest::sql;

std::vector<std::string> words(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

int date_of(const std::string& ddmmyyyy)
{
    return std::stoi(ddmmyyyy.substr(6, 4)) * 10000 + std::stoi(ddmmyyyy.substr(3, 2)) * 100 +
           std::stoi(ddmmyyyy.substr(0, 2));
}

bool is_cash(const std::string& narration)
{
    return narration.rfind("ATM WDL", 0) == 0 || narration.rfind("BY CASH DEP", 0) == 0;
}

}

TEST(ProgramBankImport, LockedStatementSavedFromTheImportMenu)
{
    kit::ClassicProgram p([](const kit::ProgramFolder& f) {
        const std::string db = kit::create_test_traders(f);
        Books b;
        b.open(db);
        banktest::add_import_ledgers(b);
        Ledger ravi;
        ravi.name = "Ravi Kumar Sons";
        ravi.grp = b.group_by_name("Sundry Creditors")->id;
        b.save_ledger(ravi);
        return db;
    });
    const std::vector<kit::CsvRow> rows = banktest::import_rows(300);
    const std::string plain = p.dir.file("plain.pdf"), locked = p.dir.file("statement.pdf");
    ASSERT_TRUE(banktest::write_statement(plain, rows));
    ASSERT_EQ(kit::run_tool("qpdf --encrypt u5er 0wner 256 -- " + plain + " " + locked), 0);
    size_t ravi = 1;
    while (ravi < rows.size() && rows[ravi][1].find("/RAVI KUMAR/") == std::string::npos) ++ravi;
    ASSERT_LT(ravi, rows.size());
    const std::string ledgers_before = sql(p.db, "SELECT COUNT(*) FROM ledgers");

    // The company, Alt+O, "Excel and bank statements", the menu's last entry; a wrong
    // password, the right one; the settings as offered; Enter on the first RAVI KUMAR
    // row and its ledger typed; Ctrl+A and time for the three steps.
    std::string s = "test{ENTER}%oe{END}{ENTER}{WAIT}wrong{ENTER}{WAIT}u5er{ENTER}{WAIT}^a{WAIT}";
    for (size_t i = 1; i < ravi; ++i) s += "{DOWN}";
    s += "{ENTER}Ravi Kumar Sons{ENTER}^a{WAIT}^a";
    for (int i = 0; i < 600; ++i) s += "{WAIT}";
    s += "^{F11}";
    setenv("QV_PICK_FILE", locked.c_str(), 1);
    const kit::ProgramRun run = p.play(s, 120000);
    unsetenv("QV_PICK_FILE");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(p.crash_log(), "");
    EXPECT_EQ(p.status(), "300 bank entries saved");

    EXPECT_EQ(sql(p.db, "SELECT COUNT(*) FROM vouchers"), "300\n");
    EXPECT_EQ(sql(p.db, "SELECT COUNT(*) FROM (SELECT voucher FROM entries GROUP BY voucher "
                        "HAVING COUNT(*)=2 AND SUM(amount)=0)"),
              "300\n");
    const std::string bank = sql(p.db, "SELECT id FROM ledgers WHERE name='State Bank of India'");
    std::istringstream saved(sql(p.db, "SELECT v.date, t.name, e.amount, v.narration FROM vouchers v JOIN vtypes t "
                                       "ON t.id=v.vtype JOIN entries e ON e.voucher=v.id AND e.ledger=" +
                                           bank.substr(0, bank.size() - 1) + " ORDER BY v.date, v.id"));
    std::string line;
    for (size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i) + ": " + rows[i][1]);
        ASSERT_TRUE(std::getline(saved, line));
        std::vector<std::string> cols;
        for (size_t from = 0, bar; cols.size() < 3; from = bar + 1) {
            bar = line.find('|', from);
            cols.push_back(line.substr(from, bar - from));
        }
        const std::string narration = line.substr(cols[0].size() + cols[1].size() + cols[2].size() + 3);
        const bool out = !rows[i][3].empty();
        EXPECT_EQ(std::stoi(cols[0]), date_of(rows[i][0]));
        EXPECT_EQ(cols[1], is_cash(rows[i][1]) ? "Contra" : out ? "Payment" : "Receipt");
        EXPECT_EQ(std::stoll(cols[2]), out ? -parse_amount(rows[i][3]) : parse_amount(rows[i][4]));
        EXPECT_EQ(words(narration), words(rows[i][1]));
    }
    // The ledgers the matching proposed were made by the save.
    EXPECT_GT(std::stoi(sql(p.db, "SELECT COUNT(*) FROM ledgers")), std::stoi(ledgers_before));
    EXPECT_EQ(sql(p.db, "SELECT COUNT(*) FROM ledgers WHERE name IN ('Bank Charges','Loan Account','Bank Interest')"),
              "3\n");
    EXPECT_EQ(sql(p.db, "SELECT name || '|' || info FROM history WHERE action='Generated'"),
              "300 entries|1-Oct-26 to 30-Oct-26  (Bank Statement statement.pdf)\n");
    EXPECT_NE(sql(p.db, "SELECT v FROM meta WHERE k='bank_rules'").find("\tRavi Kumar Sons"), std::string::npos);
    EXPECT_NE(sql(p.db, "SELECT COUNT(*) FROM entries e JOIN ledgers l ON l.id=e.ledger WHERE l.name='Ravi Kumar Sons'"),
              "0\n");
}
