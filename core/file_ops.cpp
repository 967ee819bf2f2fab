// POSIX file work behind the company files. Locks are flock locks, which are apart from the
// record locks SQLite takes, so neither disturbs the other.
#include "core/file_ops.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

[[noreturn]] void cannot_write(const std::string& path, int err)
{
    throw std::runtime_error("cannot write " + path + ": " + strerror(err));
}

// The process id in a temporary's name "<name>.part<pid>-<n>"; 0 when the name is not one.
pid_t temporary_owner(const std::string& name)
{
    const size_t dash = name.rfind('-');
    if (dash == std::string::npos || dash + 1 == name.size()) return 0;
    for (size_t i = dash + 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return 0;
    size_t start = dash;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    if (start == dash || dash - start > 9 || start < 6 || name.compare(start - 5, 5, ".part") != 0) return 0;
    return pid_t(std::stol(name.substr(start, dash - start)));
}

// Whether the process has ended but its parent has not yet taken its exit (a killed copy
// whose starter has not waited for it): it writes nothing more.
bool ended_unreaped(pid_t pid)
{
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::FILE* f = std::fopen(path, "r");
    if (!f) return false;
    char line[512];
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!read) return false;
    // "pid (name) state ...": the name may hold blanks and brackets; the state follows the last ")".
    const char* close = std::strrchr(line, ')');
    return close && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X');
}

// True while the process runs (or runs under another user, who may be writing there too).
bool process_runs(pid_t pid)
{
    if (pid == ::getpid()) return true;
    if (::kill(pid, 0) != 0 && errno != EPERM) return false;
    return !ended_unreaped(pid);
}

bool write_all(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

}

int create_private(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) cannot_write(path, errno);
    // The mode asked for is narrowed by the umask only; say it plainly once more.
    ::fchmod(fd, 0600);
    return fd;
}

void sync_path(const std::string& path, bool folder)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (!ok && !folder) cannot_write(path, err);
}

bool rename_no_replace(const std::string& from, const std::string& to)
{
    // A hard link is made only when the name is free; then the old name goes.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    // File systems without hard links (a FAT memory stick): a rename that refuses to replace.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        throw std::runtime_error("cannot rename " + from + " to " + to + ": " + strerror(errno));
    // Neither is offered: look, then rename (another writer could slip in between).
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return false;
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw std::runtime_error("cannot rename " + from + " to " + to + ": " + strerror(errno));
    return true;
}

FileLock::FileLock(const std::string& path, bool wait)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (m_fd < 0) return;
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

FileLock::~FileLock()
{
    if (m_fd >= 0) ::close(m_fd);
}

FileLock::FileLock(FileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool is_plain_file(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_plain_folder(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void copy_private(const std::string& src, const std::string& dst)
{
    const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0) throw std::runtime_error("cannot open " + src + ": " + strerror(errno));
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        throw std::runtime_error("not a regular file: " + src);
    }
    // A regular file never blocks; reads go on as usual without the flag.
    ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
    int out = -1;
    try {
        out = create_private(dst);
    } catch (...) {
        ::close(in);
        throw;
    }
    char buf[1 << 16];
    bool ok = true;
    int err = 0;
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            err = errno;
            break;
        }
        if (n == 0) break;
        if (!write_all(out, buf, size_t(n))) {
            ok = false;
            err = errno;
            break;
        }
    }
    if (ok && ::fsync(out) != 0) {
        ok = false;
        err = errno;
    }
    ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(dst.c_str());
        cannot_write(dst, err);
    }
}

std::string temporary_name(const std::string& path, unsigned serial)
{
    return path + ".part" + std::to_string(::getpid()) + "-" + std::to_string(serial);
}

void remove_stale_temporaries(const std::string& folder)
{
    const std::string dir_path = folder.empty() ? std::string(".") : folder;
    DIR* dir = ::opendir(dir_path.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const pid_t owner = temporary_owner(name);
        if (owner <= 0 || process_runs(owner)) continue;
        const std::string path = dir_path + "/" + name;
        if (is_plain_file(path)) stale.push_back(path);
    }
    ::closedir(dir);
    for (const std::string& path : stale) ::unlink(path.c_str());
}
