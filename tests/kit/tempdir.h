// A temporary folder for one test, removed with everything in it when the test ends.
#pragma once
#include <map>
#include <string>

namespace kit {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::string& path);
// Writes a whole file; false on failure.
bool write_file(const std::string& path, const std::string& bytes);
// Every regular file below root (links are not followed), with its bytes.
std::map<std::string, std::string> file_snapshot(const std::string& root);

}
