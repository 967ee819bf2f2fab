// Exporting to Tally: a busy year of 100,000 vouchers written as the masters and vouchers
// files, with the memory the export adds beside the size of the files it writes (the
// files are streamed, so the memory should stay flat whatever their size).
// Target: under 10 s; memory added well below the vouchers file's size.
// Usage: tally_export_bench [vouchers] [items] (100000 400 by default).
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "core/books.h"
#include "tally/export.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
long status_mb(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1)) / 1024;
    return -1;
}

// Starts the peak (VmHWM) again from the present size.
void reset_peak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

}

int main(int argc, char** argv)
{
    const int vouchers = benchkit::arg_or(argc, argv, 1, 100000);
    const int items = benchkit::arg_or(argc, argv, 2, 400);
    kit::Company co(kit::company_info("Busy Traders"));
    benchkit::make_busy_books(co, vouchers, items);
    co.reopen();

    kit::TempDir dir;
    reset_peak();
    const long before = status_mb("VmRSS"), anon_before = status_mb("RssAnon"), file_before = status_mb("RssFile");
    const auto start = benchkit::Clock::now();
    const double cpu0 = benchkit::cpu_ms();
    write_tally_files(co.books(), "Busy Traders", dir.path());
    const double wall = benchkit::ms_since(start), cpu = benchkit::cpu_ms() - cpu0;
    const long peak = status_mb("VmHWM");
    const auto size_mb = [&](const char* name) {
        return static_cast<double>(std::filesystem::file_size(dir.file(std::string("Busy_Traders") + name))) / 1048576.0;
    };
    std::printf("Tally export of %d vouchers: %.0f ms wall, %.0f ms processor (target under 10000 ms)\n", vouchers,
                wall, cpu);
    std::printf("files: masters %.1f MB, vouchers %.1f MB; memory %ld MB before, peak %ld MB (added %ld MB)\n",
                size_mb("-Masters.xml"), size_mb("-Vouchers.xml"), before, peak, peak - before);
    // The database's own pages (SQLite's mapped file and its page cache, both bounded by
    // the connection's settings) grow with the books read, not with the text written.
    std::printf("of which mapped database file %+ld MB, heap %+ld MB (SQLite's page cache within it)\n",
                status_mb("RssFile") - file_before, status_mb("RssAnon") - anon_before);
    return wall < 10000 ? 0 : 1;
}
