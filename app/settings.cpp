// Reading and writing TamsoERPModern.ini. Lines are matched by their start,
// with exact case; a later line overrides an earlier one; a line of any length
// is read whole (a long Data= path is not cut).
#include "app/settings.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace {

std::string_view trim_view(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool take(std::string_view line, std::string_view key, std::string_view& value)
{
    if (line.substr(0, key.size()) != key) return false;
    value = line.substr(key.size());
    return true;
}

void apply_line(std::string_view line, Settings& s)
{
    std::string_view v;
    if (take(line, "Data=", v)) {
        if (!v.empty()) s.data_dir = v;
    } else if (take(line, "Backup=", v)) {
        if (!v.empty()) s.backup_dir = v;
    } else if (take(line, "Theme=", v)) {
        s.theme = v;
    } else if (take(line, "Dark=", v)) {
        s.dark = v == "Yes";
    } else if (take(line, "Sounds=", v)) {
        s.sounds = v != "No";
    } else if (take(line, "Mode=", v)) {
        s.classic = v == "Classic";
    } else if (take(line, "OnlineServer=", v)) {
        s.online_server = v;
    } else if (take(line, "OnlineKey=", v)) {
        s.online_key = v;
    } else if (take(line, "OfficeUrl=", v)) {
        s.office_url = v;
    } else if (take(line, "OfficeKey=", v)) {
        s.office_key = v;
    }
}

}

void read_settings(const std::string& path, Settings& s)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    std::string line;
    char buf[4096];
    for (;;) {
        size_t n = std::fread(buf, 1, sizeof buf, f);
        for (size_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                apply_line(trim_view(line), s);
                line.clear();
            } else {
                line += buf[i];
            }
        }
        if (n < sizeof buf) break;
    }
    if (!line.empty()) apply_line(trim_view(line), s);
    std::fclose(f);
}

std::string settings_text(const Settings& s)
{
    std::string t = "; Tamso ERP settings\r\nData=";
    t += s.data_dir;
    t += "\r\nBackup=";
    t += s.backup_dir;
    t += "\r\nTheme=";
    t += s.theme;
    t += "\r\nDark=";
    t += s.dark ? "Yes" : "No";
    t += "\r\nSounds=";
    t += s.sounds ? "Yes" : "No";
    t += "\r\nMode=";
    t += s.classic ? "Classic" : "Modern";
    t += "\r\n";
    const std::pair<const char*, const std::string*> online[] = {{"OnlineServer=", &s.online_server},
                                                                 {"OnlineKey=", &s.online_key},
                                                                 {"OfficeUrl=", &s.office_url},
                                                                 {"OfficeKey=", &s.office_key}};
    for (const auto& [key, value] : online) {
        if (value->empty()) continue;
        t += key;
        t += *value;
        t += "\r\n";
    }
    return t;
}

namespace {

// Creates the file afresh, never through something already there (a link planted
// under the name, or the leftover of a write that was cut short, which goes first).
int create_exclusive(const std::string& path)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
        ::unlink(path.c_str());
    }
    return -1;
}

bool write_whole(const std::string& path, const std::string& text)
{
    const int fd = create_exclusive(path);
    if (fd < 0) return false;
    const char* p = text.data();
    size_t left = text.size();
    bool ok = true;
    while (ok && left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0 && errno == EINTR) continue;
        ok = w > 0;
        if (ok) {
            p += w;
            left -= size_t(w);
        }
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

}

void write_settings(const std::string& path, const Settings& s)
{
    // Written beside the file and renamed over it, so a full disk cannot
    // leave a truncated file that would point the program at the wrong data.
    std::string tmp = path + ".tmp";
    if (!write_whole(tmp, settings_text(s))) {
        std::remove(tmp.c_str());
        throw std::runtime_error("Cannot write " + path);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw std::runtime_error("Cannot write " + path);
    }
}
