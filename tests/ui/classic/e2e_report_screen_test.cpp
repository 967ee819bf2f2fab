// The real program, headless, on a Day Book of 450 Payments: selected with
// Ctrl+Space and deleted with Alt+D as one batch, or stopped with Esc and
// nothing deleted. The books are then read with SQLite.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <stdlib.h>

#include "core/books.h"
#include "core/company.h"
#include "core/voucher_io.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"

namespace {

int64_t count(const std::string& db, const std::string& sql)
{
    sqlite3* h = nullptr;
    int64_t n = -1;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return n;
}

// "Test Traders" with a Rent ledger and 450 Payments of April.
std::string make_company(const kit::ProgramFolder& program)
{
    const std::string path = kit::create_test_traders(program);
    Books b;
    b.open(path);
    Ledger rent;
    rent.name = "Rent";
    rent.grp = b.group_by_name("Indirect Expenses")->id;
    const int64_t r = b.save_ledger(rent);
    const int64_t cash = b.ledger_by_name("Cash")->id;
    Tx tx(b.db);
    for (int i = 0; i < 450; ++i) {
        Voucher v = kit::voucher(b, "Payment", 20260401 + i % 30, {kit::line_of(r, 100 + i), kit::line_of(cash, -100 - i)});
        save_voucher(b, v);
    }
    tx.commit();
    return path;
}

struct Program : kit::ClassicProgram {
    Program() : kit::ClassicProgram(make_company) {}
    kit::ProgramRun play(const std::string& script) const { return ClassicProgram::play(script, 60000); }
};

std::string waits(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "{WAIT}";
    return s;
}

TEST(ProgramReportScreen, DeletingAndStoppingABatch)
{
    Program p;
    ASSERT_EQ(count(p.db, "SELECT COUNT(*) FROM vouchers"), 450);

    // Stopped at once: nothing deleted.
    kit::ProgramRun run = p.play("test{ENTER}%gday book{ENTER}^ %d{ENTER}{ESC}y" + waits(10) + "^{F11}");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(p.status(), "Stopped - no voucher was deleted");
    EXPECT_EQ(count(p.db, "SELECT COUNT(*) FROM vouchers"), 450);

    // Run to the end: all 450 in one history row.
    run = p.play("test{ENTER}%gday book{ENTER}^ ^{F11}");
    EXPECT_EQ(p.status(), "450 lines selected");
    const int64_t history = count(p.db, "SELECT COUNT(*) FROM history");
    run = p.play("test{ENTER}%gday book{ENTER}^ %d{ENTER}" + waits(300) + "^{F11}");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(p.status(), "450 vouchers deleted");
    EXPECT_EQ(count(p.db, "SELECT COUNT(*) FROM vouchers"), 0);
    EXPECT_EQ(count(p.db, "SELECT COUNT(*) FROM history"), history + 1);
}

}
