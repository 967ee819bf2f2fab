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
    double cpu = 0;          // the window thread's processor time over the same stretch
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
        if (!(f >> p.from >> p.to >> p.ms >> kb >> p.cpu)) continue;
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
    sql_exec(b.db, "DROP TABLE stock_states; DROP TABLE party_nets; DROP TABLE party_net_marks; "
                   "DROP INDEX ix_v_dated; DROP INDEX ix_ld_day;"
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
    // Plays the script while `holder` keeps the lock it took, let go once a paint shows `top`
    // (`shown` says whether one did).
    kit::ProgramRun play_holding(Db& holder, const std::string& script, const std::string& top, bool& shown)
    {
        auto run = start(script);
        shown = wait_for_paint(top, 30000);
        sql_exec(holder, "ROLLBACK");
        holder.close();
        return run.get();
    }
    // Waits until the script has been replayed past `keys` keys (at most the scaled time).
    bool wait_for_keys(size_t keys, int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kit::scaled_ms(ms));
        while (std::chrono::steady_clock::now() < until) {
            const std::string said = program.progress();
            const size_t at = said.find("replayed ");
            if (at != std::string::npos && std::strtoul(said.c_str() + at + 9, nullptr, 10) > keys) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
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

namespace {

// Big books whose parties' nets and Day Book totals are left to work out, as a bulk import
// written straight into the tables (or a year kept in the Classic mode) leaves them: made
// once, a copy in each test's data folder.
class StaleBooks {
public:
    static const StaleBooks& get()
    {
        static const StaleBooks made;
        return made;
    }
    // Copies the company into the program's data folder; gives its books' file.
    std::string copy_into(const kit::ProgramFolder& program) const
    {
        const fs::path to = fs::path(program.data_dir()) / fs::path(m_path).parent_path().filename();
        fs::create_directories(to);
        fs::copy_file(m_path, to / "books.db");
        return (to / "books.db").string();
    }

private:
    StaleBooks()
    {
        m_path = kit::create_modern_traders(m_program);
        {
            // Parties kept without bills, as most are.
            Books b;
            b.open(m_path);
            for (int k = 0; k < kParties; ++k) kit::add_party(b, "Bulk " + std::to_string(k), "Sundry Debtors", false);
        }
        Db db;
        db.open(m_path);
        const std::string cash = std::to_string(db.scalar_int("SELECT id FROM ledgers WHERE name='Cash'"));
        const std::string sales = std::to_string(db.scalar_int("SELECT id FROM ledgers WHERE name='Sales'"));
        const std::string sale = std::to_string(db.scalar_int("SELECT id FROM vtypes WHERE name='Sales'"));
        const std::string receipt = std::to_string(db.scalar_int("SELECT id FROM vtypes WHERE name='Receipt'"));
        // Sales to the parties and their receipts over the months before the working day.
        sql_exec(db, "BEGIN; CREATE TEMP TABLE bulk(k INTEGER PRIMARY KEY, id INTEGER);"
                     "INSERT INTO bulk(k,id) SELECT CAST(substr(name,6) AS INTEGER), id FROM ledgers WHERE name LIKE "
                     "'Bulk %'; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
                         std::to_string(kVouchers) + ") INSERT INTO vouchers(vtype,number,date,party) SELECT "
                         "CASE WHEN i % 3 = 0 THEN " + receipt + " ELSE " + sale + " END, 'B'||i, "
                         "CAST(strftime('%Y%m%d', '2026-04-01', '+'||(i % 110)||' days') AS INTEGER), "
                         "(SELECT id FROM bulk WHERE k = i % " + std::to_string(kParties) + ") FROM n;"
                         "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 1, CASE WHEN vtype=" + receipt +
                         " THEN " + cash + " ELSE party END, 1000 + id % 977 FROM vouchers WHERE number LIKE 'B%';"
                         "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 2, CASE WHEN vtype=" + receipt +
                         " THEN party ELSE " + sales + " END, -(1000 + id % 977) FROM vouchers WHERE number "
                         "LIKE 'B%'; COMMIT");
        EXPECT_TRUE(party_nets_marked(db));
        EXPECT_FALSE(read_day_marks(db, 0, 99991231).dates.empty());
        sql_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    }

    static constexpr int kVouchers = 90000;
    static constexpr int kParties = 60;
    kit::TempDir m_dir;
    kit::ProgramFolder m_program{m_dir.path()};
    std::string m_path;
};

// What the kept figures hold: the parties' nets and the Day Book's totals, row by row.
struct Kept {
    std::vector<std::vector<int64_t>> nets;
    std::vector<DayTotal> days;
    bool operator==(const Kept&) const = default;
};

Kept kept_of(Db& db)
{
    Kept out;
    Stmt st(db, "SELECT ledger, date, vtype, debit, credit, own_debit, own_credit FROM party_nets "
                "ORDER BY ledger, date, vtype");
    while (st.step()) {
        std::vector<int64_t> row;
        for (int c = 0; c < 7; ++c) row.push_back(st.column_int(c));
        out.nets.push_back(std::move(row));
    }
    out.days = read_day_totals(db, 0, 99991231);
    return out;
}

// The kept figures the program left equal a full working-out, and nothing is left marked.
void expect_kept_figures_whole(const std::string& path)
{
    Books b;
    b.open(path);
    EXPECT_FALSE(party_nets_marked(b.db));
    const DayMarks marks = read_day_marks(b.db, 0, 99991231);
    EXPECT_FALSE(marks.every);
    EXPECT_TRUE(marks.dates.empty());
    const Kept left = kept_of(b.db);
    EXPECT_GT(left.nets.size(), 100u);
    EXPECT_GT(left.days.size(), 100u);
    sql_exec(b.db, "INSERT INTO party_net_marks(date) VALUES(0); INSERT INTO day_marks(date) VALUES(0)");
    ASSERT_TRUE(refresh_party_nets(b.db));
    keep_day_figures(b);
    EXPECT_TRUE(left == kept_of(b.db));
}

// Every tick of the script was painted within half a second (on a loaded machine, that
// scaled), and took the window's thread under half a second of processor time, which a
// busy machine does not stretch; the wait screen was among them, and the last paint shows
// `last`.
void expect_no_frozen_tick(const std::string& times, const std::string& last)
{
    const std::vector<Painted> all = paints(times);
    ASSERT_FALSE(all.empty());
    bool waited = false;
    for (const Painted& p : all) {
        EXPECT_LT(p.ms, kit::scaled_ms(500)) << "keys " << p.from << " to " << p.to << ", " << p.top;
        EXPECT_LT(p.cpu, 500) << "keys " << p.from << " to " << p.to << ", " << p.top;
        waited = waited || p.top == "Please wait";
    }
    EXPECT_TRUE(waited);
    EXPECT_EQ(all.back().top, last);
}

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
// screen, the window answering every tick.
TEST(OpenUpgrade, TheDayBookAfterABulkChangeWhileOpenWorksItsTotalsOutBehindTheWaitScreen)
{
    OpenProgram o;
    o.program.write_settings("Mode=Classic\r\n");
    const std::string path = StaleBooks::get().copy_into(o.program);
    {
        Books b;
        b.open(path);
        ASSERT_TRUE(refresh_party_nets(b.db));
        keep_day_figures(b);
    }
    const std::string before = "test{WAIT}{ENTER}" + kit::waits(100);
    auto run = o.start(before + "K{WAIT}{WAIT}");
    // Entered, the Gateway shown, before the change.
    const bool entered = o.wait_for_keys(parse_key_script("test{WAIT}{ENTER}").size() + 20, 30000);
    {
        Db importer;
        importer.open(path);
        sql_exec(importer, "INSERT INTO day_marks(date) VALUES(0)");
    }
    const kit::ProgramRun ran = run.get();
    ASSERT_TRUE(ran.done) << ran.progress;
    ASSERT_TRUE(entered) << o.program.progress();
    expect_no_frozen_tick(o.times, "Day Book");
    const std::vector<Painted> all = paints(o.times);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Painted& p) {
        return p.top == "Please wait" && p.from >= parse_key_script(before).size();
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
