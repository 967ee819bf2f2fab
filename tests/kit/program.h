// Runs the real program headless with a key script, in a folder of its own:
// the binary is linked (or copied) into the folder, so Data/, the settings
// file and crash.log land there, and the test reads them afterwards.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace kit {

struct ProgramRun {
    bool done = false;       // the ".done" file appeared in time
    std::string done_text;   // its content
    int exit_status = -1;    // exit code, or 128 + signal
    int64_t cpu_ms = -1;     // processor time the program used (user and system), once it ended
    int64_t peak_kb = -1;    // the most memory it held resident, once it ended
    // How far the program got, as it said itself ("first frame at ... us", "replayed 12 of 30
    // keys, the last {ENTER}"); with "gave up after N ms" first when the wait ran out.
    std::string progress;
    bool gave_up = false;    // the wait ran out and the program was ended
};

// How much slower than a plain build on a quiet machine the programs of this build run
// now: 4 for a sanitized build, more while the machine's load exceeds its processors
// (up to 3 times). TAMSO_WAIT_FACTOR in the environment, when set, replaces it.
double wait_factor();
// A limit of `ms` on a quiet machine and a plain build, scaled by wait_factor().
int scaled_ms(int ms);
// A limit of `ms` of processor time for work of a plain build: half as much again in a
// sanitized build, whose checks slow the same work down whatever the load.
int cpu_limit_ms(int ms);

class ProgramFolder {
public:
    // `folder` must exist; the program is placed in it as "tamso".
    explicit ProgramFolder(std::string folder);

    const std::string& folder() const { return m_folder; }
    std::string data_dir() const { return m_folder + "/Data"; }

    // Writes the settings file next to the program.
    void write_settings(const std::string& text) const;

    // Later runs start with the clock at `when` ("2019-06-15 10:00:00") under
    // libfaketime, for scripts that need a fixed today; empty: the real clock.
    void set_today(std::string when) { m_today = std::move(when); }

    // Later runs see this environment variable with that value, whatever the test's own
    // environment holds; programs of one test can then run at once with settings of their own.
    void set_env(const std::string& name, const std::string& value) { m_env.emplace_back(name, value); }

    // Writes `script` to a file, runs the program with "--play" on it under
    // the offscreen video driver, waits for the completion file at most
    // scaled_ms(timeout_ms), then ends the program and waits for it. When the
    // wait runs out, standard error and ProgramRun::progress say how far the
    // program got.
    ProgramRun play(const std::string& script, int timeout_ms = 30000) const;
    // The same with the program's test hooks on (Ctrl+F11 writes the status line out,
    // Ctrl+F12 throws on the screen on top).
    ProgramRun play_with_hooks(const std::string& script, int timeout_ms = 30000) const;
    // Starts the program on `script` as play() does and returns at once; the caller
    // ends it with end_program.
    pid_t start(const std::string& script) const;
    // What the program started last said of its progress (see ProgramRun::progress).
    std::string progress() const;
    // Waits at most scaled_ms(timeout_ms) until that has said its first frame and has
    // replayed up to a key described as `last` ("{WAIT}"); gives what it said last.
    std::string wait_for_progress(const std::string& last, int timeout_ms = 30000) const;

private:
    std::string m_folder;
    std::string m_today;
    std::vector<std::pair<std::string, std::string>> m_env;
};

// Sends `signal` to a program start() began and waits for it (at most scaled_ms(10000)); its
// exit code, or 128 + signal.
int end_program(pid_t pid, int signal);

// Script text that lets `ticks` ticks of the replay timer pass.
inline std::string waits(int ticks)
{
    std::string s;
    for (int i = 0; i < ticks; ++i) s += "{WAIT}";
    return s;
}

// Points APPDATA (where the program keeps its settings and session) at `cfg` for this
// process and the programs it starts, and without a key file; restored at the end.
struct ConfigHome {
    explicit ConfigHome(const std::string& cfg)
    {
        if (const char* was = std::getenv("APPDATA")) saved = was, had = true;
        setenv("APPDATA", cfg.c_str(), 1);
        unsetenv("TAMSO_KEY_FILE");
    }
    ~ConfigHome()
    {
        if (had)
            setenv("APPDATA", saved.c_str(), 1);
        else
            unsetenv("APPDATA");
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;
    std::string saved;
    bool had = false;
};

}
