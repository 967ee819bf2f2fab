// Time for the whole program: a monotonic millisecond tick for timers and
// time-outs, wall-clock seconds since 1970, and the local calendar time.
// Both sources can be replaced (tests fix "now"); an empty function restores
// the real one. All functions are safe to call from any thread.
#pragma once
#include <cstdint>
#include <functional>

namespace plat {

// Milliseconds from an arbitrary start, never going backwards (64 bits: no wrap).
uint64_t tick_ms();
void set_tick_source(std::function<uint64_t()> source);

// Seconds since 1970-01-01 UTC.
int64_t unix_time();
void set_time_source(std::function<int64_t()> source);

struct LocalTime {
    int year = 1970, month = 1, day = 1;   // month 1-12
    int hour = 0, minute = 0, second = 0;
    int weekday = 4;                       // 0 = Sunday
};

// The local calendar time of a moment (the machine's time zone).
LocalTime local_time(int64_t unix_seconds);
// The local date of a moment as yyyymmdd.
int local_date(int64_t unix_seconds);
// Today's local date as yyyymmdd, from unix_time().
int local_today();

}
