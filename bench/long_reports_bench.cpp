// The keys inside the biggest reports, timed in the real program on the busy year of
// busy_books.h, each run a new process (headless, in a folder of its own, its clock on the
// books' last day so that a report's period is the whole year) driven by a key script and
// timed by program_keys.h: from the key to its result painted (or its file complete), the
// window's longest tick meanwhile and the program's peak resident size, each beside its
// target (a key 100 ms warm and 300 ms cold, a tick 500 ms, 200 MB), and ledger-cli (the
// peer) on the same postings where it has a like command. Warm: the company file in the
// system's page cache; cold: dropped from it just before the key.
// At the long reports' size (1,000,000 vouchers by default): in the Classic Day Book of the
// year End, Ctrl+F on a party, Alt+F5, Ctrl+R on a line (until the total of the lines left is
// painted, the whole book read for it), Alt+E to CSV and to PDF and Alt+P to a PDF file; the
// Modern list of sales' and the Modern Day Book card's search typed (in one tick), and the
// card's export to CSV; the Modern Parties, Items, Purchase Bills, Expenses, Cash & Bank,
// Fixed Assets, Service Jobs, Payment-In, Payment-Out and Sale Return opened; Classic Bills
// Receivable and Bills Payable Alt+E to PDF; the year's Day Book previewed (Alt+P to the
// preview until its first page, then End, PgUp, Home and a page typed in it); selecting all or
// to the end of the Classic Day Book, and the file, print, preview and Alt+D of the selection
// (Alt+D of some 107,000 vouchers answered until they are deleted, and answered then stopped
// with Esc until the books are as they were). An
// export or a print is two lines: Alt+E (or Alt+P) until its form is painted (the whole
// report read for it), and the form's last key until the file is complete. At the big size (2,000,000 by default): Modern Home, the list
// of sales and three report cards. The peak is the program's over its whole run, the
// company's opening included. A line whose warm run reaches the cap is not run cold.
// Each company is written once and kept in the data folder (the postings for ledger-cli
// beside it), with one copy the program has read once in each mode, so that nothing is left
// to work out; every run uses that copy.
// Usage: long_reports_bench [vouchers] [big vouchers] [lines] [data folder]
//   vouchers, big vouchers: the two sizes (0 leaves that part out);
//   lines: only the lines whose name holds one of these texts apart by "|" (ASCII case
//   ignored; "all" or empty: every line; "prepare": only the companies made and read once);
//   data folder: where the companies are kept ($TMPDIR/tamso-long-reports by default).
// BENCH_RUNS=n takes the median of n runs (1 by default); BENCH_COLD=0 leaves out the cold
// runs; BENCH_CAP_S and BENCH_CAP_MB set a run's cap (120 s, 3072 MB); BENCH_NO_PEERS=1
// leaves ledger-cli out; BENCH_PROGRAM=path times another build of the program.
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "bench/program_keys.h"
#include "core/db.h"
#include "tests/kit/program.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kToday = "2027-03-31 10:00:00";
constexpr int kItems = 2000;

// One line of the table: the keys up to the timed key, the key and what shows its result.
struct Line {
    std::string name;
    bool classic;
    std::string before; // after the company list: the keys up to the timed key
    std::string key;
    std::string top;        // the screen that shows the result
    std::string status;     // what the status line starts with then (empty: anything)
    std::string file_under; // the folder the key writes its file into (empty: none)
    std::string peer;       // ledger-cli's like command after "-f postings" (empty: none)
    // The key deletes the vouchers from this date on (0: it changes nothing): the program's
    // copy of the company is put back before and after each run, and a run counts only when
    // those vouchers are gone and no other.
    int32_t deletes_from = 0;
    // The key stops that deletion at once: a run counts only when no voucher is gone.
    bool stops = false;
};

const char* kOpen = "test{WAIT}{ENTER}{WAIT}{WAIT}";

std::vector<Line> long_lines()
{
    const std::string day_book = "K{WAIT}{WAIT}";
    const std::string modern_day_book = "^8{WAIT}{WAIT}{CLICK Day Book}{WAIT}{WAIT}";
    auto bills = [](const char* title) { return std::string("%g{WAIT}") + title + "{WAIT}{WAIT}{ENTER}{WAIT}{WAIT}"; };
    // The export form, opened (the whole report read for it), then filled up to its last
    // field ("Open the file after export"), whose answer accepts it.
    auto export_as = [](const char* format, const char* name) {
        return std::string("%e{WAIT}{WAIT}") + format + "{ENTER}{ENTER}" + name + "{ENTER}{WAIT}";
    };
    const std::string print_to_pdf = "%p{WAIT}{WAIT}{ENTER}pdf{ENTER}{WAIT}";
    const std::string dbk = "Classic Day Book of the year: ";
    return {
        {dbk + "End", true, day_book, "{END}", "Day Book", "", "", "reg --tail 40"},
        {dbk + "Ctrl+F on a party", true, day_book + "^f{WAIT}Customer 7{WAIT}", "{ENTER}", "Day Book", "", "",
         "reg Customer.7"},
        {dbk + "Alt+F5", true, day_book, "%{F5}", "Day Book", "Refreshed", "", "reg --head 40"},
        {dbk + "Ctrl+R on the third line until the total of the lines left", true, day_book + "{DOWN}{DOWN}{WAIT}",
         "^r", "Day Book", "", "", ""},
        {dbk + "Alt+E to its form", true, day_book, "%e", "Export: Day Book", "", "", ""},
        {dbk + "Alt+E form accepted: CSV", true, day_book + export_as("csv", "db"), "n", "Day Book", "Exported: ",
         "Exports", "csv"},
        {dbk + "Alt+E form accepted: PDF", true, day_book + export_as("pdf", "db"), "n", "Day Book", "Exported: ",
         "Exports", ""},
        {dbk + "Alt+P to its form", true, day_book, "%p", "Print: Day Book", "", "", ""},
        {dbk + "Alt+P form accepted: a PDF file", true, day_book + print_to_pdf, "^a", "Day Book", "PDF: ", "Exports",
         ""},
        {"Modern list of sales: \"Customer 7\" typed in the search", false, "^4{WAIT}{WAIT}{CLICK q}{WAIT}",
         "Customer 7", "Sale Invoices", "", "", "reg Customer.7"},
        {"Modern Parties (Ctrl+2)", false, "", "^2", "Parties", "", "", ""},
        {"Modern Items (Ctrl+3)", false, "", "^3", "Items", "", "", ""},
        {"Modern Purchase Bills (Ctrl+5)", false, "", "^5", "Purchase Bills", "", "", ""},
        {"Modern Expenses (Ctrl+6)", false, "", "^6", "Expenses", "", "", ""},
        {"Modern Cash & Bank (Ctrl+7)", false, "", "^7", "Cash & Bank", "", "", ""},
        {"Modern Fixed Assets (Alt+Down from Expenses)", false, "^6{WAIT}{WAIT}", "%{DOWN}", "Fixed Assets", "", "", ""},
        {"Modern Service Jobs (Alt+Up from Cash & Bank)", false, "^7{WAIT}{WAIT}", "%{UP}", "Service Jobs", "", "", ""},
        {"Modern Sale Return (Alt+Down from Payment-In)", false, "^4{WAIT}{WAIT}%{DOWN}{WAIT}{WAIT}", "%{DOWN}",
         "Sale Return / Credit Note", "", "", ""},
        {"Modern Payment-In (Alt+Down from sales)", false, "^4{WAIT}{WAIT}", "%{DOWN}", "Payment-In", "", "", ""},
        {"Modern Payment-Out (Alt+Down from purchases)", false, "^5{WAIT}{WAIT}", "%{DOWN}", "Payment-Out", "", "", ""},
        {"Modern Day Book: \"Customer 7\" typed in the search", false, modern_day_book + "{CLICK q}{WAIT}",
         "Customer 7", "Day Book", "", "", "reg Customer.7"},
        {"Modern Day Book: Alt+E to its form", false, modern_day_book, "%e", "Export: Day Book", "", "", ""},
        {"Modern Day Book: Alt+E form accepted: CSV", false, modern_day_book + export_as("csv", "mdb"), "n",
         "Day Book", "Exported: ", "Exports", "csv"},
        {"Classic Bills Receivable: Alt+E to its form", true, bills("Bills Receivable"), "%e",
         "Export: Bills Receivable", "", "", ""},
        {"Classic Bills Receivable: Alt+E form accepted: PDF", true, bills("Bills Receivable") + export_as("pdf", "br"),
         "n", "Bills Receivable", "Exported: ", "Exports", ""},
        {"Classic Bills Payable: Alt+E to its form", true, bills("Bills Payable"), "%e", "Export: Bills Payable", "",
         "", ""},
        {"Classic Bills Payable: Alt+E form accepted: PDF", true, bills("Bills Payable") + export_as("pdf", "bp"), "n",
         "Bills Payable", "Exported: ", "Exports", ""},
    };
}

// ---- the preview of the year's Day Book ----
// Alt+P to "Preview (on screen)": the form accepted until the first page is painted (the
// book laid out on a worker behind the wait), then in the open preview End to the last
// page, PgUp from there, Home, and a page number typed with Enter, each until its page is
// painted; and Bills Receivable's preview opened, its list read whole and kept.
std::vector<Line> preview_lines()
{
    const std::string form = "K{WAIT}{WAIT}%p{WAIT}{WAIT}{ENTER}prev{ENTER}{WAIT}";
    const std::string open = form + "^a{WAIT}{WAIT}{WAIT}{WAIT}{WAIT}{WAIT}";
    const std::string pv = "Preview of the year's Day Book: ";
    const std::string top = "Preview - Day Book";
    return {
        {"Classic Day Book of the year: Alt+P form accepted: Preview (first page)", true, form, "^a", top, "", "", ""},
        {pv + "End (the last page)", true, open, "{END}", top, "", "", ""},
        {pv + "PgUp from the last page", true, open + "{END}{WAIT}", "{PGUP}", top, "", "", ""},
        {pv + "Home from the last page", true, open + "{END}{WAIT}", "{HOME}", top, "", "", ""},
        {pv + "page 9000 typed, Enter", true, open + "9000{WAIT}", "{ENTER}", top, "", "", ""},
        {"Classic Bills Receivable: Alt+P form accepted: Preview (first page)", true,
         "%g{WAIT}Bills Receivable{WAIT}{WAIT}{ENTER}{WAIT}{WAIT}%p{WAIT}{WAIT}{ENTER}prev{ENTER}{WAIT}", "^a",
         "Preview - Bills Receivable", "", "", ""},
    };
}
// ---- end of the preview's lines ----

// ---- the selection in the year's Day Book ----
// The keys that select in the Classic Day Book of the year, and what they do with the
// selection: select all, select to the end, the file, print and preview of the lines
// selected, Alt+D of a selection until its question is painted, and Alt+D of the last 39
// days (some 107,000 vouchers at 1,000,000) answered until they are deleted and the book
// shows again, or answered and stopped with Esc in the same tick until the book shows again
// with none deleted (the program's copy of the company put back around each run).
std::vector<Line> selection_lines()
{
    const std::string day_book = "K{WAIT}{WAIT}";
    const std::string all = day_book + "^ {WAIT}";
    const std::string dbk = "Classic Day Book of the year: ";
    return {
        {dbk + "Ctrl+Space (select all)", true, day_book, "^ ", "Day Book", "", "", ""},
        {dbk + "Ctrl+End from the third line", true, day_book + "{DOWN}{DOWN}{WAIT}", "^{END}", "Day Book", "", "", ""},
        {dbk + "all selected, Ctrl+E accepted: CSV", true,
         all + "^e{WAIT}{WAIT}csv{ENTER}{ENTER}dbsel{ENTER}{WAIT}", "n", "Day Book", "Exported: ", "Exports", ""},
        {dbk + "all selected, Ctrl+P accepted: a PDF file", true, all + "^p{WAIT}{WAIT}{ENTER}pdf{ENTER}{WAIT}", "^a",
         "Day Book", "PDF: ", "Exports", ""},
        {dbk + "last 4 selected, Alt+D to its question", true, day_book + "{END}{WAIT}{UP}{UP}{UP}^{END}{WAIT}", "%d",
         "Confirm", "", "", ""},
        {dbk + "all selected, Alt+D to its question", true, all, "%d",
         "Confirm", "", "", ""},
        {dbk + "all selected, Ctrl+R until the total of the lines left", true, all, "^r", "Day Book",
         "", "", ""},
        {dbk + "all selected, Ctrl+P accepted: Preview (first page)", true,
         all + "^p{WAIT}{WAIT}{ENTER}prev{ENTER}{WAIT}", "^a", "Preview - Day Book", "", "", ""},
        {"Classic Day Book from 21-2-2027: all selected, Alt+D answered until deleted", true,
         day_book + "{F2}21-2-27{ENTER}{ENTER}{WAIT}{WAIT}^ {WAIT}%d{WAIT}{WAIT}{WAIT}", "{ENTER}", "Day Book", "",
         "", "", 20270221},
        {"Classic Day Book from 21-2-2027: all selected, Alt+D answered and Esc until stopped", true,
         day_book + "{F2}21-2-27{ENTER}{ENTER}{WAIT}{WAIT}^ {WAIT}%d{WAIT}{WAIT}{WAIT}", "{ENTER}{ESC}", "Day Book",
         "Stopped - no voucher was deleted", "", "", 20270221, true},
    };
}
// ---- end of the selection's lines ----

std::vector<Line> big_lines()
{
    const std::string reports = "^8{WAIT}{WAIT}";
    return {
        {"Modern Home: Enter on the company list", false, "", "", "Home", "", "", "bal Assets Liabilities"},
        {"Modern list of sales (Ctrl+4)", false, "", "^4", "Sale Invoices", "", "", "reg Income:Sales --tail 15"},
        {"Modern card: Day Book", false, reports, "{CLICK Day Book}", "Day Book", "", "", "reg --tail 40"},
        {"Modern card: Receivables (ageing)", false, reports, "{CLICK Receivables (ageing)}", "Bills Receivable", "",
         "", ""},
        {"Modern card: Trial Balance", false, reports, "{CLICK Trial Balance}", "Trial Balance", "", "", "bal"},
    };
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

// The company of `vouchers` kept under `root`, with a program folder whose copy the program
// has read once in each mode (again whenever the program is another build, so that a build
// that keeps more reads it before the runs); the program placed in it.
benchkit::Prepared prepare(const std::string& root, int vouchers)
{
    return benchkit::prepare_company(root, vouchers, kItems, "keys", kToday, kOpen);
}

using benchkit::peer_ms;
using benchkit::Prepared;

struct Options {
    int runs = 1;
    bool cold = true;
    double cap_ms = 120000, cap_mb = 3072;
    bool peers = true;
};

const char* met(bool ok) { return ok ? "met" : "MISSED"; }

// The program's copy of the company (its one books.db).
std::string books_of(const kit::ProgramFolder& program)
{
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(program.data_dir(), ec))
        if (e.path().filename() == "books.db") return e.path().string();
    return "";
}

// Puts the program's copy of the company back as it was before any run changed it (kept
// aside the first time); gives the count of its vouchers from `from` on and of all.
std::pair<int64_t, int64_t> put_back(const kit::ProgramFolder& program, int32_t from)
{
    const std::string db = books_of(program);
    const std::string aside = program.folder() + "/../books-as-read.db";
    std::error_code ec;
    for (const char* end : {"-wal", "-shm"}) fs::remove(db + end, ec);
    if (!fs::exists(aside)) fs::copy_file(db, aside);
    else fs::copy_file(aside, db, fs::copy_options::overwrite_existing);
    Db d;
    d.open(db);
    const std::pair<int64_t, int64_t> counts{d.scalar_int("SELECT COUNT(*) FROM vouchers WHERE date>=?", from),
                                             d.scalar_int("SELECT COUNT(*) FROM vouchers")};
    d.close();
    return counts;
}

int64_t vouchers_in(const kit::ProgramFolder& program)
{
    Db d;
    d.open(books_of(program));
    const int64_t n = d.scalar_int("SELECT COUNT(*) FROM vouchers");
    d.close();
    return n;
}

// Times the lines on the company of `vouchers`; gives the count of targets missed.
int run_lines(const std::string& root, int vouchers, const std::vector<Line>& lines, const Options& o)
{
    if (lines.empty()) return 0;
    Prepared p = prepare(root, vouchers);
    kit::ProgramFolder& program = p.program;
    program.set_today(kToday);
    const std::string times = program.folder() + "/../key-times.txt";
    const std::string postings = p.dir + "/postings.ledger";
    const bool peers = o.peers && std::system("ledger --version >/dev/null 2>&1") == 0;

    std::printf("\n%d vouchers, the whole year (today %.10s): the real program from the key to its result, a new "
                "process each run (median of %d); cap %.0f s and %.0f MB a run\n",
                vouchers, kToday, o.runs, o.cap_ms / 1000, o.cap_mb);
    std::printf("  %s before the runs\n", benchkit::load_text().c_str());
    std::printf("  %s\n", peers ? "peer: ledger-cli on the same postings, the command beside it (one run at 1,000,000 "
                                  "and more, else best of 3); \"-\": no like command"
                                : "peer: left out (BENCH_NO_PEERS, or ledger-cli is not installed)");
    std::printf("  %-60s %-4s %10s %-6s %9s %-6s %8s %-6s %8s  %s\n", "key", "", "result ms", "<100/", "tick ms",
                "<500", "peak MB", "<200", "file MB", "peer");
    std::printf("  %-60s %-4s %10s %-6s\n", "", "", "", " <300");
    int missed = 0;
    for (const Line& l : lines) {
        bool capped = false;
        for (bool cold : {false, true}) {
            if (cold && !o.cold) continue;
            if (capped) {
                // A cold run would only reach the cap again.
                std::printf("  %-60s %-4s %10s %-6s (not run: warm was over the cap)\n", l.name.c_str(), "cold", "-",
                            "MISSED");
                ++missed;
                continue;
            }
            program.write_settings(std::string("Mode=") + (l.classic ? "Classic" : "Modern") + "\r\n");
            benchkit::KeyRun r;
            r.before = l.key.empty() ? "test{WAIT}" : kOpen + l.before;
            r.key = l.key.empty() ? "{ENTER}" : l.key;
            r.top = l.top;
            r.status = l.status;
            r.file_under = l.file_under;
            r.cold = cold;
            r.cap_ms = o.cap_ms;
            r.cap_mb = o.cap_mb;
            std::vector<benchkit::KeyResult> got;
            for (int i = 0; i < o.runs; ++i) {
                std::pair<int64_t, int64_t> counts;
                if (l.deletes_from) counts = put_back(program, l.deletes_from);
                got.push_back(benchkit::time_key(program, times, r));
                if (l.deletes_from) {
                    const int64_t left = vouchers_in(program);
                    if (got.back().ok && l.stops && left != counts.second) {
                        got.back().ok = false;
                        got.back().why = fmt_int(counts.second - left) + " vouchers deleted";
                    } else if (got.back().ok && !l.stops && left != counts.second - counts.first) {
                        got.back().ok = false;
                        got.back().why = fmt_int(counts.second - left) + " of " + fmt_int(counts.first) +
                                         " vouchers deleted";
                    }
                    put_back(program, l.deletes_from);
                }
                if (got.back().over_cap) break; // another run would only reach it again
            }
            std::sort(got.begin(), got.end(), [](const benchkit::KeyResult& a, const benchkit::KeyResult& b) {
                return a.result_ms < b.result_ms;
            });
            benchkit::KeyResult mid = got[got.size() / 2];
            capped = std::any_of(got.begin(), got.end(), [](const benchkit::KeyResult& g) { return g.over_cap; });
            for (const benchkit::KeyResult& g : got) {
                mid.peak_mb = std::max(mid.peak_mb, g.peak_mb);
                mid.tick_ms = std::max(mid.tick_ms, g.tick_ms);
                if (!g.ok && mid.ok) mid = g;
            }
            const double target = cold ? 300 : 100;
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
            const bool tick_ok = mid.tick_ms >= 0 && mid.tick_ms < 500, peak_ok = mid.peak_mb < 200;
            char result[32], file[32] = "-";
            const bool result_ok = mid.ok && !mid.over_cap && mid.result_ms < target;
            if (mid.over_cap) std::snprintf(result, sizeof result, "over cap");
            else if (!mid.ok) std::snprintf(result, sizeof result, "failed");
            else std::snprintf(result, sizeof result, "%.1f", mid.result_ms);
            if (mid.file_mb >= 0) std::snprintf(file, sizeof file, "%.1f", mid.file_mb);
            std::printf("  %-60s %-4s %10s %-6s %9.1f %-6s %8.1f %-6s %8s  %s\n", l.name.c_str(), cold ? "cold" : "warm",
                        result, met(result_ok), mid.tick_ms, met(tick_ok), mid.peak_mb, met(peak_ok), file,
                        peer.c_str());
            if (!mid.ok || mid.over_cap)
                std::printf("  %60s      %s, after %.1f s\n", "", mid.why.c_str(), mid.result_ms / 1000);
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
    o.runs = std::max(1, std::atoi(std::getenv("BENCH_RUNS") ? std::getenv("BENCH_RUNS") : "1"));
    o.cold = !std::getenv("BENCH_COLD") || std::string(std::getenv("BENCH_COLD")) != "0";
    if (const char* s = std::getenv("BENCH_CAP_S")) o.cap_ms = std::max(1.0, std::atof(s)) * 1000;
    if (const char* mb = std::getenv("BENCH_CAP_MB")) o.cap_mb = std::max(64.0, std::atof(mb));
    o.peers = !std::getenv("BENCH_NO_PEERS");
    // The kit's waits are the bench's own: no scaling for the machine's load.
    setenv("TAMSO_WAIT_FACTOR", "1", 1);

    if (only == "prepare") {
        // The companies and their copies made, nothing timed.
        for (int n : {vouchers, big})
            if (n > 0) prepare(root, n);
        return 0;
    }
    std::vector<Line> first, second;
    for (const Line& l : long_lines())
        if (vouchers > 0 && wanted(only, l.name)) first.push_back(l);
    for (const Line& l : preview_lines())
        if (vouchers > 0 && wanted(only, l.name)) first.push_back(l);
    for (const Line& l : selection_lines())
        if (vouchers > 0 && wanted(only, l.name)) first.push_back(l);
    for (const Line& l : big_lines())
        if (big > 0 && wanted(only, l.name)) second.push_back(l);
    int missed = run_lines(root, vouchers, first, o);
    missed += run_lines(root, big, second, o);
    std::printf("\n%d target%s missed in all\n", missed, missed == 1 ? "" : "s");
    return 0;
}
