// The keys a user presses all day on a busy company, timed in the real program: each run
// starts the program itself (headless, in a folder of its own, its clock on a working day
// in the middle of a month of the busy year of busy_books.h) on a key script, and the
// program's own test hook notes, for the tick of the script that holds the timed key, the
// ms from that tick's start to the end of the paint that follows it, with the program's own
// peak resident size so far (its VmHWM, not the bench's). The program runs with the
// settings users have, sounds on (headless, SDL's dummy sound device). Timed:
// - Modern Home: Enter on the company list to Home painted, the company's opening included;
// - Classic Journal: Ctrl+A to the next voucher painted, and that voucher's first ledger
//   list (the key into its first ledger field, to the list painted);
// - Modern sale: Ctrl+S to Home painted (100 ms at any size);
// - Classic sale of one stock item: each Enter through the party's item line and Ctrl+A
//   (100 ms a key at any size).
// Each save is the first on a fresh copy of the company, as a user's first save of a session
// is the first since the program opened the file.
// Each figure is the median of five runs, with the median of the window thread's processor
// time over the same stretch (what the work costs on a machine shared with other work),
// beside its target (100 ms at up to 100,000
// vouchers, else 300 ms but for the sale; the ledger list 50 ms; resident size 200 MB). The company is the
// one modern_home_bench keeps under $TAMSO_BENCH_DATA (./bench-data by default); every
// run works on a copy. Beside each figure, what ledger-cli (the peer) takes on the same
// postings for the figures that screen shows, timed in the same run: the Cash balance a
// Journal's save warns on, every account's balance for a ledger list or Home. The load
// average before and after the runs says how busy the machine was.
// Usage: key_to_paint_bench [vouchers] [items]; BENCH_RUNS=n for other than five runs;
// BENCH_TODAY="yyyy-mm-dd hh:mm:ss" for another working day (the vouchers take it);
// BENCH_PROGRAM=path times another build of the program.
#include "app/keyscript.h"
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "tests/kit/program.h"
#include "util/dates.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The working day the program's clock starts on: a month half gone, later days booked
// (BENCH_TODAY="2027-03-31 10:00:00": the books' last day).
std::string today()
{
    const char* day = std::getenv("BENCH_TODAY");
    return day && *day ? day : "2026-12-15 10:00:00";
}

// A piece of a key script: keys, or a key timed from its press to the painted screen.
struct Piece {
    std::string keys;
    const char* timed = nullptr; // what the timed key does
    double target = 0;           // ms
    int peer = -1;               // the peer's command for the same figures (Peers), -1: none
};

// One run of the program: the mode, its script and what the status line holds at the end of a good run.
struct Run {
    bool classic;
    std::vector<Piece> script;
    std::string status;
};

struct Took {
    double ms = -1;
    double resident_mb = 0;
    double cpu_ms = 0; // the window thread's processor time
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
        double ms = 0;
        long kb = 0;
        double cpu = 0;
        if (!(fields >> from >> to >> ms >> kb >> cpu)) continue;
        if (from <= at && at < to) t = {ms, double(kb) / 1024.0, cpu};
    }
    return t;
}

// One run: what each timed key of the script took, in the script's order.
// `kept_data` is the folder of the kept company's folder, the program's Data.
std::vector<Took> run_once(const Run& r, const std::string& kept_data, const std::string& work)
{
    std::string folder = work + "/program";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The books the program opens: a copy of the kept ones (a company reached through a
    // link is opened only for reading).
    fs::copy(kept_data, folder + "/Data", fs::copy_options::recursive);
    // Written out before the program starts: the copy's write-back stays out of the timed keys.
    sync();
    kit::ProgramFolder program(folder);
    if (const char* other = std::getenv("BENCH_PROGRAM")) {
        fs::remove(folder + "/tamso");
        fs::copy_file(other, folder + "/tamso");
    }
    // Sounds as users have them: the first save opens the sound device.
    program.write_settings(std::string("Mode=") + (r.classic ? "Classic" : "Modern") + "\r\n");
    program.set_today(today());
    const std::string times = work + "/key-times.txt";
    fs::remove(times);
    program.set_env("TAMSO_KEY_TIMES", times);
    std::string script;
    std::vector<size_t> at; // the timed keys' places in the script
    for (const Piece& p : r.script) {
        if (p.timed) at.push_back(parse_key_script(script).size());
        script += p.keys;
    }
    const kit::ProgramRun run = program.play_with_hooks(script + "{WAIT}{WAIT}^{F11}", 600000);
    std::string status;
    std::ifstream in(folder + "/test-status.txt");
    std::getline(in, status);
    std::vector<Took> out(at.size());
    if (!run.done || status.find(r.status) == std::string::npos) {
        std::fprintf(stderr, "the run did not end as it should (%s; status \"%s\")\n", run.progress.c_str(),
                     status.c_str());
        return out;
    }
    for (size_t k = 0; k < at.size(); ++k) out[k] = took_at(times, at[k]);
    return out;
}

// The peer's commands, timed on the same postings up to the working day.
enum Peers { kCashBalance, kEveryBalance, kPeerCount };

struct PeerTime {
    double wall = -1; // ms, the best of three; -1: ledger-cli is not installed
    double cpu = -1;
};

PeerTime time_peer(const std::vector<std::string>& args)
{
    PeerTime best;
    for (int i = 0; i < 3; ++i) {
        const auto start = benchkit::Clock::now();
        double cpu = 0;
        if (benchkit::run_quietly(args, &cpu) != 0) return {};
        const double wall = benchkit::ms_since(start);
        if (best.wall < 0 || wall < best.wall) best.wall = wall;
        if (best.cpu < 0 || cpu < best.cpu) best.cpu = cpu;
    }
    return best;
}

// ledger-cli's "-e" date (the first day left out) for the working day.
std::string day_after_today()
{
    const std::string t = today();
    const Date day = add_days(std::atoi(t.substr(0, 4).c_str()) * 10000 + std::atoi(t.substr(5, 2).c_str()) * 100 +
                                  std::atoi(t.substr(8, 2).c_str()),
                              1);
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", day / 10000, day / 100 % 100, day % 100);
    return text;
}

void line(const char* what, std::vector<Took> runs, double target, const PeerTime& peer)
{
    std::sort(runs.begin(), runs.end(), [](const Took& a, const Took& b) { return a.ms < b.ms; });
    const Took mid = runs[runs.size() / 2];
    std::vector<double> cpu;
    for (const Took& t : runs) cpu.push_back(t.cpu_ms);
    std::sort(cpu.begin(), cpu.end());
    double resident = 0;
    for (const Took& t : runs) resident = std::max(resident, t.resident_mb);
    if (mid.ms < 0) {
        std::printf("  %-52s   failed\n", what);
        return;
    }
    char beside[64] = "ledger-cli: none";
    if (peer.wall >= 0) std::snprintf(beside, sizeof beside, "ledger-cli %8.1f ms (cpu %8.1f)", peer.wall, peer.cpu);
    std::printf("  %-52s %8.1f ms (cpu %6.1f)  target < %.0f ms %-6s  program's peak %6.1f MB %-6s  %s\n", what, mid.ms,
                cpu[cpu.size() / 2], target, mid.ms < target ? "met" : "MISSED", resident,
                resident < 200 ? "met" : "MISSED", beside);
}

}

int main(int argc, char** argv)
{
    const int voucher_count = benchkit::arg_or(argc, argv, 1, 100000);
    const int item_count = benchkit::arg_or(argc, argv, 2, 2000);
    const int runs = std::max(1, std::atoi(std::getenv("BENCH_RUNS") ? std::getenv("BENCH_RUNS") : "5"));
    std::string db;
    const std::string dir = benchkit::kept_busy_company(voucher_count, item_count, &db, "modern");
    const std::string data = dir + "/data";
    const std::string work = dir + "/keys";
    fs::create_directories(work);
    const double target = voucher_count <= 100000 ? 100 : 300;

    // The company list finds the company by its name; a voucher of the Classic Journal
    // takes Cash, so its saving reads the Cash balance for the negative cash warning.
    const std::string open = "test{WAIT}";
    const std::string entered = "{ENTER}{WAIT}{WAIT}";
    const std::string journal =
        "v{F7}{WAIT}{ENTER}{ENTER}Expense 1{ENTER}1000{ENTER}{ENTER}Cash{ENTER}{ENTER}{WAIT}";
    const std::string sale = "{F8}{WAIT}Customer 7{ENTER}{ENTER}Item 11{ENTER}3{TAB}250{TAB}{ENTER}{TAB}{WAIT}";
    const std::vector<Run> kinds = {
        {false,
         {{open}, {"{ENTER}", "Modern Home: Enter on the company list to Home painted", target, kEveryBalance}},
         ""},
        {true,
         {{open + entered + journal},
          {"^a", "Classic Journal: Ctrl+A to the next voucher painted", target, kCashBalance},
          {"{WAIT}{WAIT}{ENTER}{WAIT}"},
          {"{ENTER}", "Classic Journal: the next voucher's first ledger list", 50, kEveryBalance}},
         "Saved Journal"},
        {false, {{open + entered + sale}, {"^s", "Modern sale: Ctrl+S to Home painted", 100, kEveryBalance}},
         "saved"},
        {true,
         {{open + entered + "v{F8}{WAIT}15-12-26{ENTER}{ENTER}{ENTER}Customer 7{ENTER}{ENTER}Sales{WAIT}"},
          {"{ENTER}", "Classic sale: Enter on the sales ledger", 100},
          {"{WAIT}Item 11{WAIT}"},
          {"{ENTER}", "Classic sale: Enter on the stock item", 100},
          {"{WAIT}3{WAIT}"},
          {"{ENTER}", "Classic sale: Enter on the quantity", 100},
          {"{WAIT}"},
          {"{ENTER}", "Classic sale: Enter on the rate with tax", 100},
          {"{WAIT}250{WAIT}"},
          {"{ENTER}", "Classic sale: Enter on the rate", 100},
          {"{WAIT}"},
          {"{ENTER}", "Classic sale: Enter on the discount", 100},
          {"{WAIT}"},
          {"{ENTER}", "Classic sale: Enter on the amount", 100},
          {"{WAIT}"},
          {"^a", "Classic sale: Ctrl+A to the next voucher painted", 100}},
         "Saved Sales"},
    };

    // What the program keeps in the company file on its first read of the company is kept
    // in the bench's company too: the first opening of Home and a first run of each.
    run_once(kinds.front(), data, work);
    fs::remove_all(data);
    fs::copy(work + "/program/Data", data, fs::copy_options::recursive);
    for (const Run& r : kinds) run_once(r, data, work);

    const std::string load_before = benchkit::load_text();
    std::vector<std::vector<std::vector<Took>>> took_of(kinds.size()); // per run kind, per timed key, its runs
    for (size_t r = 0; r < kinds.size(); ++r)
        for (int i = 0; i < runs; ++i) {
            const std::vector<Took> one = run_once(kinds[r], data, work);
            took_of[r].resize(one.size());
            for (size_t k = 0; k < one.size(); ++k) took_of[r][k].push_back(one[k]);
        }
    fs::remove_all(work);

    // The peer on the same postings, up to the working day.
    const std::string postings = dir + "/postings.ledger";
    const std::string end = day_after_today();
    PeerTime peers[kPeerCount];
    peers[kCashBalance] = time_peer({"ledger", "-f", postings, "bal", "Assets:Cash", "-e", end});
    peers[kEveryBalance] = time_peer({"ledger", "-f", postings, "bal", "-e", end});
    const std::string load_after = benchkit::load_text();

    std::printf("\n%d vouchers, the real program from the key to the painted screen (median of %d; today %.10s; "
                "sounds on)\n",
                voucher_count, runs, today().c_str());
    std::printf("  %s before the runs, %s after them\n", load_before.c_str(), load_after.c_str());
    if (peers[kCashBalance].wall < 0)
        std::printf("  ledger-cli is not installed (apt-get install ledger): no peer figures\n");
    else
        std::printf("  beside each figure: ledger-cli, best of 3, \"bal Assets:Cash\" (the Journal's save) or \"bal\" "
                    "(every balance), -e %s\n",
                    end.c_str());
    for (size_t r = 0; r < kinds.size(); ++r) {
        size_t k = 0;
        for (const Piece& p : kinds[r].script)
            if (p.timed) {
                const std::vector<Took>& runs_of = took_of[r][k++];
                line(p.timed, runs_of, p.target, p.peer >= 0 ? peers[p.peer] : PeerTime{});
            }
    }
    return 0;
}
