// The Dashboard and Funds Flow over a busy year: 100,000 vouchers (sales and purchases
// with two stock lines each, receipts, payments, expenses, contras) among 2,000 stock items
// and about 650 ledgers, written straight into a fresh company's tables. Times each report
// through run_report (the first run and the best of three, on the wall and in processor
// time), with the other period reports beside them for reference. The target, a second
// of processor time for a year's report, is ours: a report should open without a wait.
// Funds Flow values all stock once per month end (thirteen dates for a year), so its time
// is mostly closing_stock_value's.
// Usage: other_reports_bench [vouchers] [items] (100000 2000 by default).
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "core/books.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "util/dates.h"
#include "util/money.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using benchkit::Clock;
using benchkit::ms_since;
using benchkit::cpu_ms;
using benchkit::arg_or;
using benchkit::Lcg;

struct Timing {
    double first = 0;
    double best = 1e12;
    double cpu = 1e12;
};

Timing time_report(Books& b, const RQuery& q)
{
    Timing t;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        const double cpu_start = cpu_ms();
        const RTable table = run_report(b, q);
        const double ms = ms_since(start);
        t.cpu = std::min(t.cpu, cpu_ms() - cpu_start);
        if (run == 0) t.first = ms;
        t.best = std::min(t.best, ms);
        if (table.sections.empty()) std::printf("  (%s gave no sections)\n", q.kind.c_str());
    }
    return t;
}

}

int main(int argc, char** argv)
{
    const int voucher_count = arg_or(argc, argv, 1, 100000);
    const int item_count = arg_or(argc, argv, 2, 2000);
    constexpr int32_t kFrom = 20260401;
    constexpr int32_t kTo = 20270331;

    kit::Company co;
    Books& b = co.books();
    const auto start = Clock::now();
    const benchkit::BusyBooks books = benchkit::make_busy_books(co, voucher_count, item_count);
    const int64_t bank = books.bank;
    const int64_t inv_lines = books.inv_lines;
    std::printf("books: %d vouchers, %lld stock lines, %d items, %zu ledgers, written in %.1f s\n", voucher_count,
                static_cast<long long>(inv_lines), item_count, b.ledgers.size(), ms_since(start) / 1000);
    // Targets (processor time): a report the user opens should be on screen within a second.
    struct Target {
        const char* kind;
        const char* name;
        int32_t from, to;
        int64_t id;
        double target; // 0: for reference only
    } targets[] = {
        {"dashboard", "Dashboard (year)", kFrom, kTo, 0, 1000},
        {"fundsflow", "Funds Flow (year)", kFrom, kTo, 0, 1000},
        {"dashboard", "Dashboard (quarter)", 20261001, 20261231, 0, 0},
        {"lmonth", "Ledger Monthly (bank)", kFrom, kTo, bank, 0},
        {"profit", "Item-wise Gross Profit", kFrom, kTo, 0, 0},
        {"stats", "Statistics", kFrom, kTo, 0, 0},
        {"exceptions", "Exception Reports", kFrom, kTo, 0, 0},
        {"cfproj", "Cash Flow Projection", kFrom, kTo, 0, 0},
        {"ccsum", "Cost Centre Summary", kFrom, kTo, 0, 0},
    };
    std::printf("\n%-24s %9s %9s %9s %14s\n", "report", "first ms", "best ms", "cpu ms", "target cpu ms");
    for (const Target& t : targets) {
        RQuery q;
        q.kind = t.kind;
        q.from = t.from;
        q.to = t.to;
        q.id = t.id;
        const Timing tm = time_report(b, q);
        char verdict[32] = "-";
        if (t.target > 0) std::snprintf(verdict, sizeof verdict, "%.0f %s", t.target, tm.cpu <= t.target ? "met" : "MISSED");
        std::printf("%-24s %9.1f %9.1f %9.1f %14s\n", t.name, tm.first, tm.best, tm.cpu, verdict);
    }
    return 0;
}
