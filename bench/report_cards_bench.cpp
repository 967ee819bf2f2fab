// Every report a user opens by name and every card of the Modern reports section, timed in
// the real program on the busy year of busy_books.h (1,000,000 vouchers by default). Each
// report is opened in a new process (headless, in a folder of its own, its clock on the
// books' last day, so the period is the whole year): the Modern cards by a click on the
// card (Party Statement: the click, then Enter on a party typed), the catalogue in the
// Classic mode through the go-to box (Enter on the title typed). The program's own test
// hook notes the ms from the key's tick to the end of the paint that follows it and the
// program's peak resident size so far (VmHWM). Warm: the company file in the system's page
// cache (a first run reads it in); cold: the file dropped from the cache before the run.
// Beside each figure its target: 100 ms warm, 300 ms cold, 200 MB.
// The company is the one modern_home_bench and key_to_paint_bench keep under
// $TAMSO_BENCH_DATA (./bench-data by default); the runs share one copy of it, read once by
// the program first so that nothing is left to work out.
// Usage: report_cards_bench [vouchers] [items]; BENCH_ONLY=text times only the reports whose
// title holds it (ASCII case ignored; several texts apart by "|"); BENCH_RUNS=n takes the median of n runs;
// BENCH_COLD=0 leaves out the cold runs; BENCH_PROGRAM=path times another build (on a copy
// of its own).
#include "app/keyscript.h"
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "reports/catalogue.h"
#include "tests/kit/program.h"
#include "ui/modern/reports/reports.h"
#include "util/text.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kToday = "2027-03-31 10:00:00";

struct Took {
    double ms = -1;
    double resident_mb = 0;
    std::string top; // the screen painted
};

// One report: its title, the keys before the timed key, the timed key and the mode.
struct Opening {
    std::string title;
    std::string before;
    std::string key;
    bool classic = false;
};

// The line of the key times file for the tick holding key `at`.
Took took_at(const std::string& times, size_t at)
{
    std::ifstream in(times);
    std::string line;
    Took t;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        size_t from = 0, to = 0;
        double ms = 0, cpu = 0;
        long kb = 0;
        if (!(fields >> from >> to >> ms >> kb >> cpu)) continue;
        std::string top;
        std::getline(fields, top);
        if (from <= at && at < to) t = {ms, double(kb) / 1024.0, trim(top)};
    }
    return t;
}

std::string company_db(const std::string& data)
{
    for (const auto& e : fs::recursive_directory_iterator(data))
        if (e.path().filename() == "books.db") return e.path().string();
    return {};
}

Took run_once(const kit::ProgramFolder& program, const Opening& o, const std::string& work, bool cold)
{
    program.write_settings(std::string("Mode=") + (o.classic ? "Classic" : "Modern") + "\r\n");
    const std::string times = work + "/key-times.txt";
    fs::remove(times);
    if (cold) {
        const std::string db = company_db(program.data_dir());
        benchkit::drop_books_from_cache(db);
    }
    std::vector<ScriptClick> clicks; // counted: a click is a key of the script too
    const size_t at = parse_key_script(o.before, &clicks).size();
    const kit::ProgramRun run = program.play_with_hooks(o.before + o.key + "{WAIT}{WAIT}^{F11}", 600000);
    if (!run.done) {
        std::fprintf(stderr, "%s: the run did not end (%s)\n", o.title.c_str(), run.progress.c_str());
        return {};
    }
    return took_at(times, at);
}

std::vector<Opening> openings()
{
    const std::string open = "test{WAIT}{ENTER}{WAIT}{WAIT}";
    std::vector<Opening> out;
    for (const mui::Reports::Group& g : mui::Reports::groups())
        for (const mui::Reports::Card& c : g.cards) {
            const std::string card = std::string("{CLICK ") + c.title + "}";
            if (std::string(c.kind) == "party") {
                out.push_back({std::string("Modern card: ") + c.title + " (the party list)", open + "^8{WAIT}{WAIT}", card});
                out.push_back({std::string("Modern card: ") + c.title + " (Customer 7)",
                               open + "^8{WAIT}{WAIT}" + card + "{WAIT}{WAIT}Customer 7{WAIT}{WAIT}", "{ENTER}"});
            } else {
                out.push_back({std::string("Modern card: ") + c.title, open + "^8{WAIT}{WAIT}", card});
            }
        }
    for (const ReportEntry& e : report_catalogue())
        out.push_back({"Classic: " + e.title, open + "%g{WAIT}" + e.title + "{WAIT}{WAIT}", "{ENTER}", true});
    return out;
}

Took median(std::vector<Took> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Took& a, const Took& b) { return a.ms < b.ms; });
    Took mid = runs[runs.size() / 2];
    for (const Took& t : runs) mid.resident_mb = std::max(mid.resident_mb, t.resident_mb);
    return mid;
}

}

int main(int argc, char** argv)
{
    const int voucher_count = benchkit::arg_or(argc, argv, 1, 1000000);
    const int item_count = benchkit::arg_or(argc, argv, 2, 2000);
    const int runs = std::max(1, std::atoi(std::getenv("BENCH_RUNS") ? std::getenv("BENCH_RUNS") : "1"));
    const bool with_cold = !std::getenv("BENCH_COLD") || std::string(std::getenv("BENCH_COLD")) != "0";
    const std::string only = lower(std::getenv("BENCH_ONLY") ? std::getenv("BENCH_ONLY") : "");
    std::string db;
    const std::string dir = benchkit::kept_busy_company(voucher_count, item_count, &db, "modern");
    // Another build works on a copy of its own, so that both may run at once.
    const std::string work = dir + (std::getenv("BENCH_PROGRAM") ? "/cards-other" : "/cards");
    const std::string folder = work + "/program";

    // One copy for every run, read once in each mode so that nothing is left to work out.
    if (!fs::exists(work + "/ready.txt")) {
        std::printf("copying the company into %s and reading it once ...\n", folder.c_str());
        std::fflush(stdout);
        fs::remove_all(work);
        fs::create_directories(folder);
        fs::copy(dir + "/data", folder + "/Data", fs::copy_options::recursive);
        kit::ProgramFolder first(folder);
        first.set_today(kToday);
        for (bool classic : {false, true}) {
            first.write_settings(std::string("Mode=") + (classic ? "Classic" : "Modern") + "\r\n");
            const kit::ProgramRun run = first.play_with_hooks("test{WAIT}{ENTER}{WAIT}{WAIT}{WAIT}^{F11}", 1800000);
            if (!run.done) std::fprintf(stderr, "the first reading did not end (%s)\n", run.progress.c_str());
        }
        std::ofstream(work + "/ready.txt") << "ready\n";
    }
    fs::remove(folder + "/tamso"); // placed again by the folder below
    kit::ProgramFolder program(folder);
    if (const char* other = std::getenv("BENCH_PROGRAM")) {
        fs::remove(folder + "/tamso");
        fs::copy_file(other, folder + "/tamso");
    }
    program.set_today(kToday);
    program.set_env("TAMSO_KEY_TIMES", work + "/key-times.txt");

    std::vector<Opening> all;
    for (const Opening& o : openings()) {
        bool wanted = only.empty();
        for (size_t at = 0; !wanted && at <= only.size();) {
            const size_t bar = std::min(only.find('|', at), only.size());
            wanted = bar > at && lower(o.title).find(only.substr(at, bar - at)) != std::string::npos;
            at = bar + 1;
        }
        if (wanted) all.push_back(o);
    }

    std::printf("\n%d vouchers, the whole year (today %.10s): the real program from the key to the painted screen, "
                "a new process each (median of %d)\n",
                voucher_count, kToday, runs);
    std::printf("  %s before the runs\n", benchkit::load_text().c_str());
    std::printf("  %-62s %10s %-6s %10s %-6s %9s %-6s  %s\n", "report", "warm ms", "<100", "cold ms", "<300", "peak MB",
                "<200", "screen painted");
    int missed = 0;
    for (const Opening& o : all) {
        run_once(program, o, work, false); // the file read into the cache
        std::vector<Took> warm, cold;
        for (int i = 0; i < runs; ++i) warm.push_back(run_once(program, o, work, false));
        if (with_cold)
            for (int i = 0; i < runs; ++i) cold.push_back(run_once(program, o, work, true));
        const Took w = median(warm);
        const Took c = with_cold ? median(cold) : Took{};
        const double peak = std::max(w.resident_mb, c.resident_mb);
        const bool warm_ok = w.ms >= 0 && w.ms < 100, cold_ok = !with_cold || (c.ms >= 0 && c.ms < 300),
                   peak_ok = peak < 200;
        missed += !warm_ok + !cold_ok + !peak_ok;
        std::printf("  %-62s %10.1f %-6s %10.1f %-6s %9.1f %-6s  %s\n", o.title.c_str(), w.ms, warm_ok ? "met" : "MISSED",
                    c.ms, !with_cold ? "-" : cold_ok ? "met" : "MISSED", peak, peak_ok ? "met" : "MISSED",
                    w.top.c_str());
        std::fflush(stdout);
    }
    benchkit::print_missed(missed);
    return 0;
}
