// posix_spawnp with an argument vector; the child's standard output comes
// back through a pipe that no other child inherits.
#include "platform/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace plat {

int run_program(const std::vector<std::string>& argv, std::string* output)
{
    if (argv.empty() || argv[0].empty())
        return -1;
    for (const std::string& a : argv)
        if (a.find('\0') != std::string::npos)
            return -1;
    std::vector<std::string> copies = argv;
    std::vector<char*> args;
    for (std::string& a : copies)
        args.push_back(a.data());
    args.push_back(nullptr);

    int fds[2] = {-1, -1};
    if (output && pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output)
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        close(fds[1]);
        if (rc == 0) {
            char buf[4096];
            for (;;) {
                ssize_t n = read(fds[0], buf, sizeof buf);
                if (n > 0)
                    output->append(buf, size_t(n));
                else if (n == 0 || errno != EINTR)
                    break;
            }
        }
        close(fds[0]);
    }
    if (rc != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}
