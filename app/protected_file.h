// A file that only the current user can read back, for the online account's
// session. What is inside and when it is written belong to the account code;
// here the bytes are only protected, written privately (0600) and read back.
#pragma once
#include <string>
#include <string_view>

// Protects bytes and replaces the file at path with the result; true when the file
// was written completely. A failure leaves any earlier file as it was; a folder
// that does not exist gives false.
bool protect_to_file(const std::string& path, std::string_view bytes);

// The plain bytes of a file written by protect_to_file; empty on any failure: a
// missing or damaged file, or one protected for another user or key.
std::string unprotect_from_file(const std::string& path);
