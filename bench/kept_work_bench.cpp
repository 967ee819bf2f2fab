// The kept figures worked out once after a bulk change, over the busy year of busy_books.h
// (1,000,000 vouchers by default): every date and item marked stale, as an import leaves
// them, then each piece the wait screen's worker runs (every party's nets, the Day Book's
// totals, the stock's months and steps) in a new process of its own, and all three in one,
// each with its time and the process's largest resident size beside the 200 MB target.
// Usage: kept_work_bench [vouchers] [items]. The company is kept under $TAMSO_BENCH_DATA
// (./bench-data by default); every run works on a copy.
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "core/books.h"
#include "core/party_nets.h"
#include "core/stock_months.h"
#include "platform/memory.h"
#include "reports/day_figures.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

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
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("  (%s ended badly: %d)\n", piece.c_str(), status);
    return r;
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

    std::printf("\n%d vouchers, every date and item marked stale, each in a new process\n", vouchers);
    for (const char* piece : {"nets", "days", "stock", "all"}) {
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
        std::printf("  %-6s %9.0f ms  peak %6.1f MB (target 200 MB)%s\n", piece, r.ms, r.peak_mb,
                    r.peak_mb > 200 ? "  MISSED" : "");
        fs::remove_all(copy);
    }
    return 0;
}
