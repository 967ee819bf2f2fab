// Reports that read every voucher of their period (the Dashboard, the Exception Reports,
// GSTR-3B and GSTR-1 before their figures are kept) on big books, opened in the real program: the wait screen shows while a worker
// builds them, no tick of the window is held half a second, and the report follows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/keyscript.h"
#include "core/party_nets.h"
#include "gst/gstr3b_kept.h"
#include "reports/csv.h"
#include "reports/day_figures.h"
#include "reports/run.h"
#include "tests/app/big_books.h"
#include "tests/kit/program.h"

namespace fs = std::filesystem;
using namespace bigbooks;

namespace {

struct ReportCase {
    const char* name;
    const char* mode;
    const char* before; // from the company list to the key that opens the report
    const char* key;
    const char* last;   // the report's title
};

class AReportOnBigBooks : public testing::TestWithParam<ReportCase> {};

}

TEST_P(AReportOnBigBooks, IsBuiltBehindTheWaitScreen)
{
    const ReportCase& c = GetParam();
    OpenProgram o;
    // The kept figures current, as the copy that made the vouchers left them.
    const std::string path = stale_books_in(o, c.mode);
    work_out(path);
    const OpenProgram::AroundChange r = o.play_around_change(c.before, c.key, c.last, [] {}, "^{F11}");
    ASSERT_NO_FATAL_FAILURE(expect_run_answered(o, r, c.before, c.last));
}

INSTANTIATE_TEST_SUITE_P(
    ReportWaitProgram, AReportOnBigBooks,
    testing::Values(ReportCase{"ClassicDashboard", "Classic", "test{WAIT}{ENTER}{WAIT}{WAIT}%g{WAIT}Dashboard{WAIT}{WAIT}",
                               "{ENTER}", "Dashboard"},
                    ReportCase{"ClassicExceptions", "Classic",
                               "test{WAIT}{ENTER}{WAIT}{WAIT}%g{WAIT}Exception Reports{WAIT}{WAIT}", "{ENTER}",
                               "Exception Reports"},
                    ReportCase{"ModernGstr3b", "Modern", "test{WAIT}{ENTER}{WAIT}{WAIT}^8{WAIT}{WAIT}",
                               "{CLICK GSTR-3B}", "GSTR-3B"},
                    ReportCase{"ModernGstr1", "Modern", "test{WAIT}{ENTER}{WAIT}{WAIT}^8{WAIT}{WAIT}",
                               "{CLICK GSTR-1}", "GSTR-1"}),
    [](const testing::TestParamInfo<ReportCase>& i) { return std::string(i.param.name); });

// GSTR-1's JSON of a month of many vouchers is made on a worker behind the wait screen:
// no tick is held, and the file is written.
TEST(ExportOnBigBooks, AReturnsFileIsMadeBehindTheWaitScreen)
{
    OpenProgram o;
    // Every kept figure current: GSTR-1 opens at once.
    const std::string path = stale_books_in(o, "Classic");
    work_out(path);
    {
        Books b;
        b.open(path);
        (void)gstr1_figures(b, 20260701, 20260731);
    }
    const std::string report = "test{WAIT}{ENTER}{WAIT}{WAIT}%g{WAIT}gstr-1{WAIT}{ENTER}{WAIT}{WAIT}";
    const std::string before = report + "%e{WAIT}{ENTER}json{ENTER}{ENTER}g1{ENTER}n{WAIT}";
    const OpenProgram::AroundChange r = o.play_around_change(before, "^a", "GSTR-1", [] {}, "^{F11}");
    ASSERT_TRUE(r.reached) << o.program.progress();
    ASSERT_TRUE(r.ran.done) << r.ran.progress;
    EXPECT_TRUE(r.shown) << o.program.progress();
    // The form's keys are painted with the wait that follows them.
    EXPECT_TRUE(expect_ticks_answer(paints(o.times), parse_key_script(report).size()));
    std::error_code ec;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(o.dir.file("Exports"), ec)) files.push_back(e.path().filename().string());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], "g1.json");
    EXPECT_NE(kit::read_file(o.dir.file("Exports/g1.json")).find("\"fp\":\"072026\""), std::string::npos);
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));
}

namespace {

// The year's Day Book searched for the party, as the screen shows it and exports it, its
// lines numbered; `vouchers` counts the numbered lines.
std::string searched_file(const std::string& path, const std::string& party, int* vouchers = nullptr)
{
    Books b;
    b.open(path);
    RQuery q;
    q.kind = "daybook";
    q.from = 20260401;
    q.to = 20270331;
    q.filter = party;
    RTable shown = run_report(b, q);
    RSection& s = shown.sections.at(0);
    s.headers.insert(s.headers.begin(), "Sr");
    int n = 0;
    for (RRow& row : s.rows) row.cells.insert(row.cells.begin(), row.level == 0 ? std::to_string(++n) : std::string());
    s.total.cells.insert(s.total.cells.begin(), "");
    if (vouchers) *vouchers = n;
    return "\xEF\xBB\xBF" + report_csv(shown);
}

}

// The Day Book of a year of many vouchers, by its keys: End shows the last page without
// building the rest; Ctrl+F searches the year on a worker behind the wait screen; Alt+F5
// goes through the guard and builds the search again. No tick holds the window half a
// second, and the search shows the vouchers the whole book holds for it.
TEST(DayBookOnBigBooks, ItsKeysNeverHoldTheWindow)
{
    OpenProgram o;
    const std::string path = stale_books_in(o, "Classic");
    work_out(path);
    const std::string report = "test{WAIT}{ENTER}{WAIT}{WAIT}K{WAIT}{WAIT}";
    const std::string keys = "{END}{WAIT}{WAIT}^f{WAIT}Bulk 7{ENTER}{WAIT}{WAIT}%{F5}{WAIT}{WAIT}^e{WAIT}csv{ENTER}{ENTER}db{ENTER}n{WAIT}";
    const OpenProgram::AroundChange r = o.play_around_change(report, keys, "Day Book", [] {}, "^{F11}");
    ASSERT_NO_FATAL_FAILURE(expect_run_answered(o, r, report, "Day Book"));

    // The file: the year's Day Book searched for the party, as the screen shows it.
    int n = 0;
    const std::string shown = searched_file(path, "Bulk 7", &n);
    Books b;
    b.open(path);
    EXPECT_EQ(n, b.db.scalar_int("SELECT COUNT(*) FROM vouchers v JOIN ledgers l ON l.id=v.party WHERE l.name='Bulk 7'"));
    const std::string file = kit::read_file(o.dir.file("Exports/db.csv"));
    EXPECT_TRUE(file == shown) << file.substr(0, 400);
}

namespace {

// A key of the year's Day Book whose build runs behind the wait screen, with Esc at once:
// `before` from the report's first page, the key and Esc, and whether the report then
// shows the search "Bulk 7" made before the key.
struct StopCase {
    const char* name;
    const char* before;
    const char* key;
    bool searched;
};

class DayBookWaitOnBigBooks : public testing::TestWithParam<StopCase> {};


}

// Esc on the wait of a search, or of the sums a hide of many vouchers (selected all, or to the
// end) works out for the total of the lines left, stops it: the screen is as it was before
// the key, the status line says so, and no tick holds the window half a second.
TEST_P(DayBookWaitOnBigBooks, EscStopsItAndLeavesTheReportAsItWas)
{
    const StopCase& c = GetParam();
    OpenProgram o;
    const std::string path = stale_books_in(o, "Classic");
    work_out(path);
    const std::string report = std::string("test{WAIT}{ENTER}{WAIT}{WAIT}K{WAIT}{WAIT}") + c.before;
    const std::string keys = std::string(c.key) + "{ESC}{WAIT}{WAIT}^{F11}";
    const std::string tail = c.searched ? "{WAIT}^e{WAIT}csv{ENTER}{ENTER}db{ENTER}n{WAIT}" : "";
    const OpenProgram::AroundChange r = o.play_around_change(report, keys, "Day Book", [] {}, tail);
    ASSERT_NO_FATAL_FAILURE(expect_run_answered(o, r, report, "Day Book"));
    EXPECT_EQ(o.status(), "Stopped - the report is as it was");
    if (c.searched) {
        const std::string file = kit::read_file(o.dir.file("Exports/db.csv"));
        EXPECT_TRUE(file == searched_file(path, "Bulk 7")) << file.substr(0, 400);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReportWaitProgram, DayBookWaitOnBigBooks,
    testing::Values(StopCase{"AnotherSearch", "^f{WAIT}Bulk 7{ENTER}{WAIT}{WAIT}", "^f{WAIT}Bulk 1{ENTER}", true},
                    StopCase{"HidingAllSelected", "^ {WAIT}", "^r", false},
                    StopCase{"HidingToTheEnd", "{DOWN}{DOWN}^{END}{WAIT}", "^r", false}),
    [](const testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

// The Modern Day Book card's search: each text typed is looked for in the whole year on a
// worker behind the wait screen (or among the lines a search kept), never holding the
// window; the lines of the whole book that hold it show, and Esc on a search's wait
// stops it.
TEST(ModernDayBookOnBigBooks, ItsSearchNeverHoldsTheWindow)
{
    OpenProgram o;
    const std::string path = stale_books_in(o, "Modern");
    work_out(path);
    const std::string report = "test{WAIT}{ENTER}{WAIT}{WAIT}^8{WAIT}{WAIT}{CLICK Day Book}{WAIT}{WAIT}{F2}{TAB}{TAB}{WAIT}";
    const std::string keys = "B{WAIT}{WAIT}u{WAIT}l{WAIT}k{WAIT} {WAIT}7{WAIT}{WAIT}{BS}{ESC}{WAIT}{WAIT}^{F11}"
                             "{CLICK 8-Apr-26}{WAIT}{WAIT}";
    const OpenProgram::AroundChange r = o.play_around_change(report, keys, "Sale Invoice", [] {});
    ASSERT_TRUE(r.reached) << o.program.progress();
    ASSERT_TRUE(r.ran.done) << r.ran.progress;
    EXPECT_TRUE(r.shown) << o.program.progress();
    EXPECT_EQ(r.ran.done_text.substr(r.ran.done_text.find('\n') + 1), "");
    const std::vector<Painted> all = paints(o.times);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().top, "Sale Invoice");
    EXPECT_TRUE(expect_ticks_answer(all, parse_key_script(report).size() - 1));
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));
    EXPECT_EQ(o.status(), "Stopped - the report is as it was");
}
