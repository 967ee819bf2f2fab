// Report screens at scale, each first paint in a new process: the bench starts itself again
// for every measure, and the new process opens the company as the program does, then times
// the key that opens the report to its first painted frame (the screen made, its report
// built, one frame painted), with its resident memory then. The reports: Balance Sheet,
// Profit & Loss, Stock Summary, the year's Ledger Vouchers of Cash, the year's Day Book,
// the Sales Register opened by Go To and the Trial Balance, over the busy year of
// busy_books.h (100,000 vouchers, 2,000 stock items by default). Cold is the first paint of
// a new process (the system's file cache stays warm, as on a second start); warm is the same
// report opened again in that process; changed is the report after one more sale. Beside
// each, ledger-cli (and hledger, when installed) on the same postings, where it has a like
// report.
// Usage: report_screen_bench [vouchers] [items]
// The new process paints the screen it opens on before the key, as the program has when a
// user presses it. Resident memory is the largest of the later processes after the paint.
// BENCH_KEEP=file keeps a copy of the company (and its postings for ledger-cli in
// file.ledger); BENCH_OPEN=file times such a copy again without writing the books (the
// counts given are then only for the targets); BENCH_NO_PEERS=1 leaves the peers out.
#include "app/app.h"
#include "app/painter.h"
#include "bench/bench_kit.h"
#include "bench/screen_bench.h"
#include "bench/busy_books.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "reports/report.h"
#include "tests/kit/company.h"
#include "ui/classic/classic_screens.h"
#include "ui/classic/reports/report_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using benchkit::Clock;
using benchkit::ms_since;

constexpr int32_t kFrom = 20260401;
constexpr int32_t kTo = 20270331;

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
long status_mb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size())) / 1024;
    return -1;
}

// One more sale with a stock line, as a save writes it, so whatever the books keep goes stale.
void add_sale(Books& b, int n)
{
    Tx tx(b.db);
    const int64_t item = b.items[size_t(n * 7919) % b.items.size()].id;
    const int64_t party = b.ledger_by_name("Customer 1")->id, sales = b.ledger_by_name("Sales")->id;
    Stmt(b.db, "INSERT INTO vouchers(vtype,number,date,party,posting) VALUES(?,?,?,?,1)")
        .bind_int(b.vtype_by_name("Sales")->id)
        .bind_text("extra " + std::to_string(n))
        .bind_int(20261015)
        .bind_int(party)
        .run();
    const int64_t v = b.db.last_insert_id();
    Stmt(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,1,?,50000),(?,2,?,-50000)")
        .bind_int(v).bind_int(party).bind_int(v).bind_int(sales).run();
    Stmt(b.db, "INSERT INTO inv(voucher,entry,seq,item,godown,batch,qty,rate,amount,tracking_no) "
               "VALUES(?,NULL,1,?,?,'',1,500,50000,'')")
        .bind_int(v).bind_int(item).bind_int(b.godowns.front().id).run();
    tx.commit();
}

struct Report {
    const char* name;
    const char* kind; // "goto-sales": the Sales Register as Go To opens it
    const char* ledger_args; // the like ledger-cli command after "-f file"; empty: none
};

const Report kReports[] = {
    {"Balance Sheet", "bs", "bal Assets Liabilities Equity"},
    {"Profit & Loss", "pl", "bal Income Expenses"},
    {"Stock Summary", "stock", ""},
    {"Ledger Vouchers (Cash, the year)", "ledger", "reg Assets:Cash"},
    {"Day Book (the year)", "daybook", "reg"},
    {"Sales Register (by Go To: the last month)", "goto-sales", "reg Income:Sales -b 2027/03/01 -e 2027/04/01"},
    {"Trial Balance", "tb", "bal"},
};

// The child: opens the company in this new process, then times the report's key to its
// first paint, again warm, and once more after a new sale. Prints one line of figures.
int child_main(const std::string& path, const std::string& program_dir, const std::string& kind)
{
    plat::register_fonts();
    App app;
    app.set_program_dir(program_dir);
    app.settings.sounds = false;
    app.settings.classic = true;
    app.ui = std::make_unique<ClassicOnly>();
    const auto opened = Clock::now();
    app.open_company(path);
    const double open_ms = ms_since(opened);
    app.books.today = kTo;
    app.from = kFrom;
    app.to = kTo;
    plat::Canvas canvas(1366, 690);
    // The program has painted its screen before the key, as a user sees it.
    if (Screen* shown = app.top()) {
        Painter p(canvas, 1.0);
        shown->paint(p, Rect{0, 0, 1366, 690});
    }

    auto paint = [&] {
        const auto t = Clock::now();
        if (kind == "goto-sales") {
            open_register(app, "Sales");
        } else {
            RQuery q;
            q.kind = kind;
            q.from = kFrom;
            q.to = kTo;
            if (kind == "ledger") q.id = app.books.ledger_by_name("Cash")->id;
            app.push(make_report_screen(app, q));
        }
        Painter p(canvas, 1.0);
        app.top()->paint(p, Rect{0, 0, 1366, 690});
        const double ms = ms_since(t);
        app.pop();
        return ms;
    };
    const double cpu_before = benchkit::cpu_ms();
    const double cold = paint();
    const double cold_cpu = benchkit::cpu_ms() - cpu_before;
    const long rss = status_mb("VmRSS"), peak = status_mb("VmHWM");
    const double warm = paint();
    double changed = 0;
    {
        // Undone at the end, so the next process finds the books as they were.
        Tx undo(app.books.db);
        add_sale(app.books, 1);
        changed = paint();
    }
    app.screens.clear();
    std::printf("%.2f %.2f %ld %ld %.2f %.2f %.2f\n", cold, cold_cpu, rss, peak, warm, changed, open_ms);
    return 0;
}

struct Figures {
    double cold = 0, cold_cpu = 0, warm = 0, changed = 0, open = 0;
    long rss = 0, peak = 0;
};

// Starts this program again on one report and reads its figures; false when it failed.
bool measure(const std::string& path, const std::string& program_dir, const char* kind, Figures& f)
{
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return false;
    const std::string cmd = "'" + std::string(self) + "' --first-paint '" + path + "' '" + program_dir + "' " + kind;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return false;
    const int got = std::fscanf(pipe, "%lf %lf %ld %ld %lf %lf %lf", &f.cold, &f.cold_cpu, &f.rss, &f.peak, &f.warm,
                                &f.changed, &f.open);
    const int rc = pclose(pipe);
    return got == 7 && rc == 0;
}

double median_of(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

const char* met(bool ok) { return ok ? "met" : "MISSED"; }

// The best of `runs` runs of a peer tool on the postings, in ms; negative when it failed.
double peer_ms(const std::string& tool, const std::string& journal, const std::string& args, int runs)
{
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        const auto t = Clock::now();
        const std::string cmd = tool + " -f '" + journal + "' " + args + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return -1;
        const double ms = ms_since(t);
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

bool have(const char* tool) { return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0; }

}

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--first-paint") return child_main(argv[2], argv[3], argv[4]);

    const int voucher_count = benchkit::arg_or(argc, argv, 1, 100000);
    const int item_count = benchkit::arg_or(argc, argv, 2, 2000);
    const double target = voucher_count >= 1000000 ? 300 : 100;
    constexpr long kMemoryTarget = 200;

    kit::Company co;
    std::string journal;
    if (const char* open = std::getenv("BENCH_OPEN")) {
        // The books of an earlier run kept with BENCH_KEEP, read again without writing them.
        co.close();
        std::system(("cp '" + std::string(open) + "' '" + co.db_path() + "'; rm -f '" + co.db_path() + "-wal'").c_str());
        if (std::ifstream(std::string(open) + ".ledger")) journal = std::string(open) + ".ledger";
        std::printf("books: %s\n", open);
    } else {
        const auto made = Clock::now();
        std::vector<benchkit::BusyVoucher> postings;
        const benchkit::BusyBooks busy = benchkit::make_busy_books(co, voucher_count, item_count, &postings);
        std::printf("books: %d vouchers, %lld stock lines, %d items, written in %.1f s\n", voucher_count,
                    static_cast<long long>(busy.inv_lines), item_count, ms_since(made) / 1000);
        journal = co.data() + "/postings.ledger";
        benchkit::write_ledger_journal(co.books(), busy, postings, journal);
        co.books().db.checkpoint();
        co.close();
        if (const char* keep = std::getenv("BENCH_KEEP")) {
            std::system(("cp '" + co.db_path() + "' '" + std::string(keep) + "'").c_str());
            std::system(("cp '" + journal + "' '" + std::string(keep) + ".ledger'").c_str());
        }
    }
    const std::string path = co.db_path();
    const std::string program_dir = co.data();
    const bool peers = !journal.empty() && !std::getenv("BENCH_NO_PEERS");
    const bool ledger = peers && have("ledger");
    const bool hledger = peers && have("hledger");
    const int peer_runs = voucher_count >= 1000000 ? 1 : 3; // ledger-cli takes a minute a run there

    std::printf("\nfirst paint after the key, each in a new process, %d vouchers: cold is the median of 4 new "
                "processes after the first; warm the same report again, changed after one more sale (medians)\n",
                voucher_count);
    std::printf("targets: %.0f ms, %ld MB resident\n", target, kMemoryTarget);
    auto why = [&](bool installed) {
        if (journal.empty()) return "no postings kept with these books";
        return !peers ? "left out (BENCH_NO_PEERS)" : installed ? "" : "not installed";
    };
    if (!ledger) std::printf("ledger-cli: %s\n", why(have("ledger")));
    if (!hledger) std::printf("hledger: %s\n", why(have("hledger")));
    std::vector<double> opens;
    bool failed = false;
    for (const Report& r : kReports) {
        std::vector<double> cold, cpu, warm, changed;
        long peak = 0, rss = 0;
        double first = 0;
        for (int run = 0; run < 5; ++run) {
            Figures f;
            if (!measure(path, program_dir, r.kind, f)) {
                std::printf("%-44s the new process failed\n", r.name);
                failed = true;
                break;
            }
            opens.push_back(f.open);
            if (run == 0) {
                first = f.cold;
                continue;
            }
            peak = std::max(peak, f.peak);
            rss = std::max(rss, f.rss);
            cold.push_back(f.cold);
            cpu.push_back(f.cold_cpu);
            warm.push_back(f.warm);
            changed.push_back(f.changed);
        }
        if (cold.empty()) continue;
        const double c = median_of(cold);
        std::printf("%-44s cold %7.1f ms (cpu %6.1f, first %7.1f)  target %.0f %-6s  resident %4ld MB (peak %4ld) %-6s"
                    "  warm %6.1f  changed %6.1f",
                    r.name, c, median_of(cpu), first, target, met(c <= target), rss, peak, met(peak < kMemoryTarget),
                    median_of(warm), median_of(changed));
        if (*r.ledger_args && ledger) {
            const double l = peer_ms("ledger", journal, r.ledger_args, peer_runs);
            if (l >= 0) std::printf("  ledger %7.1f ms", l);
            else std::printf("  ledger failed");
        }
        if (*r.ledger_args && hledger) {
            const double h = peer_ms("hledger", journal, r.ledger_args, peer_runs);
            if (h >= 0) std::printf("  hledger %7.1f ms", h);
            else std::printf("  hledger failed");
        }
        std::printf("\n");
    }
    std::printf("\nopening the company in a new process (App::open_company, median of %zu): %.1f ms  target 20 %s\n",
                opens.size(), median_of(opens), met(median_of(opens) <= 20));
    return failed ? 1 : 0;
}
