// The installation's own settings: the file TamsoERPModern.ini next to the
// program (data and backup folders, theme, dark, sounds, mode). It is read
// once at start-up and rewritten whole whenever one of them changes.
#pragma once
#include <string>

struct Settings {
    std::string data_dir;
    std::string backup_dir;
    std::string theme = "Tamso";
    bool dark = false;
    bool sounds = true;
    bool classic = false; // Mode=Classic
    // The online account's addresses and keys; none is built in, and a key
    // left empty is not written.
    std::string online_server;  // OnlineServer=
    std::string online_key;     // OnlineKey=
    std::string office_url;     // OfficeUrl=
    std::string office_key;     // OfficeKey=
};

// Reads the file over `s`; keys that are missing, and a missing or unreadable
// file, leave the values already in `s`.
void read_settings(const std::string& path, Settings& s);

// The file's whole text, lines ended by CR LF.
std::string settings_text(const Settings& s);

// Writes the file whole; raises "Cannot write " + path when it cannot.
void write_settings(const std::string& path, const Settings& s);
