// What the benchmarks share: the clocks they read, their numeric arguments and a
// fixed-seed generator, so every run lays down the same books.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace benchkit {

// How busy the machine is, for the line beside a bench's figures.
inline std::string load_text()
{
    double load[3] = {};
    if (getloadavg(load, 3) != 3) return "load unknown";
    char text[96];
    std::snprintf(text, sizeof text, "load %.2f %.2f %.2f on %ld processors", load[0], load[1], load[2],
                  sysconf(_SC_NPROCESSORS_ONLN));
    return text;
}

// The closing line of a bench: the machine's load and how many targets were missed.
inline void print_missed(int missed)
{
    std::printf("  %s after the runs; %d target%s missed\n", load_text().c_str(), missed, missed == 1 ? "" : "s");
}

using Clock = std::chrono::steady_clock;

// Drops a company file and its -wal and -shm from the system's page cache (written out
// first), for a cold run.
inline void drop_books_from_cache(const std::string& db)
{
    for (const char* end : {"", "-wal", "-shm"}) {
        const int fd = open((db + end).c_str(), O_RDWR);
        if (fd < 0) continue;
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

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

// One timed run: on the wall and in this process's processor time, in ms.
struct Took {
    double wall = 0;
    double cpu = 0;
};

template <class F> Took timed(F&& run)
{
    const double cpu = cpu_ms();
    const auto start = Clock::now();
    run();
    return {ms_since(start), cpu_ms() - cpu};
}

// The median run by its time on the wall.
inline Took median(std::vector<Took> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Took& a, const Took& b) { return a.wall < b.wall; });
    return runs[runs.size() / 2];
}

// A figure beside its target.
inline void target_line(const char* what, Took t, double target)
{
    std::printf("  %-48s %8.1f ms (cpu %6.1f)   target < %.0f ms %s\n", what, t.wall, t.cpu, target,
                t.wall < target ? "met" : "MISSED");
}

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

// Runs the program with the arguments, its output discarded; the exit status, or -1 when
// it cannot be started. With cpu, the child's processor time in milliseconds.
inline int run_quietly(const std::vector<std::string>& args, double* cpu = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0) return -1;
    if (cpu)
        *cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Busy loops, one process each, while it lives: the machine made busy.
struct Load {
    std::vector<pid_t> loops;
    explicit Load(int n)
    {
        for (int k = 0; k < n; ++k) {
            const pid_t pid = fork();
            if (pid == 0) {
                [[maybe_unused]] static volatile uint64_t sink;
                for (uint64_t spin = 0;; ++spin) sink = spin;
            }
            if (pid > 0) loops.push_back(pid);
        }
    }
    ~Load()
    {
        for (pid_t pid : loops) kill(pid, SIGKILL);
        for (pid_t pid : loops) waitpid(pid, nullptr, 0);
    }
};

}
