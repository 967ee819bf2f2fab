// The company's print settings: 49 options in four sections ("invoice",
// "bank", "ledger", "report") kept in meta as "prt." + key. A missing or
// empty value means the option's default; of a Yes/No option only "Yes" is
// on. The logo is kept as the Base64 text of its picture file.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

class Books;

struct PrintOption {
    std::string key;
    std::string label;
    char kind = 't';  // 't' text, 'y' Yes/No, 'c' one of a list
    std::string def;
    std::string section;
    int column = 0;  // 0 left, 1 right
    std::string heading;  // group heading above the field; empty continues a group
};

// Every option in form order.
const std::vector<PrintOption>& print_option_table();
// The choices of a 'c' option, in order; empty for other keys.
std::vector<std::string> print_option_choices(const std::string& key);

// The stored value when not empty, else the option's default ("" for an unknown key).
std::string print_setting(Books& books, const std::string& key);
// print_setting is exactly "Yes".
bool print_flag(Books& books, const std::string& key);
// The stored value when not empty, else the caller's fallback.
std::string print_setting_or(Books& books, const std::string& key, const std::string& fallback);
// The logo's picture file when "Print the logo" is on and one is stored; else empty.
std::string print_logo(Books& books);

// Standard Base64 with "=" padding and no line breaks.
std::string base64_encode(std::string_view bytes);
// Characters outside the alphabet are skipped; left-over bits are dropped.
std::string base64_decode(std::string_view text);

// What the logo field asks for.
struct LogoChoice {
    enum Kind { keep, remove, file } kind = keep;
    std::string path;  // for a file: trimmed, surrounding double quotes removed
};
LogoChoice logo_choice(const std::string& field);

// Reads a logo file and checks it: not a regular file (a FIFO is refused at
// once, never waited on), over 2 MB, unreadable, a picture over 4096 pixels on
// a side, or not a PNG or JPEG picture raise the message the user sees.
// Returns the file's bytes.
std::string read_logo_file(const std::string& path);

// Stores the values of one section's form (key -> text), in table order:
// texts trimmed; the logo removed, kept or read from its file as the field
// asks. Each key is written by itself; a refused logo (the section's first
// row) stores nothing. Raises unless the login may alter the company.
void store_print_settings(Books& books, const std::string& section,
                          const std::map<std::string, std::string>& values);
