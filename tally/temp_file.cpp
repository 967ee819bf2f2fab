// Temporary files of the Tally import.
#include "tally/temp_file.h"

#include "core/file_ops.h"

#include <atomic>
#include <cstdio>

TallyTempFile::TallyTempFile(const std::string& folder, const std::string& what)
{
    // One counter serves the whole process and is atomic, so two files named at the same moment
    // for the same folder and purpose still get different numbers.
    static std::atomic<unsigned> serial{0};
    const std::string dir = folder.empty() ? std::string(".") : folder;
    remove_stale_temporaries(dir);
    m_path = temporary_name(dir + "/tally-" + what, serial++);
}

// The result is ignored: no file may exist yet.
TallyTempFile::~TallyTempFile() { std::remove(m_path.c_str()); }

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
