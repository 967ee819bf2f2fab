// The real program, headless, on the ledger form: a bill-wise debtor created
// with an opening balance through its bill grid, a GSTIN of another state
// refused, and a creditor altered with Enter through every field. The books
// are then read with SQLite.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>

#include "core/books.h"
#include "core/company.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;

namespace {

std::string sql_text(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::string out = "<none>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            out = t ? reinterpret_cast<const char*>(t) : "";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

TEST(ProgramLedgerForm, OpeningBillGstinStateAndCreditorGroup)
{
    kit::TempDir dir;
    kit::ProgramFolder program{dir.path()};
    CompanyInfo info;
    info.name = "Test Traders";
    const std::string db = create_books(program.data_dir(), info, 0);
    {
        Books b;
        b.open(db);
        Ledger l;
        l.name = "Supplier One";
        l.grp = b.group_by_name("Sundry Creditors")->id;
        b.save_ledger(l);
    }
    program.write_settings("Mode=Classic\r\n");

    std::string s = "test{ENTER}";
    // Ledger Creation: name, alias, under, bill-wise "y" (taken at once), credit
    // days, address, state, phone, e-mail, UPI, registration, GSTIN, PAN, A/c No.,
    // IFSC, opening 5000, Dr (the bill grid opens: accepted as offered), save.
    s += "clAlpha Traders{ENTER}{ENTER}sundry debtors{ENTER}y{ENTER}{ENTER}gujarat{ENTER}";
    s += "{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}5000{ENTER}{ENTER}^a^a";
    // The next creation form: a Gujarat party with a Rajasthan GSTIN is refused; leave it.
    s += "Gamma{ENTER}{ENTER}sundry debtors{ENTER}{ENTER}{ENTER}gujarat{ENTER}";
    s += "{ENTER}{ENTER}{ENTER}{ENTER}08AAPFU0939F1ZV{ENTER}^a{ESC}{ESC}y{ESC}";
    // Alteration of the creditor: Enter through its 15 fields, then accept.
    s += "alsupplier one{ENTER}";
    for (int i = 0; i < 15; ++i) s += "{ENTER}";
    s += "y{ESC}";
    s += "{ESC}y{WAIT}{WAIT}x";
    const kit::ProgramRun run = program.play(s);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(dir.file("crash.log"))) << kit::read_file(dir.file("crash.log"));

    EXPECT_EQ(sql_text(db, "SELECT b.name || ' ' || b.kind || ' ' || b.amount || ' ' || l.billwise || ' ' || l.state "
                           "FROM bills b JOIN ledgers l ON l.id=b.ledger WHERE l.name='Alpha Traders'"),
              "Opening New Ref 500000 1 Gujarat");
    EXPECT_EQ(sql_text(db, "SELECT COUNT(*) FROM bills b JOIN ledgers l ON l.id=b.ledger WHERE l.name='Alpha Traders'"),
              "1");
    EXPECT_EQ(sql_text(db, "SELECT opening FROM ledgers WHERE name='Alpha Traders'"), "500000");
    EXPECT_EQ(sql_text(db, "SELECT COUNT(*) FROM ledgers WHERE name='Gamma' OR gstin LIKE '08%'"), "0");
    EXPECT_EQ(sql_text(db, "SELECT g.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.name='Supplier One'"),
              "Sundry Creditors");
    EXPECT_EQ(sql_text(db, "SELECT COUNT(*) FROM history WHERE name='Supplier One' AND action='Altered'"), "1");
}

}
