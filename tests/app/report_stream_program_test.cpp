// The file of a long report, on big books opened in the real program: Alt+E and Alt+P of the
// year's Day Book (and of Bills Receivable) read the report afresh a piece at a time on a
// worker behind the wait screen, no tick of the window is held half a second, and the file
// holds the whole report as the screen shows it; Esc on the wait stops it and leaves no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/keyscript.h"
#include "reports/csv.h"
#include "reports/run.h"
#include "tests/app/big_books.h"
#include "tests/kit/program.h"
#include "tests/kit/run_tool.h"
#include "util/text.h"

namespace fs = std::filesystem;
using namespace bigbooks;

namespace {

constexpr const char* kDayBook = "test{WAIT}{ENTER}{WAIT}{WAIT}K{WAIT}{WAIT}";
constexpr const char* kBills = "test{WAIT}{ENTER}{WAIT}{WAIT}%g{WAIT}Bills Receivable{WAIT}{ENTER}{WAIT}{WAIT}";
constexpr const char* kModernDayBook = "test{WAIT}{ENTER}{WAIT}{WAIT}^8{WAIT}{WAIT}{CLICK Day Book}{WAIT}{WAIT}";

struct StreamCase {
    const char* name;
    const char* mode;
    const char* report; // from the company list to the report on screen
    const char* title;  // the report's title
    const char* keys;   // the export or print
    const char* file;   // the file's name in the exports folder, or its start ("" for none)
    const char* status; // the status line's start
};

class ALongReportsFile : public testing::TestWithParam<StreamCase> {};

// The names of the files in a folder.
std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
    return out;
}

// The report of the year as the screen shows it: its lines numbered in the Classic mode.
RTable shown_year(Books& b, const std::string& kind, bool numbered)
{
    RQuery q;
    q.kind = kind;
    q.from = 20260401;
    q.to = 20270331;
    q.today = b.today;
    RTable t = run_report(b, q);
    if (!numbered) return t;
    for (RSection& s : t.sections) {
        s.headers.insert(s.headers.begin(), "Sr");
        int n = 0;
        for (RRow& row : s.rows)
            row.cells.insert(row.cells.begin(), row.level == 0 && !row.drill.empty() ? std::to_string(++n) : std::string());
        if (s.has_total) s.total.cells.insert(s.total.cells.begin(), "");
        for (RRow& row : s.closing) row.cells.insert(row.cells.begin(), "");
    }
    return t;
}

}

TEST_P(ALongReportsFile, IsWrittenAsItIsRead)
{
    const StreamCase& c = GetParam();
    OpenProgram o;
    const std::string path = stale_books_in(o, c.mode);
    work_out(path);
    const OpenProgram::AroundChange r = o.play_around_change(c.report, c.keys, c.title, [] {}, "^{F11}");
    ASSERT_TRUE(r.reached) << o.program.progress();
    ASSERT_TRUE(r.ran.done) << r.ran.progress;
    EXPECT_TRUE(r.shown) << o.program.progress();
    const std::vector<Painted> all = paints(o.times);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().top, c.title);
    EXPECT_TRUE(expect_ticks_answer(all, parse_key_script(c.report).size() - 1));
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));
    EXPECT_EQ(o.status().rfind(c.status, 0), 0u) << o.status();

    // No temporary file is left, and the one file asked for is there (none after a stop).
    const std::string exports = o.dir.file("Exports");
    const std::vector<std::string> names = names_in(exports);
    if (std::string(c.file).empty()) {
        EXPECT_TRUE(names.empty()) << names.front();
        return;
    }
    ASSERT_EQ(names.size(), 1u);
    ASSERT_EQ(names[0].rfind(c.file, 0), 0u) << names[0];
    const std::string file = exports + "/" + names[0];

    Books b;
    b.open(path);
    b.today = 20260720;
    const bool day_book = std::string(c.title) == "Day Book";
    const RTable shown = shown_year(b, day_book ? "daybook" : "receivable", std::string(c.mode) == "Classic");
    const std::vector<RRow>& rows = shown.sections.at(0).rows;
    ASSERT_GT(rows.size(), 2000u);
    if (names[0].ends_with(".csv")) {
        const std::string text = kit::read_file(file);
        EXPECT_TRUE(text == "\xEF\xBB\xBF" + report_csv(shown)) << text.substr(0, 400);
        return;
    }
    // The PDF: its text holds the first and the last lines, on about as many pages as they need.
    std::string text;
    ASSERT_EQ(kit::run_tool("pdftotext -layout " + file + " -", &text), 0) << text;
    for (const RRow* row : {&rows.front(), &rows.back(), &shown.sections[0].total})
        for (size_t i = 1; i < row->cells.size(); ++i) {
            const std::string cell = trim(row->cells[i]);
            if (!cell.empty()) {
                EXPECT_NE(text.find(cell), std::string::npos) << cell;
            }
        }
    std::string info;
    ASSERT_EQ(kit::run_tool("pdfinfo " + file, &info), 0) << info;
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    const long pages = std::strtol(info.c_str() + at + 6, nullptr, 10);
    EXPECT_GT(pages, long(rows.size() / 60));
    EXPECT_LT(pages, long(rows.size() / 40));
}

INSTANTIATE_TEST_SUITE_P(
    ReportStreamProgram, ALongReportsFile,
    testing::Values(StreamCase{"DayBookCsv", "Classic", kDayBook, "Day Book", "%e{WAIT}csv{ENTER}{ENTER}db{ENTER}n{WAIT}{WAIT}",
                               "db.csv", "Exported: "},
                    StreamCase{"DayBookPdf", "Classic", kDayBook, "Day Book", "%e{WAIT}pdf{ENTER}{ENTER}db{ENTER}n{WAIT}{WAIT}",
                               "db.pdf", "Exported: "},
                    StreamCase{"DayBookPrintedToPdf", "Classic", kDayBook, "Day Book", "%p{WAIT}{ENTER}pdf{ENTER}^a{WAIT}{WAIT}",
                               "Day_Book-", "PDF: "},
                    StreamCase{"DayBookStopped", "Classic", kDayBook, "Day Book",
                               "%e{WAIT}csv{ENTER}{ENTER}db{ENTER}n{ESC}{WAIT}{WAIT}", "",
                               "Stopped - no file was written"},
                    StreamCase{"BillsReceivablePdf", "Classic", kBills, "Bills Receivable",
                               "%e{WAIT}pdf{ENTER}{ENTER}br{ENTER}n{WAIT}{WAIT}", "br.pdf", "Exported: "},
                    StreamCase{"ModernDayBookCsv", "Modern", kModernDayBook, "Day Book",
                               "%e{WAIT}csv{ENTER}{ENTER}db{ENTER}n{WAIT}{WAIT}", "db.csv", "Exported: "}),
    [](const testing::TestParamInfo<StreamCase>& i) { return std::string(i.param.name); });
