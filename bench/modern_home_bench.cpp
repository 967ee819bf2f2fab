// The Modern dashboard and the document lists at scale, over the busy year of busy_books.h
// (100,000 vouchers by default), each painted first in a new process: the bench runs itself
// again for every measure, and the new process opens the company, builds the screen and
// paints it. Timed from the moment the process is started to the end of its first paint,
// with its largest resident size: Home, the sale and purchase lists of the year, and Home
// again after a sale is saved (from the save to Home painted, and Home's figures checked
// against a Home built from scratch). Beside them, ledger-cli over the same postings.
// Home and the sale list are also painted cold, the company file dropped from the system's
// page cache before each run, on a busy machine: as many busy loops beside them as there
// are processors (BENCH_LOAD=n for n), with the pages of the company file Home reads cold,
// by table. The company is written once and kept under $TAMSO_BENCH_DATA (./bench-data by
// default); every run that saves works on a copy.
// The working day is in the middle of a month with later days booked, as the key bench's
// (BENCH_TODAY=yyyymmdd for another; 20270331 is the books' last day).
// Usage: modern_home_bench [vouchers] [items]; BENCH_SHOT=path keeps each first paint in
// path-home.png, path-sale.png ...
#include "app/app.h"
#include "app/painter.h"
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "bench/modern_screens.h"
#include "bench/screen_bench.h"
#include "core/db.h"
#include "core/page_reads.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "quick/doc_save.h"
#include "quick/documents.h"
#include "tests/kit/company.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/home/home.h"
#include "ui/modern/home/sections.h"
#include "ui/modern/lists/txn_list.h"

#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using benchkit::Clock;

long long steady_us()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

long max_rss_kb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The working day: BENCH_TODAY, or the middle of December with later days booked.
int32_t working_day()
{
    const char* day = std::getenv("BENCH_TODAY");
    return day && *day ? static_cast<int32_t>(std::atoi(day)) : 20261215;
}

// One measure taken in a child: ms from its start, ms of the step after a save (0 when
// none), the largest resident size in MB, and whether the figures checked were equal.
struct Measure {
    double started = 0; // the process up, its fonts registered
    double opened = 0;  // the company open
    double first_paint = 0;
    double after_save = 0;
    double rss_mb = 0;
    bool equal = true;
    long pages = 0; // pages of the company file read from the system
};

// The child: opens the company in `data` at `db`, paints `what` ("home", "sale", "purchase",
// "save")
// and writes its figures to standard output.
int child(const std::string& what, const std::string& data, const std::string& db, long long started)
{
    count_page_reads();
    // The heap set up as the program's own start sets it up.
    plat::prepare_heap(plat::start_heap_bytes);
    plat::register_fonts();
    Measure m;
    m.started = static_cast<double>(steady_us() - started) / 1000.0;
    App app;
    app.set_program_dir(data);
    app.settings.sounds = false;
    app.settings.classic = false;
    app.ui = std::make_unique<ModernScreens>();
    plat::Canvas canvas(1366, 690);
    auto paint = [&] {
        Painter p(canvas, 1.0);
        app.top()->paint(p, Rect{0, 0, 1366, 690});
    };
    app.open_company(db);
    m.opened = static_cast<double>(steady_us() - started) / 1000.0;
    app.books.today = working_day();
    app.from = 20260401;
    app.to = 20270331;
    app.pop_all();
    const char* section = what == "sale" ? "sale" : what == "purchase" ? "purchase" : "home";
    app.push(mui::open_section(app, section));
    paint();
    m.first_paint = static_cast<double>(steady_us() - started) / 1000.0;
    if (const char* shot = std::getenv("BENCH_SHOT")) canvas.save_png(shot + ("-" + what + ".png"));
    if (what == "save") {
        mui::open_doc_form(app, quick::Kind::Sale, 0);
        paint();
        const auto start = Clock::now();
        quick::Doc sale;
        sale.kind = quick::Kind::Sale;
        sale.party = app.books.ledger_by_name("Customer 7")->id;
        sale.date = app.books.today;
        sale.rows.push_back({.item = app.books.item_by_name("Item 11")->id, .qty = 3, .rate = 250});
        quick::save_doc(app.books, sale);
        app.pop();
        paint();
        m.after_save = benchkit::ms_since(start);
        auto* home = dynamic_cast<mui::Home*>(app.top());
        mui::Home fresh;
        fresh.app = &app;
        fresh.load();
        m.equal = home && home->figures == fresh.figures && home->months == fresh.months &&
                  home->recent.size() == fresh.recent.size() &&
                  std::equal(home->recent.begin(), home->recent.end(), fresh.recent.begin(),
                             [](const quick::Txn& a, const quick::Txn& b) {
                                 return a.voucher == b.voucher && a.amount == b.amount && a.pending == b.pending &&
                                        a.status == b.status && a.party == b.party;
                             });
    } else if (what == "sale" || what == "purchase") {
        auto* list = dynamic_cast<mui::TxnList*>(app.top());
        std::fprintf(stderr, "%s list: %zu rows read of %zu\n", what.c_str(), list ? list->rows.size() : 0,
                     list ? list->total_rows() : 0);
    }
    m.rss_mb = static_cast<double>(max_rss_kb()) / 1024.0;
    const int page_size = static_cast<int>(app.books.db.scalar_int("PRAGMA page_size"));
    const std::vector<int64_t> pages = pages_read(db, page_size);
    app.screens.clear();
    std::printf("%.3f %.3f %.3f %.3f %.1f %d %zu\n", m.started, m.opened, m.first_paint, m.after_save, m.rss_mb,
                m.equal ? 1 : 0, pages.size());
    for (int64_t page : pages) std::printf("%lld\n", static_cast<long long>(page));
    return 0;
}

// Runs the program with the arguments, its standard output into `out`; the exit status.
int run_to(const std::vector<std::string>& args, const std::string& out)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The page numbers of the last child's reads, as it wrote them after its figures.
std::vector<int64_t> pages_of(const std::string& out)
{
    std::ifstream in(out);
    std::string first;
    std::getline(in, first);
    std::vector<int64_t> pages;
    for (long long p = 0; in >> p;) pages.push_back(p);
    return pages;
}

Measure measure(const std::string& self, const std::string& what, const std::string& data, const std::string& db,
                const std::string& out, bool cold = false)
{
    if (cold)
        benchkit::drop_books_from_cache(db);
    const long long started = steady_us();
    Measure m;
    if (run_to({self, "--child", what, data, db, std::to_string(started)}, out) != 0) {
        std::fprintf(stderr, "the %s run failed\n", what.c_str());
        std::exit(1);
    }
    std::ifstream in(out);
    int equal = 0;
    in >> m.started >> m.opened >> m.first_paint >> m.after_save >> m.rss_mb >> equal >> m.pages;
    m.equal = equal != 0;
    return m;
}

using benchkit::Load;

std::string load_text()
{
    double load[3] = {};
    if (getloadavg(load, 3) != 3) return "load unknown";
    char text[64];
    std::snprintf(text, sizeof text, "load %.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// The read pages by the table or index they belong to, the most first.
void pages_by_table(const std::string& db, const std::vector<int64_t>& pages)
{
    Db d;
    if (!d.try_open(db, OpenOptions::foreign_read_only()).empty()) return;
    std::map<int64_t, std::string> owner;
    try {
        Stmt st(d, "SELECT name, pageno FROM dbstat");
        while (st.step()) owner[st.column_int(1) - 1] = st.column_text(0);
    } catch (const std::exception&) {
        return; // SQLite without its page statistics
    }
    std::map<std::string, int> count;
    for (int64_t p : pages) ++count[owner.contains(p) ? owner[p] : "(other)"];
    std::vector<std::pair<int, std::string>> most;
    for (const auto& [name, n] : count) most.emplace_back(n, name);
    std::sort(most.rbegin(), most.rend());
    std::string text;
    for (const auto& [n, name] : most)
        if (n >= 5) text += " " + name + " " + std::to_string(n) + ",";
    if (!text.empty()) text.pop_back();
    std::printf("  %-42s%s\n", "  of them:", text.c_str());
}

// The kept company's folder, written when missing: the data folder with the company and
// the postings for ledger-cli beside it.
std::string kept_company(int vouchers, int items, std::string* db)
{
    return benchkit::kept_busy_company(vouchers, items, db, "modern");
}

double median_of(std::vector<Measure> runs, double Measure::*field)
{
    std::sort(runs.begin(), runs.end(), [field](const Measure& a, const Measure& b) { return a.*field < b.*field; });
    return runs[runs.size() / 2].*field;
}

// A figure beside its target, with the largest resident size of the runs; for a first
// paint, also what the process took to start and to open the company.
void line(const char* what, const std::vector<Measure>& runs, double Measure::*field, double target)
{
    const double t = median_of(runs, field);
    double rss = 0;
    for (const Measure& m : runs) rss = std::max(rss, m.rss_mb);
    std::printf("  %-42s %8.1f ms  target < %.0f ms %-6s  resident %6.1f MB %s\n", what, t, target,
                t < target ? "met" : "MISSED", rss, rss < 200 ? "met" : "MISSED");
    if (field == &Measure::first_paint) {
        const double up = median_of(runs, &Measure::started), open = median_of(runs, &Measure::opened);
        std::printf("  %-42s %8.1f ms process and fonts, %.1f ms company opened, %.1f ms the screen\n", "", up,
                    open - up, t - open);
    }
}
}

int main(int argc, char** argv)
{
    if (argc >= 6 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], argv[3], argv[4], std::atoll(argv[5]));

    const int voucher_count = benchkit::arg_or(argc, argv, 1, 100000);
    const int item_count = benchkit::arg_or(argc, argv, 2, 2000);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string db;
    const std::string dir = kept_company(voucher_count, item_count, &db);
    const std::string data = dir + "/data";
    const std::string out = dir + "/child.out";
    const double target = voucher_count <= 100000 ? 100 : 300;

    // A first opening keeps what the program keeps on the first read of a company.
    measure(self, "home", data, db, out);
    measure(self, "sale", data, db, out);
    measure(self, "purchase", data, db, out);

    constexpr int kRuns = 5;
    std::vector<Measure> home, sale, purchase, save;
    for (int run = 0; run < kRuns; ++run) {
        home.push_back(measure(self, "home", data, db, out));
        sale.push_back(measure(self, "sale", data, db, out));
        purchase.push_back(measure(self, "purchase", data, db, out));
        // A sale saved changes the books: it is saved into a copy.
        const std::string copy_dir = dir + "/copy";
        fs::remove_all(copy_dir);
        fs::copy(data, copy_dir, fs::copy_options::recursive);
        save.push_back(measure(self, "save", copy_dir, copy_dir + db.substr(data.size()), out));
        fs::remove_all(copy_dir);
    }
    bool equal = true;
    for (const Measure& m : save) equal = equal && m.equal;

    std::printf("\n%d vouchers, first paint in a new process (median of %d; today %d)\n", voucher_count, kRuns,
                working_day());
    line("Home", home, &Measure::first_paint, target);
    line("a year of Sale Invoices", sale, &Measure::first_paint, target);
    line("a year of Purchases", purchase, &Measure::first_paint, target);
    line("Home painted again after a sale is saved (Ctrl+S)", save, &Measure::after_save,
         voucher_count <= 100000 ? target : 100);
    std::printf("  Home after the save equals a Home read afresh: %s\n", equal ? "yes" : "NO");

    // Cold, on a busy machine: the company file out of the page cache before each run.
    const int loops = std::max(0, std::atoi(std::getenv("BENCH_LOAD") ? std::getenv("BENCH_LOAD") : "-1"));
    const int busy = std::getenv("BENCH_LOAD") ? loops : static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    std::vector<Measure> cold_home, cold_sale;
    std::vector<int64_t> home_pages, sale_pages;
    const std::string load_before = load_text();
    {
        const Load load(busy);
        for (int run = 0; run < kRuns; ++run) {
            cold_home.push_back(measure(self, "home", data, db, out, true));
            if (run == 0) home_pages = pages_of(out);
            cold_sale.push_back(measure(self, "sale", data, db, out, true));
            if (run == 0) sale_pages = pages_of(out);
        }
    }
    std::printf("\n%d vouchers, first paint in a new process, the company file not in the page cache, %d busy "
                "loops beside (%s before them; median of %d)\n",
                voucher_count, busy, load_before.c_str(), kRuns);
    line("Home cold on a busy machine", cold_home, &Measure::first_paint, target);
    line("a year of Sale Invoices cold on a busy machine", cold_sale, &Measure::first_paint, target);
    int64_t page_size = 4096;
    {
        Db d;
        if (d.try_open(db, OpenOptions::foreign_read_only()).empty()) page_size = d.scalar_int("PRAGMA page_size");
    }
    for (const auto& [what, pages] : {std::pair{"Home", &home_pages}, std::pair{"the sale list", &sale_pages}}) {
        const std::string title = std::string("pages of the company file ") + what + " reads cold";
        std::printf("  %-42s %8zu (%.1f MiB)\n", title.c_str(), pages->size(),
                    static_cast<double>(pages->size()) * static_cast<double>(page_size) / 1048576);
        pages_by_table(db, *pages);
    }

    if (std::system("ledger --version >/dev/null 2>&1") == 0) {
        const std::string journal = dir + "/postings.ledger";
        auto peer = [&](const char* what, const std::vector<std::string>& args) {
            const benchkit::Timing t = benchkit::best_of(3, [&] { benchkit::run_quietly(args); });
            std::printf("  ledger-cli %-33s %8.1f ms (best of 3)\n", what, t.wall);
        };
        peer("bal (the balances Home shows)", {"ledger", "-f", journal, "bal", "Assets", "Liabilities"});
        peer("reg Income:Sales --tail 15", {"ledger", "-f", journal, "reg", "Income:Sales", "--tail", "15"});
    } else {
        std::printf("  ledger-cli is not installed: no peer figures\n");
    }
    return 0;
}
