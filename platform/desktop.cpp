// The real desktop: xdg-open and xdg-mime started without a shell, SDL's
// clipboard for text, and the X11 layer for the file, the title and the key.
#include "platform/desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/clipboard.h"
#include "platform/spawn.h"
#include "platform/x11_share.h"
#include "util/text.h"

extern char** environ;

namespace plat {
namespace {

std::atomic<Desktop*> g_desktop{nullptr};
std::atomic<bool> g_x11{false};

// How long a link's opener may run before it counts as started: some
// openers stay until the program they started ends.
constexpr int kOpenWaitMs = 5000;

}

bool Desktop::open_link(const std::string& url, std::function<void()> failed)
{
    if (url.empty() || url.find('\0') != std::string::npos)
        return false;
    std::string arg = url[0] == '-' ? "./" + url : url;
    char prog[] = "xdg-open";
    char* argv[] = {prog, arg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
#ifdef POSIX_SPAWN_SETSID
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
#endif
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, prog, &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    // The waiter reaps the opener whenever it ends; only an end within the
    // first seconds says whether the link opened.
    auto wait = [pid, failed = std::move(failed)] {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            int status = 0;
            pid_t got = waitpid(pid, &status, WNOHANG);
            if (got == pid) {
                const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                if (!ok && failed && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kOpenWaitMs))
                    failed();
                return;
            }
            if (got < 0 && errno != EINTR)
                return;
            if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kOpenWaitMs))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    };
    try {
        std::thread(std::move(wait)).detach();
    } catch (const std::system_error&) {
        // No thread for the waiter: the opener is left to end unreaped
        // rather than held on the window's thread.
    }
    return true;
}

bool Desktop::has_scheme_handler(const std::string& scheme)
{
    {
        std::lock_guard<std::mutex> lock(m_handlers_mutex);
        if (auto it = m_handlers.find(scheme); it != m_handlers.end())
            return it->second;
    }
    std::string out;
    const bool has = run_program({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme}, &out) == 0 &&
                     !trim(out).empty();
    std::lock_guard<std::mutex> lock(m_handlers_mutex);
    m_handlers[scheme] = has;
    return has;
}

bool Desktop::known_scheme_handler(const std::string& scheme, bool& has)
{
    std::lock_guard<std::mutex> lock(m_handlers_mutex);
    auto it = m_handlers.find(scheme);
    if (it == m_handlers.end()) return false;
    has = it->second;
    return true;
}

bool Desktop::copy_text(const std::string& utf8) { return set_clipboard_text(utf8); }

bool Desktop::copy_file(const std::string& path) { return g_x11 && x11::copy_file(path); }

std::string Desktop::front_title() { return g_x11 ? x11::front_title() : std::string(); }

bool Desktop::send_paste() { return g_x11 && x11::send_ctrl_v(); }

Desktop& desktop()
{
    static Desktop real;
    Desktop* d = g_desktop.load();
    return d ? *d : real;
}

void set_desktop(Desktop* d) { g_desktop = d; }

void set_x11_desktop(bool on) { g_x11 = on; }

std::string file_uri(std::string_view path)
{
    std::string out = "file://";
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        out += url_encode(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

}
