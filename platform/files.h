// Where the program is, where per-user settings go, the environment, and
// opening a file, folder or link with the desktop's default application.
#pragma once
#include <cstddef>
#include <string>

namespace plat {

// The program file's full path ("" when it cannot be read).
std::string program_path();
// The folder holding the program file, without a trailing slash.
std::string program_dir();

// The per-user configuration folder: APPDATA when set and not empty, else
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string app_data_dir();

// An environment variable's value; "" when unset.
std::string env(const char* name);

// Opens a file, folder or link with xdg-open, without a shell and without
// waiting; the target is passed as one argument. False when it could not start.
bool shell_open(const std::string& target);

// How read_user_file went.
enum class FileRead { ok, cannot_open, not_regular, too_large };
// The whole of the file a user named (an import's workbook, statement or list) into out,
// at most `limit` bytes. Opened without waiting, so a FIFO or a device never holds the
// program: anything but a regular file is not_regular and nothing is read; a file past
// the limit, or growing past it while read, is too_large. out is empty unless ok.
[[nodiscard]] FileRead read_user_file(const std::string& path, std::size_t limit, std::string& out);
// The message of a read that was not ok, in the imports' words: "Cannot open <path>",
// "<path> is not a file that can be read", "<name> is larger than <n> MB".
std::string file_read_message(FileRead result, const std::string& path, std::size_t limit);

}
