// Depreciation against a real company: the schedule by written-down value and straight
// line with the half-rate rule and whole-rupee rounding, the posted journal, posting
// again for the same period, and postings that fail leaving the earlier one in place.
#include "core/depreciation.h"

#include "core/books.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"
#include "util/dates.h"
#include "tests/kit/errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Saves asset ledgers and dated journals in a fresh company, then checks the schedule computed
// from them and the journal that posting writes. Amounts are whole paise and dates are yyyymmdd
// numbers, so 10000000 is 1,00,000.00. depreciation_schedule gives the figures and
// post_depreciation turns them into one voucher tagged in auto_journals. That tag, and not the
// narration, decides what a later posting replaces. The failure tests compare the state before and
// after to see that a refused posting leaves no trace.
constexpr int kFrom = 20260401;
constexpr int kTo = 20270331;

using kit::error_of;

// cash is looked up through b, and b comes from co, so the members must stay in this order.
struct DepTest : ::testing::Test {
    kit::Company co;
    Books& b = co.books();
    int64_t cash = b.ledger_by_name("Cash")->id;

    int64_t asset(const std::string& name, int64_t opening, double rate, const std::string& method = "WDV",
                  bool half = true, const std::string& group = "Fixed Assets")
    {
        Ledger l{.name = name, .grp = b.group_by_name(group)->id, .opening = opening};
        l.dep_on = true;
        l.dep_rate = rate;
        l.dep_method = method;
        l.dep_half = half;
        return b.save_ledger(l);
    }
    // A journal moving the amount into (positive) or out of (negative) the asset.
    int64_t journal(int64_t ledger, int64_t amount, int date, const std::string& narration = "")
    {
        Voucher v = kit::voucher(b, "Journal", date, {kit::line_of(ledger, amount), kit::line_of(cash, -amount)});
        v.narration = narration;
        return save_voucher(b, v);
    }
    int64_t auto_count()
    {
        return co.scalar("SELECT COUNT(*) FROM auto_journals a JOIN vouchers v ON v.id=a.voucher "
                         "WHERE a.kind='depreciation'");
    }
    // Returns nullptr when the asset has no row, as happens when its depreciation rounds to zero.
    // The pointer is into rows and lasts no longer than that vector.
    const DepRow* row_of(const std::vector<DepRow>& rows, int64_t ledger)
    {
        for (const DepRow& r : rows)
            if (r.ledger == ledger) return &r;
        return nullptr;
    }
};

TEST_F(DepTest, FullYearWrittenDownValuePostsOneJournal)
{
    const int64_t machine = asset("Machinery", 10000000, 15);
    const auto rows = depreciation_schedule(b, kFrom, kTo);
    ASSERT_EQ(rows.size(), 1u);
    // 15% of 1,00,000.00 is 15,000.00, or 1500000 paise. The whole row is compared, so additions
    // and deletions must be at their defaults.
    EXPECT_EQ(rows[0], (DepRow{.ledger = machine, .opening = 10000000, .depreciation = 1500000}));

    const int64_t id = post_depreciation(b, kFrom, kTo, kTo);
    ASSERT_NE(id, 0);
    const Voucher v = load_voucher(b, id);
    EXPECT_EQ(v.vtype, b.vtype_by_name("Journal")->id);
    EXPECT_EQ(v.date, kTo);
    EXPECT_EQ(v.narration, "[Auto depreciation] for 1-Apr-26 to 31-Mar-27; Machinery 15%");
    // Posting creates this ledger itself when the company has none.
    const Ledger* dep = b.ledger_by_name("Depreciation");
    ASSERT_NE(dep, nullptr);
    EXPECT_TRUE(b.ledger_is_under(dep->id, "Indirect Expenses"));
    ASSERT_EQ(v.entries.size(), 2u);
    EXPECT_EQ(v.entries[0].ledger, dep->id);
    EXPECT_EQ(v.entries[0].amount, 1500000);
    EXPECT_EQ(v.entries[1].ledger, machine);
    EXPECT_EQ(v.entries[1].amount, -1500000);

    // The posted journal changes nothing in the period's schedule; posting again
    // replaces it, leaving one journal of the same amounts.
    EXPECT_EQ(depreciation_schedule(b, kFrom, kTo), rows);
    const int64_t again = post_depreciation(b, kFrom, kTo, kTo);
    EXPECT_EQ(auto_count(), 1);
    EXPECT_EQ(load_voucher(b, again).entries, v.entries);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers WHERE name='Depreciation'"), 1);
}

TEST_F(DepTest, OnlyTaggedJournalsAreReplacedOrLeftOut)
{
    const int64_t machine = asset("Machinery", 10000000, 15);
    // A journal typed by hand with the automatic words in its narration is an ordinary one.
    const int64_t typed = journal(machine, -1000000, 20260630, "[Auto depreciation] typed by hand");
    const auto rows = depreciation_schedule(b, kFrom, kTo);
    ASSERT_EQ(rows.size(), 1u);
    // The typed journal counts as a deletion of 10,000.00, so 15% falls on 90,000.00 and gives
    // 13,500.00. Left out like an automatic one, it would give 15,000.00.
    EXPECT_EQ(rows[0].deletions, 1000000);
    EXPECT_EQ(rows[0].depreciation, 1350000);

    post_depreciation(b, kFrom, kTo, kTo);
    const int64_t second = post_depreciation(b, kFrom, kTo, kTo);
    // The typed journal and the last posted one.
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers WHERE narration LIKE '[Auto depreciation]%'"), 2);
    EXPECT_EQ(co.scalar("SELECT voucher FROM auto_journals"), second);
    EXPECT_EQ(auto_count(), 1);
    EXPECT_EQ(load_voucher(b, typed).narration, "[Auto depreciation] typed by hand");
    EXPECT_EQ(depreciation_schedule(b, kFrom, kTo), rows);

    // The tag goes with its voucher.
    delete_voucher(b, second);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM auto_journals"), 0);
}

// Days of use count both the day of the addition and the last day of the period, so an addition
// 179 days before the end has 180 days and takes the full rate. On 10,000.00 at 10% that is
// 1,000.00, against 500.00 for one made a day later. Full has the half-rate rule switched off, so
// its 101 days still give 7,500.00 on 50,000.00 at 15%.
TEST_F(DepTest, HalfRateForAdditionsUsedUnder180Days)
{
    const int64_t half = asset("Half", 0, 15);
    const int64_t full = asset("Full", 0, 15, "WDV", false);
    const int64_t edge_half = asset("Edge Half", 0, 10);
    const int64_t edge_full = asset("Edge Full", 0, 10);
    journal(half, 5000000, add_days(kTo, -100));
    journal(full, 5000000, add_days(kTo, -100));
    journal(edge_half, 1000000, add_days(kTo, -178)); // 179 days of use
    journal(edge_full, 1000000, add_days(kTo, -179)); // 180 days of use
    const auto rows = depreciation_schedule(b, kFrom, kTo);
    EXPECT_EQ(row_of(rows, half)->add_half, 5000000);
    EXPECT_EQ(row_of(rows, half)->depreciation, 375000);
    EXPECT_EQ(row_of(rows, full)->add_full, 5000000);
    EXPECT_EQ(row_of(rows, full)->depreciation, 750000);
    EXPECT_EQ(row_of(rows, edge_half)->depreciation, 50000);
    EXPECT_EQ(row_of(rows, edge_full)->depreciation, 100000);
}

TEST_F(DepTest, WholeRupeesAndRowsThatRoundAway)
{
    // The names give the depreciation in rupees before rounding. An opening of 1234490 paise at
    // 10% gives 123449 paise, which rounds down to 1,234 rupees; 123450 is a tie and goes up to
    // 1,235. In the third case 49 paise rounds to zero, and then no row is made.
    struct Case {
        const char* name;
        int64_t opening; // at 10%
        int64_t expect;  // 0: no row
    } cases[] = {
        {"A 1234.49", 1234490, 123400},
        {"B 1234.50", 1234500, 123500},
        {"C 0.49", 490, 0},
        {"D 0.60", 600, 100},
    };
    for (const Case& c : cases) asset(c.name, c.opening, 10);
    const auto rows = depreciation_schedule(b, kFrom, kTo);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DepRow* r = row_of(rows, b.ledger_by_name(c.name)->id);
        if (c.expect == 0) {
            EXPECT_EQ(r, nullptr);
        } else {
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->depreciation, c.expect);
        }
    }
}

TEST_F(DepTest, StraightLineIsCappedAtTheValueLeft)
{
    const int64_t van = asset("Van", 10000000, 20, "SLM");
    // Earlier automatic depreciation lowers the value left but not the cost.
    const int64_t earlier = journal(van, -9000000, 20270331, "[Auto depreciation] for 1-Apr-26 to 31-Mar-27; Van 20%");
    // The tag is what makes this journal automatic; its narration alone would leave it an ordinary
    // one.
    co.exec("INSERT INTO auto_journals(voucher,kind) VALUES(" + std::to_string(earlier) + ",'depreciation')");
    const auto rows = depreciation_schedule(b, 20270401, 20280331);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].opening, 1000000);
    EXPECT_EQ(rows[0].depreciation, 1000000); // 20% of 1,00,000.00 capped at 10,000.00

    const int64_t car = asset("Car", 10000000, 20, "SLM");
    journal(car, 5000000, 20260601);            // an addition: full rate on cost
    const auto year = depreciation_schedule(b, kFrom, kTo);
    // Straight line works on cost with the addition included: 20% of 1,00,000.00 + 50,000.00 is
    // 30,000.00. The June date gives well over 180 days of use, so the half rate does not apply.
    EXPECT_EQ(row_of(year, car)->depreciation, 3000000);
}

// The deletion of 20,000.00 uses up the opening 10,000.00 first, and the other 10,000.00 comes off
// the late addition, although that is dated after the deletion. The row still shows the addition
// in full; the cut is made in the depreciation.
TEST_F(DepTest, DeletionsBeyondTheValueEatIntoHalfRateAdditions)
{
    const int64_t tools = asset("Tools", 1000000, 15);
    journal(tools, 5000000, add_days(kTo, -10));
    journal(tools, -2000000, 20260601);
    const auto rows = depreciation_schedule(b, kFrom, kTo);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].deletions, 2000000);
    EXPECT_EQ(rows[0].add_half, 5000000);
    EXPECT_EQ(rows[0].depreciation, 300000); // (50,000 - 10,000) at half of 15%
}

// Three assets that each fail one condition: a rate of 0, a group outside Fixed Assets, and dep_on
// left unset. With no rows to post, posting returns 0 and does not create the Depreciation ledger.
TEST_F(DepTest, OnlyActiveAssetsUnderFixedAssets)
{
    asset("No Rate", 10000000, 0);
    asset("Elsewhere", 10000000, 15, "WDV", true, "Investments");
    Ledger off{.name = "Off", .grp = b.group_by_name("Fixed Assets")->id, .opening = 10000000};
    off.dep_rate = 15;
    b.save_ledger(off);
    EXPECT_TRUE(depreciation_schedule(b, kFrom, kTo).empty());
    EXPECT_EQ(post_depreciation(b, kFrom, kTo, kTo), 0);
    EXPECT_EQ(b.ledger_by_name("Depreciation"), nullptr);
}

TEST_F(DepTest, FailedPostingLeavesTheEarlierJournal)
{
    const int64_t machine = asset("Machinery", 10000000, 15);
    const int64_t first = post_depreciation(b, kFrom, kTo, kTo);
    const int64_t vouchers = co.scalar("SELECT COUNT(*) FROM vouchers");
    const int64_t history = co.scalar("SELECT COUNT(*) FROM history");
    // Checks the id of the first journal besides the count, since replacing it with a new voucher
    // would leave the number of vouchers the same.
    auto unchanged = [&] {
        EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers"), vouchers);
        EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers WHERE id=" + std::to_string(first)), 1);
        EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM history"), history);
    };

    // The voucher is refused after the earlier journal was deleted: all comes back.
    EXPECT_EQ(error_of([&] { post_depreciation(b, kFrom, kTo, 20250101); }),
              "Date is before books beginning (1-Apr-26)");
    unchanged();

    // Roles are asked before anything is deleted.
    b.perm_check = [](const std::string& p) {
        if (p == "enter_vouchers") throw std::runtime_error("Your role (Viewer) cannot enter vouchers in this company");
    };
    EXPECT_EQ(error_of([&] { post_depreciation(b, kFrom, kTo, kTo); }),
              "Your role (Viewer) cannot enter vouchers in this company");
    unchanged();
    // A repeat posting deletes the earlier journal, so it needs this permission as well as the one
    // to enter vouchers.
    b.perm_check = [](const std::string& p) {
        if (p == "delete_vouchers") throw std::runtime_error("Your role (Clerk) cannot delete vouchers in this company");
    };
    EXPECT_EQ(error_of([&] { post_depreciation(b, kFrom, kTo, kTo); }),
              "Your role (Clerk) cannot delete vouchers in this company");
    unchanged();
    // The hook is removed so that the next refusal comes from the renamed type.
    b.perm_check = nullptr;

    // So is the Journal type.
    co.exec("UPDATE vtypes SET name='Journal Entry' WHERE name='Journal'");
    EXPECT_EQ(error_of([&] { post_depreciation(b, kFrom, kTo, kTo); }), "Journal voucher type not found");
    unchanged();
    EXPECT_EQ(load_voucher(b, first).entries[1].ledger, machine);
}

// Nothing was posted before, so the new Depreciation ledger is what the failed attempt has to
// undo, both in Books and in the table. A ledger left in memory without its row could be picked up
// by the next posting.
TEST_F(DepTest, FailedPostingTakesBackTheNewDepreciationLedger)
{
    asset("Machinery", 10000000, 15);
    EXPECT_EQ(error_of([&] { post_depreciation(b, kFrom, kTo, 20250101); }),
              "Date is before books beginning (1-Apr-26)");
    EXPECT_EQ(b.ledger_by_name("Depreciation"), nullptr);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers WHERE name='Depreciation'"), 0);
    // A later posting creates it and works.
    EXPECT_NE(post_depreciation(b, kFrom, kTo, kTo), 0);
    EXPECT_NE(b.ledger_by_name("Depreciation"), nullptr);
}

// Furniture was saved after Plant but comes first in the narration and in the entries, which share
// one order. The first entry carries the total, 5,000.00 + 13,910.00 = 18,910.00, and the assets
// follow with their own shares. Rates are written without trailing zeros.
TEST_F(DepTest, NarrationNamesEachAssetWithItsRate)
{
    asset("Plant", 10000000, 13.91);
    asset("Furniture", 5000000, 10);
    const int64_t id = post_depreciation(b, kFrom, kTo, kTo);
    const Voucher v = load_voucher(b, id);
    EXPECT_EQ(v.narration, "[Auto depreciation] for 1-Apr-26 to 31-Mar-27; Furniture 10%; Plant 13.91%");
    ASSERT_EQ(v.entries.size(), 3u);
    EXPECT_EQ(v.entries[0].amount, 500000 + 1391000);
    EXPECT_EQ(v.entries[1].amount, -500000);
    EXPECT_EQ(v.entries[2].amount, -1391000);
}

}
