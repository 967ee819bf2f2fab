// The program's start, timed on the real program run headless: from the start of the
// process to its first frame painted and to the end of a one-key script, with the
// machine's fonts (as they are, and with no usable font cache) and with a font
// configuration of three folders, in one run, each the median of several starts taken in
// turn. Then the whole process on a busy year of 100,000 vouchers (start, open the
// company, the Trial Balance painted, exit) beside `ledger bal` on the same postings.
// Usage: startup_bench [starts] [vouchers] (9 and 100000 by default).
// TAMSO_BENCH_PROGRAM=<file> times another build of the program (an older one, say).
// Under FONTCONFIG_FILE a program that reads the machine's font configuration reads the
// one given instead; the program that builds its own ignores it.
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "core/books.h"
#include "tests/kit/company.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using benchkit::Clock;
using benchkit::ms_since;
using benchkit::run_quietly;

long long steady_us()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// A program folder holding the program to time.
void place_program(const kit::ProgramFolder& folder)
{
    // The folder's program is a link to the build's own: it is replaced, not written into.
    if (const char* other = std::getenv("TAMSO_BENCH_PROGRAM")) {
        fs::remove(folder.folder() + "/tamso");
        fs::copy_file(other, folder.folder() + "/tamso");
    }
}

struct Start {
    double first_frame = -1; // ms from the start of the process
    double script_end = -1;  // ms to the completion file
    double cpu = -1;         // processor time of the whole run, ms
};

// One start on a one-key script; the program is ended once its script is done.
Start time_start(const kit::ProgramFolder& program)
{
    const std::string done = program.folder() + "/script.keys.done";
    const std::string progress = program.folder() + "/script.keys.progress";
    const long long began = steady_us();
    const pid_t pid = program.start("a");
    Start s;
    const auto until = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < until && !fs::exists(done)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (fs::exists(done)) s.script_end = double(steady_us() - began) / 1000;
    long long frame_us = 0;
    if (std::sscanf(kit::read_file(progress).c_str(), "first frame at %lld us", &frame_us) == 1)
        s.first_frame = double(frame_us - began) / 1000;
    kill(pid, SIGTERM);
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) == pid)
        s.cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000 +
                double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000;
    return s;
}

double median(std::vector<double> v)
{
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void verdict(const char* what, double value, const char* target, bool met)
{
    std::printf("  %-58s %9.1f   target %-14s %s\n", what, value, target, met ? "met" : "MISSED");
}

}

int main(int argc, char** argv)
{
    const int starts = benchkit::arg_or(argc, argv, 1, 9);
    const int voucher_count = benchkit::arg_or(argc, argv, 2, 100000);
    kit::TempDir dir;

    // Three font configurations a program that reads the machine's may be given.
    const std::string three = dir.file("three-folders.conf");
    kit::write_file(three, "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                           "  <dir>/usr/share/fonts/truetype/open-sans</dir>\n"
                           "  <dir>/usr/share/fonts/truetype/liberation2</dir>\n"
                           "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                           "  <cachedir>" + dir.file("three-cache") + "</cachedir>\n</fontconfig>\n");
    struct Config {
        const char* name;
        std::string file;     // FONTCONFIG_FILE, "" for the machine's own
        bool fresh_cache;     // a cache folder of its own, emptied before every start
    } configs[] = {
        {"machine's fonts", "", false},
        {"machine's fonts, no usable cache", dir.file("uncached.conf"), true},
        {"three folders", three, false},
    };
    const std::string uncached_cache = dir.file("uncached-cache");
    kit::write_file(configs[1].file, "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                                     "  <dir>/usr/share/fonts</dir>\n  <dir>/usr/local/share/fonts</dir>\n"
                                     "  <dir prefix=\"xdg\">fonts</dir>\n"
                                     "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                                     "  <cachedir>" + uncached_cache + "</cachedir>\n</fontconfig>\n");

    std::vector<std::unique_ptr<kit::ProgramFolder>> folders;
    for (size_t i = 0; i < std::size(configs); ++i) {
        const std::string f = dir.file("p" + std::to_string(i));
        fs::create_directories(f);
        folders.push_back(std::make_unique<kit::ProgramFolder>(f));
        place_program(*folders.back());
        if (!configs[i].file.empty()) folders.back()->set_env("FONTCONFIG_FILE", configs[i].file);
    }
    // One start of each to warm the disk cache and the font caches; then the starts in turn.
    for (auto& f : folders) time_start(*f);
    std::vector<std::vector<double>> frame(std::size(configs)), end(std::size(configs)), cpu(std::size(configs));
    for (int run = 0; run < starts; ++run)
        for (size_t i = 0; i < std::size(configs); ++i) {
            if (configs[i].fresh_cache) fs::remove_all(uncached_cache);
            const Start s = time_start(*folders[i]);
            frame[i].push_back(s.first_frame);
            end[i].push_back(s.script_end);
            cpu[i].push_back(s.cpu);
        }
    std::printf("start of the program (median of %d starts each, ms):\n", starts);
    std::printf("  %-34s %12s %14s %10s\n", "fonts", "first frame", "one-key script", "cpu");
    for (size_t i = 0; i < std::size(configs); ++i)
        std::printf("  %-34s %12.1f %14.1f %10.1f\n", configs[i].name, median(frame[i]), median(end[i]),
                    median(cpu[i]));
    const double small = median(end[2]);
    const double worst = std::max(median(end[0]), median(end[1]));
    verdict("machine's fonts / three folders (one-key script)", worst / small, "<= 1.5x", worst <= 1.5 * small);
    verdict("first frame, machine's fonts (ms)", median(frame[0]), "< 300 ms", median(frame[0]) < 300);

    // The whole process on a busy year.
    std::printf("\nbusy books: %d vouchers ...\n", voucher_count);
    const std::string books_dir = dir.file("busy");
    fs::create_directories(books_dir);
    kit::ProgramFolder program(books_dir);
    place_program(program);
    program.write_settings("Mode=Classic\r\n");
    std::string db;
    const std::string journal_path = benchkit::kept_busy_company(voucher_count, 2000, &db) + "/postings.ledger";
    fs::create_directories(program.data_dir() + "/10000");
    fs::copy_file(db, program.data_dir() + "/10000/books.db");
    // Open the company, the Trial Balance, and close the window once it was painted.
    const std::string script = "test traders{ENTER}%gtrial balance{ENTER}{WAIT}%{F4}";
    double ours = 1e12, ours_cpu = 1e12;
    bool all_ended = true;
    for (int run = 0; run < 6; ++run) {
        const auto t = Clock::now();
        const pid_t pid = program.start(script);
        int status = 0;
        rusage ru{};
        const bool ended = wait4(pid, &status, 0, &ru) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const double ms = ms_since(t);
        all_ended = all_ended && ended;
        if (run == 0) continue;  // the first warms the disk cache
        ours = std::min(ours, ms);
        ours_cpu = std::min(ours_cpu, double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000 +
                                          double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000);
    }
    if (!all_ended || fs::exists(books_dir + "/crash.log")) std::printf("  (a run did not end cleanly)\n");
    std::printf("  start, open, Trial Balance painted, exit (whole process): %.1f ms, cpu %.1f ms (best of 5)\n",
                ours, ours_cpu);
    double ledger = 1e12, ledger_cpu = 1e12, child = 0;
    if (run_quietly({"ledger", "--version"}, &child) != 0) {
        std::printf("  ledger bal: ledger-cli is not installed; no comparison\n");
        return 0;
    }
    for (int run = 0; run < 3; ++run) {
        const auto t = Clock::now();
        if (run_quietly({"ledger", "-f", journal_path, "bal"}, &child) != 0) {
            std::printf("  ledger bal failed on %s\n", journal_path.c_str());
            return 1;
        }
        ledger = std::min(ledger, ms_since(t));
        ledger_cpu = std::min(ledger_cpu, child);
    }
    std::printf("  ledger bal (ledger-cli, same postings): %.1f ms, cpu %.1f ms (best of 3)\n", ledger, ledger_cpu);
    verdict("ledger bal / whole process, on the wall (x)", ledger / ours, ">= 50x", ledger / ours >= 50);
    std::printf("  %-58s %9.1f\n", "ledger bal / whole process, processor time (x)", ledger_cpu / ours_cpu);
    return 0;
}
