// SHA-256 (FIPS 180-4) and HMAC-SHA256 (RFC 2104), our own code, for the
// password hashes of a company's local users. Digests are 32 raw bytes; callers
// that store or compare them as text encode them themselves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One compression of a 64-byte block into the state, in place.
void sha256_block(std::uint32_t state[8], const unsigned char block[64]);
// The 32-byte digest of the input.
std::string sha256(const void* data, std::size_t size);
std::string sha256(std::string_view data);
// HMAC-SHA256 of the message under the key, 32 raw bytes.
std::string hmac_sha256(std::string_view key, std::string_view message);
