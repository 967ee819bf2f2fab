// The GST reports and their neighbours on the wait screen's worker (GSTR-1, GSTR-3B,
// CMP-08, the Exception Reports, the Dashboard) over a whole year of a kept company:
// each built by run_report in a new process, its time from the request to the finished
// table and the process's peak resident size, beside the 100 ms warm / 300 ms cold /
// 200 MB targets, and a digest of every cell so that two builds can be compared figure
// for figure. The company file is copied once under /tmp (the original is only read);
// a cold run drops the copy from the page cache first. On a shared machine the processor
// time of the warm run (the whole process) says more than the clock.
// Usage: gst_reports_bench path/to/books.db [kinds...]; BENCH_RUNS=n takes the median of
// n warm runs; BENCH_COLD=0 leaves out the cold runs; BENCH_KEEP=1 keeps the copy;
// BENCH_WORK names the folder of the copy (/tmp/gst_reports_bench); BENCH_RETURN_PERIOD=1
// opens GSTR-1 and GSTR-3B on the return period of the year's last day, as their screens do. GSTR-3B is also timed
// as worked out afresh from the vouchers ("gstr3b-afresh", as it was built before its
// figures were kept), and once with every kept date marked (the one-off working-out a bulk
// change leaves to the wait screen's worker); "slow" says whether it goes behind the wait
// screen.
#include "bench/bench_kit.h"
#include "core/books.h"
#include "reports/gst_reports.h"
#include "reports/run.h"
#include "util/dates.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

uint64_t digest(const RTable& t)
{
    uint64_t h = 1469598103934665603ULL;
    auto add = [&h](const std::string& s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
        h = (h ^ 0xff) * 1099511628211ULL;
    };
    add(t.title);
    add(t.company);
    add(t.subtitle);
    for (const std::string& n : t.notes) add(n);
    for (const RSection& s : t.sections) {
        for (const RRow& r : s.rows)
            for (const std::string& c : r.cells) add(c);
        for (const std::string& c : s.total.cells) add(c);
        add(std::to_string(t.corrections));
    }
    return h;
}

// In the child: open the books, build the report, print "ms digest rows slow".
int child(const char* db, const char* kind)
{
    Books b;
    b.open(db);
    RQuery q;
    q.kind = kind;
    q.from = fy_start(b, b.info.fy_from);
    q.to = add_days(q.from + 10000, -1);
    // As a screen opens it: the return period of the year's last day.
    if (std::getenv("BENCH_RETURN_PERIOD")) open_on_return_period(q, b, q.to);
    // Every date marked; past the connection's limit of kept work (one voucher) the period is
    // worked out afresh, nothing kept.
    const bool afresh = std::strcmp(kind, "gstr3b-afresh") == 0;
    if (afresh || std::strcmp(kind, "gstr3b-marked") == 0) {
        sql_exec(b.db, "INSERT OR IGNORE INTO gst3b_marks(date) VALUES(0)");
        q.kind = "gstr3b";
    }
    const bool slow = builds_slowly(b, q);
    if (afresh) b.db.limit_kept_work(1);
    const auto start = benchkit::Clock::now();
    const RTable t = run_report(b, q);
    const double ms = benchkit::ms_since(start);
    size_t rows = 0;
    for (const RSection& s : t.sections) rows += s.rows.size();
    std::printf("%.1f %016llx %zu %d\n", ms, static_cast<unsigned long long>(digest(t)), rows, slow ? 1 : 0);
    return 0;
}

struct Run {
    double ms = -1;
    double cpu_ms = 0; // the process's processor time, opening the books included
    double peak_mb = 0;
    std::string digest;
    size_t rows = 0;
    int slow = 0;
};

Run run_child(const std::string& self, const std::string& db, const std::string& kind)
{
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(self.c_str(), self.c_str(), "--child", db.c_str(), kind.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    Run r;
    r.peak_mb = static_cast<double>(use.ru_maxrss) / 1024.0;
    r.cpu_ms = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000 +
               static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000;
    char hex[32] = {};
    unsigned long rows = 0;
    if (std::sscanf(text.c_str(), "%lf %31s %lu %d", &r.ms, hex, &rows, &r.slow) != 4) r.ms = -1;
    r.digest = hex;
    r.rows = rows;
    return r;
}

}

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) return child(argv[2], argv[3]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: gst_reports_bench path/to/books.db [kinds...]\n");
        return 2;
    }
    std::vector<std::string> kinds;
    for (int i = 2; i < argc; ++i) kinds.push_back(argv[i]);
    if (kinds.empty()) kinds = {"gstr1", "gstr3b", "cmp08", "exceptions", "dashboard"};
    const int runs = std::max(1, std::atoi(std::getenv("BENCH_RUNS") ? std::getenv("BENCH_RUNS") : "1"));
    const bool with_cold = !std::getenv("BENCH_COLD") || std::string(std::getenv("BENCH_COLD")) != "0";
    const std::string self = fs::read_symlink("/proc/self/exe").string();

    const std::string work = std::getenv("BENCH_WORK") ? std::getenv("BENCH_WORK") : "/tmp/gst_reports_bench";
    const std::string copy = work + "/books.db";
    if (!fs::exists(copy)) {
        fs::create_directories(work);
        for (const char* end : {"", "-wal"})
            if (fs::exists(std::string(argv[1]) + end)) fs::copy_file(std::string(argv[1]) + end, copy + end);
    }

    std::printf("\nthe whole year, run_report in a new process (warm: median of %d)\n", runs);
    std::printf("  %s before the runs\n", benchkit::load_text().c_str());
    std::printf("  %-14s %10s %-6s %10s %-6s %9s %-6s %9s %6s %4s  %s\n", "report", "warm ms", "<100", "cold ms", "<300",
                "peak MB", "<200", "cpu ms", "rows", "slow", "digest");
    for (const std::string& kind : kinds) {
        run_child(self, copy, kind); // read into the cache
        std::vector<Run> warm;
        for (int i = 0; i < runs; ++i) warm.push_back(run_child(self, copy, kind));
        std::sort(warm.begin(), warm.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
        Run w = warm[warm.size() / 2];
        for (const Run& r : warm) w.peak_mb = std::max(w.peak_mb, r.peak_mb);
        Run c;
        if (with_cold) {
            benchkit::drop_books_from_cache(copy);
            c = run_child(self, copy, kind);
        }
        const double peak = std::max(w.peak_mb, c.peak_mb);
        std::printf("  %-14s %10.1f %-6s %10.1f %-6s %9.1f %-6s %9.0f %6zu %4d  %s%s\n", kind.c_str(), w.ms,
                    w.ms >= 0 && w.ms < 100 ? "met" : "MISSED", c.ms,
                    !with_cold ? "-" : c.ms >= 0 && c.ms < 300 ? "met" : "MISSED", peak, peak < 200 ? "met" : "MISSED",
                    w.cpu_ms, w.rows, w.slow, w.digest.c_str(),
                    with_cold && c.digest != w.digest ? "  (cold digest differs)" : "");
        std::fflush(stdout);
    }
    if (!std::getenv("BENCH_KEEP")) fs::remove_all(work);
    return 0;
}
