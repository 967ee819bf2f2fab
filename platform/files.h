// Where the program is, where per-user settings go, the environment, and
// opening a file, folder or link with the desktop's default application.
#pragma once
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

}
