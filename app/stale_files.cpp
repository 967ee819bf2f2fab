// Stale temporaries of the company folders.
#include "app/stale_files.h"

#include "core/file_ops.h"

#include <filesystem>
#include <system_error>

// Hands each direct subfolder of the data folder to remove_stale_temporaries, skipping entries
// that are not folders; a listing error, reported through ec, ends the sweep quietly.
void remove_stale_company_temporaries(const std::string& data_dir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(fs::u8path(data_dir), ec);
    if (ec) return; // no data folder yet
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return;
        std::error_code kind;
        if (it->is_directory(kind)) remove_stale_temporaries(it->path().string());
    }
}
