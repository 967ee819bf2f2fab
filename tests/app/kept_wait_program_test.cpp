// Kept figures another program left stale while the company is open (a bulk import of
// another copy), met by the real program: the screen whose first read needs them works them
// out behind the wait screen on a connection of its own, keys typed ahead meanwhile reach no
// screen, quitting during the wait ends the program at once, and every route that reads
// them (a reload of Home or of a list, Alt+M back to Home) shows the wait rather than
// holding the window.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/keyscript.h"
#include "core/db.h"
#include "core/party_nets.h"
#include "reports/day_figures.h"
#include "tests/app/big_books.h"
#include "tests/kit/program.h"

namespace fs = std::filesystem;
using namespace bigbooks;

namespace {

// What another copy's bulk import leaves: every date and item marked to work out again.
void mark_stale(const std::string& path)
{
    Db other;
    other.open(path);
    sql_exec(other, "INSERT OR IGNORE INTO party_net_marks(date) VALUES(0); INSERT OR IGNORE INTO day_marks(date) VALUES(0); "
                    "INSERT OR IGNORE INTO stock_marks(item) VALUES(0)");
}

void expect_file_whole(const std::string& path)
{
    Db db;
    db.open(path, OpenOptions::foreign_read_only());
    Stmt st(db, "PRAGMA integrity_check");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.column_text(0), "ok");
    st.reset();
}

// The script's position of the last entry of `keys` (a WAIT where the test holds it).
size_t last_of(const std::string& keys) { return parse_key_script(keys).size() - 1; }

// Waits until a paint followed the tick that brought the script to `at` (at most the scaled
// time); true when one did.
bool painted_up_to(OpenProgram& o, size_t at)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kit::scaled_ms(30000));
    while (std::chrono::steady_clock::now() < until) {
        for (const Painted& p : paints(o.times))
            if (p.to >= at) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}

// "K" opens the Day Book, whose first read starts the working-out; the Alt+Y and "E" typed in
// the same breath (the Data menu, then Export to Tally) reach no screen while it works: the
// wait stays on top, the file stays whole and the figures equal a full working-out, and the
// Day Book follows.
TEST(KeptWaitProgram, KeysTypedAheadOfTheWaitReachNoScreen)
{
    OpenProgram o;
    const std::string path = stale_books_in(o, "Classic");
    work_out(path);
    const std::string before = "test{WAIT}{ENTER}{WAIT}{WAIT}";
    const OpenProgram::AroundChange r = o.play_around_change(before, "K%YE", "Day Book", [&] { mark_stale(path); }, "^{F11}");
    const kit::ProgramRun& ran = r.ran;
    ASSERT_TRUE(r.reached) << o.program.progress();
    ASSERT_TRUE(ran.done) << ran.progress;
    EXPECT_TRUE(r.shown) << o.program.progress();
    EXPECT_EQ(ran.exit_status, 0);
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));

    const std::vector<Painted> all = paints(o.times);
    const Painted* typed = paint_of(all, last_of(before) + 1);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->top, "Please wait");
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().top, "Day Book");
    for (const Painted& p : all)
        EXPECT_TRUE(p.top == "Please wait" || p.top == "Day Book" || p.from <= last_of(before)) << p.top;
    // No export was begun, not even its part file.
    const fs::path exports = fs::path(o.program.folder()) / "Exports";
    if (fs::exists(exports)) {
        EXPECT_TRUE(fs::is_empty(exports));
    }
    expect_file_whole(path);
    expect_kept_figures_whole(path);
}

namespace {

struct QuitCase {
    const char* name;
    const char* mode;   // the settings' Mode
    bool stale_at_open; // the figures are stale before the company opens
    const char* before; // up to the held WAIT
    const char* keys;   // the key that starts the wait
};

class QuitDuringAWait : public testing::TestWithParam<QuitCase> {};

}

// Alt+F4 in the same breath as the key whose wait works the figures out: the working-out
// stops at once, the program ends within a second, the file is whole, and whatever was not
// kept is worked out next time.
TEST_P(QuitDuringAWait, EndsTheProgramWithinASecond)
{
    const QuitCase& c = GetParam();
    OpenProgram o;
    const std::string path = stale_books_in(o, c.mode);
    if (!c.stale_at_open) work_out(path);
    o.hold(last_of(c.before));
    const pid_t pid = o.program.start(std::string(c.before) + c.keys + "%{F4}" + kit::waits(400));
    // The script stands at the held WAIT once the paint that followed its tick is done: the
    // screen under it has read the books, and another copy's change meets the key alone.
    const bool reached = o.wait_for_keys(last_of(c.before) - 1, 30000) && painted_up_to(o, last_of(c.before));
    if (!c.stale_at_open) mark_stale(path);
    const auto released = std::chrono::steady_clock::now();
    o.release();
    int status = -1;
    auto ended = released;
    const auto limit = released + std::chrono::milliseconds(kit::scaled_ms(20000));
    while (std::chrono::steady_clock::now() < limit) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = std::chrono::steady_clock::now();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ended == released) kit::end_program(pid, SIGKILL);
    ASSERT_TRUE(reached) << o.program.progress();
    ASSERT_NE(ended, released) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The key that begins the wait (and, on entering, the opening itself) and the quit.
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(ended - released).count();
    // A second, scaled on a loaded machine; the sanitizers' scale leaves room for their exit.
    EXPECT_LT(took, kit::scaled_ms(1000));
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));
    expect_file_whole(path);
    // What was stopped is left marked, and the next working-out equals a full one.
    {
        Books b;
        b.open(path);
        ASSERT_TRUE(refresh_party_nets(b.db));
        keep_day_figures(b);
    }
    expect_kept_figures_whole(path);
}

INSTANTIATE_TEST_SUITE_P(
    KeptWaitProgram, QuitDuringAWait,
    testing::Values(QuitCase{"Entering", "Modern", true, "test{WAIT}{WAIT}", "{ENTER}"},
                    // The sidebar's Parties row.
                    QuitCase{"ModernSection", "Modern", false, "test{WAIT}{ENTER}{WAIT}{WAIT}", "{CLICK 100 179}"},
                    // The Day Book reads its figures at its first paint or key.
                    QuitCase{"ClassicDayBook", "Classic", false, "test{WAIT}{ENTER}{WAIT}{WAIT}", "K{DOWN}"}),
    [](const testing::TestParamInfo<QuitCase>& i) { return std::string(i.param.name); });

namespace {

struct RouteCase {
    const char* name;
    const char* before; // from the company list to the screen, up to the held WAIT
    const char* keys;   // the route back to the figures
    const char* last;   // the screen on top at the end
};

class ARouteAfterABulkChange : public testing::TestWithParam<RouteCase> {};

}

namespace {

// Plays the route with `change` made at the held WAIT before its keys: the wait screen shows
// while the figures are worked out, no tick of the window is held half a second, the screen
// follows, and the figures equal a full working-out.
struct RouteSetup {
    std::string mode = "Modern";
    std::function<void(const std::string&)> prepare; // alters the books before their figures are worked out
    std::string tail = "^{F11}";                      // keys after the screen
    std::function<void(const std::string&)> check;   // checks the books at the end
    int tick_ms = 500; // the longest a tick may hold the window's thread (its paint's time scaled for load)
};

void expect_route_waits(const RouteCase& c, const std::function<void(OpenProgram&, const std::string&)>& change,
                        const RouteSetup& setup = {})
{
    OpenProgram o;
    const std::string path = stale_books_in(o, setup.mode);
    if (setup.prepare) setup.prepare(path);
    work_out(path);
    const OpenProgram::AroundChange r =
        o.play_around_change(c.before, c.keys, c.last, [&] { change(o, path); }, setup.tail);
    const kit::ProgramRun& ran = r.ran;
    ASSERT_TRUE(r.reached) << o.program.progress();
    ASSERT_TRUE(ran.done) << ran.progress;
    EXPECT_TRUE(r.shown) << o.program.progress();
    // From the change on, every tick was painted within half a second (scaled on a loaded
    // machine) and took the window's thread under half a second of processor time.
    const std::vector<Painted> all = paints(o.times);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().top, c.last);
    EXPECT_TRUE(expect_ticks_answer(all, last_of(c.before), setup.tick_ms));
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));
    expect_kept_figures_whole(path);
    if (setup.check) setup.check(path);
}

}

// A bulk change made by another program while the company is open, then a route that reads
// the kept figures.
TEST_P(ARouteAfterABulkChange, ShowsTheWaitScreenAndNeverHoldsTheWindow)
{
    expect_route_waits(GetParam(), [](OpenProgram&, const std::string& path) { mark_stale(path); });
}

namespace {

// Nine in ten of the vouchers taken away: a year the Day Book reads whole in a moment, still
// more than the window works out in place.
void thin_out(const std::string& path)
{
    Db db;
    db.open(path);
    sql_exec(db, "DELETE FROM vouchers WHERE number LIKE 'B%' AND (id / 110) % 10 <> 0");
}

// One stocked item on every sale: its stock lines are more than the window works out in place.
void stock_every_sale(const std::string& path)
{
    Db db;
    db.open(path);
    sql_exec(db, "INSERT INTO items(name,valuation) VALUES('Bulk item','Average'); INSERT INTO inv(voucher,seq,item,"
                 "qty,rate,amount) SELECT v.id, 1, (SELECT id FROM items WHERE name='Bulk item'), 1, 10, 1000 FROM "
                 "vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.number LIKE 'B%' AND t.name='Sales'");
}

struct AfterCheckCase {
    const char* name;
    const char* mode;
    RouteCase route;
    const char* tail;  // keys after the screen
    const char* marks; // what the test hooks mark after the guard's check
    void (*prepare)(const std::string&); // alters the books first (null: none)
    void (*check)(const std::string&);   // checks them at the end (null: none)
};

class AChangeAfterTheGuardLooked : public testing::TestWithParam<AfterCheckCase> {};

}

// The bulk change lands after the guard looked and found nothing stale, just before the
// screen reads the figures (the test hooks mark them there, from a connection of their own):
// the screen works nothing out on the window's thread but shows the wait screen, and no
// tick holds the window half a second.
TEST_P(AChangeAfterTheGuardLooked, IsLeftToTheWaitScreen)
{
    const AfterCheckCase& c = GetParam();
    RouteSetup setup;
    setup.mode = c.mode;
    setup.tail = c.tail;
    if (c.prepare) setup.prepare = c.prepare;
    if (c.check) setup.check = c.check;
    expect_route_waits(
        c.route,
        [&](OpenProgram& o, const std::string&) {
            kit::write_file(o.program.folder() + "/test-stale-after-check", c.marks);
        },
        setup);
}

INSTANTIATE_TEST_SUITE_P(
    KeptWaitProgram, AChangeAfterTheGuardLooked,
    testing::Values(
        // Home, on the way back from a form, reads the parties' nets.
        AfterCheckCase{"PartyNetsOfHome", "Modern",
                       RouteCase{"", "test{WAIT}{ENTER}{WAIT}{WAIT}%S{WAIT}{WAIT}", "%M", "Home"}, "^{F11}", "", nullptr, nullptr},
        // Home's stock value, every item marked by another copy's saves.
        AfterCheckCase{"StockOfHome", "Modern",
                       RouteCase{"", "test{WAIT}{ENTER}{WAIT}{WAIT}%S{WAIT}{WAIT}", "%M", "Home"}, "^{F11}", "stock",
                       stock_every_sale, nullptr},
        // The Classic Day Book reads the year's totals as it opens (a key there would build
        // the whole book).
        AfterCheckCase{"DayTotalsOfTheClassicDayBook", "Classic",
                       RouteCase{"", "test{WAIT}{ENTER}{WAIT}{WAIT}", "K", "Day Book"}, "", "days read", thin_out, nullptr}),
    [](const testing::TestParamInfo<AfterCheckCase>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(
    KeptWaitProgram, ARouteAfterABulkChange,
    testing::Values(RouteCase{"ReloadOfHome", "test{WAIT}{ENTER}{WAIT}{WAIT}", "%{F5}", "Home"},
                    // The sidebar's Parties row.
                    RouteCase{"ReloadOfAList", "test{WAIT}{ENTER}{WAIT}{WAIT}{CLICK 100 179}{WAIT}{WAIT}", "%{F5}",
                              "Parties"},
                    // A card of the Reports section.
                    RouteCase{"OpenAReportCard", "test{WAIT}{ENTER}{WAIT}{WAIT}^8{WAIT}{WAIT}", "{CLICK Day Book}",
                              "Day Book"},
                    RouteCase{"BackHomeFromAForm", "test{WAIT}{ENTER}{WAIT}{WAIT}%S{WAIT}{WAIT}", "%M", "Home"}),
    [](const testing::TestParamInfo<RouteCase>& i) { return std::string(i.param.name); });

