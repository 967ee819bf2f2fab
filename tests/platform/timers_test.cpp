// The timer table and the replaceable clock.
#include "platform/clock.h"
#include "platform/timers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The tick source is global to the process, so TearDown has to take this one out again: its lambda
// holds the fixture's this pointer, which dies with the test. Time moves only when a test changes
// now.
class FakeClock : public ::testing::Test {
protected:
    uint64_t now = 1000;
    void SetUp() override { plat::set_tick_source([this] { return now; }); }
    void TearDown() override { plat::set_tick_source({}); }

    // The loop ends because a taken timer is armed again from now, which stands still here, and
    // even a zero period waits one tick.
    std::vector<int> fire_all(plat::TimerTable& t)
    {
        std::vector<int> out;
        while (auto id = t.take_due())
            out.push_back(*id);
        return out;
    }
};

TEST_F(FakeClock, TickSourceIsReplacedAndRestored)
{
    EXPECT_EQ(plat::tick_ms(), 1000u);
    now = 5000;
    EXPECT_EQ(plat::tick_ms(), 5000u);
    plat::set_tick_source({});
    uint64_t a = plat::tick_ms(), b = plat::tick_ms();
    EXPECT_LE(a, b);
    EXPECT_NE(a, 5000u);
}

TEST_F(FakeClock, TimersFireInDueOrderThenById)
{
    plat::TimerTable t;
    t.set(3, 300);
    t.set(1, 100);
    t.set(7, 30);
    t.set(2, 100);
    EXPECT_EQ(t.ms_until_next(), 30);
    EXPECT_TRUE(fire_all(t).empty());

    now += 100;   // 7 (due +30) is late, 1 and 2 due together at +100
    EXPECT_EQ(fire_all(t), (std::vector<int>{7, 1, 2}));
    EXPECT_EQ(t.ms_until_next(), 30);   // 7 re-armed from now

    now += 1000;  // missed periods collapse into one tick each, still in due order
    // Before the jump the due times are 1130 for 7, 1200 for 1 and 2, and 1300 for 3, all behind
    // 2100.
    EXPECT_EQ(fire_all(t), (std::vector<int>{7, 1, 2, 3}));
}

TEST_F(FakeClock, KillAndRearm)
{
    plat::TimerTable t;
    t.set(1, 100);
    t.set(2, 100);
    t.kill(1);
    EXPECT_FALSE(t.active(1));
    now += 100;
    EXPECT_EQ(fire_all(t), (std::vector<int>{2}));

    // Re-arming replaces the period and the due time.
    t.set(2, 500);
    // This reaches 1200, the due time timer 2 held before it was set again at 1100; the new one is
    // 1100 + 500 = 1600.
    now += 100;
    EXPECT_TRUE(fire_all(t).empty());
    now += 400;
    EXPECT_EQ(fire_all(t), (std::vector<int>{2}));

    t.kill(2);
    t.kill(42);   // killing an unknown id is harmless
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.ms_until_next(), -1);
}

TEST_F(FakeClock, ZeroPeriodStillWaitsOneTick)
{
    plat::TimerTable t;
    t.set(5, 0);
    EXPECT_FALSE(t.take_due());
    now += 1;
    EXPECT_EQ(t.take_due(), 5);
    EXPECT_FALSE(t.take_due());
}

TEST(Clock, TimeSourceAndLocalDate)
{
    plat::set_time_source([] { return int64_t(1775001600); });   // 2026-04-01 00:00 UTC
    EXPECT_EQ(plat::unix_time(), 1775001600);
    int d = plat::local_today();
    // Time zones west of UTC are still on 31 March at this instant.
    EXPECT_TRUE(d == 20260401 || d == 20260331) << d;
    plat::set_time_source({});
    EXPECT_GT(plat::unix_time(), 1700000000);

    setenv("TZ", "UTC", 1);
    // The C library reads the changed TZ here; the setting then stays for the rest of the process.
    tzset();
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds.
    plat::LocalTime t = plat::local_time(1775001600 + 3723);
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.month, 4);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 1);
    EXPECT_EQ(t.minute, 2);
    EXPECT_EQ(t.second, 3);
    EXPECT_EQ(t.weekday, 3);   // a Wednesday
    EXPECT_EQ(plat::local_date(1775001600 - 1), 20260331);
}

}
