// The first keys of a working day timed key by key in the real program at the biggest
// sizes (1,000,000 and 2,000,000 vouchers of the busy year of busy_books.h), warm, cold and
// cold on a busy machine: each run a new process (headless, in a folder of its own, its
// clock on a working day in the middle of a month with later days booked) driven by a key
// script and timed by program_keys.h, from the key to its result painted, with the window's
// longest tick meanwhile and the program's peak resident size, each beside its target (a
// key 100 ms warm and 300 ms cold, a tick 500 ms, 200 MB). Warm: the company file in the
// system's page cache; cold: dropped from it (posix_fadvise) just before the key; busy:
// cold, with a spinning loop on every processor from before the program starts until its
// run ends. Beside each line, ledger-cli (the peer) on the same postings where it has a
// like command, timed in the same run.
// Timed: Modern Home (Enter on the company list); the Modern card Receivables (ageing);
// a Modern sale's Ctrl+S to Home painted; a Classic sale of one stock item key by key: V on
// the Gateway opening the voucher screen, F8, the first Enter on the sales ledger and each
// key after it to Ctrl+A saving it. A key that saves, saves into the bench's copy of the
// company (each run adds its sale, as a user's day does).
// Each company is written once and kept in the data folder (made by long_reports_bench in
// the same form: a company already there is used as it is), with one copy the program has
// read once in each mode, so that nothing is left to work out; every run uses that copy.
// Usage: cold_keys_bench [vouchers] [big vouchers] [lines] [data folder]
//   vouchers, big vouchers: the two sizes (0 leaves that size out);
//   lines: only the lines whose name holds one of these texts apart by "|" (ASCII case
//   ignored; "all" or empty: every line; "prepare": only the companies made and read once);
//   data folder: where the companies are kept ($TMPDIR/tamso-long-reports by default).
// BENCH_RUNS=n takes the median of n runs (3 by default); BENCH_MODES=warm,cold,busy (the
// default) or any of them; BENCH_LOAD=n spins n loops for busy (the processors' count by
// default); BENCH_TODAY="yyyy-mm-dd hh:mm:ss" another working day; BENCH_NO_PEERS=1 leaves
// ledger-cli out; BENCH_PROGRAM=path times another build of the program.
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "bench/program_keys.h"
#include "tests/kit/program.h"
#include "util/text.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kItems = 2000;

std::string today()
{
    const char* day = std::getenv("BENCH_TODAY");
    return day && *day ? day : "2026-12-15 10:00:00";
}

// One line of the table: the keys after the company list up to the timed key, the key and
// the screen that shows its result.
struct Line {
    std::string name;
    bool classic;
    std::string before; // after the company list (Modern, empty: the key is the company list's Enter)
    std::string key;
    std::string top;
    std::string status; // what the status line starts with at the end (empty: anything)
    std::string peer;   // ledger-cli's like command after "-f postings" (empty: none)
};

const char* kOpen = "test{WAIT}{ENTER}{WAIT}{WAIT}";

std::vector<Line> lines()
{
    std::vector<Line> out = {
        {"Modern Home: Enter on the company list", false, "", "{ENTER}", "Home", "", "bal Assets Liabilities"},
        {"Modern card: Receivables (ageing)", false, "^8{WAIT}{WAIT}", "{CLICK Receivables (ageing)}",
         "Bills Receivable", "", "bal Assets:Debtors"},
        {"Modern sale: Ctrl+S to Home painted", false,
         "{F8}{WAIT}Customer 7{ENTER}{ENTER}Item 11{ENTER}3{TAB}250{TAB}{ENTER}{TAB}{WAIT}", "^s", "Home", "",
         "bal Assets Liabilities"},
    };
    // The Classic sale of one stock item, each key in a run of its own with the keys before it:
    // V on the Gateway opening the voucher screen (the next number of its type, from the
    // highest kept in the file and the vouchers after it; the first V after the file is
    // brought up to date reads the type whole once), F8 turning it to a sale, then the sale's keys.
    out.push_back({"Classic sale: V on the Gateway opening vouchers", true, "", "v", "Voucher Creation", "", ""});
    out.push_back({"Classic sale: F8 turning it to a sale", true, "v{WAIT}", "{F8}", "Voucher Creation", "", ""});
    const std::string sale = "v{F8}{WAIT}15-12-26{ENTER}{ENTER}{ENTER}Customer 7{ENTER}{ENTER}Sales{WAIT}";
    const struct {
        const char* what;
        const char* between; // the keys after the previous timed key up to this one
        const char* key;
    } keys[] = {
        {"Enter on the sales ledger", "", "{ENTER}"},
        {"Enter on the stock item", "{WAIT}Item 11{WAIT}", "{ENTER}"},
        {"Enter on the quantity", "{WAIT}3{WAIT}", "{ENTER}"},
        {"Enter on the rate with tax", "{WAIT}", "{ENTER}"},
        {"Enter on the rate", "{WAIT}250{WAIT}", "{ENTER}"},
        {"Enter on the discount", "{WAIT}", "{ENTER}"},
        {"Enter on the amount", "{WAIT}", "{ENTER}"},
        {"Ctrl+A saving it", "{WAIT}", "^a"},
    };
    std::string before = sale;
    std::string prev_key;
    for (const auto& k : keys) {
        before += prev_key + k.between;
        out.push_back({std::string("Classic sale: ") + k.what, true, before, k.key, "Voucher Creation",
                       std::string(k.key) == "^a" ? "Saved Sales" : "", k.what == keys[0].what ? "bal Customer.7" : ""});
        prev_key = k.key;
    }
    return out;
}

bool wanted(const std::string& only, const std::string& name)
{
    if (only.empty() || only == "all") return true;
    for (size_t at = 0; at <= only.size();) {
        const size_t bar = std::min(only.find('|', at), only.size());
        if (bar > at && lower(name).find(only.substr(at, bar - at)) != std::string::npos) return true;
        at = bar + 1;
    }
    return false;
}

using benchkit::Load;

// The company of `vouchers` kept under `root` and the program's folder with its copy,
// which the program has read once in each mode (again whenever the program is another
// build); the program placed in it.
benchkit::Prepared prepare(const std::string& root, int vouchers)
{
    return benchkit::prepare_company(root, vouchers, kItems, "cold-keys", today(), kOpen);
}

using benchkit::peer_ms;
using benchkit::Prepared;

enum class Mode { warm, cold, busy };

const char* mode_name(Mode m) { return m == Mode::warm ? "warm" : m == Mode::cold ? "cold" : "busy"; }

struct Options {
    int runs = 3;
    std::vector<Mode> modes{Mode::warm, Mode::cold, Mode::busy};
    int loops = 0;
    bool peers = true;
};

const char* met(bool ok) { return ok ? "met" : "MISSED"; }

int run_lines(const std::string& root, int vouchers, const std::vector<Line>& ls, const Options& o)
{
    if (ls.empty()) return 0;
    Prepared p = prepare(root, vouchers);
    kit::ProgramFolder& program = p.program;
    program.set_today(today());
    const std::string times = program.folder() + "/../key-times.txt";
    const std::string postings = p.dir + "/postings.ledger";
    const bool peers = o.peers && std::system("ledger --version >/dev/null 2>&1") == 0;

    std::printf("\n%d vouchers (today %.10s): the real program from the key to its result painted, a new process "
                "each run (median of %d); busy: cold with %d spinning loops\n",
                vouchers, today().c_str(), o.runs, o.loops);
    std::printf("  %s before the runs\n", benchkit::load_text().c_str());
    std::printf("  %s\n", peers ? "peer: ledger-cli on the same postings, the command beside it (one run at 1,000,000 "
                                  "and more, else best of 3); \"-\": no like command"
                                : "peer: left out (BENCH_NO_PEERS, or ledger-cli is not installed)");
    std::printf("  %-48s %-4s %10s %-6s %8s %-6s %9s %-6s %8s %-6s  %s\n", "key", "", "result ms", "target", "runs",
                "", "tick ms", "<500", "peak MB", "<200", "peer");
    int missed = 0;
    for (const Line& l : ls) {
        for (Mode mode : o.modes) {
            program.write_settings(std::string("Mode=") + (l.classic ? "Classic" : "Modern") + "\r\n");
            benchkit::KeyRun r;
            r.before = l.classic || !l.before.empty() ? kOpen + l.before : std::string("test{WAIT}");
            r.key = l.key;
            r.top = l.top;
            r.status = l.status;
            r.cold = mode != Mode::warm;
            r.cap_ms = 60000;
            r.cap_mb = 3072;
            std::vector<benchkit::KeyResult> got;
            for (int i = 0; i < o.runs; ++i) {
                std::unique_ptr<Load> load;
                if (mode == Mode::busy) load = std::make_unique<Load>(o.loops);
                got.push_back(benchkit::time_key(program, times, r));
                if (got.back().over_cap) break;
            }
            std::vector<double> each;
            for (const benchkit::KeyResult& g : got) each.push_back(g.ok ? g.result_ms : -1);
            std::sort(got.begin(), got.end(), [](const benchkit::KeyResult& a, const benchkit::KeyResult& b) {
                return a.result_ms < b.result_ms;
            });
            benchkit::KeyResult mid = got[got.size() / 2];
            for (const benchkit::KeyResult& g : got) {
                mid.peak_mb = std::max(mid.peak_mb, g.peak_mb);
                mid.tick_ms = std::max(mid.tick_ms, g.tick_ms);
                if (!g.ok && mid.ok) mid = g;
            }
            const double target = mode == Mode::warm ? 100 : 300;
            std::string peer = "-";
            if (!l.peer.empty() && peers) {
                char text[96];
                const double ms = peer_ms(postings, l.peer, vouchers);
                if (ms < 0) std::snprintf(text, sizeof text, "failed (%s)", l.peer.c_str());
                else std::snprintf(text, sizeof text, "%9.1f ms (%s)", ms, l.peer.c_str());
                peer = text;
            } else if (!l.peer.empty()) {
                peer = "(" + l.peer + ")";
            }
            // Every run's figure, in the order run, so a slow one shows beside the median.
            std::string all;
            for (double ms : each) {
                char t[16];
                std::snprintf(t, sizeof t, "%s%.0f", all.empty() ? "" : "/", ms);
                all += t;
            }
            const bool result_ok = mid.ok && !mid.over_cap && mid.result_ms < target;
            const bool tick_ok = mid.tick_ms >= 0 && mid.tick_ms < 500, peak_ok = mid.peak_mb < 200;
            char result[32], goal[16];
            if (mid.over_cap) std::snprintf(result, sizeof result, "over cap");
            else if (!mid.ok) std::snprintf(result, sizeof result, "failed");
            else std::snprintf(result, sizeof result, "%.1f", mid.result_ms);
            std::snprintf(goal, sizeof goal, "<%.0f", target);
            std::printf("  %-48s %-4s %10s %-4s %-6s %-14s %6.1f %-6s %8.1f %-6s  %s\n", l.name.c_str(),
                        mode_name(mode), result, goal, met(result_ok), all.c_str(), mid.tick_ms, met(tick_ok),
                        mid.peak_mb, met(peak_ok), peer.c_str());
            if (!mid.ok || mid.over_cap)
                std::printf("  %48s      %s, after %.1f s\n", "", mid.why.c_str(), mid.result_ms / 1000);
            missed += !result_ok + !tick_ok + !peak_ok;
            std::fflush(stdout);
        }
    }
    benchkit::print_missed(missed);
    return missed;
}

}

int main(int argc, char** argv)
{
    const int vouchers = argc > 1 ? std::max(0, std::atoi(argv[1])) : 1000000;
    const int big = argc > 2 ? std::max(0, std::atoi(argv[2])) : 2000000;
    const std::string only = argc > 3 ? lower(argv[3]) : "";
    const char* tmp = std::getenv("TMPDIR");
    const std::string root = argc > 4 ? argv[4] : std::string(tmp && *tmp ? tmp : "/tmp") + "/tamso-long-reports";
    fs::create_directories(root);
    Options o;
    o.runs = std::max(1, std::atoi(std::getenv("BENCH_RUNS") ? std::getenv("BENCH_RUNS") : "3"));
    if (const char* m = std::getenv("BENCH_MODES")) {
        const std::string modes = lower(m);
        o.modes.clear();
        if (modes.find("warm") != std::string::npos) o.modes.push_back(Mode::warm);
        if (modes.find("cold") != std::string::npos) o.modes.push_back(Mode::cold);
        if (modes.find("busy") != std::string::npos) o.modes.push_back(Mode::busy);
    }
    o.loops = std::getenv("BENCH_LOAD") ? std::max(0, std::atoi(std::getenv("BENCH_LOAD")))
                                        : static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    o.peers = !std::getenv("BENCH_NO_PEERS");
    // The kit's waits are the bench's own: no scaling for the machine's load.
    setenv("TAMSO_WAIT_FACTOR", "1", 1);

    if (only == "prepare") {
        for (int n : {vouchers, big})
            if (n > 0) prepare(root, n);
        return 0;
    }
    std::vector<Line> chosen;
    for (const Line& l : lines())
        if (wanted(only, l.name)) chosen.push_back(l);
    int missed = 0;
    for (int n : {vouchers, big})
        if (n > 0) missed += run_lines(root, n, chosen, o);
    std::printf("\n%d target%s missed in all\n", missed, missed == 1 ? "" : "s");
    return 0;
}
