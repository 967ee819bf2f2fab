// The real and replaceable clocks behind clock.h.
#include "platform/clock.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace plat {
namespace {

std::mutex g_mutex;
std::function<uint64_t()> g_tick_source;
std::function<int64_t()> g_time_source;
// Lets a reader skip the mutex while the real clock is in use; the source itself is touched only
// under g_mutex.
std::atomic<bool> g_tick_replaced{false};
std::atomic<bool> g_time_replaced{false};

uint64_t real_tick()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole milliseconds, rounded down: 12 s and 345678901 ns give 12000 + 345 = 12345.
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

}

uint64_t tick_ms()
{
    if (g_tick_replaced.load(std::memory_order_acquire)) {
        std::function<uint64_t()> source;
        {
            std::lock_guard lock(g_mutex);
            // Copied under the lock but called after it is released, so a source may itself call
            // set_tick_source() without deadlocking.
            source = g_tick_source;
        }
        // The source can be emptied between the flag check and the copy; the real clock then
        // answers.
        if (source)
            return source();
    }
    return real_tick();
}

void set_tick_source(std::function<uint64_t()> source)
{
    std::lock_guard lock(g_mutex);
    // The flag is taken from source before the move empties it. A reader that sees it early waits
    // on the mutex until the function is in place.
    g_tick_replaced.store(bool(source), std::memory_order_release);
    g_tick_source = std::move(source);
}

int64_t unix_time()
{
    if (g_time_replaced.load(std::memory_order_acquire)) {
        std::function<int64_t()> source;
        {
            std::lock_guard lock(g_mutex);
            source = g_time_source;
        }
        if (source)
            return source();
    }
    return int64_t(std::time(nullptr));
}

void set_time_source(std::function<int64_t()> source)
{
    std::lock_guard lock(g_mutex);
    g_time_replaced.store(bool(source), std::memory_order_release);
    g_time_source = std::move(source);
}

LocalTime local_time(int64_t unix_seconds)
{
    time_t t = time_t(unix_seconds);
    tm parts{};
    LocalTime out;
    // A moment that cannot be converted gives the defaults, 1970-01-01 00:00:00.
    if (!localtime_r(&t, &parts))
        return out;
    out.year = parts.tm_year + 1900;
    out.month = parts.tm_mon + 1;
    out.day = parts.tm_mday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    out.second = parts.tm_sec;
    out.weekday = parts.tm_wday;
    return out;
}

int local_date(int64_t unix_seconds)
{
    LocalTime t = local_time(unix_seconds);
    // 2024, 3 and 7 give 20240307, so dates compare in calendar order as plain numbers.
    return t.year * 10000 + t.month * 100 + t.day;
}

int local_today() { return local_date(unix_time()); }

}
