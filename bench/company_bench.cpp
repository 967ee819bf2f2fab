// Creating companies: times `create_books` over a number of new companies, then the
// steps of one creation taken one by one on a scratch file, so a slow step shows. Then
// opening a busy company (its masters, a year of vouchers) in a new process each time, as
// a start of the program does: `Books::open` whole and the masters' load within it.
// Usage: company_bench [count] [vouchers] (20 and 100000 by default).
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "core/books.h"
#include "core/capture.h"
#include "core/company.h"
#include "platform/memory.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using benchkit::Clock;
using benchkit::ms_since;

// Processor time of this process: on a busy machine it moves less than the wall clock.
double cpu_ms() { return static_cast<double>(std::clock()) * 1000 / CLOCKS_PER_SEC; }

// In a process of its own, readied as the program readies itself: opens the company, then
// loads its masters once more, and writes both times (ms) and the count of masters to the
// file named.
int open_in_this_process(const std::string& db, const std::string& out)
{
    plat::prepare_heap(plat::start_heap_bytes);
    Books b;
    const auto t = Clock::now();
    b.open(db);
    const double open = ms_since(t);
    const auto t2 = Clock::now();
    b.load_masters();
    const double again = ms_since(t2);
    const size_t masters = b.groups.size() + b.ledgers.size() + b.vtypes.size() + b.units.size() +
                           b.stock_groups.size() + b.categories.size() + b.godowns.size() + b.items.size() +
                           b.cost_centres.size();
    kit::write_file(out, std::to_string(open) + " " + std::to_string(again) + " " + std::to_string(masters));
    b.db.close();
    return 0;
}

void open_in_new_processes(int vouchers)
{
    std::printf("\nopening a busy company (%d vouchers) in a new process:\n", vouchers);
    std::string db;
    benchkit::kept_busy_company(vouchers, 2000, &db);
    kit::TempDir dir;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string out = dir.file("open.txt");
    std::vector<double> opens, agains;
    size_t masters = 0;
    for (int run = 0; run < 8; ++run) {
        if (benchkit::run_quietly({self, "--open", db, out}) != 0) {
            std::printf("  the open failed\n");
            return;
        }
        double open = 0, again = 0;
        if (std::sscanf(kit::read_file(out).c_str(), "%lf %lf %zu", &open, &again, &masters) != 3) continue;
        if (run == 0) continue;  // the first warms the disk cache
        opens.push_back(open);
        agains.push_back(again);
    }
    std::sort(opens.begin(), opens.end());
    std::sort(agains.begin(), agains.end());
    if (opens.empty()) return;
    const double open = opens[opens.size() / 2];
    std::printf("  Books::open in a new process (median of %zu)   %8.2f ms   target < 20 ms %s\n", opens.size(), open,
                open < 20 ? "met" : "MISSED");
    std::printf("  load_masters of %zu masters again, warm      %8.2f ms\n", masters, agains[agains.size() / 2]);
}

}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--open") return open_in_this_process(argv[2], argv[3]);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int vouchers = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    kit::TempDir dir;

    auto start = Clock::now();
    const double cpu_start = cpu_ms();
    for (int i = 0; i < count; ++i) {
        CompanyInfo info = kit::company_info("Bench Traders " + std::to_string(i));
        create_books(dir.path(), info, 0);
    }
    std::printf("create_books: %d companies, %.2f ms each (processor %.2f ms each)\n", count, ms_since(start) / count,
                (cpu_ms() - cpu_start) / count);

    // The same steps one by one.
    Books b;
    auto step = [&, t = Clock::now()](const char* what) mutable {
        std::printf("  %-22s %8.2f ms\n", what, ms_since(t));
        t = Clock::now();
    };
    b.db.open(dir.path() + "/steps.db");
    step("open");
    b.ensure_schema();
    step("ensure_schema");
    b.create_default_masters();
    step("create_default_masters");
    b.build_indexes();
    step("build_indexes");
    b.alter_company(kit::company_info("Steps"));
    step("alter_company");
    b.load_masters();
    step("load_masters");
    {
        Tx tx(b.db);
        b.quiet = true;
        b.ensure_tax_ledgers();
        b.quiet = false;
        tx.commit();
    }
    step("ensure_tax_ledgers");
    b.db.close();
    step("close");

    open_in_new_processes(vouchers);
    return 0;
}
