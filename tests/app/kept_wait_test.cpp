// The wait in front of kept figures worked out on a worker, in process: while it shows, keys
// reach the wait screen alone, screens opened meanwhile go under it, other workers' ends
// wait for it, and Ctrl+Alt+T switches the mode once the work is done, ending on the new
// mode's home whichever wait it met (entering, a Modern section, the Classic Day Book).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "core/db.h"
#include "core/party_nets.h"
#include "reports/day_figures.h"
#include "tests/app/shell_kit.h"

using namespace shellkit;

namespace {

// More vouchers than are worked out without the wait screen.
constexpr int kVouchers = 6000;

// The vouchers leave their dates marked, as a bulk import does; `worked_out` works them out
// and keeps them at once.
void add_vouchers(kit::Company& co, bool worked_out = false)
{
    Books& b = co.books();
    const std::string party = std::to_string(co.ledger("Bulk Party", "Sundry Debtors"));
    const std::string cash = std::to_string(b.ledger_by_name("Cash")->id);
    const std::string receipt = std::to_string(b.vtype_by_name("Receipt")->id);
    sql_exec(b.db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(kVouchers) +
                       ") INSERT INTO vouchers(vtype,number,date,party) SELECT " + receipt + ", 'R'||i, "
                       "CAST(strftime('%Y%m%d', '2026-04-01', '+'||(i % 14)||' days') AS INTEGER), " + party +
                       " FROM n");
    sql_exec(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 1, " + cash + ", 10000 FROM vouchers "
                   "WHERE number LIKE 'R%'; INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 2, " + party +
                   ", -10000 FROM vouchers WHERE number LIKE 'R%'");
    if (!worked_out) return;
    ASSERT_TRUE(refresh_party_nets(b.db));
    keep_day_figures(b);
}

// Another program's bulk change: every date marked to work out again.
void mark_stale(const std::string& path)
{
    Db other;
    other.open(path);
    sql_exec(other, "INSERT OR IGNORE INTO party_net_marks(date) VALUES(0); INSERT OR IGNORE INTO day_marks(date) VALUES(0)");
}

struct WaitCase {
    const char* name;
    bool classic;
    bool worked_out; // the figures are kept before the company opens
    // Opens the company and begins the wait.
    std::function<void(CompanyApp&)> begin;
};

class ModeSwitchDuringAWait : public testing::TestWithParam<WaitCase> {};

}

TEST_P(ModeSwitchDuringAWait, EndsOnTheNewModesHome)
{
    const WaitCase& w = GetParam();
    CompanyApp c;
    App& app = c.app();
    app.settings.classic = w.classic;
    add_vouchers(c.company(), w.worked_out);
    w.begin(c);
    ASSERT_TRUE(app.waiting());
    ASSERT_EQ(app.top()->title(), "Please wait");

    // Keys reach the wait alone; a screen opened meanwhile goes under it.
    const size_t depth = app.screens.size();
    app.dispatch_key(ch(u'x'));
    app.dispatch_key(vk('Y', false, true));
    EXPECT_EQ(app.screens.size(), depth);
    Probe* opened = push_probe(app, "Opened meanwhile");
    EXPECT_EQ(app.top()->title(), "Please wait");
    EXPECT_TRUE(opened->keys.empty());

    app.toggle_mode();
    EXPECT_EQ(app.settings.classic, w.classic);
    EXPECT_TRUE(app.waiting());
    EXPECT_EQ(app.status_line.text, "The mode switches as soon as this work is done");

    ASSERT_TRUE(pump(app, [&app] { return done_waiting(app); }, std::chrono::seconds(60)));
    EXPECT_EQ(app.settings.classic, !w.classic);
    ASSERT_EQ(app.screens.size(), 1u);
    EXPECT_TRUE(app.top()->is_home());
    EXPECT_EQ(app.top()->is_modern(), w.classic);
    EXPECT_FALSE(party_nets_marked(app.books.db));
}

INSTANTIATE_TEST_SUITE_P(
    KeptWait, ModeSwitchDuringAWait,
    testing::Values(WaitCase{"Entering", false, false,
                             [](CompanyApp& c) {
                                 c.company().exec("INSERT OR IGNORE INTO party_net_marks(date) VALUES(0)");
                                 c.open();
                             }},
                    WaitCase{"ModernSection", false, true,
                             [](CompanyApp& c) {
                                 c.open();
                                 ASSERT_FALSE(c.app().waiting());
                                 mark_stale(c.path());
                                 c.app().show_section("parties");
                             }},
                    WaitCase{"ClassicDayBook", true, true,
                             [](CompanyApp& c) {
                                 c.open();
                                 ASSERT_FALSE(c.app().waiting());
                                 mark_stale(c.path());
                                 push_probe(c.app(), "Day Book");
                                 EXPECT_TRUE(c.app().keep_figures_first(nullptr));
                             }}),
    [](const testing::TestParamInfo<WaitCase>& i) { return std::string(i.param.name); });

// Asked twice during the wait, the switch is called off.
TEST(KeptWait, ASecondSwitchCallsTheFirstOff)
{
    CompanyApp c;
    App& app = c.app();
    app.settings.classic = true;
    add_vouchers(c.company());
    c.company().exec("INSERT OR IGNORE INTO day_marks(date) VALUES(0)");
    c.open();
    ASSERT_TRUE(app.waiting());
    app.toggle_mode();
    app.toggle_mode();
    EXPECT_EQ(app.status_line.text, "The mode stays as it is");
    ASSERT_TRUE(pump(app, [&app] { return done_waiting(app); }, std::chrono::seconds(60)));
    EXPECT_TRUE(app.settings.classic);
    ASSERT_EQ(app.screens.size(), 1u);
    EXPECT_FALSE(app.top()->is_modern());
}

// The worker copies the log of what it kept back into the file before the wait ends: the
// window's thread is left no log to copy at its next idle moment or inside its next save.
TEST(KeptWait, TheWorkingOutLeavesNoLogToTheWindow)
{
    CompanyApp c;
    App& app = c.app();
    add_vouchers(c.company());
    c.company().exec("INSERT OR IGNORE INTO day_marks(date) VALUES(0); "
                     "INSERT OR IGNORE INTO party_net_marks(date) VALUES(0)");
    c.open();
    ASSERT_TRUE(app.waiting());
    ASSERT_TRUE(pump(app, [&app] { return done_waiting(app); }, std::chrono::seconds(60)));
    Db other;
    other.open(c.company().db_path());
    Stmt st(other, "PRAGMA wal_checkpoint(PASSIVE)");
    ASSERT_TRUE(st.step());
    // The log then holds the one page that started it afresh.
    EXPECT_LE(st.column_int(1), 1) << "frames left in the log";
}

// Another worker's end (a sync's, say) that comes while the wait shows is run only after
// it: it never reads the books beside the working-out.
TEST(KeptWait, AnotherWorkersEndWaitsForTheWait)
{
    CompanyApp c;
    App& app = c.app();
    add_vouchers(c.company());
    c.company().exec("INSERT OR IGNORE INTO day_marks(date) VALUES(0)");
    c.open();
    ASSERT_TRUE(app.waiting());
    int ran = 0;
    bool during_wait = false;
    ASSERT_TRUE(app.run_bg([] {},
                           [&](const std::string&) {
                               ++ran;
                               during_wait = app.waiting();
                           },
                           false));
    ASSERT_TRUE(pump(app, [&] { return done_waiting(app) && ran > 0; }, std::chrono::seconds(60)));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(during_wait);
}

// Quitting during the wait stops the working-out at once, through the worker's own
// connection; its figures are left marked for the next time.
TEST(KeptWait, QuittingStopsTheWorkingOut)
{
    CompanyApp c;
    App& app = c.app();
    add_vouchers(c.company());
    c.company().exec("INSERT OR IGNORE INTO day_marks(date) VALUES(0); INSERT OR IGNORE INTO party_net_marks(date) VALUES(0)");
    app.stop_work = true; // set before the worker starts: it stops at its first statement
    c.open();
    ASSERT_TRUE(app.waiting());
    ASSERT_TRUE(pump(app, [&app] { return done_waiting(app); }, std::chrono::seconds(60)));
    EXPECT_TRUE(party_nets_marked(app.books.db));
}
