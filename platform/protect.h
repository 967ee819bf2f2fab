// Bytes that only the current user can read back, and private files to keep them
// in. Protection is a libsodium secretbox under a per-user random key kept in a
// file of its own (0600, in a 0700 folder), made on first use. A blob made with
// another key, or damaged in any way, does not open.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The key file: $TAMSO_KEY_FILE when set and not empty, else
// "TamsoERPModern/protect.key" in the per-user configuration folder (APPDATA when
// set, else $XDG_CONFIG_HOME, else ~/.config).
std::string protect_key_path();

// The protected form of plain (never empty, also for empty plain); the key file is
// made when missing. Empty when the key cannot be read or made.
std::string protect(std::string_view plain, const std::string& key_path = protect_key_path());

// The plain bytes of a blob made by protect with the same key; nothing when the key
// is missing or unreadable, or the blob was made with another key or is damaged.
std::optional<std::string> unprotect(std::string_view blob, const std::string& key_path = protect_key_path());

// Replaces path with bytes, readable and writable by the owner only (0600). The new
// content is written beside it and renamed over it, so a failure leaves the old
// file as it was. False when the folder is missing or any step fails.
bool write_private_file(const std::string& path, std::string_view bytes);

// The whole content of a regular file of at most max_size bytes; nothing when it
// cannot be read or is larger.
std::optional<std::string> read_small_file(const std::string& path, size_t max_size);

}
