// Reading and writing TamsoERPModern.ini. Lines are matched by their start,
// with exact case; a later line overrides an earlier one; lines are read in
// pieces of at most 1023 bytes, so an overlong line is read as several.
#include "app/settings.h"

#include "app/write_file.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>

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
    }
}

}

void read_settings(const std::string& path, Settings& s)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    char buf[1024];
    while (std::fgets(buf, sizeof buf, f)) apply_line(trim_view(buf), s);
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
    return t;
}

void write_settings(const std::string& path, const Settings& s)
{
    // Written beside the file and renamed over it, so a full disk cannot
    // leave a truncated file that would point the program at the wrong data.
    std::string tmp = path + ".tmp";
    try {
        write_file(tmp, settings_text(s));
    } catch (const std::exception&) {
        std::remove(tmp.c_str());
        throw std::runtime_error("Cannot write " + path);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw std::runtime_error("Cannot write " + path);
    }
}
