// A single save on the busiest date of big books, and the reads after it of the kept figures
// a save keeps by difference (the Dashboard's sums, read by the Dashboard report; the Cash
// Flow) and of GSTR-3B's, which a save leaves marked. For each: the dates the saves left
// marked, the read's time after the saves, and the same read with the saves' date marked
// stale (what the read cost when a save only marked its dates), beside the 100 ms target;
// and each save's own time. Works in one transaction rolled back at the end, so the company
// file is left as it was and a read writes nothing back: every timed read works the same.
// Usage: save_kept_bench <books.db> [date yyyymmdd]: the date the saves are made on (the
// date of the most vouchers by default). The kept figures of the stale dates are worked out
// and kept first (written to the file, as the program's readers keep them). BENCH_RUNS=n reads each figure n times (3 by
// default) and gives the median.
#include "bench/bench_kit.h"
#include "core/books.h"
#include "core/voucher_io.h"
#include "gst/gstr3b_kept.h"
#include "reports/dash_sums.h"
#include "reports/run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using benchkit::Clock;
using benchkit::ms_since;

double median_ms(const std::function<void()>& read)
{
    const int runs = std::max(1, std::atoi(std::getenv("BENCH_RUNS") ? std::getenv("BENCH_RUNS") : "3"));
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        read();
        ms.push_back(ms_since(start));
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// A copy of the date's first voucher of the base, saved as a new one; its time.
double save_copy(Books& b, int32_t date, const char* base)
{
    Stmt st(b.db, "SELECT v.id FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.date=? AND t.base=? AND "
                  "COALESCE(v.optional,0)=0 AND COALESCE(v.cancelled,0)=0 ORDER BY v.id LIMIT 1");
    st.bind_int(date).bind_text(base);
    if (!st.step()) return -1;
    Voucher v = load_voucher(b, st.column_int(0));
    v.id = 0;
    v.number = "BENCH-" + std::string(base);
    for (Entry& e : v.entries) {
        e.id = 0;
        for (InvLine& l : e.inv) l.id = 0;
        for (BillAlloc& bill : e.bills) bill.id = 0;
    }
    const auto start = Clock::now();
    save_voucher(b, v);
    return ms_since(start);
}

int64_t marked(Db& db, const char* marks, int32_t date)
{
    return db.scalar_int(std::string("SELECT COUNT(*) FROM ") + marks + " WHERE date IN (0, ?)", date);
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: save_kept_bench <books.db> [date yyyymmdd]\n");
        return 2;
    }
    Books b;
    b.open(argv[1]);
    int32_t date = argc > 2 ? std::atoi(argv[2]) : 0;
    if (date == 0)
        date = int32_t(b.db.scalar_int("SELECT date FROM vouchers WHERE typeof(date)='integer' GROUP BY date "
                                       "ORDER BY COUNT(*) DESC LIMIT 1"));
    const int64_t on_date = b.db.scalar_int("SELECT COUNT(*) FROM vouchers WHERE date=?", date);
    b.today = std::max(b.today, date);
    const int32_t month = date / 100 * 100 + 1, year = b.info.books_from;
    std::printf("%lld vouchers, %lld of them on %d (%s)\n", (long long)b.db.scalar_int("SELECT COUNT(*) FROM vouchers"),
                (long long)on_date, date, benchkit::load_text().c_str());

    {
        // Every stale date worked out and kept first, as the program's readers leave them.
        const auto start = Clock::now();
        (void)dash_sums(b, year, 99991231, true);
        RQuery all;
        all.kind = "cashflow";
        all.from = year;
        all.to = 99991231;
        (void)run_report(b, all);
        (void)gstr3b_figures(b, year, 99991231);
        std::printf("  the kept figures worked out before the saves: %.0f ms\n", ms_since(start));
    }

    Tx tx(b.db); // never committed
    const double sale_ms = save_copy(b, date, "Sales"), receipt_ms = save_copy(b, date, "Receipt");
    std::printf("  a sale saved %7.1f ms, a receipt saved %7.1f ms (target 100 ms)\n", sale_ms, receipt_ms);

    struct Figure {
        const char* name;
        const char* marks;
        std::function<void()> read;
    };
    RQuery cash;
    cash.kind = "cashflow";
    cash.from = year;
    cash.to = date;
    RQuery dash;
    dash.kind = "dashboard";
    dash.from = month;
    dash.to = date;
    const Figure figures[] = {
        {"Dashboard's sums of the month", "dash_marks", [&] { (void)dash_sums(b, month, date, true); }},
        {"Dashboard report of the month", "dash_marks", [&] { (void)run_report(b, dash); }},
        {"Cash Flow of the year", "cash_flow_marks", [&] { (void)run_report(b, cash); }},
        {"GSTR-3B of the month", "gst3b_marks", [&] { (void)gstr3b_figures(b, month, date); }},
    };
    for (const Figure& f : figures) {
        const int64_t left = marked(b.db, f.marks, date);
        const double now = median_ms(f.read);
        const std::string at = std::to_string(date);
        sql_exec(b.db, std::string("INSERT OR IGNORE INTO ") + f.marks + "(date) VALUES(" + at + ")");
        const double stale = median_ms(f.read);
        if (!left) sql_exec(b.db, std::string("DELETE FROM ") + f.marks + " WHERE date=" + at);
        std::printf("  %-32s date left marked: %-3s read %7.1f ms (target 100 ms) %-6s  with the date marked %7.1f ms\n",
                    f.name, left ? "yes" : "no", now, now < 100 ? "met" : "MISSED", stale);
    }
    return 0;
}
