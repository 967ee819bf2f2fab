// The kit of the tests that open big books with the real program: its key times read
// back, a program folder with those times and a status file, and big books whose kept
// figures are left to work out, made once per process and copied into each test's folder.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/keyscript.h"
#include "core/books.h"
#include "core/day_totals.h"
#include "core/db.h"
#include "core/party_nets.h"
#include "reports/day_figures.h"
#include "tests/kit/modern_company.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace bigbooks {

namespace fs = std::filesystem;

// One line of the program's key times: the paint that followed a tick of the key script.
struct Painted {
    size_t from = 0, to = 0; // the script's positions before and after the tick
    double ms = 0;           // from the tick's start to the end of the paint
    double cpu = 0;          // the window thread's processor time over the same stretch
    std::string top;         // the screen then on top
};

inline std::vector<Painted> paints(const std::string& file)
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
inline const Painted* paint_of(const std::vector<Painted>& all, size_t at)
{
    for (const Painted& p : all)
        if (p.from <= at && at < p.to) return &p;
    return nullptr;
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
    // Waits until a paint after the key at `from` shows `top` (at most the scaled time);
    // true when one did.
    bool wait_for_paint(const std::string& top, int ms, size_t from = 0)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kit::scaled_ms(ms));
        while (std::chrono::steady_clock::now() < until) {
            for (const Painted& p : paints(times))
                if (p.top == top && p.from >= from) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Plays `before`, then `change` (another program's), then `keys`, then `tail`. The
    // script's end waits until a paint after the keys shows `last`: however loaded the
    // machine, the run ends on the screen, never after a count of ticks.
    struct AroundChange {
        kit::ProgramRun ran;
        bool reached = false; // `before` was played before the change
        bool shown = false;   // `last` was painted after the keys
    };
    AroundChange play_around_change(const std::string& before, const std::string& keys, const std::string& last,
                                    const std::function<void()>& change, const std::string& tail = "")
    {
        const size_t at = parse_key_script(before).size() - 1;
        const size_t end = parse_key_script(before + keys).size();
        AroundChange r;
        hold(at);
        auto run = start(before + keys + "{WAIT}{WAIT}" + tail);
        r.reached = wait_for_keys(at - 1, 30000);
        change();
        hold(end);
        r.shown = wait_for_paint(last, 120000, at + 1);
        release();
        r.ran = run.get();
        return r;
    }
    // Holds the key script's WAIT entries from the one at `from` on until release() (the
    // test hooks' hold file).
    void hold(size_t from) { kit::write_file(program.folder() + "/test-hold", std::to_string(from)); }
    void release() { fs::remove(program.folder() + "/test-hold"); }
};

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
    // Made once per build of the test program and kept beside it: every test process of
    // that build copies the same file (made under a lock by the first that needs it).
    StaleBooks()
    {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        const auto stamp = ec ? fs::file_time_type() : fs::last_write_time(exe, ec);
        if (ec || exe.empty()) {
            make();
            return;
        }
        const fs::path dir = exe.parent_path() / "fixtures" /
                             ("stale-books-" + exe.filename().string() + "-" +
                              std::to_string(stamp.time_since_epoch().count()) + "-" + std::to_string(fs::file_size(exe, ec)));
        fs::create_directories(dir);
        const int lock = ::open((dir / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
            if (lock >= 0) ::close(lock);
            make();
            return;
        }
        const fs::path done = dir / "made";
        if (!fs::exists(done)) {
            // Those of earlier builds of this program are not needed again.
            const std::string mine = "stale-books-" + exe.filename().string() + "-";
            for (const auto& e : fs::directory_iterator(dir.parent_path(), ec))
                if (e.path() != dir && e.path().filename().string().rfind(mine, 0) == 0) fs::remove_all(e.path(), ec);
            make();
            const fs::path to = dir / fs::path(m_path).parent_path().filename();
            fs::create_directories(to);
            fs::copy_file(m_path, to / "books.db", fs::copy_options::overwrite_existing);
            std::ofstream(done) << to.filename().string();
        }
        std::string folder;
        std::ifstream(done) >> folder;
        m_path = (dir / folder / "books.db").string();
        ::close(lock);
    }

    // The company: parties and a year of their sales and receipts, its kept figures left
    // to work out.
    void make()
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
        EXPECT_FALSE(read_date_marks(db, "day_marks", 0, 99991231).dates.empty());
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

inline Kept kept_of(Db& db)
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

// The big books copied into the program's data folder, the program in `mode` with the test
// hooks; gives the books' file.
inline std::string stale_books_in(OpenProgram& o, const std::string& mode)
{
    o.program.write_settings("Mode=" + mode + "\r\n");
    o.program.set_env("TAMSO_TEST_HOOKS", "1");
    return StaleBooks::get().copy_into(o.program);
}

// Keys from the company list to Cash's ledger of the year in the Classic mode.
inline const std::string kCashLedger =
    "test{WAIT}{ENTER}{WAIT}{WAIT}%g{WAIT}Ledger Vouchers{WAIT}{ENTER}{WAIT}Cash{ENTER}{WAIT}{WAIT}";

// The big books cut to their first 15,000 vouchers, in which Cash's ledger holds 5,000
// receipts (some two hundred pages).
inline void cut_to_15000(Db& db)
{
    sql_exec(db, "BEGIN; CREATE TEMP TABLE gone AS SELECT id FROM vouchers WHERE number LIKE 'B%' AND "
                 "CAST(substr(number, 2) AS INTEGER) > 15000; DELETE FROM entries WHERE voucher IN (SELECT id "
                 "FROM gone); DELETE FROM vouchers WHERE id IN (SELECT id FROM gone); COMMIT");
}

// The kept figures worked out and kept, as a copy that opened the books last left them.
inline void work_out(const std::string& path)
{
    Books b;
    b.open(path);
    ASSERT_TRUE(refresh_party_nets(b.db));
    keep_day_figures(b);
}

// The kept figures the program left equal a full working-out, and nothing is left marked.
inline void expect_kept_figures_whole(const std::string& path)
{
    Books b;
    b.open(path);
    EXPECT_FALSE(party_nets_marked(b.db));
    const DateMarks marks = read_date_marks(b.db, "day_marks", 0, 99991231);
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

// Every tick of the script from the key at `from` on was painted within half a second (on a
// loaded machine, that scaled), and took the window's thread under half a second of processor
// time, which a busy machine does not stretch; the wait screen was among them, and the last
// paint shows `last`.
// Every tick from the script's key `from` on was painted within `tick_ms` (scaled for the
// build and the load) and took the window's thread under `tick_ms` of processor time (more
// in a sanitized build). Returns whether the wait screen showed meanwhile.
inline bool expect_ticks_answer(const std::vector<Painted>& all, size_t from, int tick_ms = 500)
{
    bool waited = false;
    for (const Painted& p : all) {
        if (p.from < from) continue;
        EXPECT_LT(p.ms, kit::scaled_ms(tick_ms)) << "keys " << p.from << " to " << p.to << ", " << p.top;
        EXPECT_LT(p.cpu, kit::cpu_limit_ms(tick_ms)) << "keys " << p.from << " to " << p.to << ", " << p.top;
        waited = waited || p.top == "Please wait";
    }
    return waited;
}

inline void expect_no_frozen_tick(const std::string& times, const std::string& last, size_t from = 0)
{
    const std::vector<Painted> all = paints(times);
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(expect_ticks_answer(all, from));
    EXPECT_EQ(all.back().top, last);
}

// The script ran to its end, the change made and the wait screen shown; every tick from the
// first key after `before` answered, `last` is on top and nothing crashed.
inline void expect_run_answered(OpenProgram& o, const OpenProgram::AroundChange& r, const std::string& before,
                                const std::string& last)
{
    ASSERT_TRUE(r.reached) << o.program.progress();
    ASSERT_TRUE(r.ran.done) << r.ran.progress;
    EXPECT_TRUE(r.shown) << o.program.progress();
    expect_no_frozen_tick(o.times, last, parse_key_script(before).size() - 1);
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));
}

}
