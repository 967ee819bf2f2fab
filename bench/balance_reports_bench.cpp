// The balance reports over a busy year: 100,000 vouchers (sales and purchases with two
// stock lines each, receipts, payments, expenses, contras) among 2,000 stock items and
// about 650 ledgers, written straight into a fresh company's tables. Times the Trial
// Balance, the Balance Sheet and the Profit & Loss A/c through run_report (best of five
// runs, and the first), and the other balance reports for reference; then writes the same
// postings as a ledger-cli journal and times `ledger bal` on it when ledger is installed,
// beside a whole process of ours that starts as the program does, opens the company, builds
// the Trial Balance and exits; and the time of opening the company alone.
// Usage: balance_reports_bench [vouchers] [items] (100000 2000 by default);
//        balance_reports_bench --open-tb books.db (the whole process that is timed).
// TAMSO_BENCH_KEEP=<file> keeps a copy of the company file.
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "core/books.h"
#include "core/stock.h"
#include "platform/memory.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "util/dates.h"
#include "util/money.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

using benchkit::Clock;
using benchkit::ms_since;
using benchkit::cpu_ms;
using benchkit::arg_or;
using benchkit::BusyPosting;
using benchkit::BusyVoucher;
using benchkit::run_quietly;

struct Timing {
    double first = 0; // the first run, on the wall
    double best = 0;  // the best of five, on the wall
    double cpu = 0;   // the best of five, processor time
};

Timing time_report(Books& b, const std::string& kind, int32_t from, int32_t to)
{
    RQuery q;
    q.kind = kind;
    q.from = from;
    q.to = to;
    if (kind == "group") q.id = b.group_by_name("Current Assets")->id;
    Timing t{0, 1e12, 1e12};
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        const double cpu_start = cpu_ms();
        const RTable table = run_report(b, q);
        const double ms = ms_since(start);
        t.cpu = std::min(t.cpu, cpu_ms() - cpu_start);
        if (run == 0) t.first = ms;
        t.best = std::min(t.best, ms);
        if (table.sections.empty()) std::printf("  (%s gave no sections)\n", kind.c_str());
    }
    return t;
}

// Starts as the program does, opens the company, builds the year's Trial Balance and ends,
// as a short run of the program does.
int open_trial_balance(const std::string& path)
{
    plat::prepare_heap(plat::start_heap_bytes);
    Books b;
    b.open(path);
    RQuery q;
    q.kind = "tb";
    q.from = 20260401;
    q.to = 20270331;
    return run_report(b, q).sections.empty() ? 1 : 0;
}

}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--open-tb") return open_trial_balance(argv[2]);
    const int voucher_count = arg_or(argc, argv, 1, 100000);
    const int item_count = arg_or(argc, argv, 2, 2000);
    constexpr int32_t kFrom = 20260401;
    constexpr int32_t kTo = 20270331;

    kit::Company co;
    Books& b = co.books();
    // The busy year, every voucher's postings kept for ledger-cli.
    auto start = Clock::now();
    std::vector<BusyVoucher> journal;
    const benchkit::BusyBooks busy = benchkit::make_busy_books(co, voucher_count, item_count, &journal);
    const int64_t inv_lines = busy.inv_lines;

    std::printf("database: %lld pages of %lld bytes\n", static_cast<long long>(b.db.scalar_int("PRAGMA page_count")),
                static_cast<long long>(b.db.scalar_int("PRAGMA page_size")));
    std::printf("books: %d vouchers, %lld stock lines, %d items, %zu ledgers, written in %.1f s\n", voucher_count,
                static_cast<long long>(inv_lines), item_count, b.ledgers.size(), ms_since(start) / 1000);

    // What the statements are made of.
    start = Clock::now();
    double cpu = cpu_ms();
    const size_t n = all_ledger_totals(b, kFrom, kTo).size();
    std::printf("all_ledger_totals over %zu ledgers:  %8.1f ms (cpu %.1f ms)\n", n, ms_since(start), cpu_ms() - cpu);
    start = Clock::now();
    cpu = cpu_ms();
    const int64_t stock = closing_stock_value(b, kTo);
    std::printf("closing_stock_value of %d items:  %8.1f ms (cpu %.1f ms; value %s)\n", item_count, ms_since(start),
                cpu_ms() - cpu, fmt_amount(stock).c_str());

    // The target is judged on the processor time, which a loaded machine inflates less.
    struct Target {
        const char* kind;
        const char* name;
        double target; // 0: no target
    } targets[] = {
        {"tb", "Trial Balance", 50},     {"bs", "Balance Sheet", 500}, {"pl", "Profit & Loss A/c", 500},
        {"group", "Group Summary", 0},   {"cashbank", "Cash/Bank Summary", 0}, {"cashflow", "Cash Flow", 0},
        {"ratio", "Ratio Analysis", 0},
    };
    auto print = [](const char* name, const Timing& tm, double target) {
        char verdict[32] = "-";
        if (target > 0) std::snprintf(verdict, sizeof verdict, "%.0f %s", target, tm.cpu <= target ? "met" : "MISSED");
        std::printf("%-22s %9.1f %9.1f %9.1f %12s\n", name, tm.first, tm.best, tm.cpu, verdict);
    };
    // Every report of the year, then the statements of a later quarter, which also value
    // the stock of the day before it; the Trial Balance's timing is returned.
    auto table = [&](const char* heading) {
        std::printf("\n%s\n%-22s %9s %9s %9s %12s\n", heading, "report (year)", "first ms", "best ms", "cpu ms",
                    "target ms");
        Timing tb{};
        for (const Target& t : targets) {
            const Timing tm = time_report(b, t.kind, kFrom, kTo);
            if (std::string(t.kind) == "tb") tb = tm;
            print(t.name, tm, t.target);
        }
        print("Balance Sheet (Q3)", time_report(b, "bs", 20261001, 20261231), 500);
        print("Profit & Loss (Q3)", time_report(b, "pl", 20261001, 20261231), 500);
        return tb;
    };
    const Timing tb = table("With the connection as the program opens it (SQLite's default 2 MB page cache):");
    // The stock valuation reads every item's lines apart, touching the vouchers all over
    // the file: with a page cache that holds the books it no longer reads them again.
    sql_exec(b.db, "PRAGMA cache_size=-65536");
    const Timing tb_cached = table("With a 64 MB page cache (PRAGMA cache_size=-65536):");

    // The same postings for ledger-cli.
    const std::string path = co.data() + "/postings.ledger";
    benchkit::write_ledger_journal(b, busy, journal, path);
    if (run_quietly({"ledger", "--version"}) != 0) {
        std::printf("\nledger bal: ledger-cli is not installed; no comparison\n");
        return 0;
    }
    double ledger_best = 1e12, ledger_cpu = 1e12;
    for (int run = 0; run < 3; ++run) {
        const auto t = Clock::now();
        double child = 0;
        if (run_quietly({"ledger", "-f", path, "bal"}, &child) != 0) {
            std::printf("\nledger bal failed on %s\n", path.c_str());
            return 1;
        }
        ledger_best = std::min(ledger_best, ms_since(t));
        ledger_cpu = std::min(ledger_cpu, child);
    }
    std::printf("\nledger bal (ledger-cli, same postings): %.1f ms, cpu %.1f ms (best of 3)\n", ledger_best, ledger_cpu);
    std::printf("Trial Balance / ledger bal:             %.3f on the wall, %.3f in processor time "
                "(64 MB cache: %.3f, %.3f)\n",
                tb.best / ledger_best, tb.cpu / ledger_cpu, tb_cached.best / ledger_best, tb_cached.cpu / ledger_cpu);

    // A whole process of ours: start, open the company, the Trial Balance, exit.
    b.db.checkpoint();
    if (const char* keep = std::getenv("TAMSO_BENCH_KEEP")) {
        // Keeps the company file for profiling the whole process by hand.
        std::ifstream in(co.db_path(), std::ios::binary);
        std::ofstream out(keep, std::ios::binary);
        out << in.rdbuf();
    }
    // Opening the company alone, in this process (its pages already in memory).
    double open_best = 1e12;
    for (int run = 0; run < 5; ++run) {
        Books other;
        const auto t = Clock::now();
        other.open(co.db_path());
        open_best = std::min(open_best, ms_since(t));
    }
    std::printf("\nopening the company (Books::open, in process): %.1f ms (best of 5)   target < 20 ms %s\n", open_best,
                open_best < 20 ? "met" : "MISSED");
    double ours_best = 1e12, ours_cpu = 1e12;
    for (int run = 0; run < 5; ++run) {
        const auto t = Clock::now();
        double child = 0;
        if (run_quietly({"/proc/self/exe", "--open-tb", co.db_path()}, &child) != 0) {
            std::printf("\nopen + Trial Balance + exit failed on %s\n", co.db_path().c_str());
            return 1;
        }
        ours_best = std::min(ours_best, ms_since(t));
        ours_cpu = std::min(ours_cpu, child);
    }
    std::printf("open + Trial Balance + exit (whole process): %.1f ms, cpu %.1f ms (best of 5)\n", ours_best,
                ours_cpu);
    std::printf("ledger bal / ours: %.1fx on the wall, %.1fx in processor time   target >= 50x (<= %.1f ms) %s\n",
                ledger_best / ours_best, ledger_cpu / ours_cpu, ledger_best / 50,
                ledger_best / ours_best >= 50 ? "met" : "MISSED");
    return 0;
}
