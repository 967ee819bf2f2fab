// Importing Tally exports of growing size: the benches' busy books of 100,000 and
// 1,000,000 vouchers written by the program's own Export to Tally, then imported (masters,
// then vouchers, counted as the import screen counts them) into a new company, each import
// in a process of its own so that its peak memory is its own. The books are kept under
// $TAMSO_BENCH_DATA (as the other program benches keep them) and made once.
// Targets: the time grows linearly (the larger import within 10 x the smaller's time,
// scaled to its size); a million vouchers within a few minutes and under 200 MB.
// Usage: tally_import_scale_bench [vouchers] [larger] [items] (100000 1000000 400 by default).
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "core/books.h"
#include "tally/export.h"
#include "tally/import.h"
#include "tests/kit/company.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

long peak_rss_mb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

struct Figures {
    double wall = 0, cpu = 0;
    long peak = 0;
    std::string summary;
};

// Figures the child printed: "wall cpu peak" then the summaries.
Figures read_figures(const std::string& out)
{
    Figures f;
    std::sscanf(out.c_str(), "%lf %lf %ld", &f.wall, &f.cpu, &f.peak);
    const size_t nl = out.find('\n');
    if (nl != std::string::npos) f.summary = out.substr(nl + 1);
    return f;
}

// The masters file, then the vouchers file, into a new company.
int import_only(const std::string& masters, const std::string& vouchers)
{
    kit::Company co;
    const auto start = benchkit::Clock::now();
    const double cpu = benchkit::cpu_ms();
    int64_t counted = 0;
    TallyFileRules rules;
    rules.vouchers = [&counted](int64_t done, int64_t) {
        counted = done;
        return true;
    };
    const TallyImportResult m = import_tally_file(co.books(), masters, {}, rules);
    const TallyImportResult v = import_tally_file(co.books(), vouchers, {}, rules);
    const double ms = benchkit::ms_since(start);
    std::printf("%.1f %.1f %ld\n", ms, benchkit::cpu_ms() - cpu, peak_rss_mb());
    std::printf("    masters:  %s\n    vouchers: %s (counted %lld)\n", tally_import_summary(m).c_str(),
                tally_import_summary(v).c_str(), static_cast<long long>(counted));
    if (!v.issues.empty()) std::printf("    first issue: %s\n", v.issues.front().c_str());
    return 0;
}

// The export of the kept busy books of `vouchers`, imported in a child process.
Figures run(int vouchers, int items, const std::string& self)
{
    std::string db;
    benchkit::kept_busy_company(vouchers, items, &db);
    kit::TempDir dir;
    {
        Books b;
        b.open(db);
        const auto start = benchkit::Clock::now();
        write_tally_files(b, "Busy Traders", dir.path());
        std::printf("%d vouchers exported in %.0f ms: masters %.1f MB, vouchers %.1f MB\n", vouchers,
                    benchkit::ms_since(start),
                    double(std::filesystem::file_size(dir.file("Busy_Traders-Masters.xml"))) / 1048576.0,
                    double(std::filesystem::file_size(dir.file("Busy_Traders-Vouchers.xml"))) / 1048576.0);
        std::fflush(stdout);
    }
    std::string out;
    kit::run_tool(self + " --import '" + dir.file("Busy_Traders-Masters.xml") + "' '" +
                      dir.file("Busy_Traders-Vouchers.xml") + "'",
                  &out);
    return read_figures(out);
}

}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--import") return import_only(argv[2], argv[3]);
    const int small = benchkit::arg_or(argc, argv, 1, 100000);
    const int large = benchkit::arg_or(argc, argv, 2, 1000000);
    const int items = benchkit::arg_or(argc, argv, 3, 400);
    const std::string self = "/proc/" + std::to_string(getpid()) + "/exe";
    std::printf("Tally import of the program's own exports (%s)\n", benchkit::load_text().c_str());
    const Figures a = run(small, items, self);
    const Figures b = run(large, items, self);
    const double scale = double(large) / double(small);
    std::printf("\n%d vouchers: %.1f s wall, %.1f s processor, peak %ld MB\n%s", small, a.wall / 1000, a.cpu / 1000,
                a.peak, a.summary.c_str());
    std::printf("%d vouchers: %.1f s wall, %.1f s processor, peak %ld MB\n%s", large, b.wall / 1000, b.cpu / 1000,
                b.peak, b.summary.c_str());
    std::printf("  beside %.0f x the smaller: %.1f s wall, %.1f s processor  target within it (linear) %s\n", scale,
                a.wall * scale / 1000, a.cpu * scale / 1000, b.cpu <= a.cpu * scale * 1.1 ? "met" : "MISSED");
    std::printf("  peak memory target < 200 MB %s; within a few minutes (< 300 s) %s\n",
                b.peak < 200 ? "met" : "MISSED", b.wall < 300000 ? "met" : "MISSED");
    std::printf("  (%s)\n", benchkit::load_text().c_str());
    return 0;
}
