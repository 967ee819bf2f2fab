// Alt+D on a report screen: one voucher at once, many as a stoppable batch of
// steps inside one savepoint; while the batch holds its savepoint the program
// counts as editing, so the sync hooks send and apply nothing.
#include <gtest/gtest.h>

#include "app/confirm_box.h"
#include "platform/clock.h"
#include "tests/ui/classic/report_host.h"
#include "ui/classic/framework/progress_screen.h"

namespace {

using test::ReportHost;

// 450 Payments in April and a Day Book of them, on a clock that moves 200 ms
// at every reading, so each timer tick runs exactly one step.
class BatchDelete : public ::testing::Test {
protected:
    ReportHost r;
    uint64_t clock = 1000000;
    ReportScreen* rs = nullptr;
    int64_t before = 0;
    int64_t history_before = 0;

    void SetUp() override
    {
        plat::set_tick_source([this] { return clock += 200; });
        {
            Tx tx(r.app.books.db);
            for (int i = 0; i < 450; ++i) r.pay(20260401 + i % 30, 100 + i);
            tx.commit();
        }
        before = r.count("SELECT COUNT(*) FROM vouchers");
        history_before = r.count("SELECT COUNT(*) FROM history");
        rs = r.open("daybook", 20260401, 20260430);
        rs->load();
        r.keys("^ ");
        ASSERT_EQ(r.status(), "450 lines selected");
        r.keys("%d");
        ASSERT_EQ(r.h.top_title(), "Delete 450 vouchers?");
        r.keys("{ENTER}");
        ASSERT_NE(dynamic_cast<ProgressScreenBase*>(r.app.top()), nullptr);
    }
    bool has_voucher_rows() const
    {
        for (const auto& s : rs->table.sections)
            for (const auto& row : s.rows)
                if (row.drill.rfind("voucher:", 0) == 0) return true;
        return false;
    }
    ProgressScreenBase* progress() const { return dynamic_cast<ProgressScreenBase*>(r.app.top()); }

    // The sync hooks' stand-in: they push and apply only while nothing is being edited.
    int sync_runs = 0;
    void sync_hooks()
    {
        if (!r.app.any_editing()) ++sync_runs;
    }
};

TEST_F(BatchDelete, StepsOf200200And50ThenOneHistoryRow)
{
    std::vector<int32_t> done;
    while (auto* p = progress()) {
        r.app.step_tick();
        done.push_back(p == progress() ? progress()->state.done : 450);
        if (progress()) {
            EXPECT_EQ(progress()->state.total, 450);
            EXPECT_EQ(progress()->state.text, "All are deleted together: stopping deletes none");
            EXPECT_TRUE(rs->editing());
        }
        sync_hooks();
    }
    EXPECT_EQ(done, (std::vector<int32_t>{200, 400, 450}));
    EXPECT_EQ(sync_runs, 1);  // only once the batch had committed
    EXPECT_EQ(r.status(), "450 vouchers deleted");
    EXPECT_EQ(r.count("SELECT COUNT(*) FROM vouchers"), before - 450);
    EXPECT_EQ(r.count("SELECT COUNT(*) FROM history"), history_before + 1);
    EXPECT_FALSE(r.app.any_editing());
    EXPECT_EQ(r.top(), rs);
    EXPECT_TRUE(rs->selected.empty());
    EXPECT_FALSE(has_voucher_rows());
}

TEST_F(BatchDelete, StoppingDeletesNone)
{
    r.app.step_tick();
    ASSERT_EQ(progress()->state.done, 200);
    r.keys("{ESC}");
    ASSERT_EQ(r.h.top_title(), "Stop deleting? None will be deleted");
    // Paused behind the question: still editing, nothing synced.
    r.app.step_tick();
    sync_hooks();
    EXPECT_EQ(sync_runs, 0);
    EXPECT_TRUE(r.app.any_editing());
    r.keys("y");
    EXPECT_EQ(r.status(), "Stopped - no voucher was deleted");
    EXPECT_TRUE(r.app.status_line.error);
    EXPECT_EQ(r.count("SELECT COUNT(*) FROM vouchers"), before);
    EXPECT_EQ(r.count("SELECT COUNT(*) FROM history"), history_before);
    EXPECT_FALSE(r.app.any_editing());
    EXPECT_EQ(r.top(), rs);
    size_t lines = 0;
    for (const auto& s : rs->table.sections) lines += s.rows.size();
    EXPECT_EQ(lines, 450u);
}

TEST(ReportDelete, OneVoucherAtTheCursor)
{
    ReportHost r;
    r.pay(20260405, 1000);
    const int64_t b = r.pay(20260406, 2000);
    ReportScreen* rs = r.open("daybook", 20260401, 20260430);
    r.keys("{DOWN}%d");
    EXPECT_EQ(r.h.top_title(), "Delete this voucher?");
    r.keys("{ENTER}");
    EXPECT_EQ(r.status(), "Voucher deleted");
    EXPECT_EQ(r.count("SELECT COUNT(*) FROM vouchers WHERE id=" + std::to_string(b)), 0);
    EXPECT_EQ(rs->table.sections[0].rows.size(), 1u);

    // A role without the right: the books' refusal, and nothing deleted.
    r.app.company.login_role = "viewer";
    r.app.company.online.perms = {"view_reports"};
    r.keys("%d{ENTER}");
    EXPECT_TRUE(r.app.status_line.error);
    EXPECT_EQ(r.count("SELECT COUNT(*) FROM vouchers"), 1);
}

}
