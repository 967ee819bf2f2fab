// One key of a key script timed in the real program until its result is in: the program runs
// headless in a folder of its own (kit::ProgramFolder) with its test hooks and key times on;
// the script is held on the WAIT before the timed key until the program has done everything
// before it (and, for a cold run, until the company file is dropped from the page cache), then
// on the WAIT after it while the bench watches the key times file the program appends to.
// The result is in when a paint after the key shows the screen asked for (a wait screen in
// between is waited through) and, for a file, when the file was last written. Beside it: the
// longest tick of the window from the key to the result (the program's own figure: a tick's
// start to the end of the paint that follows it), the program's peak resident size (its
// VmHWM) and its processor time. A run gets a cap of time and memory (the child's address
// space, set with prlimit): a run that reaches it is ended and said to be over the cap.
#pragma once
#include "app/keyscript.h"
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "tests/kit/program.h"

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace benchkit {

// What a timed key came to.
struct KeyResult {
    bool ok = false;       // the result was in, and the status line said what it should
    bool over_cap = false; // ended at the cap of time or memory
    double result_ms = -1; // from the key's tick to the result painted (or the file complete)
    double tick_ms = -1;   // the window's longest tick from the key to the result
    double peak_mb = 0;    // the program's peak resident size (VmHWM)
    double file_mb = -1;   // the size of the file written, when one is asked for
    std::string why;       // when not ok: what went wrong
};

// How one key is timed.
struct KeyRun {
    std::string before;     // from the program's start up to the key; ends with {WAIT}
    std::string key;        // the timed key (or keys, handed in one tick)
    std::string top;        // the screen that shows the result
    std::string status;     // what the status line starts with at the end (empty: anything)
    std::string file_under; // a folder of the program's (or empty) where the key writes one file
    bool cold = false;      // the company file dropped from the page cache just before the key
    double cap_ms = 120000;
    double cap_mb = 3072;
    double start_ms = 900000; // how long the program may take to reach the key
};

// One line of the key times file, with the moment the bench saw it.
struct TimesLine {
    size_t from = 0, to = 0;
    double ms = 0;
    long kb = 0;
    std::string top;
    Clock::time_point seen;
};

// Reads the lines the program has added to its key times file since the last call.
class TimesReader {
public:
    explicit TimesReader(std::string path) : m_path(std::move(path)) {}
    std::vector<TimesLine> more()
    {
        std::vector<TimesLine> out;
        std::ifstream in(m_path, std::ios::binary);
        if (!in) return out;
        in.seekg(static_cast<std::streamoff>(m_read));
        std::string chunk((std::istreambuf_iterator<char>(in)), {});
        const auto now = Clock::now();
        size_t start = 0;
        for (size_t nl = chunk.find('\n'); nl != std::string::npos; nl = chunk.find('\n', start)) {
            std::istringstream f(chunk.substr(start, nl - start));
            start = nl + 1;
            TimesLine l;
            double cpu = 0;
            if (!(f >> l.from >> l.to >> l.ms >> l.kb >> cpu)) continue;
            std::getline(f >> std::ws, l.top);
            l.seen = now;
            out.push_back(std::move(l));
        }
        m_read += start;
        return out;
    }

private:
    std::string m_path;
    size_t m_read = 0;
};

// The process running the program placed in `folder`, or 0.
inline pid_t program_pid(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::weakly_canonical(fs::path(folder) / "tamso", ec);
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code gone;
        const fs::path of = fs::read_symlink(e.path() / "exe", gone);
        if (!gone && of == exe) return static_cast<pid_t>(std::atol(name.c_str()));
    }
    return 0;
}

// A field of /proc/pid/status in KB ("VmHWM"), or 0.
inline long proc_status_kb(pid_t pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return 0;
}

// Reads a company file and its -wal whole, so that the system's page cache holds them.
inline void read_into_cache(const std::string& db)
{
    std::vector<char> buf(1 << 20);
    for (const char* end : {"", "-wal"}) {
        std::ifstream in(db + end, std::ios::binary);
        while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
        }
    }
}

// How many keys the program says it has replayed (-1: it has not said).
inline long replayed_keys(const kit::ProgramFolder& program)
{
    const std::string said = program.progress();
    const size_t at = said.find("replayed ");
    return at == std::string::npos ? -1 : std::atol(said.c_str() + at + 9);
}

// Plays r.before, r.key and the end of the script in `program` (test hooks and key times on,
// its key times file `times`), timing the key until its result.
inline KeyResult time_key(kit::ProgramFolder& program, const std::string& times, const KeyRun& r)
{
    namespace fs = std::filesystem;
    KeyResult out;
    const std::string folder = program.folder();
    const std::string hold = folder + "/test-hold";
    std::error_code ec;
    fs::remove(times, ec);
    fs::remove(folder + "/test-status.txt", ec);
    fs::remove(folder + "/crash.log", ec);
    if (!r.file_under.empty()) fs::remove_all(folder + "/" + r.file_under, ec);
    // Warm: the company file read into the system's page cache first.
    if (!r.cold)
        for (const auto& e : fs::recursive_directory_iterator(program.data_dir(), ec))
            if (e.path().filename() == "books.db") read_into_cache(e.path().string());
    std::vector<ScriptClick> clicks; // counted: a click is a key of the script too
    const size_t at = parse_key_script(r.before, &clicks).size(); // the timed key's place
    std::ofstream(hold) << at - 1;
    program.set_env("TAMSO_TEST_HOOKS", "1");
    program.set_env("TAMSO_KEY_TIMES", times);
    // The replay holds one WAIT some 2,000 ticks at most (a minute): enough of them after the
    // key to hold the script while the result takes up to ten.
    std::string script = r.before + r.key;
    for (int i = 0; i < 12; ++i) script += "{WAIT}";
    script += "^{F11}";
    auto run = std::async(std::launch::async, [&] { return program.play(script, 3600000); });
    auto finish = [&](const char* why) {
        fs::remove(hold, ec);
        const kit::ProgramRun ran = run.get();
        if (why) out.why = why;
        if (out.why.empty() && !ran.done) out.why = "the run did not end: " + ran.progress;
        return ran;
    };

    // The program, capped; then the script held before the key until the program is there.
    pid_t pid = 0;
    const auto started = Clock::now();
    while (pid == 0 && ms_since(started) < 10000 &&
           run.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        pid = program_pid(folder);
    if (pid == 0) {
        finish("the program did not start");
        return out;
    }
    const rlimit cap{static_cast<rlim_t>(r.cap_mb * 1048576), static_cast<rlim_t>(r.cap_mb * 1048576)};
    prlimit(pid, RLIMIT_AS, &cap, nullptr);
    while (replayed_keys(program) < static_cast<long>(at - 1)) {
        if (run.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready) {
            finish("the program ended before the key");
            return out;
        }
        if (ms_since(started) > r.start_ms) {
            kill(pid, SIGKILL);
            finish("the program did not reach the key in time");
            return out;
        }
    }
    // The key's tick begins on the next tick of the replay, with nothing else to do.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (r.cold) {
        for (const auto& e : fs::recursive_directory_iterator(program.data_dir(), ec))
            if (e.path().filename() == "books.db") drop_books_from_cache(e.path().string());
    }
    TimesReader reader(times);
    reader.more();
    std::ofstream(hold) << parse_key_script(r.before + r.key, &clicks).size();
    const auto released = Clock::now(); // the key's tick starts within a tick of the replay

    // The key's line, then the result's.
    bool keyed = false, done = false;
    Clock::time_point key_start{}, result_at{};
    double longest = 0;
    long kb = 0;
    while (!done) {
        for (const TimesLine& l : reader.more()) {
            if (!keyed && !(l.from <= at && at < l.to)) continue;
            if (!keyed) {
                keyed = true;
                key_start = l.seen - std::chrono::microseconds(static_cast<long long>(l.ms * 1000));
            }
            longest = std::max(longest, l.ms);
            kb = std::max(kb, l.kb);
            if (l.top == r.top) {
                done = true;
                // The key's own tick painting the result says its time exactly.
                result_at = l.from <= at && at < l.to
                                ? key_start + std::chrono::microseconds(static_cast<long long>(l.ms * 1000))
                                : l.seen;
                break;
            }
        }
        if (done) break;
        if (run.wait_for(std::chrono::milliseconds(2)) == std::future_status::ready) {
            out.result_ms = ms_since(keyed ? key_start : released);
            finish("the program ended before the result");
            return out;
        }
        // Before the key's tick has painted, the window is held by that tick.
        const double waited = ms_since(keyed ? key_start : released);
        const long now_kb = proc_status_kb(pid, "VmHWM");
        if (waited > r.cap_ms || now_kb > r.cap_mb * 1024 * 0.98) {
            out.over_cap = true;
            out.peak_mb = double(std::max(kb, now_kb)) / 1024;
            out.result_ms = waited;
            out.tick_ms = keyed ? longest : waited;
            kill(pid, SIGKILL);
            finish(waited > r.cap_ms ? "over the cap (time)" : "over the cap (memory)");
            return out;
        }
    }
    out.result_ms = std::chrono::duration<double, std::milli>(result_at - key_start).count();
    out.tick_ms = longest;

    // A file is complete when it was last written: once it has not changed for half a
    // second. The ticks meanwhile count too.
    if (!r.file_under.empty()) {
        const auto give_up = Clock::now() + std::chrono::milliseconds(static_cast<long long>(r.cap_ms));
        std::string file;
        fs::file_time_type last{};
        auto steady_since = Clock::now();
        while (Clock::now() < give_up) {
            for (const TimesLine& l : reader.more()) {
                longest = std::max(longest, l.ms);
                kb = std::max(kb, l.kb);
            }
            if (file.empty())
                for (const auto& e : fs::directory_iterator(folder + "/" + r.file_under, ec))
                    if (e.is_regular_file()) file = e.path().string();
            if (!file.empty()) {
                const fs::file_time_type now = fs::last_write_time(file, ec);
                if (now != last) {
                    last = now;
                    steady_since = Clock::now();
                } else if (ms_since(steady_since) > 500) {
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!file.empty()) {
            // The last write, on the bench's clock: the system's clock now less its age.
            const auto age = fs::file_time_type::clock::now() - last;
            const double written_ms =
                std::chrono::duration<double, std::milli>(Clock::now() - std::chrono::duration_cast<Clock::duration>(age) -
                                                          key_start)
                    .count();
            out.result_ms = std::max(out.result_ms, written_ms);
            out.file_mb = double(fs::file_size(file, ec)) / 1048576;
        }
        out.tick_ms = longest;
    }
    kb = std::max(kb, proc_status_kb(pid, "VmHWM"));
    out.peak_mb = double(kb) / 1024;
    const kit::ProgramRun ran = finish(nullptr);
    out.peak_mb = std::max(out.peak_mb, double(ran.peak_kb) / 1024);
    std::string status;
    {
        std::ifstream in(folder + "/test-status.txt");
        std::getline(in, status);
    }
    if (!out.why.empty()) return out;
    if (fs::exists(folder + "/crash.log")) {
        std::ifstream in(folder + "/crash.log");
        std::string first;
        std::getline(in, first);
        out.why = "crash.log: " + first;
    } else if (status.find("bad_alloc") != std::string::npos) {
        // The cap on the address space refused an allocation.
        out.over_cap = true;
        out.why = "over the cap (memory: \"" + status + "\")";
    } else if (!r.status.empty() && status.rfind(r.status, 0) != 0) {
        out.why = "status \"" + status + "\"";
    } else if (!r.file_under.empty() && out.file_mb < 0) {
        out.why = "no file written";
    } else {
        out.ok = true;
    }
    return out;
}

// A kept busy company of `vouchers` ("long" books of `items` items) copied once into
// dir/<name>/program (dir/<name>-other when BENCH_PROGRAM names another build to time), and
// read once in each mode by each build of the program, so no timed run pays for that.
struct Prepared {
    std::string dir;             // the kept company's folder (postings.ledger in it)
    kit::ProgramFolder program;  // the program's folder
};

inline Prepared prepare_company(const std::string& root, int vouchers, int items, const std::string& name,
                                const std::string& today, const std::string& open_keys)
{
    namespace fs = std::filesystem;
    setenv("TAMSO_BENCH_DATA", root.c_str(), 1);
    std::string db;
    const std::string dir = kept_busy_company(vouchers, items, &db, "long");
    const std::string work = dir + "/" + name + (std::getenv("BENCH_PROGRAM") ? "-other" : "");
    const std::string folder = work + "/program";
    if (!fs::exists(work + "/copied.txt")) {
        std::printf("copying the company into %s ...\n", folder.c_str());
        std::fflush(stdout);
        fs::remove_all(work);
        fs::create_directories(folder);
        fs::copy(dir + "/data", folder + "/Data", fs::copy_options::recursive);
        std::ofstream(work + "/copied.txt") << "copied\n";
    }
    fs::remove(folder + "/tamso"); // placed again by the program's folder
    Prepared p{dir, kit::ProgramFolder(folder)};
    if (const char* other = std::getenv("BENCH_PROGRAM")) {
        fs::remove(folder + "/tamso");
        fs::copy_file(other, folder + "/tamso");
    }
    const fs::path exe = folder + "/tamso";
    const std::string build = std::to_string(fs::file_size(exe)) + " " +
                              std::to_string(fs::last_write_time(exe).time_since_epoch().count());
    std::string read_by;
    std::getline(std::ifstream(work + "/ready.txt"), read_by);
    if (read_by != build) {
        std::printf("the program reads the company once in each mode ...\n");
        std::fflush(stdout);
        p.program.set_today(today);
        for (bool classic : {false, true}) {
            p.program.write_settings(std::string("Mode=") + (classic ? "Classic" : "Modern") + "\r\n");
            const kit::ProgramRun run = p.program.play_with_hooks(open_keys + "{WAIT}^{F11}", 3600000);
            if (!run.done) std::fprintf(stderr, "the first reading did not end (%s)\n", run.progress.c_str());
        }
        std::ofstream(work + "/ready.txt") << build << "\n";
    }
    return p;
}

// The peer's time for a command, run once per size and command (best of three below
// 1,000,000 vouchers); negative when it failed.
inline double peer_ms(const std::string& postings, const std::string& args, int vouchers)
{
    static std::map<std::string, double> known;
    const std::string key = postings + "\n" + args;
    if (const auto k = known.find(key); k != known.end()) return k->second;
    std::vector<std::string> argv = {"ledger", "-f", postings};
    for (size_t at = 0; at < args.size();) {
        const size_t sp = std::min(args.find(' ', at), args.size());
        if (sp > at) argv.push_back(args.substr(at, sp - at));
        at = sp + 1;
    }
    double best = -1;
    for (int i = 0; i < (vouchers >= 1000000 ? 1 : 3); ++i) {
        const auto start = Clock::now();
        if (run_quietly(argv) != 0) {
            best = -1;
            break;
        }
        const double ms = ms_since(start);
        best = best < 0 ? ms : std::min(best, ms);
    }
    return known[key] = best;
}

}
