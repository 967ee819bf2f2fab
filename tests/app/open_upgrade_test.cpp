// Opening big books of the earlier layout (before the month-end stock states and the
// covering date indexes) with the real program: the one-time bringing up to date runs behind
// the wait screen, which is painted at once after the key, and Home follows it; the file
// then holds the current structure. A file another program keeps locked is not opened: the
// program says so and stays on the company list, and the keys typed next reach the list,
// never the Company Creation form. Big books whose parties' nets and Day Book totals were
// left to work out are entered behind the wait screen, every tick of the window answered; a
// file without the local users' table opens while another program writes; a save that waits
// for another copy shows a sign.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/keyscript.h"
#include "app/wait_texts.h"
#include "core/books.h"
#include "core/day_totals.h"
#include "core/db.h"
#include "core/party_nets.h"
#include "core/schema_audit.h"
#include "reports/day_figures.h"
#include "tests/app/big_books.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/modern_company.h"
#include "tests/kit/program.h"
#include "tests/kit/stock_rows.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;

namespace {

using namespace bigbooks;

// The Modern test company with a year of receipts (more than the program opens without its
// wait screen) and some stock, put back into the earlier layout.
std::string earlier_big_books(const kit::ProgramFolder& program)
{
    const std::string path = kit::create_modern_traders(program);
    Books b;
    b.open(path);
    const int64_t widget = b.item_by_name("Widget")->id;
    kit::stock_voucher(b, "Purchase", 20260405, {{.item = widget, .qty = 100, .amount = 900000}});
    kit::stock_voucher(b, "Sales", 20260610, {{.item = widget, .qty = 30, .amount = 450000}});
    const std::string cash = std::to_string(b.ledger_by_name("Cash")->id);
    const std::string party = std::to_string(b.ledger_by_name("P One")->id);
    const std::string receipt = std::to_string(b.vtype_by_name("Receipt")->id);
    sql_exec(b.db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<12000) "
                   "INSERT INTO vouchers(vtype,number,date,party) SELECT " + receipt + ", 'R'||i, "
                   "CAST(strftime('%Y%m%d', '2026-04-01', '+'||(i % 300)||' days') AS INTEGER), " + party + " FROM n");
    sql_exec(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 1, " + cash + ", 10000 FROM vouchers "
                   "WHERE number LIKE 'R%'; INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 2, " + party +
                   ", -10000 FROM vouchers WHERE number LIKE 'R%'");
    sql_exec(b.db, "DROP TABLE stock_states; DROP TABLE party_nets; DROP TABLE party_net_marks; "
                   "DROP INDEX ix_v_dated; DROP INDEX ix_ld_day;"
                   "CREATE INDEX ix_v_date ON vouchers(date); CREATE INDEX ix_ld_date ON ledger_days(date);");
    EXPECT_FALSE(made_on_open(b.db).empty());
    return path;
}

}

// Another copy of the program is saving when the file is opened, so the bringing up to date
// lasts until it lets go whatever the machine's speed; the wait screen is painted within
// 0.1 s of the key all the same, and Home once the books are ready.
TEST(OpenUpgrade, TheEarlierLayoutIsBroughtUpToDateBehindTheWaitScreen)
{
    OpenProgram o;
    const std::string path = earlier_big_books(o.program);

    Db saving;
    saving.open(path);
    sql_exec(saving, "BEGIN IMMEDIATE");
    const std::string before = "test{WAIT}";
    const std::string script = before + "{ENTER}{WAIT}{WAIT}{WAIT}^{F11}";
    bool waited = false;
    const kit::ProgramRun ran = o.play_holding(saving, script, "Please wait", waited);
    ASSERT_TRUE(ran.done) << ran.progress;
    ASSERT_TRUE(waited);

    const std::vector<Painted> all = paints(o.times);
    const Painted* enter = paint_of(all, parse_key_script(before).size());
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->top, "Please wait");
    EXPECT_LT(enter->ms, kit::scaled_ms(100));
    const Painted* last = paint_of(all, parse_key_script(script).size() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->top, "Home");
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));

    Db after;
    after.open(path, OpenOptions::foreign_read_only());
    EXPECT_TRUE(made_on_open(after).empty());
    // The month-end stock states are kept in the file again.
    EXPECT_GT(after.scalar_int("SELECT COUNT(*) FROM stock_states"), 0);
    // So are the parties' nets, worked out behind the same wait.
    EXPECT_GT(after.scalar_int("SELECT COUNT(*) FROM party_nets"), 0);
    EXPECT_EQ(after.scalar_int("SELECT COUNT(*) FROM party_net_marks"), 0);
    EXPECT_EQ(after.scalar_int("SELECT COUNT(*) FROM vouchers"), 12002);
}

// Another program keeps the file locked past the program's wait: the open says so, the list
// stays with the company's row chosen, and the keys that follow reach the list (no company
// is made); once the lock is gone the same Enter opens the company.
TEST(OpenUpgrade, AFileKeptLockedIsNotOpenedAndTheListStays)
{
    OpenProgram o;
    const std::string path = kit::create_modern_traders(o.program);

    Db holder;
    holder.open(path);
    const std::string before = "test{WAIT}{WAIT}";
    // The list is read before the lock is taken; Enter then meets the locked file.
    const std::string script = before + kit::waits(40) + "{ENTER}{WAIT}{WAIT}^{F11}" + "{F9}{F8}{WAIT}";
    auto run = o.start(script);
    ASSERT_TRUE(o.wait_for_paint("Select Company", 30000));
    sql_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE meta SET v=v WHERE k='name'");
    const kit::ProgramRun ran = run.get();
    sql_exec(holder, "ROLLBACK");
    holder.close();
    ASSERT_TRUE(ran.done) << ran.progress;
    EXPECT_EQ(o.status(), "The company file is in use by another program, so it was not opened; try again in a moment");
    std::vector<std::string> companies;
    for (const auto& e : fs::directory_iterator(o.program.data_dir())) companies.push_back(e.path().filename().string());
    EXPECT_EQ(companies.size(), 1u);
    const std::vector<Painted> all = paints(o.times);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().top, "Select Company");

    // The lock gone, Enter on the same row opens the company.
    const kit::ProgramRun again = o.program.play_with_hooks("test{ENTER}{WAIT}{WAIT}^{F11}", 60000);
    ASSERT_TRUE(again.done) << again.progress;
    EXPECT_EQ(kit::BooksReader(path).meta("name"), "Test Traders");
    EXPECT_EQ(paints(o.times).back().top, "Home");
}


// Entering the company in the Modern mode works the parties' nets and the Day Book's totals
// out behind the wait screen, which holds the Esc typed meanwhile (no quit question after);
// the window answers every tick within half a second, and Home follows.
TEST(OpenUpgrade, FiguresLeftToWorkOutAreWorkedOutBehindTheWaitScreenBeforeHome)
{
    OpenProgram o;
    const std::string path = StaleBooks::get().copy_into(o.program);
    const kit::ProgramRun ran = o.program.play_with_hooks("test{WAIT}{ENTER}{ESC}" + kit::waits(40) + "^{F11}", 60000);
    ASSERT_TRUE(ran.done) << ran.progress;
    expect_no_frozen_tick(o.times, "Home");
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));
    expect_kept_figures_whole(path);
}

// The same books in the Classic mode: the first Day Book is painted at once after the wait.
TEST(OpenUpgrade, TheFirstDayBookAfterABulkImportKeepsTheWindowAnswering)
{
    OpenProgram o;
    o.program.write_settings("Mode=Classic\r\n");
    const std::string path = StaleBooks::get().copy_into(o.program);
    const kit::ProgramRun ran =
        o.program.play_with_hooks("test{WAIT}{ENTER}" + kit::waits(40) + "K{WAIT}{WAIT}", 60000);
    ASSERT_TRUE(ran.done) << ran.progress;
    expect_no_frozen_tick(o.times, "Day Book");
    expect_kept_figures_whole(path);
}

// A bulk change made while the company is open (another program's import here) leaves the
// Day Book's totals to work out: the Day Book opened next works them out behind the wait
// screen, the window answering every tick. The script waits at a known point for the change
// (the test hooks' hold), and its end waits for the wait screen to go, whatever the load.
TEST(OpenUpgrade, TheDayBookAfterABulkChangeWhileOpenWorksItsTotalsOutBehindTheWaitScreen)
{
    OpenProgram o;
    const std::string path = stale_books_in(o, "Classic");
    work_out(path);
    const std::string before = "test{WAIT}{ENTER}{WAIT}{WAIT}";
    const size_t held = parse_key_script(before).size() - 1;
    // The change is made once the Gateway shows.
    const OpenProgram::AroundChange r = o.play_around_change(before, "K", "Day Book", [&] {
        Db importer;
        importer.open(path);
        sql_exec(importer, "INSERT INTO day_marks(date) VALUES(0)");
    });
    ASSERT_TRUE(r.ran.done) << r.ran.progress;
    ASSERT_TRUE(r.reached) << o.program.progress();
    EXPECT_TRUE(r.shown) << o.program.progress();
    // From the change on: entering is the other tests' matter.
    expect_no_frozen_tick(o.times, "Day Book", held);
    const std::vector<Painted> all = paints(o.times);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Painted& p) {
        return p.top == "Please wait" && p.from >= held;
    }));
    expect_kept_figures_whole(path);
}

// A company file without the local users' table opens while another program holds the
// writer's lock: it is read, not refused, and Home follows at once.
TEST(OpenUpgrade, AFileWithoutTheUsersTableOpensWhileAnotherProgramWrites)
{
    OpenProgram o;
    const std::string path = kit::create_modern_traders(o.program);
    {
        Db db;
        db.open(path);
        sql_exec(db, "DROP TABLE IF EXISTS app_users");
    }
    Db writer;
    writer.open(path);
    sql_exec(writer, "BEGIN IMMEDIATE; UPDATE meta SET v=v WHERE k='name'");
    const kit::ProgramRun ran = o.program.play_with_hooks("test{WAIT}{ENTER}{WAIT}{WAIT}^{F11}", 60000);
    sql_exec(writer, "ROLLBACK");
    writer.close();
    ASSERT_TRUE(ran.done) << ran.progress;
    EXPECT_EQ(o.status().find("in use"), std::string::npos) << o.status();
    const std::vector<Painted> all = paints(o.times);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().top, "Home");
    for (const Painted& p : all) EXPECT_LT(p.ms, kit::scaled_ms(1000)) << p.top;
}

// A save that waits for another copy's shows that it waits within a moment of the key, and
// goes in once the other copy lets go.
TEST(OpenUpgrade, ASaveThatWaitsForAnotherCopyShowsThatItWaits)
{
    OpenProgram o;
    const std::string path = kit::create_modern_traders(o.program);
    Db other;
    other.open(path);
    const std::string before =
        "test{WAIT}{ENTER}{WAIT}{WAIT}{F8}{WAIT}P One{ENTER}20-5-26{ENTER}Widget{ENTER}2{TAB}150{TAB}{WAIT}";
    const std::string script = before + "^s" + kit::waits(10) + "^{F11}";
    sql_exec(other, "BEGIN IMMEDIATE; UPDATE meta SET v=v WHERE k='name'");
    bool signed_wait = false;
    const kit::ProgramRun ran = o.play_holding(other, script, kSaveWait, signed_wait);
    ASSERT_TRUE(ran.done) << ran.progress;
    ASSERT_TRUE(signed_wait);
    const std::vector<Painted> all = paints(o.times);
    // The sign is painted inside the tick that holds the key, the save still waiting.
    const auto save = std::find_if(all.begin(), all.end(), [](const Painted& p) { return p.top == kSaveWait; });
    ASSERT_NE(save, all.end());
    EXPECT_EQ(save->from, parse_key_script(before).size());
    EXPECT_LT(save->ms, kit::scaled_ms(1000));
    EXPECT_EQ(o.status().find("try again"), std::string::npos) << o.status();
    EXPECT_EQ(kit::BooksReader(path).text("SELECT COUNT(*) FROM vouchers"), "1");
}
