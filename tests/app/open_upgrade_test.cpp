// Opening big books of the earlier layout (before the month-end stock states and the
// covering date indexes) with the real program: the one-time bringing up to date runs behind
// the wait screen, which is painted at once after the key, and Home follows it; the file
// then holds the current structure. A file another program keeps locked is not opened: the
// program says so and stays on the company list, and the keys typed next reach the list,
// never the Company Creation form.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/keyscript.h"
#include "core/books.h"
#include "core/db.h"
#include "core/schema_audit.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/modern_company.h"
#include "tests/kit/program.h"
#include "tests/kit/stock_rows.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;

namespace {

// One line of the program's key times: the paint that followed a tick of the key script.
struct Painted {
    size_t from = 0, to = 0; // the script's positions before and after the tick
    double ms = 0;           // from the tick's start to the end of the paint
    std::string top;         // the screen then on top
};

std::vector<Painted> paints(const std::string& file)
{
    std::vector<Painted> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        Painted p;
        long kb = 0;
        double cpu = 0;
        if (!(f >> p.from >> p.to >> p.ms >> kb >> cpu)) continue;
        std::getline(f >> std::ws, p.top);
        out.push_back(p);
    }
    return out;
}

// The paint after the tick that held the key at `at` of the script.
const Painted* paint_of(const std::vector<Painted>& all, size_t at)
{
    for (const Painted& p : all)
        if (p.from <= at && at < p.to) return &p;
    return nullptr;
}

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
    sql_exec(b.db, "DROP TABLE stock_states; DROP INDEX ix_v_dated; DROP INDEX ix_ld_day;"
                   "CREATE INDEX ix_v_date ON vouchers(date); CREATE INDEX ix_ld_date ON ledger_days(date);");
    EXPECT_FALSE(made_on_open(b.db).empty());
    return path;
}

struct OpenProgram {
    kit::TempDir dir;
    kit::ProgramFolder program{dir.path()};
    std::string times = dir.file("key-times.txt");

    OpenProgram()
    {
        program.write_settings("Mode=Modern\r\n");
        program.set_today("2026-07-20 10:00:00");
        program.set_env("TAMSO_KEY_TIMES", times);
    }
    std::string status() { return kit::read_file(dir.file("test-status.txt")); }
    // Plays the script on a thread of its own; get() waits for the run.
    std::future<kit::ProgramRun> start(const std::string& script)
    {
        return std::async(std::launch::async, [this, script] { return program.play_with_hooks(script, 60000); });
    }
    // Waits until a paint shows `top` (at most the scaled time); true when one did.
    bool wait_for_paint(const std::string& top, int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kit::scaled_ms(ms));
        while (std::chrono::steady_clock::now() < until) {
            for (const Painted& p : paints(times))
                if (p.top == top) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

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
    auto run = o.start(script);
    const bool waited = o.wait_for_paint("Please wait", 30000);
    sql_exec(saving, "ROLLBACK");
    saving.close();
    const kit::ProgramRun ran = run.get();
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
