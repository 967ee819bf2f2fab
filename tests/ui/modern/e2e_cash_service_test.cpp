// The real program in the Modern mode, driven by key scripts and checked with
// sqlite3: a transfer to a staff account saved as a Journal, a stored Contra
// turned Journal whose save fails and then succeeds, an unequal journal kept
// open, and a service job opened, reopened as done and found by the filters.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/books.h"
#include "core/voucher_io.h"
#include "quick/extras.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/program.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"

namespace {

struct Program {
    kit::TempDir dir;
    kit::ProgramFolder program{dir.path()};
    std::string db;
    int64_t cash = 0, bank = 0, staff = 0, rent = 0;

    Program()
    {
        db = kit::create_test_traders(program);
        Books b;
        b.open(db);
        cash = b.ledger_by_name("Cash")->id;
        bank = ledger(b, "Bank A", "Bank Accounts");
        staff = ledger(b, "Shop Boy", "Loans & Advances (Asset)");
        quick::set_staff_account(b, staff, true);
        rent = ledger(b, "Rent", "Indirect Expenses");
        program.write_settings("Mode=Modern\r\n");
        program.set_today("2026-06-15 10:00:00");
    }
    static int64_t ledger(Books& b, const std::string& name, const std::string& group)
    {
        Ledger l;
        l.name = name;
        l.grp = b.group_by_name(group)->id;
        return b.save_ledger(l);
    }
    int64_t save(const std::string& type, int32_t date, std::vector<Entry> entries, const std::string& number)
    {
        Books b;
        b.open(db);
        Voucher v = kit::voucher(b, type, date, std::move(entries), 0, number);
        return save_voucher(b, v);
    }
    // What the sqlite3 shell prints for the query.
    std::string sql(const std::string& query) const
    {
        std::string out;
        kit::run_tool("sqlite3 '" + db + "' \"" + query + "\"", &out);
        return out;
    }
    std::string status() const { return kit::read_file(dir.file("test-status.txt")); }
    std::string crash_log() const { return kit::read_file(dir.file("crash.log")); }
};

TEST(ModernTransferProgram, AStaffTransferIsAJournal)
{
    Program m;
    const kit::ProgramRun run = m.program.play_with_hooks(
        "test{ENTER}{WAIT}{WAIT}{F4}{WAIT}Bank A{ENTER}Shop Boy{ENTER}1000^s{WAIT}^{F11}", 60000);
    ASSERT_TRUE(run.done) << run.done_text;
    EXPECT_EQ(m.status(), "Transfer saved: Bank A to Shop Boy");
    EXPECT_EQ(m.sql("SELECT t.name, v.narration FROM vouchers v JOIN vtypes t ON t.id=v.vtype"),
              "Journal|Transfer Bank A to Shop Boy (Tamso Modern: staff account)\n");
    EXPECT_EQ(m.sql("SELECT ledger, amount FROM entries ORDER BY seq"),
              std::to_string(m.staff) + "|100000\n" + std::to_string(m.bank) + "|-100000\n");
    EXPECT_FALSE(std::filesystem::exists(m.dir.file("crash.log"))) << m.crash_log();
}

// A stored Contra (Bank A to Cash) opened from Cash & Bank, edited to pay the
// staff account: dated before the books begin the save fails and the Contra
// stays; with its date back it becomes a new Journal.
TEST(ModernTransferProgram, AContraTurnedJournalKeepsTheContraOnFailure)
{
    Program m;
    m.save("Contra", 20260610, {kit::line_of(m.cash, 50000), kit::line_of(m.bank, -50000)}, "C-7");
    const std::string script =
        "test{ENTER}{WAIT}{WAIT}^7{WAIT}{CLICK C-7}{WAIT}e"
        "{ENTER}Shop Boy{ENTER}{TAB}01-01-2001^s{WAIT}^{F11}";
    const kit::ProgramRun run = m.program.play_with_hooks(script, 60000);
    ASSERT_TRUE(run.done) << run.done_text;
    EXPECT_EQ(run.done_text.find("click not found"), std::string::npos) << run.done_text;
    const std::string dump = m.sql(".dump vouchers");
    EXPECT_NE(dump.find("'C-7'"), std::string::npos) << dump;
    EXPECT_EQ(m.sql("SELECT t.name FROM vouchers v JOIN vtypes t ON t.id=v.vtype"), "Contra\n");

    const kit::ProgramRun again = m.program.play_with_hooks(
        "test{ENTER}{WAIT}{WAIT}^7{WAIT}{CLICK C-7}{WAIT}e{ENTER}Shop Boy{ENTER}^s{WAIT}^{F11}", 60000);
    ASSERT_TRUE(again.done) << again.done_text;
    EXPECT_EQ(m.status(), "Transfer saved: Bank A to Shop Boy");
    EXPECT_EQ(m.sql("SELECT t.name, v.narration FROM vouchers v JOIN vtypes t ON t.id=v.vtype"),
              "Journal|Transfer Bank A to Shop Boy (Tamso Modern: staff account)\n");
}

// F7 opens a new journal; a stored three-line journal edited to debit 1000 and
// credit 900 is refused and stays open, unchanged in the books.
TEST(ModernTransferProgram, AnUnequalJournalIsKept)
{
    Program m;
    m.save("Journal", 20260610,
           {kit::line_of(m.rent, 100000), kit::line_of(m.cash, -60000), kit::line_of(m.bank, -40000)}, "J-3");
    const std::string script =
        "test{ENTER}{WAIT}{WAIT}{F7}{WAIT}{ESC}{WAIT}"
        "^7{WAIT}{CLICK J-3}{WAIT}e"
        "{TAB}{TAB}{TAB}{TAB}{TAB}{TAB}{TAB}500^s{WAIT}{CLICK Save}{WAIT}";
    const kit::ProgramRun run = m.program.play_with_hooks(script, 60000);
    ASSERT_TRUE(run.done) << run.done_text;
    EXPECT_EQ(run.done_text.find("click not found: J-3"), std::string::npos) << run.done_text;
    EXPECT_EQ(run.done_text.find("click not found: Save"), std::string::npos) << run.done_text;
    EXPECT_EQ(m.sql("SELECT amount FROM entries ORDER BY seq"), "100000\n-60000\n-40000\n");
}

TEST(ModernServiceProgram, AJobOpenedDoneAndFiltered)
{
    Program m;
    const std::string script =
        "test{ENTER}{WAIT}{WAIT}^7{WAIT}%{UP}{WAIT}{CLICK + New Service Job}{WAIT}"
        "{ENTER}{ENTER}Ravi Kumar{TAB}{ENTER}Mixer{ENTER}^s{WAIT}^{F11}{WAIT}"
        "{CLICK J-1}{WAIT}{ESC}+{TAB}Mohan{ENTER}Done{ENTER}350^s{WAIT}"
        "{CLICK J-1}{WAIT}{DOWN}{ESC}{TAB}All{ENTER}{WAIT}{CLICK J-1}{WAIT}";
    const kit::ProgramRun run = m.program.play_with_hooks(script, 60000);
    ASSERT_TRUE(run.done) << run.done_text << run.exit_status << m.crash_log();
    EXPECT_EQ(m.status(), "Service job J-1 saved - Open");
    // "Pending" hides the job once it is done; "All" shows it again.
    EXPECT_EQ(run.done_text.substr(run.done_text.find('\n') + 1), "click not found: J-1\n") << run.done_text;
    EXPECT_EQ(m.sql("SELECT no, customer, product, status, assigned, charges, done FROM svc_jobs"),
              "J-1|Ravi Kumar|Mixer|Done|Mohan|35000|20260615\n");
    const std::string log = m.sql("SELECT text FROM svc_log ORDER BY id");
    EXPECT_EQ(log.substr(0, log.find('\n')), "Job opened: Repair");
    EXPECT_EQ(log.find("Status: Open -> Done. Given to Mohan"), log.find('\n') + 1) << log;
    EXPECT_FALSE(std::filesystem::exists(m.dir.file("crash.log"))) << m.crash_log();
}

}
