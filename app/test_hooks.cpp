// Test hooks of the end-to-end tests, which use them to reach the shell's
// error paths. They exist only in builds with the tests (TAMSO_TEST_HOOKS is
// defined there; the program that ./run builds has none), and even there act
// only when the environment variable TAMSO_TEST_HOOKS is "1". The global keys
// serve them, so they work over whichever screen is shown:
//   Ctrl+F12  throws "Test hook failure" from the key handler;
//   Ctrl+F11  writes the status line's text to test-status.txt next to the program, and
//             the top screen's error strip to test-error.txt.
// While a file test-hold lies next to the program, a WAIT of the key script at or past the
// position the file gives is held, so a test can change the books from outside at a known
// point of its script.
// Apart from those, when TAMSO_PLAY_PROGRESS names a file, the program writes into
// it how far it got: the moment of its first frame on the steady clock and how
// much of the key script it replayed, so a test that gives up can say where the
// program was, and a benchmark can time the start. When TAMSO_KEY_TIMES names a file,
// each tick of the key script that is followed by a paint adds a line to it: the
// script's positions before and after the tick, the ms from the tick's start to the end
// of that paint, the process's largest resident size so far in KB and the window thread's
// processor time over the same stretch in ms, so a benchmark can time a key the way a
// user meets it, from the key to the painted screen. A paint between ticks that changes
// the screen on top adds a line of equal positions and no time.
#ifdef TAMSO_TEST_HOOKS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "app/keyscript.h"
#include "app/write_file.h"
#include "platform/cpu_time.h"
#include "platform/memory.h"

namespace {

bool test_hooks()
{
    const char* v = std::getenv("TAMSO_TEST_HOOKS");
    return v && std::strcmp(v, "1") == 0;
}

}

namespace {

long long g_first_frame_us = -1;
std::string g_replayed;

void write_progress()
{
    const char* path = std::getenv("TAMSO_PLAY_PROGRESS");
    if (!path || !*path) return;
    std::string text = g_first_frame_us < 0 ? "no frame painted yet\n"
                                            : "first frame at " + std::to_string(g_first_frame_us) + " us\n";
    text += g_replayed.empty() ? "no key replayed yet\n" : g_replayed + "\n";
    const std::string part = std::string(path) + ".part";
    if (FILE* f = std::fopen(part.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        std::rename(part.c_str(), path);
    }
}

}

namespace {

// The replay tick waiting for its paint: its start on the steady clock (-1: none).
long long g_tick_us = -1;
uint64_t g_tick_cpu_ns = 0; // the window thread's processor time then
size_t g_tick_from = 0;
size_t g_tick_to = 0;

long long steady_now_us()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string g_written_top; // the screen on top in the file's last line

void write_key_time(const std::string& top)
{
    const char* path = std::getenv("TAMSO_KEY_TIMES");
    if (!path || !*path) return;
    // A paint no tick waits for (a worker's end between the script's ticks) is written
    // only when it changes the screen on top, as a line of no keys and no time, so that
    // the file's last line is always the screen last painted.
    const bool after_tick = g_tick_us >= 0;
    if (!after_tick && top == g_written_top) return;
    if (FILE* f = std::fopen(path, "ab")) {
        if (after_tick)
            std::fprintf(f, "%zu %zu %.3f %ld %.3f %s\n", g_tick_from, g_tick_to,
                         double(steady_now_us() - g_tick_us) / 1000.0, plat::peak_resident_kb(),
                         double(plat::thread_cpu_ns() - g_tick_cpu_ns) / 1e6, top.c_str());
        else
            std::fprintf(f, "%zu %zu 0 %ld 0 %s\n", g_tick_to, g_tick_to, plat::peak_resident_kb(), top.c_str());
        std::fclose(f);
    }
    g_written_top = top;
    g_tick_us = -1;
}

}

void test_hook_replay_tick(const KeyReplay& replay)
{
    g_tick_us = steady_now_us();
    g_tick_cpu_ns = plat::thread_cpu_ns();
    g_tick_from = replay.pos;
}

void test_hook_painted(const std::string& top)
{
    write_key_time(top);
    if (g_first_frame_us >= 0) return;
    g_first_frame_us = steady_now_us();
    write_progress();
}

void test_hook_replayed(const KeyReplay& replay)
{
    g_tick_to = replay.pos;
    std::string now = replay.progress();
    if (now == g_replayed) return;
    g_replayed = std::move(now);
    write_progress();
}

bool test_hook_holding(const App& app, size_t at)
{
    if (!test_hooks()) return false;
    const std::string path = app.program_dir + "/test-hold";
    if (!std::filesystem::exists(path)) return false;
    size_t from = 0;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        if (std::fscanf(f, "%zu", &from) != 1) from = 0;
        std::fclose(f);
    }
    return at >= from;
}

void test_hook_kept_checked(App& app, bool reads)
{
    if (!test_hooks() || !app.books.db.is_open()) return;
    const std::string path = app.program_dir + "/test-stale-after-check";
    if (!std::filesystem::exists(path)) return;
    // The file names what to mark: "nets", "days", "stock" (nothing named: the nets), and
    // with "read" waits for a check that a read follows.
    std::string names;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[256];
        names.assign(buf, std::fread(buf, 1, sizeof buf, f));
        std::fclose(f);
    }
    if (!reads && names.find("read") != std::string::npos) return;
    std::error_code failed;
    if (!std::filesystem::remove(path, failed)) return;
    const bool days = names.find("days") != std::string::npos, stock = names.find("stock") != std::string::npos;
    const bool nets = names.find("nets") != std::string::npos || (!days && !stock);
    // As another copy's import leaves them: every date (or item) to work out again.
    Db other;
    other.open(app.books.path);
    if (nets) sql_exec(other, "INSERT OR IGNORE INTO party_net_marks(date) VALUES(0)");
    if (days) sql_exec(other, "INSERT OR IGNORE INTO day_marks(date) VALUES(0)");
    if (stock) sql_exec(other, "INSERT OR IGNORE INTO stock_marks(item) VALUES(0)");
}

bool test_hook_key(App& app, const Key& k)
{
    if (!test_hooks() || !k.ctrl || k.alt) return false;
    if (k.vk == VK_F12) throw std::runtime_error("Test hook failure");
    if (k.vk == VK_F11) {
        write_file(app.program_dir + "/test-status.txt", app.status_line.text);
        const Screen* top = app.top();
        write_file(app.program_dir + "/test-error.txt", top ? top->error_line() : std::string());
        return true;
    }
    return false;
}

#endif
