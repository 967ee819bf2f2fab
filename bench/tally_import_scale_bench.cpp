// Importing Tally exports of growing size: the benches' busy books of 100,000 and
// 1,000,000 vouchers written by the program's own Export to Tally, then imported (masters,
// then vouchers, counted as the import screen counts them) into a new company, each import
// in a process of its own so that its peak memory is its own. Then the kept figures the
// import left stale are worked out as the program does behind its wait screen after a bulk
// change (parties' nets, Day Book totals, stock), on a connection of its own: that time is
// part of the user's wait and given apart. The books are kept under
// $TAMSO_BENCH_DATA (as the other program benches keep them) and made once.
// Each figure: wall and processor time, peak memory and the bytes written to the disk; and
// for each tenth of the vouchers the same, so that a cost growing with the books shows as
// later tenths costing more than the first.
// Targets: the time grows linearly (the larger import within 10 x the smaller's time,
// scaled to its size); a million vouchers within a few minutes and under 200 MB.
// Usage: tally_import_scale_bench [vouchers] [larger] [items] (100000 1000000 400 by default).
//        tally_import_scale_bench --pages vouchers [tail]: the pages one batch of `tail`
//        vouchers writes into books already holding the rest, by table and index.
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "core/books.h"
#include "core/party_nets.h"
#include "core/stock_months.h"
#include "reports/day_figures.h"
#include "tally/export.h"
#include "tally/import.h"
#include "tests/kit/company.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Bytes this process has had written to the disk so far (the log, the company file, the
// decoded text), from /proc/self/io; 0 where it cannot be read.
long long written_bytes()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "write_bytes:") return value;
    return 0;
}

long peak_rss_mb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

struct Figures {
    double wall = 0, cpu = 0;
    long peak = 0;
    double work_wall = 0, work_cpu = 0; // the working-out after the import
    long work_peak = 0;
    double written = 0, work_written = 0; // MB
    std::string summary;
};

// The kept books are shared with other benches and builds: they are exported from a copy, so
// that opening them with this build's schema leaves them as they were.
std::string copy_of(const std::string& db, const kit::TempDir& dir)
{
    namespace fs = std::filesystem;
    const std::string copy = dir.file("books.db");
    fs::copy_file(db, copy, fs::copy_options::overwrite_existing);
    if (fs::exists(db + "-wal")) fs::copy_file(db + "-wal", copy + "-wal", fs::copy_options::overwrite_existing);
    return copy;
}

// Figures the child printed: "wall cpu peak written work_wall work_cpu work_peak work_written"
// then the summaries.
Figures read_figures(const std::string& out)
{
    Figures f;
    std::sscanf(out.c_str(), "%lf %lf %ld %lf %lf %lf %ld %lf", &f.wall, &f.cpu, &f.peak, &f.written, &f.work_wall,
                &f.work_cpu, &f.work_peak, &f.work_written);
    const size_t nl = out.find('\n');
    if (nl != std::string::npos) f.summary = out.substr(nl + 1);
    return f;
}

// The masters file, then the vouchers file, into a new company.
int import_only(const std::string& masters, const std::string& vouchers)
{
    kit::Company co;
    const long long written_before = written_bytes();
    const auto start = benchkit::Clock::now();
    const double cpu = benchkit::cpu_ms();
    int64_t counted = 0;
    // Each tenth of the vouchers: its wall and processor time and the bytes it wrote, so
    // that a cost growing with the books shows as later tenths costing more.
    struct Slice {
        double wall, cpu;
        long long written;
    };
    std::vector<Slice> slices;
    int64_t next_slice = 0;
    auto slice_start = benchkit::Clock::now();
    double slice_cpu = 0;
    long long slice_written = 0;
    TallyFileRules rules;
    rules.vouchers = [&](int64_t done, int64_t total) {
        counted = done;
        if (done == 0) {
            slice_start = benchkit::Clock::now();
            slice_cpu = benchkit::cpu_ms();
            slice_written = written_bytes();
            next_slice = std::max<int64_t>(1, total / 10);
        } else if (done >= next_slice) {
            const long long w = written_bytes();
            slices.push_back({benchkit::ms_since(slice_start), benchkit::cpu_ms() - slice_cpu, w - slice_written});
            slice_start = benchkit::Clock::now();
            slice_cpu = benchkit::cpu_ms();
            slice_written = w;
            next_slice += std::max<int64_t>(1, total / 10);
        }
        return true;
    };
    const TallyImportResult m = import_tally_file(co.books(), masters, {}, rules);
    const TallyImportResult v = import_tally_file(co.books(), vouchers, {}, rules);
    const double ms = benchkit::ms_since(start);
    const double import_cpu = benchkit::cpu_ms() - cpu;
    const long import_peak = peak_rss_mb();
    const long long import_written = written_bytes();
    // The working-out, as the wait screen's worker does it on its own connection.
    const auto work_start = benchkit::Clock::now();
    const double work_cpu = benchkit::cpu_ms();
    {
        Books own;
        own.open(co.db_path());
        refresh_party_nets(own.db);
        keep_day_figures(own);
        keep_stock_in_parts(own);
        all_stock_figures(own, own.info.books_from, std::max(own.info.books_from, own.today));
        own.db.checkpoint();
    }
    std::printf("%.1f %.1f %ld %.1f %.1f %.1f %ld %.1f\n", ms, import_cpu, import_peak,
                double(import_written - written_before) / 1048576.0, benchkit::ms_since(work_start),
                benchkit::cpu_ms() - work_cpu, peak_rss_mb(), double(written_bytes() - import_written) / 1048576.0);
    std::printf("    masters:  %s\n    vouchers: %s (counted %lld)\n", tally_import_summary(m).c_str(),
                tally_import_summary(v).c_str(), static_cast<long long>(counted));
    if (!v.issues.empty()) std::printf("    first issue: %s\n", v.issues.front().c_str());
    std::printf("    each tenth of the vouchers (s wall / s processor / MB written):");
    for (const Slice& sl : slices)
        std::printf(" %.1f/%.1f/%.0f", sl.wall / 1000, sl.cpu / 1000, double(sl.written) / 1048576.0);
    if (slices.size() >= 4 && slices.front().cpu > 0) {
        // The first tenth against the mean of the last three.
        const size_t n = slices.size();
        const double late_cpu = (slices[n - 1].cpu + slices[n - 2].cpu + slices[n - 3].cpu) / 3;
        const double late_written =
            double(slices[n - 1].written + slices[n - 2].written + slices[n - 3].written) / 3;
        std::printf("\n    the last tenths at %.2f x the first in processor time, %.1f x in bytes written",
                    late_cpu / slices.front().cpu,
                    slices.front().written > 0 ? late_written / double(slices.front().written) : 0.0);
    }
    std::printf("\n");
    return 0;
}

// The vouchers file cut in two: the blocks before the last `tail` into `first`, those into
// `last`, each with the file's own head and foot. The program's exports write each block on
// lines of its own, beginning "<TALLYMESSAGE".
void cut_vouchers(const std::string& path, int tail, const std::string& first, const std::string& last)
{
    int64_t blocks = 0;
    std::string line;
    {
        std::ifstream in(path);
        while (std::getline(in, line)) blocks += line.rfind("<TALLYMESSAGE", 0) == 0;
    }
    std::ifstream in(path);
    std::ofstream a(first), b(last);
    int64_t block = 0;
    bool body = false;
    while (std::getline(in, line)) {
        if (line.rfind("<TALLYMESSAGE", 0) == 0) {
            ++block;
            body = true;
        } else if (line.rfind("</REQUESTDATA>", 0) == 0) {
            body = false;
        }
        if (!body || block <= blocks - tail) a << line << "\n";
        if (!body || block > blocks - tail) b << line << "\n";
    }
}

// The pages of the books the log holds since its start (the frames up to its last commit),
// each page once.
std::vector<uint32_t> logged_pages(const std::string& wal)
{
    std::ifstream in(wal, std::ios::binary);
    unsigned char head[32];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return {};
    auto be = [](const unsigned char* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    };
    const uint32_t page_size = be(head + 8);
    std::vector<uint32_t> pages, committed;
    std::vector<char> page(page_size);
    unsigned char frame[24];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame) && in.read(page.data(), page_size)) {
        if (be(frame + 8) != be(head + 16) || be(frame + 12) != be(head + 20)) break; // an older log's
        pages.push_back(be(frame));
        if (be(frame + 4) != 0) committed = pages;
    }
    std::sort(committed.begin(), committed.end());
    committed.erase(std::unique(committed.begin(), committed.end()), committed.end());
    return committed;
}

// "--pages vouchers [tail]": which tables and indexes one batch writes, and how much of each.
// The kept busy books of that many vouchers are exported; all but the last `tail` (3,000 by
// default, about one batch) are imported, then the rest on a fresh log; the pages that log
// holds are counted by the table or index they belong to (SQLite's dbstat).
int pages_probe(int vouchers, int tail)
{
    std::string db;
    benchkit::kept_busy_company(vouchers, 400, &db);
    const kit::TempDir dir;
    {
        const kit::TempDir books;
        Books b;
        b.open(copy_of(db, books));
        write_tally_files(b, "Busy Traders", dir.path());
    }
    cut_vouchers(dir.file("Busy_Traders-Vouchers.xml"), tail, dir.file("first.xml"), dir.file("last.xml"));
    kit::Company co;
    import_tally_file(co.books(), dir.file("Busy_Traders-Masters.xml"), {}, {});
    import_tally_file(co.books(), dir.file("first.xml"), {}, {});
    co.books().db.checkpoint();
    const auto start = benchkit::Clock::now();
    const TallyImportResult last = import_tally_file(co.books(), dir.file("last.xml"), {}, {});
    const double ms = benchkit::ms_since(start);
    const std::vector<uint32_t> written = logged_pages(co.db_path() + "-wal");
    std::map<int64_t, std::string> owner;
    std::map<std::string, std::pair<int64_t, int64_t>> by; // name: pages written, pages in all
    {
        Stmt st(co.books().db, "SELECT name, pageno FROM dbstat");
        while (st.step()) {
            owner[st.column_int(1)] = st.column_text(0);
            ++by[st.column_text(0)].second;
        }
    }
    for (uint32_t p : written) {
        const auto it = owner.find(p);
        ++by[it == owner.end() ? std::string("(free)") : it->second].first;
    }
    std::vector<std::pair<int64_t, std::string>> order;
    for (const auto& [name, n] : by)
        if (n.first > 0) order.emplace_back(n.first, name);
    std::sort(order.rbegin(), order.rend());
    std::printf("%d vouchers, then %d more (%lld saved in %.0f ms): %zu pages written\n", vouchers - tail, tail,
                static_cast<long long>(last.vouchers), ms, written.size());
    for (size_t i = 0; i < order.size() && i < 10; ++i)
        std::printf("  %-32s %6lld of %7lld pages\n", order[i].second.c_str(), static_cast<long long>(order[i].first),
                    static_cast<long long>(by[order[i].second].second));
    return 0;
}

// The export of the kept busy books of `vouchers`, imported in a child process.
Figures run(int vouchers, int items, const std::string& self)
{
    std::string db;
    benchkit::kept_busy_company(vouchers, items, &db);
    kit::TempDir dir;
    {
        const kit::TempDir books;
        Books b;
        b.open(copy_of(db, books));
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
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--pages")
        return pages_probe(std::max(2, std::atoi(argv[2])), argc == 4 ? std::max(1, std::atoi(argv[3])) : 3000);
    // "--export vouchers folder": the export alone, kept for profiling the import by hand.
    if (argc == 4 && std::string(argv[1]) == "--export") {
        std::string db;
        benchkit::kept_busy_company(std::atoi(argv[2]), 400, &db);
        const kit::TempDir books;
        Books b;
        b.open(copy_of(db, books));
        write_tally_files(b, "Busy Traders", argv[3]);
        return 0;
    }
    const int small = benchkit::arg_or(argc, argv, 1, 100000);
    const int large = benchkit::arg_or(argc, argv, 2, 1000000);
    const int items = benchkit::arg_or(argc, argv, 3, 400);
    const std::string self = "/proc/" + std::to_string(getpid()) + "/exe";
    std::printf("Tally import of the program's own exports (%s)\n", benchkit::load_text().c_str());
    const Figures a = run(small, items, self);
    const Figures b = run(large, items, self);
    const double scale = double(large) / double(small);
    for (const auto& [n, f] : {std::pair{small, a}, std::pair{large, b}}) {
        std::printf("\n%d vouchers: import %.1f s wall, %.1f s processor, peak %ld MB, %.0f MB written; "
                    "per voucher %.1f us wall, %.1f us processor, %.1f KB written\n%s",
                    n, f.wall / 1000, f.cpu / 1000, f.peak, f.written, f.wall * 1000 / n, f.cpu * 1000 / n,
                    f.written * 1024 / n, f.summary.c_str());
        std::printf("  then the working-out: %.1f s wall, %.1f s processor, peak %ld MB, %.0f MB written; the whole "
                    "wait %.1f s\n",
                    f.work_wall / 1000, f.work_cpu / 1000, f.work_peak, f.work_written, (f.wall + f.work_wall) / 1000);
    }
    std::printf("  beside %.0f x the smaller: %.1f s wall, %.1f s processor, %.0f MB written; the larger at %.2f x, "
                "%.2f x, %.2f x of it  target within it (linear) %s\n",
                scale, a.wall * scale / 1000, a.cpu * scale / 1000, a.written * scale, b.wall / (a.wall * scale),
                b.cpu / (a.cpu * scale), a.written > 0 ? b.written / (a.written * scale) : 0.0,
                b.cpu <= a.cpu * scale * 1.1 ? "met" : "MISSED");
    std::printf("  peak memory target < 200 MB %s; within a few minutes (< 300 s, the working-out included) %s\n",
                std::max(b.peak, b.work_peak) < 200 ? "met" : "MISSED",
                b.wall + b.work_wall < 300000 ? "met" : "MISSED");
    std::printf("  (%s)\n", benchkit::load_text().c_str());
    return 0;
}
