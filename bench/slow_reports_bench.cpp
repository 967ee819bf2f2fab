// The reports a screen builds behind the wait screen or a page at a time, timed to the
// report itself: Item-wise Gross Profit, Cash Flow, the Dashboard, the Exception Reports,
// the Godown Summary, the first page of
// Bills Receivable and Payable, the longer page a screen asks for as the cursor nears its
// end and the last page End shows (the whole of each bill list beside them), each built through run_report over the
// whole year in a new process that opens the company first. Warm: the file in the page
// cache; cold: dropped from it before the run. Beside each figure its target (100 ms warm,
// 300 ms cold, 200 MB), the processor time of the warm build (a busy machine stretches it
// less than the wall's) and what it read from the company file. With a folder as the third
// argument, each report's table is written there as text; the digest printed beside each
// report is of that text (every cell of every row), so two builds can be compared.
// Usage: slow_reports_bench books.db [only] [folder]. Work on a copy of the company: the
// program may write to it (BENCH_COLD=0 leaves out the cold runs, BENCH_RUNS=n takes the
// median of n).
#include "bench/bench_kit.h"
#include "core/books.h"
#include "reports/run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Report {
    const char* name;
    const char* kind;
    int32_t page;
};

constexpr Report kReports[] = {
    {"Item-wise Gross Profit", "profit", 0},
    {"Cash Flow", "cashflow", 0},
    {"Dashboard", "dashboard", 0},
    {"Exception Reports", "exceptions", 0},
    {"Godown Summary", "godown", 0},
    {"Bills Receivable (first page)", "receivable", kReportFirstPage},
    {"Bills Payable (first page)", "payable", kReportFirstPage},
    {"Bills Receivable (next page)", "receivable", kReportFirstPage * 4},
    {"Bills Payable (next page)", "payable", kReportFirstPage * 4},
    {"Bills Receivable (last page)", "receivable", -kReportFirstPage},
    {"Bills Payable (last page)", "payable", -kReportFirstPage},
    {"Bills Receivable (whole)", "receivable", 0},
    {"Bills Payable (whole)", "payable", 0},
};

void write_table(const RTable& t, std::ostream& out)
{
    out << t.title << '\n' << t.company << '\n';
    for (const RSection& s : t.sections) {
        out << "[" << s.title << "]\n";
        auto row = [&](const RRow& r) {
            out << r.level << (r.bold ? "b" : "") << ' ' << r.drill << ' ' << r.colours << " |";
            for (const std::string& c : r.cells) out << c << '|';
            out << '\n';
        };
        for (const RRow& r : s.lead) row(r);
        for (const RRow& r : s.rows) row(r);
        if (s.has_total) row(s.total);
        for (const RRow& r : s.closing) row(r);
    }
    for (const std::string& n : t.notes) out << n << '\n';
    out << "unlisted " << t.unlisted << '\n';
}

// FNV-1a over the table's text.
uint64_t digest(const RTable& t)
{
    std::ostringstream text;
    write_table(t, text);
    uint64_t h = 1469598103934665603ULL;
    for (const char c : text.str()) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return h;
}

// The bytes this process has read from files so far (page cache or disk alike).
double read_mb()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return double(value) / (1024.0 * 1024.0);
    return 0;
}

// What a child sends back.
struct Measured {
    double open, build, cpu, read_mb;
    uint64_t digest;
};

// In the child: opens the books, builds the report and writes the ms to the pipe.
int child(const std::string& db, const Report& r, const std::string& folder, int fd)
{
    const auto start = benchkit::Clock::now();
    Books b;
    b.open(db);
    const double opened = benchkit::ms_since(start);
    RQuery q;
    q.kind = r.kind;
    q.from = 20260401;
    q.to = 20270331;
    q.page = r.page;
    const auto built_from = benchkit::Clock::now();
    const double cpu_from = benchkit::cpu_ms();
    const double read_from = read_mb();
    const RTable t = run_report(b, q);
    const double read = read_mb() - read_from;
    const double built = benchkit::ms_since(built_from);
    const double cpu = benchkit::cpu_ms() - cpu_from;
    if (!folder.empty()) {
        std::ofstream out(folder + "/" + r.kind + (r.page != 0 ? "-page" + std::to_string(r.page) : "") + ".txt");
        write_table(t, out);
    }
    const Measured m{opened, built, cpu, read, digest(t)};
    return write(fd, &m, sizeof m) == sizeof m ? 0 : 1;
}

struct Run {
    double open = -1, build = -1, cpu = -1, read_mb = -1, peak_mb = 0;
    uint64_t digest = 0;
};

Run run(const std::string& self, const std::string& db, size_t at, const std::string& folder, bool cold)
{
    if (cold) benchkit::drop_books_from_cache(db);
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const std::string which = std::to_string(at);
        execl(self.c_str(), self.c_str(), "--child", db.c_str(), which.c_str(), fd.c_str(), folder.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    Measured m{};
    const bool got = read(fds[0], &m, sizeof m) == sizeof m;
    close(fds[0]);
    int status = 0;
    struct rusage use {};
    wait4(pid, &status, 0, &use);
    Run out;
    if (got) {
        out.open = m.open;
        out.build = m.build;
        out.cpu = m.cpu;
        out.read_mb = m.read_mb;
        out.digest = m.digest;
    }
    out.peak_mb = static_cast<double>(use.ru_maxrss) / 1024.0;
    return out;
}

Run median(std::vector<Run> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.build < b.build; });
    Run mid = runs[runs.size() / 2];
    for (const Run& r : runs) mid.peak_mb = std::max(mid.peak_mb, r.peak_mb);
    return mid;
}

}

int main(int argc, char** argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], kReports[size_t(std::atoi(argv[3]))], argc >= 6 ? argv[5] : "", std::atoi(argv[4]));
    if (argc < 2) {
        std::fprintf(stderr, "usage: slow_reports_bench books.db [only] [folder]\n");
        return 2;
    }
    const std::string db = argv[1];
    const std::string only = argc >= 3 ? argv[2] : "";
    const std::string folder = argc >= 4 ? argv[3] : "";
    if (!folder.empty()) fs::create_directories(folder);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const int runs = std::max(1, std::atoi(std::getenv("BENCH_RUNS") ? std::getenv("BENCH_RUNS") : "1"));
    const bool with_cold = !std::getenv("BENCH_COLD") || std::string(std::getenv("BENCH_COLD")) != "0";

    std::printf("\nthe whole year, each report built in a new process after the company opens (median of %d)\n", runs);
    std::printf("  %s before the runs\n", benchkit::load_text().c_str());
    std::printf("  %-32s %8s %8s %8s %8s %-6s %8s %8s %-6s %8s %-6s %s\n", "report", "open ms", "warm ms", "cpu ms",
                "read MB", "<100", "open ms", "cold ms", "<300", "peak MB", "<200", "digest");
    for (size_t at = 0; at < std::size(kReports); ++at) {
        const Report& r = kReports[at];
        if (!only.empty() && std::string(r.kind) != only && std::string(r.name).find(only) == std::string::npos)
            continue;
        run(self, db, at, "", false); // the file read into the cache
        std::vector<Run> warm, cold;
        for (int i = 0; i < runs; ++i) warm.push_back(run(self, db, at, i == 0 ? folder : "", false));
        if (with_cold)
            for (int i = 0; i < runs; ++i) cold.push_back(run(self, db, at, "", true));
        const Run w = median(warm);
        const Run c = with_cold ? median(cold) : Run{};
        const double peak = std::max(w.peak_mb, c.peak_mb);
        std::printf("  %-32s %8.1f %8.1f %8.1f %8.1f %-6s %8.1f %8.1f %-6s %8.1f %-6s %016llx\n", r.name, w.open, w.build,
                    w.cpu,
                    w.read_mb,
                    w.build >= 0 && w.build < 100 ? "met" : "MISSED", c.open, c.build,
                    !with_cold ? "-" : c.build >= 0 && c.build < 300 ? "met" : "MISSED", peak,
                    peak < 200 ? "met" : "MISSED", static_cast<unsigned long long>(w.digest));
        std::fflush(stdout);
    }
    std::printf("  %s after the runs\n", benchkit::load_text().c_str());
    return 0;
}
