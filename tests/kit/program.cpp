/*
 * Places the built program in a test's folder, runs it there headless on a key script and gathers
 * its exit status, processor time, peak memory and progress. start() writes the script, clears the
 * result files of an earlier run, builds the child's environment and spawns it; play() then polls
 * until the completion file appears, the program ends by itself or time runs out, and closes it by
 * signal. Runs in one folder share script.keys and the files named after it, so runs that overlap
 * need folders of their own. play(), wait_for_progress() and end_program() stretch their limits
 * through scaled_ms().
 */
#include "tests/kit/program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/kit/tempdir.h"

extern char** environ;

namespace kit {

namespace fs = std::filesystem;

ProgramFolder::ProgramFolder(std::string folder) : m_folder(std::move(folder))
{
    fs::path target = fs::path(m_folder) / "tamso";
    std::error_code ec;
    // A hard link needs no copying but can't cross file systems; the copy is the fallback, and
    // throws if it fails too.
    fs::create_hard_link(TAMSO_BINARY, target, ec);
    if (ec) fs::copy_file(TAMSO_BINARY, target, fs::copy_options::overwrite_existing);
}

void ProgramFolder::write_settings(const std::string& text) const
{
    if (!write_file(m_folder + "/TamsoERPModern.ini", text)) throw std::runtime_error("cannot write settings");
}

double wait_factor()
{
    if (const char* v = std::getenv("TAMSO_WAIT_FACTOR")) {
        // atof gives 0 for text that is no number, so such a value is ignored. A positive one is
        // returned as it stands, without the load factor.
        const double f = std::atof(v);
        if (f > 0) return f;
    }
#ifdef TAMSO_SANITIZED_BUILD
    double f = 4;
#else
    double f = 1;
#endif
    double load = 0;
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    // A load of 16 on 8 processors doubles the factor. The lower bound of 1 keeps an idle machine
    // from shortening limits; when the load can't be read the factor stays as it is.
    if (getloadavg(&load, 1) == 1 && cpus > 0) f *= std::clamp(load / double(cpus), 1.0, 3.0);
    return f;
}

// The cap of one hour is applied while the value is still a double, so a large product can't
// overflow the int.
int scaled_ms(int ms) { return int(std::min(double(ms) * wait_factor(), 3600000.0)); }

// Processor time doesn't count waiting for a processor, so the machine's load plays no part here:
// 1000 becomes 1500 in a sanitized build on any machine.
int cpu_limit_ms(int ms)
{
#ifdef TAMSO_SANITIZED_BUILD
    return ms * 3 / 2;
#else
    return ms;
#endif
}

static int64_t cpu_ms_of(const struct rusage& ru)
{
    // Microseconds are added before dividing, so their parts of a millisecond aren't lost twice:
    // 1.6 s user and 0.7 s system give 1000 + 1300 = 2300.
    return (int64_t(ru.ru_utime.tv_sec) + ru.ru_stime.tv_sec) * 1000 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000;
}

// Polls because wait4 has no timeout of its own. On a timeout it returns -1, leaves the outputs
// untouched and the child unreaped, so the caller can signal again and wait once more.
static int wait_exit(pid_t pid, int timeout_ms, int64_t* cpu_ms, int64_t* peak_kb = nullptr)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        struct rusage ru {};
        pid_t r = wait4(pid, &status, WNOHANG, &ru);
        if (r == pid) {
            *cpu_ms = cpu_ms_of(ru);
            if (peak_kb) *peak_kb = ru.ru_maxrss;
            // A program ended by SIGKILL (9) gives 137, as a shell would report it.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// The program's clock starts at `when` and runs on; timers keep the real
// monotonic clock. The sanitizers' runtime tolerates the preloaded library.
static void add_fake_clock(std::vector<std::string>& env, const std::string& when)
{
    const char* lib = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
    if (!fs::exists(lib)) throw std::runtime_error("libfaketime is not installed (scripts/deps.sh installs faketime)");
    // AddressSanitizer refuses to start when another library is loaded before its runtime, as the
    // preload is. Options already in the environment are joined after this one, since a second
    // ASAN_OPTIONS entry could be overlooked.
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    for (auto it = env.begin(); it != env.end();) {
        if (it->rfind("ASAN_OPTIONS=", 0) == 0) {
            asan += ":" + it->substr(13);
            it = env.erase(it);
        } else if (it->rfind("LD_PRELOAD=", 0) == 0 || it->rfind("FAKETIME=", 0) == 0) {
            it = env.erase(it);
        } else {
            ++it;
        }
    }
    env.push_back(asan);
    env.push_back(std::string("LD_PRELOAD=") + lib);
    env.push_back("FAKETIME=@" + when);
    env.push_back("DONT_FAKE_MONOTONIC=1");
}

pid_t ProgramFolder::start(const std::string& script) const
{
    std::string script_path = m_folder + "/script.keys";
    std::string done_path = script_path + ".done";
    const std::string progress_path = script_path + ".progress";
    if (!write_file(script_path, script)) throw std::runtime_error("cannot write script");
    // An earlier run's completion file must not pass for this run's.
    std::error_code gone;
    fs::remove(done_path, gone);
    // A progress file left behind could satisfy wait_for_progress() before this run has drawn
    // anything.
    fs::remove(progress_path, gone);

    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("SDL_VIDEODRIVER=", 0) == 0 || v.rfind("SDL_AUDIODRIVER=", 0) == 0 ||
            v.rfind("TAMSO_PLAY_PROGRESS=", 0) == 0)
            continue;
        bool replaced = false;
        // The "=" is part of the comparison, so setting PATH doesn't also drop PATH_EXTRA.
        for (const auto& [name, value] : m_env) replaced = replaced || v.rfind(name + "=", 0) == 0;
        if (!replaced) env_text.push_back(v);
    }
    for (const auto& [name, value] : m_env) env_text.push_back(name + "=" + value);
    env_text.push_back("SDL_VIDEODRIVER=offscreen");
    env_text.push_back("SDL_AUDIODRIVER=dummy");
    env_text.push_back("TAMSO_PLAY_PROGRESS=" + progress_path);
    // Comes after the set_env() values so that an ASAN_OPTIONS among them is merged too.
    if (!m_today.empty()) add_fake_clock(env_text, m_today);
    std::vector<char*> envp;
    // envp points into the strings of env_text, which must not change or grow from here until the
    // spawn.
    for (std::string& v : env_text) envp.push_back(v.data());
    envp.push_back(nullptr);

    std::string exe = m_folder + "/tamso";
    std::string play = "--play";
    std::vector<char*> argv = {exe.data(), play.data(), script_path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start " + exe);
    return pid;
}

std::string ProgramFolder::progress() const
{
    std::string text = read_file(m_folder + "/script.keys.progress");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // Puts the lines on one: "a\nb" becomes "a; b".
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) text.replace(at, 1, "; ");
    return text.empty() ? "the program said nothing of its progress (not started?)" : text;
}

std::string ProgramFolder::wait_for_progress(const std::string& last, int timeout_ms) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(scaled_ms(timeout_ms));
    std::string said;
    while (std::chrono::steady_clock::now() < until) {
        said = progress();
        // Both texts must be there, since keys could be reported before a frame is. After a
        // timeout the last text is returned all the same, so the caller has to look at it.
        if (said.find("first frame at") != std::string::npos && said.find(" keys, the last " + last) != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return said;
}

// Sends no second signal: a program that outlasts the wait gives -1 and is still running.
int end_program(pid_t pid, int signal)
{
    kill(pid, signal);
    int64_t cpu_ms = 0;
    return wait_exit(pid, scaled_ms(10000), &cpu_ms);
}

ProgramRun ProgramFolder::play(const std::string& script, int timeout_ms) const
{
    const std::string done_path = m_folder + "/script.keys.done";
    const pid_t pid = start(script);
    ProgramRun run;
    const int limit_ms = scaled_ms(timeout_ms);
    const auto began = std::chrono::steady_clock::now();
    auto until = began + std::chrono::milliseconds(limit_ms);
    while (std::chrono::steady_clock::now() < until) {
        if (fs::exists(done_path)) {
            run.done = true;
            break;
        }
        int status = 0;
        struct rusage ru {};
        // The program ended before it was told to. It is reaped here, so this path must return:
        // its pid may no longer be signalled or waited for.
        if (wait4(pid, &status, WNOHANG, &ru) == pid) {
            run.cpu_ms = cpu_ms_of(ru);
            run.peak_kb = ru.ru_maxrss;
            run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // Looked up again, as the file may have been written between the check above and the
            // exit.
            run.done = fs::exists(done_path);
            run.done_text = read_file(done_path);
            run.progress = progress();
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.progress = progress();
    if (!run.done) {
        run.gave_up = true;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        run.progress = "gave up after " + std::to_string(waited.count()) + " ms (limit " + std::to_string(timeout_ms) +
                       " ms scaled to " + std::to_string(limit_ms) + "); " + run.progress;
        std::fprintf(stderr, "[kit] %s: %s\n", m_folder.c_str(), run.progress.c_str());
    }
    // Let the last tick's keys settle, then close the program as a window close would.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Read after the pause, not at first sight, when the file could exist without its text.
    run.done_text = read_file(done_path);
    kill(pid, SIGTERM);
    run.exit_status = wait_exit(pid, scaled_ms(10000), &run.cpu_ms, &run.peak_kb);
    // -1 can't be an exit status, so it means the program is still running. SIGKILL can't be
    // caught or ignored, which is why a short unscaled wait follows.
    if (run.exit_status == -1) {
        kill(pid, SIGKILL);
        run.exit_status = wait_exit(pid, 5000, &run.cpu_ms, &run.peak_kb);
    }
    return run;
}

ProgramRun ProgramFolder::play_with_hooks(const std::string& script, int timeout_ms) const
{
    // Set in this process because start() copies its environment; programs started meanwhile from
    // other threads get the hooks too.
    setenv("TAMSO_TEST_HOOKS", "1", 1);
    ProgramRun run = play(script, timeout_ms);
    unsetenv("TAMSO_TEST_HOOKS");
    return run;
}

}
