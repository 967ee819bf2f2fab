// Statements laid out as banks print them, through the real program's import:
// a monospaced text layout written by the test and LibreOffice Calc's print of
// a sheet, each with one amount column marked Dr or Cr and a balance but no
// opening row (the first row a deposit), narrations wrapped inside a word and
// at a blank after a long token, page totals and carried forward lines, and a
// cheque column left of the narration. SQLite then finds every row as a
// voucher of the right direction with its narration, cheque number and party
// ledger as the CSV has them. A role without one of the rights the vouchers
// need is refused and the books stay byte for byte as they were.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <sstream>
#include <string>

#include "cloud/users.h"
#include "core/books.h"
#include "tests/import/wrapped_statements.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/run_tool.h"
#include "tests/ui/classic/bank_statements.h"

namespace {

std::string sql(const std::string& db, const std::string& query)
{
    std::string out;
    kit::run_tool("sqlite3 -separator '|' '" + db + "' \"" + query + "\"", &out);
    return out;
}

using kit::date_of;
using kit::paise_of;

bool is_cash(const std::string& narration) { return narration.find("CASH") != std::string::npos; }

// The party ledger the import makes for a UPI row: the name as the bank wrote it.
std::string upi_party(const std::string& narration)
{
    if (narration.rfind("UPI/", 0) != 0) return {};
    for (int p = 0; p < 7; ++p)
        if (narration.find(std::string("/") + wraptest::parties[p] + "/") != std::string::npos)
            return wraptest::party_names[p];
    return {};
}

// The company with the bank's ledger and Suspense A/c, and when a role is given
// a local user Sita of it beside the administrator.
std::string make_company(const kit::ProgramFolder& f, const users::Role* role)
{
    const std::string db = kit::create_test_traders(f);
    Books b;
    b.open(db);
    banktest::add_import_ledgers(b);
    if (role) {
        users::save_role(b.db, "", *role);
        users::save_user(b.db, "", users::User{"Ram", "admin", true, ""}, "secret");
        users::save_user(b.db, "", users::User{"Sita", role->name, true, ""}, "sita-pw");
    }
    return db;
}

// A dump without the rows of the local users, whose last login the login writes.
std::string without_logins(const std::string& dump)
{
    std::istringstream in(dump);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("INSERT INTO app_users ", 0) != 0) out += line + "\n";
    return out;
}

// The import menu, the settings as offered, Ctrl+A on the preview and time to save.
std::string import_script(const std::string& login)
{
    // Up from the menu's first entry wraps to its last, the bank statement.
    std::string s = "test{ENTER}" + login + "%oe{UP}{ENTER}{WAIT}^a{WAIT}^a";
    for (int i = 0; i < 100; ++i) s += "{WAIT}";
    return s + "^{F11}";
}

// common_parties: the statement's party names all stand where a line broke
// with nothing on the page to tell a blank from a cut, so a UPI row may go to
// the common UPI ledger instead of a party named by a guess.
void expect_saved(const std::string& db, const std::vector<kit::CsvRow>& rows, bool common_parties = false)
{
    ASSERT_EQ(sql(db, "SELECT COUNT(*) FROM vouchers"), std::to_string(rows.size() - 1) + "\n");
    const std::string bank = sql(db, "SELECT id FROM ledgers WHERE name='State Bank of India'");
    std::istringstream saved(sql(db, "SELECT v.date, t.name, e.amount, v.ref_no, l.name, v.narration FROM vouchers v "
                                     "JOIN vtypes t ON t.id=v.vtype JOIN entries e ON e.voucher=v.id AND e.ledger=" +
                                         bank.substr(0, bank.size() - 1) +
                                         " JOIN entries o ON o.voucher=v.id AND o.ledger<>e.ledger JOIN ledgers l ON "
                                         "l.id=o.ledger ORDER BY v.date, v.id"));
    std::string line;
    for (size_t i = 1; i < rows.size(); ++i) {
        const kit::CsvRow& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + r[wraptest::c_narration]);
        ASSERT_TRUE(std::getline(saved, line));
        std::vector<std::string> cols;
        for (size_t from = 0, bar; cols.size() < 5; from = bar + 1) {
            bar = line.find('|', from);
            cols.push_back(line.substr(from, bar - from));
        }
        size_t used = 0;
        for (const std::string& c : cols) used += c.size() + 1;
        const bool out = r[wraptest::c_mark] == "Dr";
        EXPECT_EQ(std::stoi(cols[0]), date_of(r[wraptest::c_date]));
        EXPECT_EQ(cols[1], is_cash(r[wraptest::c_narration]) ? "Contra" : out ? "Payment" : "Receipt");
        EXPECT_EQ(std::stoll(cols[2]), out ? -paise_of(r[wraptest::c_amount]) : paise_of(r[wraptest::c_amount]));
        EXPECT_EQ(cols[3], r[wraptest::c_cheque]);
        if (const std::string party = upi_party(r[wraptest::c_narration]); !party.empty()) {
            if (!common_parties || cols[4] != "UPI Transaction") {
                EXPECT_EQ(cols[4], party);
            }
        }
        EXPECT_EQ(line.substr(used), r[wraptest::c_narration]);
    }
}

void import_and_check(const std::string& pdf_bytes, const std::vector<kit::CsvRow>& rows, bool common_parties = false)
{
    kit::ClassicProgram p([](const kit::ProgramFolder& f) { return make_company(f, nullptr); });
    const std::string path = p.dir.file("statement.pdf");
    ASSERT_TRUE(kit::write_file(path, pdf_bytes));
    setenv("QV_PICK_FILE", path.c_str(), 1);
    const kit::ProgramRun run = p.play(import_script(""), 120000);
    unsetenv("QV_PICK_FILE");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(p.crash_log(), "");
    EXPECT_EQ(p.status(), std::to_string(rows.size() - 1) + " bank entries saved");
    expect_saved(p.db, rows, common_parties);
    // The first row, a deposit marked Cr with nothing before it, is a Receipt.
    EXPECT_EQ(sql(p.db, "SELECT t.name FROM vouchers v JOIN vtypes t ON t.id=v.vtype ORDER BY v.date, v.id LIMIT 1"),
              "Receipt\n");
}

}

TEST(ProgramBankImport, TextLayoutStatement)
{
    const std::vector<kit::CsvRow> rows = wraptest::wrapped_rows(40, 3);
    import_and_check(wraptest::text_statement_pdf(rows), rows);
}

TEST(ProgramBankImport, CalcStatement)
{
    if (!kit::have_tool("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    kit::TempDir dir;
    const std::vector<kit::CsvRow> rows = wraptest::wrapped_rows(30, 5);
    const std::string pdf = wraptest::calc_statement_pdf(dir.path(), rows);
    ASSERT_FALSE(pdf.empty());
    import_and_check(kit::read_file(pdf), rows, true);
}

// Roles lacking each right the statement's vouchers need: refused at the start
// of the import with the openers' words, and the books unchanged byte for
// byte (no history row, no remembered settings); with every right the import
// saves as before. The login itself writes the user's last login, and only that.
TEST(ProgramBankImport, EachRightTheVouchersNeed)
{
    const std::vector<kit::CsvRow> rows = wraptest::wrapped_rows(12, 3);
    const std::string pdf = wraptest::text_statement_pdf(rows);
    struct Case {
        const char* id;
        const char* lacking;
        std::string status;
    };
    const Case cases[] = {
        {"no enter_vouchers", "enter_vouchers", "Your role (Bank Clerk) cannot enter vouchers in this company"},
        {"no payments", "payments", "Your role cannot make this entry"},
        {"every right", "", std::to_string(rows.size() - 1) + " bank entries saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        users::Role role{"Bank Clerk", {}, false};
        for (const auto& [key, words] : users::permission_catalogue())
            if (key != c.lacking) role.perms.insert(key);
        kit::ClassicProgram p([&role](const kit::ProgramFolder& f) { return make_company(f, &role); });
        const std::string path = p.dir.file("statement.pdf");
        ASSERT_TRUE(kit::write_file(path, pdf));
        std::string before;
        ASSERT_EQ(kit::run_tool("sqlite3 '" + p.db + "' .dump", &before), 0);
        setenv("QV_PICK_FILE", path.c_str(), 1);
        // The settings form and the preview are accepted too, in case the refusal came late.
        const kit::ProgramRun run = p.play(import_script("sita{ENTER}sita-pw^a"), 120000);
        unsetenv("QV_PICK_FILE");
        EXPECT_TRUE(run.done);
        EXPECT_EQ(p.crash_log(), "");
        EXPECT_EQ(p.status(), c.status);
        std::string after;
        ASSERT_EQ(kit::run_tool("sqlite3 '" + p.db + "' .dump", &after), 0);
        if (*c.lacking) EXPECT_EQ(without_logins(after), without_logins(before));
        else expect_saved(p.db, rows);
    }
}

