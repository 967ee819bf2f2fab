// Starting another program without a shell: the program is looked up in PATH
// and every argument reaches it exactly as given, whatever it holds.
#pragma once
#include <string>
#include <vector>

namespace plat {

// Runs argv[0] with the arguments (standard input empty), waits for it to end
// and returns its exit status; -1 when it could not be started or did not
// exit by itself. With `output`, what it writes on standard output is kept there;
// with `errors`, what it writes on standard error.
int run_program(const std::vector<std::string>& argv, std::string* output = nullptr, std::string* errors = nullptr);

}
