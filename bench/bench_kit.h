// What the benchmarks share: the clocks they read, their numeric arguments and a
// fixed-seed generator, so every run lays down the same books.
#pragma once
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace benchkit {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time of this process in milliseconds: on a machine shared with other
// work it shows what a run costs better than the clock on the wall.
inline double cpu_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// argv[i] as a count of at least 1, or def when it is not given.
inline int arg_or(int argc, char** argv, int i, int def) { return argc > i ? std::max(1, std::atoi(argv[i])) : def; }

struct Lcg {
    uint64_t s = 0x2545F4914F6CDD1DULL;
    uint32_t next()
    {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(s >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

struct Timing {
    double wall = 1e9;  // ms, the best of the runs
    double cpu = 1e9;   // ms of this process's processor time, the best of the runs
};

// The machine may be shared: the processor time says what the work itself costs.
inline Timing best_of(int runs, const std::function<void()>& run)
{
    Timing t;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        const double cpu = cpu_ms();
        run();
        t.wall = std::min(t.wall, ms_since(start));
        t.cpu = std::min(t.cpu, cpu_ms() - cpu);
    }
    return t;
}

}
