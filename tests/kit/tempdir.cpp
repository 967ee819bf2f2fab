/*
 * Gives a test a folder of its own and moves whole files in and out of memory as bytes. The
 * snapshot reads a tree through read_file into a map keyed by path, so two snapshots can be
 * compared directly.
 */
#include "tests/kit/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kit {

TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "tamso-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

TempDir::~TempDir()
{
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

bool write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
    return static_cast<bool>(f);
}

std::map<std::string, std::string> file_snapshot(const std::string& root)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; it != end; it.increment(ec)) {
        if (ec) break;
        if (it->is_symlink()) continue;
        if (fs::symlink_status(it->path()).type() == fs::file_type::regular)
            out[it->path().string()] = read_file(it->path().string());
    }
    return out;
}

}
