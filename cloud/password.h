// Password hashes of a company's local users: PBKDF2 (RFC 8018) with
// HMAC-SHA-256, one 32-byte block, the salt's hexadecimal text as the salt,
// 20000 rounds, kept as 64 lower-case hexadecimal digits; and fresh salts of
// 16 bytes from the system's secure random source.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace users {

constexpr int kHashRounds = 20000;

// The first 32-byte block of PBKDF2-HMAC-SHA256, raw bytes.
std::string pbkdf2_sha256(std::string_view password, std::string_view salt, uint32_t rounds);
// Bytes as lower-case hexadecimal digits.
std::string to_hex(std::string_view bytes);
// Equal texts, compared without stopping at the first difference.
bool same_secret(std::string_view a, std::string_view b);
// Fills buf with bytes from the system's secure random source; raises when it gives none.
void secure_random(unsigned char* buf, size_t n);

}
