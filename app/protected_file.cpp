// Protected files over the platform's per-user protection. The file holds exactly
// the protected blob; the key lives in the user's configuration folder.
#include "app/protected_file.h"

#include "platform/protect.h"

namespace {

// A session is a few kilobytes; anything far larger is not ours.
constexpr size_t max_protected_file = size_t(16) << 20;

}

bool protect_to_file(const std::string& path, std::string_view bytes)
{
    std::string blob = plat::protect(bytes);
    if (blob.empty()) return false;
    return plat::write_private_file(path, blob);
}

std::string unprotect_from_file(const std::string& path)
{
    std::optional<std::string> blob = plat::read_small_file(path, max_protected_file);
    if (!blob) return {};
    std::optional<std::string> plain = plat::unprotect(*blob);
    return plain ? std::move(*plain) : std::string();
}
