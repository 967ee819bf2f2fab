// Export to Tally as the user meets it, in the real program: the Classic Gateway of the
// benches' busy company (1,000,000 vouchers by default, kept under $TAMSO_BENCH_DATA as
// key_to_paint_bench keeps it), Alt+Y, E, timed from the replay of that key to the vouchers
// file appearing under its name (it is renamed there once whole), with the longest tick of
// the window meanwhile, the program's own peak resident size over the run, and the sizes of
// the files. A first run on the same copy opens the company and quits, so that whatever it
// keeps on a first opening stays out of the export's run.
// Targets: no tick over 500 ms (the export runs behind the wait screen); peak under 200 MB.
// Usage: tally_export_program_bench [vouchers] [items] (1000000 2000 by default);
// BENCH_PROGRAM=path times another build of the program.
#include "app/keyscript.h"
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "tests/kit/program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What the program said of its replay: the keys replayed so far.
size_t replayed(const std::string& progress)
{
    const size_t at = progress.find("replayed ");
    return at == std::string::npos ? 0 : std::strtoul(progress.c_str() + at + 9, nullptr, 10);
}

struct Ticks {
    double longest_ms = 0, longest_cpu = 0;
    std::string longest_top;
    bool waited = false; // the wait screen was painted
};

Ticks ticks_from(const std::string& times, size_t from)
{
    Ticks t;
    std::ifstream in(times);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        size_t a = 0, b = 0;
        double ms = 0, cpu = 0;
        long kb = 0;
        if (!(f >> a >> b >> ms >> kb >> cpu) || b <= from) continue;
        std::string top;
        std::getline(f >> std::ws, top);
        t.waited = t.waited || top == "Please wait";
        if (ms > t.longest_ms) {
            t.longest_ms = ms;
            t.longest_top = top;
        }
        t.longest_cpu = std::max(t.longest_cpu, cpu);
    }
    return t;
}

}

int main(int argc, char** argv)
{
    const int voucher_count = benchkit::arg_or(argc, argv, 1, 1000000);
    const int item_count = benchkit::arg_or(argc, argv, 2, 2000);
    std::string db;
    const std::string dir = benchkit::kept_busy_company(voucher_count, item_count, &db, "modern");
    const std::string work = dir + "/tally-export";
    const std::string folder = work + "/program";
    fs::remove_all(work);
    fs::create_directories(folder);
    fs::copy(dir + "/data", folder + "/Data", fs::copy_options::recursive);
    sync();
    kit::ProgramFolder program(folder);
    if (const char* other = std::getenv("BENCH_PROGRAM")) {
        fs::remove(folder + "/tamso");
        fs::copy_file(other, folder + "/tamso");
    }
    program.write_settings("Mode=Classic\r\n");
    program.set_today("2026-12-15 10:00:00");
    const std::string times = work + "/key-times.txt";
    program.set_env("TAMSO_KEY_TIMES", times);

    const std::string open = "test{WAIT}{ENTER}{WAIT}{WAIT}";
    const kit::ProgramRun first = program.play_with_hooks(open + "{WAIT}", 600000);
    if (!first.done) {
        std::fprintf(stderr, "the first opening did not end (%s)\n", first.progress.c_str());
        return 1;
    }
    fs::remove(times);

    const std::string load_before = benchkit::load_text();
    const size_t key_at = parse_key_script(open + "%ye").size(); // replayed past the "e"
    const std::string script = open + "%ye{WAIT}{WAIT}^{F11}";
    auto run = std::async(std::launch::async, [&] { return program.play_with_hooks(script, 600000); });
    // The program replays the keys up to the export's in one tick: that tick's end starts
    // the clock (the wait then holds the rest), the vouchers file under its name stops it.
    const auto poll = std::chrono::milliseconds(5);
    auto started = std::chrono::steady_clock::now();
    std::string vouchers_file;
    bool began = false, ended = false;
    double export_ms = -1;
    while (run.wait_for(poll) != std::future_status::ready) {
        if (!began && replayed(program.progress()) >= key_at) {
            began = true;
            started = std::chrono::steady_clock::now();
        }
        if (began && !ended && fs::exists(folder + "/Exports"))
            for (const auto& e : fs::directory_iterator(folder + "/Exports"))
                if (e.path().filename().string().ends_with("-Vouchers.xml")) {
                    export_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
                    vouchers_file = e.path().string();
                    ended = true;
                }
    }
    const kit::ProgramRun ran = run.get();
    const std::string load_after = benchkit::load_text();
    std::string status;
    {
        std::ifstream in(folder + "/test-status.txt");
        std::getline(in, status);
    }
    const Ticks t = ticks_from(times, key_at - 1);
    const double peak_mb = double(ran.peak_kb) / 1024.0;
    std::printf("\nExport to Tally of %d vouchers, the real program (Classic, Alt+Y, E)\n", voucher_count);
    std::printf("  %s before the run, %s after it\n", load_before.c_str(), load_after.c_str());
    if (!ran.done || !ended) {
        std::printf("  the run did not end as it should (%s; status \"%s\")\n", ran.progress.c_str(), status.c_str());
        return 1;
    }
    std::printf("  status: %s\n", status.c_str());
    std::printf("  from the key to both files written: %.0f ms (the program's processor time over the whole run %lld ms)\n",
                export_ms, static_cast<long long>(ran.cpu_ms));
    std::printf("  longest tick of the window meanwhile: %.1f ms (cpu %.1f ms, \"%s\")  target < 500 ms %s; "
                "wait screen shown: %s\n",
                t.longest_ms, t.longest_cpu, t.longest_top.c_str(), t.longest_ms < 500 ? "met" : "MISSED",
                t.waited ? "yes" : "NO");
    std::printf("  program's peak resident size over the run: %.1f MB  target < 200 MB %s\n", peak_mb,
                peak_mb < 200 ? "met" : "MISSED");
    const std::string base = vouchers_file.substr(0, vouchers_file.size() - std::string("-Vouchers.xml").size());
    std::printf("  files: masters %.1f MB, vouchers %.1f MB\n",
                double(fs::file_size(base + "-Masters.xml")) / 1048576.0, double(fs::file_size(vouchers_file)) / 1048576.0);
    fs::remove_all(work);
    return 0;
}
