// Selecting in a Day Book so long that it pages as the cursor moves: the selection is kept by
// voucher, so selecting all or to the end builds nothing whole; the lines selected, read afresh
// for a file, are those the whole table would give for the same keys, with the same numbers
// and the total of the lines; Alt+D of a range deletes those vouchers and no others.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "core/db.h"
#include "print/line_totals.h"
#include "reports/csv.h"
#include "reports/report_pages.h"
#include "reports/run.h"
#include "tests/app/shell_kit.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/reports/report_view.h"

namespace {

constexpr int kVouchers = 60000;

Key key(int32_t vk, bool ctrl = false, bool shift = false) { return Key{.vk = vk, .ch = 0, .ctrl = ctrl, .alt = false, .shift = shift}; }
const Key kSpace{.vk = ' ', .ch = u' '};

struct SelectCase {
    const char* name;
    std::vector<Key> keys;
};

class ALongDayBooksSelection : public testing::TestWithParam<SelectCase> {
protected:
    void SetUp() override
    {
        shellkit::add_bulk_bills(c.company(), kVouchers);
        // Some vouchers the totals leave out, in the first and the last lines.
        Db& db = c.company().books().db;
        sql_exec(db, "UPDATE vouchers SET optional=1 WHERE id IN (SELECT id FROM vouchers ORDER BY date, id LIMIT 3 OFFSET 2)");
        sql_exec(db, "UPDATE vouchers SET cancelled=1 WHERE id IN (SELECT id FROM vouchers ORDER BY date DESC, id DESC "
                     "LIMIT 2 OFFSET 1)");
        c.open();
        ASSERT_TRUE(shellkit::pump(app(), settled, std::chrono::seconds(120)));
    }

    App& app() { return c.app(); }
    ReportScreen* open_day_book()
    {
        RQuery q;
        q.kind = "daybook";
        q.from = 20260401;
        q.to = 20270331;
        app().push(make_report_screen(app(), q));
        auto* rs = dynamic_cast<ReportScreen*>(app().top());
        rs->title();
        return rs;
    }
    // Sends the key and lets any wait it starts end.
    void press(ReportScreen* rs, const Key& k)
    {
        rs->key(k);
        ASSERT_TRUE(shellkit::pump(app(), [&] { return settled() && !rs->building; }, std::chrono::seconds(120)));
    }

    shellkit::CompanyApp c;
    std::function<bool()> settled = [this] { return shellkit::done_waiting(app()); };
};

}

TEST_P(ALongDayBooksSelection, IsReadAfreshAsTheWholeTableHoldsIt)
{
    const SelectCase& sc = GetParam();
    // The whole table, built behind the wait screen, and the keys on it.
    ReportScreen* whole = open_day_book();
    whole->whole = true;
    whole->load();
    ASSERT_TRUE(shellkit::pump(app(), [&] { return settled() && !whole->building; }, std::chrono::seconds(120)));
    ASSERT_EQ(whole->table.sections.at(0).rows.size(), size_t(kVouchers));
    for (const Key& k : sc.keys) ASSERT_NO_FATAL_FAILURE(press(whole, k));
    ASSERT_FALSE(whole->selected.empty());
    const RTable by_lines = whole->selection_table();
    const std::vector<int64_t> ids = whole->target_vouchers();
    app().pop();

    // The long book: a page, the keys acting at once, nothing built whole.
    ReportScreen* rs = open_day_book();
    ASSERT_TRUE(rs->by_voucher());
    for (const Key& k : sc.keys) {
        rs->key(k);
        EXPECT_FALSE(app().waiting());
    }
    EXPECT_FALSE(rs->whole);
    EXPECT_LT(rs->table.sections.at(0).rows.size(), size_t(kLongDayBook));
    EXPECT_EQ(rs->selected_count(), int64_t(whole->selected.size()));
    const std::optional<ReportPieces> picked = rs->picked_report();
    ASSERT_TRUE(picked.has_value());
    const RTable read = report_of_pieces(app().books, *picked);
    EXPECT_EQ(read.company, by_lines.company);
    EXPECT_EQ(read.sections.at(0).total.cells, by_lines.sections.at(0).total.cells);
    EXPECT_TRUE(report_csv(read) == report_csv(by_lines));
    std::vector<int64_t> listed;
    int told = 0;
    ASSERT_TRUE(report_piece_vouchers(app().books, *picked, listed, [&](int64_t, int64_t) { return ++told, true; }));
    EXPECT_EQ(listed, ids);
    // Lines picked near the start are read to the last of them, not to the book's end.
    if (!picked->picked->to_end) {
        EXPECT_EQ(told, 0);
    }

}

INSTANTIATE_TEST_SUITE_P(
    ReportLongSelect, ALongDayBooksSelection,
    testing::Values(SelectCase{"All", {key(VK_SPACE, true)}},
                    SelectCase{"ToTheEndLessOne",
                               {key(VK_DOWN), key(VK_DOWN), key(VK_DOWN), key(VK_END, true), key(VK_UP), key(VK_UP), kSpace}},
                    SelectCase{"LinesByHand", {kSpace, key(VK_DOWN), key(VK_DOWN), key(VK_DOWN, false, true), key(VK_DOWN, false, true)}},
                    SelectCase{"ShiftEndThenOneMore", {key(VK_DOWN), kSpace, key(VK_DOWN), key(VK_DOWN), key(VK_END, false, true)}}),
    [](const testing::TestParamInfo<SelectCase>& i) { return std::string(i.param.name); });

// Alt+D of the last vouchers selected to the end, one left out: they are read on a worker,
// asked about with their count, and deleted in one batch; no other voucher goes.
TEST_F(ALongDayBooksSelection, DeletesTheRangeItSelects)
{
    const std::vector<Key> keys = {key(VK_END), key(VK_UP), key(VK_UP), key(VK_UP), key(VK_UP), key(VK_END, true),
                                   key(VK_UP), key(VK_UP), kSpace};
    ReportScreen* whole = open_day_book();
    whole->whole = true;
    whole->load();
    ASSERT_TRUE(shellkit::pump(app(), [&] { return settled() && !whole->building; }, std::chrono::seconds(120)));
    for (const Key& k : keys) ASSERT_NO_FATAL_FAILURE(press(whole, k));
    const std::vector<int64_t> ids = whole->target_vouchers();
    ASSERT_EQ(ids.size(), 4u);
    app().pop();

    ReportScreen* rs = open_day_book();
    for (const Key& k : keys) rs->key(k);
    EXPECT_TRUE(rs->picks.to_end);
    EXPECT_EQ(rs->selected_count(), 4);
    // The last vouchers picked are read from the first of them: one slice, not the whole book.
    std::vector<int64_t> read;
    int told = 0;
    ASSERT_TRUE(report_piece_vouchers(app().books, *rs->picked_report(), read, [&](int64_t, int64_t) { return ++told, true; }));
    EXPECT_EQ(read, ids);
    EXPECT_EQ(told, 0);
    Db& db = app().books.db;
    const int64_t before = db.scalar_int("SELECT COUNT(*) FROM vouchers");
    rs->key(Key{.vk = 'D', .ch = 0, .ctrl = false, .alt = true});
    ASSERT_TRUE(shellkit::pump(app(), [&] { return settled() && app().top() != rs; }, std::chrono::seconds(60)));
    EXPECT_EQ(app().top()->title(), "Delete 4 vouchers?");
    app().top()->key(key(VK_RETURN));
    ASSERT_TRUE(shellkit::pump(app(), [&] { return settled() && app().top() == rs && !rs->batch; }, std::chrono::seconds(60)));
    EXPECT_EQ(app().status_line.text, "4 vouchers deleted");
    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM vouchers"), before - 4);
    for (int64_t id : ids) EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM vouchers WHERE id=" + std::to_string(id)), 0) << id;
    EXPECT_FALSE(rs->any_selected());
}

// Ctrl+R of a line, then of the lines to the end: the vouchers are hidden by voucher, the
// total shown is that of the lines left (worked out on a worker), and the report as shown and
// its lines then selected are read afresh as the whole table holds them; Ctrl+U shows the
// last hidden again.
TEST_F(ALongDayBooksSelection, HidesByVoucherWithTheTotalOfTheLinesLeft)
{
    const std::vector<Key> keys = {key(VK_DOWN), key('R', true), key(VK_DOWN), key(VK_DOWN), key(VK_DOWN),
                                   key(VK_END, true), key('R', true)};
    ReportScreen* whole = open_day_book();
    whole->whole = true;
    whole->load();
    ASSERT_TRUE(shellkit::pump(app(), [&] { return settled() && !whole->building; }, std::chrono::seconds(120)));
    for (const Key& k : keys) ASSERT_NO_FATAL_FAILURE(press(whole, k));
    ASSERT_EQ(whole->table.sections.at(0).rows.size(), 4u);
    const RTable shown = whole->selection_table();
    ASSERT_NO_FATAL_FAILURE(press(whole, key(VK_SPACE, true)));
    const RTable all_selected = whole->selection_table();
    app().pop();

    ReportScreen* rs = open_day_book();
    for (const Key& k : keys) ASSERT_NO_FATAL_FAILURE(press(rs, k));
    EXPECT_FALSE(rs->whole);
    EXPECT_EQ(rs->hidden_steps.size(), 2u);
    EXPECT_EQ(rs->table.sections.at(0).total.cells, shown.sections.at(0).total.cells);
    const std::optional<ReportPieces> as_shown = rs->long_report();
    ASSERT_TRUE(as_shown.has_value());
    EXPECT_TRUE(report_csv(report_of_pieces(app().books, *as_shown)) == report_csv(shown));

    ASSERT_NO_FATAL_FAILURE(press(rs, key(VK_SPACE, true)));
    const std::optional<ReportPieces> picked = rs->picked_report();
    ASSERT_TRUE(picked.has_value());
    EXPECT_TRUE(report_csv(report_of_pieces(app().books, *picked)) == report_csv(all_selected));

    // Ctrl+U: the lines to the end show again, the one line stays hidden.
    ASSERT_NO_FATAL_FAILURE(press(rs, key(VK_ESCAPE)));
    ASSERT_NO_FATAL_FAILURE(press(rs, key('U', true)));
    EXPECT_EQ(rs->hidden_steps.size(), 1u);
    std::vector<int64_t> ids;
    ASSERT_TRUE(report_piece_vouchers(app().books, *rs->long_report(), ids));
    EXPECT_EQ(ids.size(), size_t(kVouchers - 1));
}
