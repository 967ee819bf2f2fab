// The kept figures worked out once after a bulk change, over the busy year of busy_books.h
// (1,000,000 vouchers by default): every date and item marked stale, as an import leaves
// them, then each piece the wait screen's worker runs (every party's nets, the Day Book's
// totals, the stock's months and steps) in a new process of its own, and all three in one,
// each with its time and the process's largest resident size beside the 200 MB target.
// Then the same in the real program: Enter on the company list after another copy marked
// every date and item stale, the time from the wait screen painted to Home painted, the
// longest tick of the script's keys and the program's peak. Then a save on a crowded date in the real program: the Modern sale's Ctrl+S to Home painted
// (every date of the busy year holds some thousands of vouchers), with the program's peak
// and whether the wait screen came between, beside the 100 ms target; the median of
// BENCH_RUNS runs (three by default), each on a fresh copy of the company whose kept figures
// a first run of the program worked out.
// Usage: kept_work_bench [vouchers] [items]; BENCH_SAVE_ONLY=1 times the save alone,
// BENCH_PROGRAM=path another build of the program. The company is kept under $TAMSO_BENCH_DATA
// (./bench-data by default); every run works on a copy.
#include "bench/bench_kit.h"
#include "app/keyscript.h"
#include "bench/busy_books.h"
#include "core/books.h"
#include "core/party_nets.h"
#include "core/stock_months.h"
#include "platform/memory.h"
#include "reports/day_figures.h"
#include "tests/kit/program.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

void work(Books& b, const std::string& piece)
{
    if (piece == "nets" || piece == "all") {
        refresh_party_nets(b.db);
        plat::release_free_memory();
    }
    if (piece == "days" || piece == "all") {
        keep_day_figures(b);
        plat::release_free_memory();
    }
    if (piece == "stock" || piece == "all") {
        // As the worker keeps them: a part of the items at a time, then the figures.
        keep_stock_in_parts(b);
        plat::release_free_memory();
        all_stock_figures(b, b.info.books_from, 20261015);
        plat::release_free_memory();
    }
}

struct Run {
    double ms = 0;
    double cpu_ms = 0; // the process's processor time, user and system
    double peak_mb = 0;
};

Run run_child(const std::string& self, const std::string& db, const std::string& piece)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl(self.c_str(), self.c_str(), "--child", db.c_str(), piece.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    struct rusage use {};
    wait4(pid, &status, 0, &use);
    Run r;
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    r.peak_mb = static_cast<double>(use.ru_maxrss) / 1024.0;
    r.cpu_ms = (double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
                double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("  (%s ended badly: %d)\n", piece.c_str(), status);
    return r;
}

// A save then Home in the real program: what the key's tick took (ms, the window thread's
// processor ms), the program's peak so far and whether the wait screen showed after it.
struct Saved {
    double ms = -1, cpu = 0, peak_mb = 0;
    bool waited = false;
    std::string top;
};

kit::ProgramRun play(const std::string& folder, const std::string& script, const std::string& times)
{
    kit::ProgramFolder program(folder);
    if (const char* other = std::getenv("BENCH_PROGRAM")) {
        fs::remove(folder + "/tamso");
        fs::copy_file(other, folder + "/tamso");
    }
    program.write_settings("Mode=Modern\r\n");
    program.set_today("2026-12-15 10:00:00");
    fs::remove(times);
    program.set_env("TAMSO_KEY_TIMES", times);
    return program.play_with_hooks(script + "{WAIT}{WAIT}^{F11}", 600000);
}

// Home opened over books another copy marked stale: the working-out behind the wait screen,
// timed from the wait screen painted to Home painted (the key times file read as it grows).
struct Opened {
    double wait_ms = -1, longest_tick = 0, peak_mb = 0;
};

Opened home_after_bulk_change(const std::string& ready, const std::string& work)
{
    const std::string folder = work + "/program", times = work + "/key-times.txt";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(ready, folder + "/Data", fs::copy_options::recursive);
    for (const auto& e : fs::recursive_directory_iterator(folder + "/Data"))
        if (e.path().filename() == "books.db") {
            Db other;
            other.open(e.path().string());
            sql_exec(other, "INSERT OR IGNORE INTO party_net_marks(date) VALUES(0); INSERT OR IGNORE INTO "
                            "day_marks(date) VALUES(0); INSERT OR IGNORE INTO stock_marks(item) VALUES(0)");
            other.checkpoint();
        }
    sync();
    fs::remove(times);
    bool ended = false;
    std::thread run([&] {
        play(folder, "test{WAIT}{ENTER}{WAIT}{WAIT}{WAIT}", times);
        ended = true;
    });
    Opened out;
    std::chrono::steady_clock::time_point waiting{};
    bool seen_wait = false;
    while (true) {
        const bool last = ended;
        std::ifstream in(times);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            size_t from = 0, to = 0;
            double ms = 0, cpu = 0;
            long kb = 0;
            std::string top;
            if (!(fields >> from >> to >> ms >> kb >> cpu)) continue;
            std::getline(fields >> std::ws, top);
            out.longest_tick = std::max(out.longest_tick, ms);
            out.peak_mb = std::max(out.peak_mb, double(kb) / 1024.0);
            if (top == "Please wait" && !seen_wait) {
                seen_wait = true;
                waiting = std::chrono::steady_clock::now();
            }
            if (top == "Home" && seen_wait && out.wait_ms < 0)
                out.wait_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - waiting).count();
        }
        if (last || out.wait_ms >= 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.join();
    fs::remove_all(folder);
    return out;
}

Saved save_then_home(const std::string& ready, const std::string& work)
{
    const std::string open = "test{WAIT}{ENTER}{WAIT}{WAIT}";
    const std::string sale = "{F8}{WAIT}Customer 7{ENTER}{ENTER}Item 11{ENTER}3{TAB}250{TAB}{ENTER}{TAB}{WAIT}";
    const std::string folder = work + "/program", times = work + "/key-times.txt";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(ready, folder + "/Data", fs::copy_options::recursive);
    sync();
    const size_t at = parse_key_script(open + sale).size();
    const kit::ProgramRun run = play(folder, open + sale + "^s", times);
    Saved out;
    std::string status;
    std::ifstream(folder + "/test-status.txt") >> std::ws >> status;
    if (!run.done) return out;
    std::ifstream in(times);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        size_t from = 0, to = 0;
        double ms = 0, cpu = 0;
        long kb = 0;
        std::string top;
        if (!(fields >> from >> to >> ms >> kb >> cpu)) continue;
        std::getline(fields >> std::ws, top);
        if (from <= at && at < to) out = {ms, cpu, double(kb) / 1024.0, false, top};
        if (from > at || (from <= at && at < to)) out.waited = out.waited || top == "Please wait";
    }
    fs::remove_all(folder);
    return out;
}

}

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
        Books b;
        b.open(argv[2]);
        work(b, argv[3]);
        return 0;
    }
    const int vouchers = benchkit::arg_or(argc, argv, 1, 1000000);
    const int items = benchkit::arg_or(argc, argv, 2, 2000);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string db;
    const std::string dir = benchkit::kept_busy_company(vouchers, items, &db, "kept");
    const std::string data = dir + "/data";
    const std::string copy = dir + "/copy";

    std::printf("\n%d vouchers, every date and item marked stale, each in a new process (%s)\n", vouchers,
                benchkit::load_text().c_str());
    for (const char* piece : {"nets", "days", "stock", "all"}) {
        if (std::getenv("BENCH_SAVE_ONLY")) break;
        fs::remove_all(copy);
        fs::copy(data, copy, fs::copy_options::recursive);
        const std::string copy_db = copy + db.substr(data.size());
        {
            Books b;
            b.open(copy_db);
            sql_exec(b.db, "INSERT OR IGNORE INTO party_net_marks(date) VALUES(0);"
                           "INSERT OR IGNORE INTO day_marks(date) VALUES(0);"
                           "INSERT OR IGNORE INTO stock_marks(item) VALUES(0)");
            b.db.checkpoint();
        }
        const Run r = run_child(self, copy_db, piece);
        std::printf("  %-6s %9.0f ms (cpu %7.0f ms)  peak %6.1f MB (target 200 MB)%s\n", piece, r.ms, r.cpu_ms, r.peak_mb,
                    r.peak_mb > 200 ? "  MISSED" : "");
        fs::remove_all(copy);
    }

    // The company as the program leaves it after opening it once (its kept figures worked out).
    const std::string ready = dir + "/ready";
    if (!fs::exists(ready + "/done")) {
        fs::remove_all(ready);
        fs::create_directories(ready);
        fs::copy(data, ready + "/Data", fs::copy_options::recursive);
        play(ready, "test{WAIT}{ENTER}{WAIT}{WAIT}{WAIT}", dir + "/key-times.txt");
        std::ofstream(ready + "/done") << "1\n";
    }
    if (!std::getenv("BENCH_SAVE_ONLY")) {
        const Opened o = home_after_bulk_change(ready + "/Data", dir);
        std::printf("  the program: Home after a bulk change, wait screen to Home %7.0f ms, longest tick %6.1f ms "
                    "(target 500 ms) %-6s program's peak %6.1f MB (target 200 MB) %s\n",
                    o.wait_ms, o.longest_tick, o.longest_tick < 500 ? "met" : "MISSED", o.peak_mb,
                    o.peak_mb < 200 ? "met" : "MISSED");
    }
    const int runs = std::max(1, std::atoi(std::getenv("BENCH_RUNS") ? std::getenv("BENCH_RUNS") : "3"));
    std::vector<Saved> saved;
    for (int i = 0; i < runs; ++i) saved.push_back(save_then_home(ready + "/Data", dir));
    std::sort(saved.begin(), saved.end(), [](const Saved& a, const Saved& b) { return a.ms < b.ms; });
    const Saved& mid = saved[saved.size() / 2];
    bool waited = false;
    for (const Saved& s : saved) waited = waited || s.waited;
    if (mid.ms < 0) {
        std::printf("  Modern sale on a crowded date: Ctrl+S to Home   failed\n");
        return 1;
    }
    std::printf("  Modern sale on a crowded date: Ctrl+S to %s painted %7.1f ms (cpu %6.1f, median of %d) target < "
                "100 ms %-6s wait screen %s  program's peak %6.1f MB\n",
                mid.top.c_str(), mid.ms, mid.cpu, runs, mid.ms < 100 && !waited ? "met" : "MISSED",
                waited ? "shown" : "not shown", mid.peak_mb);
    return 0;
}
