// Selecting in the year's Day Book on big books, in the real program: Ctrl+Space and
// Ctrl+End select without building the year, the file or print of the selection is read
// afresh on a worker behind the wait screen and holds the lines the whole table would give,
// Alt+D of a range deletes those vouchers and no others (thousands of them on a worker behind
// the wait screen, in one savepoint that Esc rolls back), and no tick holds the window half a
// second.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/keyscript.h"
#include "core/db.h"
#include "core/voucher_delete.h"
#include "reports/csv.h"
#include "reports/run.h"
#include "tests/app/big_books.h"
#include "tests/kit/program.h"
#include "tests/kit/run_tool.h"
#include "util/money.h"

namespace fs = std::filesystem;
using namespace bigbooks;

namespace {

constexpr const char* kDayBook = "test{WAIT}{ENTER}{WAIT}{WAIT}K{WAIT}{WAIT}";

// The year's Day Book as the screen numbers it, its lines from the `first` voucher line on
// selected (their count on the company line).
RTable selected_from(Books& b, size_t first)
{
    RQuery q;
    q.kind = "daybook";
    q.from = 20260401;
    q.to = 20270331;
    RTable t = run_report(b, q);
    RSection& s = t.sections.at(0);
    s.headers.insert(s.headers.begin(), "Sr");
    int n = 0;
    for (RRow& row : s.rows)
        row.cells.insert(row.cells.begin(), row.level == 0 && !row.drill.empty() ? std::to_string(++n) : std::string());
    s.total.cells.insert(s.total.cells.begin(), "");
    s.rows.erase(s.rows.begin(), s.rows.begin() + std::ptrdiff_t(first));
    t.company += "   (" + std::to_string(s.rows.size()) + " selected lines)";
    return t;
}

// What the books hold that a deletion changes: the Trial Balance of the year, the kept
// figures, the vouchers with their entries, and the changes queued for the other copies.
struct Held {
    std::string trial_balance;
    Kept kept;
    std::vector<int64_t> vouchers;
    int64_t entries = 0;
    std::vector<std::string> outbox;
    bool operator==(const Held&) const = default;
};

Held held_in(const std::string& path)
{
    Books b;
    b.open(path);
    Held h;
    RQuery q;
    q.kind = "tb";
    q.from = 20260401;
    q.to = 20270331;
    h.trial_balance = report_csv(run_report(b, q));
    h.kept = kept_of(b.db);
    Stmt v(b.db, "SELECT id FROM vouchers ORDER BY id");
    while (v.step()) h.vouchers.push_back(v.column_int(0));
    h.entries = b.db.scalar_int("SELECT COUNT(*) FROM entries");
    Stmt o(b.db, "SELECT kind || ' ' || uid || ' ' || deleted FROM sync_outbox ORDER BY kind, uid");
    while (o.step()) h.outbox.push_back(o.column_text(0));
    return h;
}

bool painted(const std::string& times, const std::string& top)
{
    for (const Painted& p : paints(times))
        if (p.top == top) return true;
    return false;
}

std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
    return out;
}

}

// Ctrl+Space, then Ctrl+E to CSV: the file is the whole year's, every line selected.
TEST(DayBookSelectionOnBigBooks, AllOfItIsExportedAsTheWholeTable)
{
    OpenProgram o;
    const std::string path = stale_books_in(o, "Classic");
    work_out(path);
    const std::string keys = "^ {WAIT}^e{WAIT}csv{ENTER}{ENTER}db{ENTER}n{WAIT}{WAIT}";
    const OpenProgram::AroundChange r = o.play_around_change(kDayBook, keys, "Day Book", [] {}, "^{F11}");
    ASSERT_NO_FATAL_FAILURE(expect_run_answered(o, r, kDayBook, "Day Book"));
    EXPECT_EQ(o.status().rfind("Exported: ", 0), 0u) << o.status();
    Books b;
    b.open(path);
    const RTable shown = selected_from(b, 0);
    ASSERT_GT(shown.sections[0].rows.size(), size_t(kLongDayBook));
    const std::string file = kit::read_file(o.dir.file("Exports/db.csv"));
    EXPECT_TRUE(file == "\xEF\xBB\xBF" + report_csv(shown)) << file.substr(0, 400);
}

// Ctrl+End from the third line, then Ctrl+P of the selected lines to a PDF file: it holds
// them, counted on its company line.
TEST(DayBookSelectionOnBigBooks, ItsLinesToTheEndArePrinted)
{
    OpenProgram o;
    const std::string path = stale_books_in(o, "Classic");
    work_out(path);
    const std::string keys = "{DOWN}{DOWN}^{END}{WAIT}^p{WAIT}{ENTER}pdf{ENTER}^a{WAIT}{WAIT}";
    const OpenProgram::AroundChange r = o.play_around_change(kDayBook, keys, "Day Book", [] {}, "^{F11}");
    ASSERT_NO_FATAL_FAILURE(expect_run_answered(o, r, kDayBook, "Day Book"));
    EXPECT_EQ(o.status().rfind("PDF: ", 0), 0u) << o.status();
    const std::vector<std::string> names = names_in(o.dir.file("Exports"));
    ASSERT_EQ(names.size(), 1u);
    Books b;
    b.open(path);
    const RTable shown = selected_from(b, 2);
    std::string text;
    ASSERT_EQ(kit::run_tool("pdftotext -layout " + o.dir.file("Exports/" + names[0]) + " -", &text), 0) << text;
    EXPECT_NE(text.find("(" + std::to_string(shown.sections[0].rows.size()) + " selected lines)"), std::string::npos);
    for (const RRow* row : {&shown.sections[0].rows.front(), &shown.sections[0].rows.back()})
        for (size_t i = 1; i < row->cells.size(); ++i)
            if (!row->cells[i].empty()) {
                EXPECT_NE(text.find(row->cells[i]), std::string::npos) << row->cells[i];
            }
}

// End, three lines up, Ctrl+End and Alt+D: the last four vouchers go, after the question
// that counts them; no other voucher.
TEST(DayBookSelectionOnBigBooks, ARangeIsDeleted)
{
    OpenProgram o;
    const std::string path = stale_books_in(o, "Classic");
    work_out(path);
    std::vector<int64_t> last;
    int64_t before = 0;
    {
        Db db;
        db.open(path);
        before = db.scalar_int("SELECT COUNT(*) FROM vouchers");
        Stmt st(db, "SELECT id FROM vouchers ORDER BY date DESC, id DESC LIMIT 5");
        while (st.step()) last.push_back(st.column_int(0));
    }
    const std::string keys = "{END}{WAIT}{UP}{UP}{UP}^{END}{WAIT}%d{WAIT}{WAIT}{ENTER}{WAIT}{WAIT}";
    const OpenProgram::AroundChange r = o.play_around_change(kDayBook, keys, "Day Book", [] {}, "^{F11}");
    ASSERT_NO_FATAL_FAILURE(expect_run_answered(o, r, kDayBook, "Day Book"));
    EXPECT_EQ(o.status(), "4 vouchers deleted");
    Db db;
    db.open(path);
    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM vouchers"), before - 4);
    for (size_t i = 0; i < last.size(); ++i)
        EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM vouchers WHERE id=" + std::to_string(last[i])), i < 4 ? 0 : 1) << i;
}

// The Day Book of the last three days, Ctrl+Space and Alt+D: the vouchers, more than the
// window deletes in its own steps, are deleted on a worker behind the wait screen; the books
// are then those the same vouchers deleted one by one leave, their kept figures (once those
// the Day Book did not need are worked out) those a fresh working-out gives.
TEST(DayBookSelectionOnBigBooks, ALargeSelectionIsDeletedOnAWorkerAsOneByOne)
{
    OpenProgram o;
    const std::string path = stale_books_in(o, "Classic");
    work_out(path);
    const std::string one_by_one = o.dir.file("one-by-one.db");
    std::vector<int64_t> ids;
    {
        Db db;
        db.open(path);
        sql_exec(db, "VACUUM INTO '" + one_by_one + "'");
        Stmt st(db, "SELECT id FROM vouchers WHERE date>=20260717 ORDER BY date, id");
        while (st.step()) ids.push_back(st.column_int(0));
    }
    ASSERT_GT(ids.size(), 2000u);
    ASSERT_LT(ids.size(), 5000u);
    {
        Books b;
        b.open(one_by_one);
        for (int64_t id : ids) delete_voucher(b, id);
    }
    const std::string keys = "{F2}17-7-26{ENTER}{ENTER}{WAIT}{WAIT}^ {WAIT}%d{WAIT}{WAIT}{ENTER}{WAIT}{WAIT}";
    const OpenProgram::AroundChange r = o.play_around_change(kDayBook, keys, "Day Book", [] {}, "^{F11}");
    ASSERT_NO_FATAL_FAILURE(expect_run_answered(o, r, kDayBook, "Day Book"));
    EXPECT_EQ(o.status(), fmt_int(int64_t(ids.size())) + " vouchers deleted");
    EXPECT_FALSE(painted(o.times, "Deleting the vouchers"));
    // What the Day Book did not need is left marked to work out, as after any bulk change.
    work_out(path);
    expect_kept_figures_whole(path);
    const Held left = held_in(path), expected = held_in(one_by_one);
    EXPECT_EQ(left.trial_balance, expected.trial_balance);
    EXPECT_TRUE(left.kept == expected.kept);
    EXPECT_EQ(left.vouchers, expected.vouchers);
    EXPECT_EQ(left.entries, expected.entries);
    EXPECT_EQ(left.outbox, expected.outbox);
}

// Ctrl+Space, Alt+D and Esc at once on the wait of the deletion: it stops between two steps
// and rolls the batch back, so every voucher stays whole and the books are as they were.
TEST(DayBookSelectionOnBigBooks, EscWhileALargeSelectionIsDeletedDeletesNone)
{
    OpenProgram o;
    const std::string path = stale_books_in(o, "Classic");
    work_out(path);
    const Held before = held_in(path);
    const std::string keys = "^ {WAIT}%d{WAIT}{WAIT}{ENTER}{ESC}{WAIT}{WAIT}";
    const OpenProgram::AroundChange r = o.play_around_change(kDayBook, keys, "Day Book", [] {}, "^{F11}");
    ASSERT_NO_FATAL_FAILURE(expect_run_answered(o, r, kDayBook, "Day Book"));
    EXPECT_EQ(o.status(), "Stopped - no voucher was deleted");
    expect_kept_figures_whole(path);
    EXPECT_TRUE(held_in(path) == before);
}
