// The real program, headless: the print settings reached from the company
// menu (Alt+K) by a key script, a text typed into the invoice form and
// accepted, then read back from the books with SQLite.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

#include "core/company.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;

namespace {

std::string meta(const std::string& db_path, const std::string& key)
{
    sqlite3* db = nullptr;
    std::string out = "<none>";
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT v FROM meta WHERE k=?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

TEST(ProgramPrintSettings, CompanyMenuReachesTheFormsAndSaves)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    program.write_settings("Mode=Classic\r\n");
    CompanyInfo acme;
    acme.name = "Acme Traders";
    const std::string db = create_books(program.data_dir(), acme, 0);

    // Open Acme; Alt+K, down to "Print Settings"; the first entry (the invoice form);
    // past the logo and its switch; a title; Ctrl+A and yes.
    const kit::ProgramRun run =
        program.play("acme{ENTER}%k{DOWN}{DOWN}{DOWN}{ENTER}{ENTER}{ENTER}{ENTER}Retail Invoice^ay{WAIT}{WAIT}");
    EXPECT_TRUE(run.done) << run.done_text;
    EXPECT_FALSE(fs::exists(dir.file("crash.log"))) << kit::read_file(dir.file("crash.log"));
    EXPECT_EQ(meta(db, "prt.title"), "Retail Invoice");
    EXPECT_EQ(meta(db, "prt.sign"), "Authorised Signatory");
}

}
