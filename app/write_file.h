// Writing a whole file at once (settings, exports).
#pragma once
#include <string>

// Creates or truncates the file and writes all bytes; raises "Cannot write " +
// path when it cannot be opened or not every byte reached it.
void write_file(const std::string& path, const std::string& bytes);
