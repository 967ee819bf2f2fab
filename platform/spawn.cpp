// posix_spawnp with an argument vector; the child's standard output and
// error come back through pipes that no other child inherits.
#include "platform/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Each call goes one way: check the arguments, open a pipe per wanted stream, spawn, drain the
// pipes to their end, then reap the child. Draining comes before waiting because a child blocked
// on a full pipe would never exit.
extern char** environ;

namespace plat {

int run_program(const std::vector<std::string>& argv, std::string* output, std::string* errors)
{
    if (argv.empty() || argv[0].empty())
        return -1;
    // An argument is passed as a C string, so one with a NUL inside would arrive cut short.
    for (const std::string& a : argv)
        if (a.find('\0') != std::string::npos)
            return -1;
    // The pointers in args lead into these strings, which must stay alive and unchanged until the
    // spawn returns.
    std::vector<std::string> copies = argv;
    std::vector<char*> args;
    for (std::string& a : copies)
        args.push_back(a.data());
    args.push_back(nullptr);

    // One pipe per kept stream: [0] standard output, [1] standard error.
    std::string* keep[2] = {output, errors};
    int fds[2][2] = {{-1, -1}, {-1, -1}};
    for (int k = 0; k < 2; ++k)
        if (keep[k] && pipe2(fds[k], O_CLOEXEC) != 0) {
            for (int j = 0; j < k; ++j)
                if (keep[j]) {
                    close(fds[j][0]);
                    close(fds[j][1]);
                }
            return -1;
        }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The duplicates at 1 and 2 lose close-on-exec and survive into the program; the pipe's own
    // descriptors do not.
    for (int k = 0; k < 2; ++k)
        if (keep[k])
            posix_spawn_file_actions_adddup2(&actions, fds[k][1], k + 1);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, read never reports end of file and the loop below would
    // not finish.
    for (int k = 0; k < 2; ++k)
        if (keep[k])
            close(fds[k][1]);
    // Both streams are read as they come, so a child filling one never waits on the other.
    if (rc == 0) {
        bool open[2] = {keep[0] != nullptr, keep[1] != nullptr};
        while (open[0] || open[1]) {
            pollfd polls[2];
            // Maps a poll slot back to its stream: with only standard error open, slot 0 has
            // which[0] = 1.
            int n = 0, which[2];
            for (int k = 0; k < 2; ++k)
                if (open[k]) {
                    polls[n] = {fds[k][0], POLLIN, 0};
                    which[n++] = k;
                }
            if (poll(polls, nfds_t(n), -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            for (int i = 0; i < n; ++i) {
                // A hang-up can come with bytes still buffered, so the stream closes only once
                // read returns 0 or fails.
                if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char buf[4096];
                ssize_t got = read(polls[i].fd, buf, sizeof buf);
                if (got > 0)
                    keep[which[i]]->append(buf, size_t(got));
                else if (got == 0 || errno != EINTR)
                    open[which[i]] = false;
            }
        }
    }
    for (int k = 0; k < 2; ++k)
        if (keep[k])
            close(fds[k][0]);
    if (rc != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // An exit code of 3 returns 3; death by a signal returns -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}
