// Program location, per-user folder, environment and xdg-open.
#include "platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

// Finds the running program and the user's settings folder, starts xdg-open, and reads a
// user-named file under a size cap. No function keeps state for the next call; failure comes back
// as an empty string, a fallback folder, false or a FileRead value. program_dir works from
// program_path, and app_data_dir from env. The result of read_user_file goes with the same path
// and limit into file_read_message, which puts it into words. environ is what shell_open hands to
// its child.
extern char** environ;

namespace plat {

std::string program_path()
{
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return "";
        // readlink cuts a long path without saying so and adds no terminator. A full buffer
        // therefore counts as cut: 4096 bytes returned into 4096 makes the loop try again with
        // 8192.
        if (size_t(n) < buf.size())
            return std::string(buf.data(), size_t(n));
        buf.resize(buf.size() * 2);
    }
}

std::string program_dir()
{
    std::string path = program_path();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string env(const char* name)
{
    const char* v = name ? std::getenv(name) : nullptr;
    return v ? std::string(v) : std::string();
}

std::string app_data_dir()
{
    std::string appdata = env("APPDATA");
    if (!appdata.empty())
        return appdata;
    std::string xdg = env("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/')
        return xdg;
    std::string home = env("HOME");
    if (home.empty()) {
        if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    return (home.empty() ? std::string(".") : home) + "/.config";
}

bool shell_open(const std::string& target)
{
    if (target.empty() || target.find('\0') != std::string::npos)
        return false;
    // A name starting with "-" would be read as an option of xdg-open.
    std::string arg = target[0] == '-' ? "./" + target : target;
    char prog[] = "xdg-open";
    char* argv[] = {prog, arg.data(), nullptr};

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
#ifdef POSIX_SPAWN_SETSID
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
#endif
    pid_t pid = 0;
    // posix_spawnp returns the error itself rather than through errno, so rc is what tells a
    // failed start.
    int rc = posix_spawnp(&pid, prog, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return false;
    // Reap the child when it ends, without making the caller wait.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

FileRead read_user_file(const std::string& path, std::size_t limit, std::string& out)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENXIO ? FileRead::not_regular : FileRead::cannot_open;
    struct stat st;
    // The check is made on the open descriptor, not on the path, so the file judged is the one
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileRead::not_regular;
    }
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > limit) {
        ::close(fd);
        return FileRead::too_large;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    FileRead result = FileRead::ok;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result = FileRead::cannot_open;
            break;
        }
        if (n == 0) break;
        // out never holds more than limit, so the subtraction cannot wrap. With a limit of 100 and
        // 80 bytes held, a read of 30 exceeds the 20 left and ends as too_large, even if fstat saw
        // a smaller file.
        if (static_cast<std::size_t>(n) > limit - out.size()) {
            result = FileRead::too_large;
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // The swap gives the memory back as well, which clear() need not do.
    if (result != FileRead::ok) std::string().swap(out);
    return result;
}

std::string file_read_message(FileRead result, const std::string& path, std::size_t limit)
{
    switch (result) {
    case FileRead::ok:
        return {};
    case FileRead::not_regular:
        return path + " is not a file that can be read";
    case FileRead::too_large: {
        const size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        return name + " is larger than " + std::to_string(limit >> 20) + " MB";
    }
    case FileRead::cannot_open:
        break;
    }
    return "Cannot open " + path;
}

}
