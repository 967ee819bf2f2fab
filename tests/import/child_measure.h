// Work measured in a child process: the preparation runs untimed, then the
// work's processor time, wall time and the resident memory it adds are taken,
// and the child is killed after two minutes. For the tests of hostile input.
// Under AddressSanitizer the resident set also holds shadow memory and freed
// blocks in quarantine; there the peak of the bytes held allocated beyond the
// start (seen by an allocation hook) is taken as well.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/kit/program.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

#if defined(__SANITIZE_ADDRESS__)
#define CHILD_MEASURE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHILD_MEASURE_HEAP 1
#endif
#endif
#ifndef CHILD_MEASURE_HEAP
#define CHILD_MEASURE_HEAP 0
#endif
#if CHILD_MEASURE_HEAP
// From the sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" {
std::size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
}
#endif

namespace childtest {

struct Reading {
    std::string result;   // what the work returned
    double wall_s = 0;
    double cpu_s = 0;
    long rss_mb = 0;
    long heap_mb = 0;     // peak bytes allocated beyond the start (AddressSanitizer only)
    bool ended = false;
};

#if CHILD_MEASURE_HEAP
inline std::size_t heap_peak = 0;
inline void on_malloc(const volatile void*, std::size_t)
{
    const std::size_t now = __sanitizer_get_current_allocated_bytes();
    if (now > heap_peak) heap_peak = now;
}
inline void on_free(const volatile void*) {}
#endif

// The memory a reading adds that counts against a bound: the allocated bytes'
// peak under AddressSanitizer, the resident set's otherwise.
inline long counted_mb(const Reading& r) { return sanitized ? r.heap_mb : r.rss_mb; }

// prepare makes the input and returns the work, which returns its result text.
// With address_mb, the work gets that many megabytes of address space beyond
// what the child holds when it starts (RLIMIT_AS; not under AddressSanitizer,
// whose shadow memory needs terabytes of it).
inline Reading run_in_child(const std::function<std::function<std::string()>()>& prepare, long address_mb = 0)
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Only the work is timed, not the making of its input.
        std::string r;
        const std::function<std::string()> work = prepare();
        auto cpu_now = [] {
            rusage u{};
            getrusage(RUSAGE_SELF, &u);
            return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
        };
        auto rss_now = [] {
            long pages = 0, resident = 0;
            if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
                std::fclose(f);
            }
            return resident * (sysconf(_SC_PAGESIZE) / 1024);
        };
        // Memory is counted from what the child holds before the work (the
        // test's own and the input's).
        const long rss0 = rss_now();
        // The peak is counted from here: what making the input took is forgotten.
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        if (address_mb > 0 && !sanitized) {
            long size_pages = 0;
            if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%ld", &size_pages) != 1) size_pages = 0;
                std::fclose(f);
            }
            rlimit lim{};
            lim.rlim_cur = lim.rlim_max =
                static_cast<rlim_t>(size_pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                static_cast<rlim_t>(address_mb) * 1024 * 1024;
            setrlimit(RLIMIT_AS, &lim);
        }
#if CHILD_MEASURE_HEAP
        const std::size_t heap0 = __sanitizer_get_current_allocated_bytes();
        heap_peak = heap0;
        __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
#endif
        const double cpu0 = cpu_now();
        const auto wall0 = std::chrono::steady_clock::now();
        r = work();
        long heap_mb = 0;
#if CHILD_MEASURE_HEAP
        heap_mb = static_cast<long>((heap_peak - heap0) >> 20);
#endif
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        long peak_kb = u.ru_maxrss;
        if (FILE* f = std::fopen("/proc/self/status", "r")) {
            char line[128];
            while (std::fgets(line, sizeof line, f))
                if (std::sscanf(line, "VmHWM: %ld kB", &peak_kb) == 1) break;
            std::fclose(f);
        }
        char times[128];
        std::snprintf(times, sizeof times, "|%.3f|%.3f|%ld|%ld", cpu_now() - cpu0,
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count(),
                      (peak_kb - rss0) / 1024, heap_mb);
        r += times;
        ssize_t n = write(fds[1], r.data(), r.size());
        (void)n;
        _exit(0);
    }
    close(fds[1]);
    Reading out;
    int status = 0;
    rusage ru{};
    for (;;) {
        pid_t w = wait4(pid, &status, WNOHANG, &ru);
        if (w == pid) {
            out.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            break;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kit::scaled_ms(120000))) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &ru);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.result.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    std::size_t bar = out.result.find('|');
    if (bar != std::string::npos) {
        std::sscanf(out.result.c_str() + bar, "|%lf|%lf|%ld|%ld", &out.cpu_s, &out.wall_s, &out.rss_mb, &out.heap_mb);
        out.result.resize(bar);
    } else {
        out.wall_s = out.cpu_s = 99;
        out.rss_mb = out.heap_mb = 9999;
    }
    return out;
}

// The time that counts against a bound: processor time in a sanitized build,
// wall time otherwise.
inline double counted_s(const Reading& r) { return sanitized ? r.cpu_s : r.wall_s; }

// A busy machine slows a child at random: a reading over `bound_s` is taken
// again, three times at most in all, and the fastest with the same result counts.
inline Reading run_in_child_fastest(const std::function<std::function<std::string()>()>& prepare, double bound_s)
{
    Reading best = run_in_child(prepare);
    for (int tries = 1; tries < 3 && best.ended && counted_s(best) >= bound_s; ++tries) {
        Reading again = run_in_child(prepare);
        if (!again.ended || again.result != best.result) return again;
        if (counted_s(again) < counted_s(best)) best = again;
    }
    return best;
}

}
