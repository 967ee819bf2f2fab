// Output files and text helpers. A file is written beside its final name and
// renamed over it, so a full disk or a failed write never leaves half a PDF
// or export behind under the name the user is told.
#include "print/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "core/books.h"
#include "core/file_ops.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "util/text.h"

namespace {

// Makes every missing folder above path; failures are left to the open that follows.
void make_parent_folders(const std::string& path)
{
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0777);
}

bool write_all(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Writes the bytes into a new file beside path and returns its name; raises
// the refusal when it cannot be written whole.
std::string write_beside(const std::string& path, const std::string& bytes, const std::string& refusal)
{
    make_parent_folders(path);
    const size_t slash = path.rfind('/');
    remove_stale_temporaries(slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash));
    static std::atomic<unsigned> serial{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporary_name(path, serial++);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw std::runtime_error(refusal);
    bool ok = write_all(fd, bytes);
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(temp.c_str());
        throw std::runtime_error(refusal);
    }
    return temp;
}

std::string refusal_of(const std::string& path) { return "Cannot write " + path + " (is it open in another program?)"; }

}

PartFile::PartFile(std::string path) : m_path(std::move(path))
{
    m_temp = write_beside(m_path, std::string(), refusal_of(m_path));
    m_fd = open(m_temp.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (m_fd < 0) {
        unlink(m_temp.c_str());
        throw std::runtime_error(refusal_of(m_path));
    }
}

PartFile::~PartFile()
{
    if (m_fd >= 0) close(m_fd);
    if (!m_committed) unlink(m_temp.c_str());
}

void PartFile::put(const std::string& bytes)
{
    if (!write_all(m_fd, bytes)) throw std::runtime_error(refusal_of(m_path));
}

void PartFile::sync()
{
    if (fdatasync(m_fd) != 0) throw std::runtime_error(refusal_of(m_path));
}

void PartFile::commit()
{
    bool ok = fsync(m_fd) == 0;
    ok = close(m_fd) == 0 && ok;
    m_fd = -1;
    if (!ok || rename(m_temp.c_str(), m_path.c_str()) != 0) throw std::runtime_error(refusal_of(m_path));
    m_committed = true;
}

void write_file_utf8(const std::string& path, const std::string& bytes)
{
    const std::string temp = write_beside(path, bytes, refusal_of(path));
    if (rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        throw std::runtime_error(refusal_of(path));
    }
}

namespace {

// The written temporary takes path, else the first free name with "-2", "-3" ... before
// the extension; it is removed when none could be had.
std::string take_new_name(const std::string& temp, const std::string& path)
{
    // The extension starts at the last "." after the last "/".
    const size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = path.size();
    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? path : path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
        // link never replaces: a name already taken fails with EEXIST.
        if (link(temp.c_str(), name.c_str()) == 0) {
            unlink(temp.c_str());
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    unlink(temp.c_str());
    throw std::runtime_error(refusal_of(path));
}

}

std::string PartFile::commit_new()
{
    bool ok = fsync(m_fd) == 0;
    ok = close(m_fd) == 0 && ok;
    m_fd = -1;
    if (!ok) throw std::runtime_error(refusal_of(m_path));
    m_committed = true;
    return take_new_name(m_temp, m_path);
}

std::string write_new_file(const std::string& path, const std::string& bytes)
{
    return take_new_name(write_beside(path, bytes, refusal_of(path)), path);
}

std::string file_time_stamp()
{
    plat::LocalTime t = plat::local_time(plat::unix_time());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

std::string safe_file_name(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!keep)
            c = '_';
    }
    return out;
}

void shell_open(const std::string& path) { plat::shell_open(path); }

std::string company_print_name(const Books& books)
{
    if (!trim(books.info.mailing).empty())
        return books.info.mailing;
    return books.info.name;
}
