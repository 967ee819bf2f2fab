/*
 * Runs a private X server and undoes it on destruction. The constructor remembers DISPLAY, picks a
 * free number, spawns the server and polls for its socket. Only once the socket exists are m_pid
 * and DISPLAY set; on failure m_pid stays -1, a reason is kept and the environment is unchanged.
 */
#include "tests/kit/xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace kit {

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}

Xvfb::Xvfb()
{
    const char* old = std::getenv("DISPLAY");
    m_had_display = old != nullptr;
    if (old)
        m_old_display = old;
    int n = 900;
    // A number counts as taken if either its socket or its lock file exists.
    while (n < 1000 && (exists("/tmp/.X11-unix/X" + std::to_string(n)) || exists("/tmp/.X" + std::to_string(n) + "-lock")))
        ++n;
    m_display = ":" + std::to_string(n);
    std::string prog = "Xvfb";
    std::string screen = "0", geometry = "1024x768x24";
    char* argv[] = {prog.data(), m_display.data(), const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),
                    const_cast<char*>("-screen"), screen.data(), geometry.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the server's output and errors to /dev/null, out of the test log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        m_reason = "Xvfb is not installed";
        return;
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    // Waits up to 100 times 50 ms, about 5 seconds. The non-blocking waitpid notices a server that
    // has already exited, and reaps it.
    for (int i = 0; i < 100 && !exists(socket); ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            m_reason = "Xvfb " + m_display + " ended at once";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!exists(socket)) {
        // The child is still alive here, so it is stopped and reaped before giving up.
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        m_reason = "Xvfb " + m_display + " did not start";
        return;
    }
    m_pid = pid;
    setenv("DISPLAY", m_display.c_str(), 1);
}

Xvfb::~Xvfb()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    // Tells an unset DISPLAY from an empty one, so each comes back as it was.
    if (m_had_display)
        setenv("DISPLAY", m_old_display.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

Xvfb& shared_xvfb()
{
    static Xvfb x;
    return x;
}

}
