// The cryptographic steps of the standard security handler: digests and
// ciphers over byte strings (through platform/crypto), the password hash of
// revisions 5 and 6, and the check of a file key against the user entry of
// revisions 2 to 4.
#pragma once
#include <string>
#include <string_view>

namespace pdf {

// The 32-byte password padding of the standard security handler.
extern const std::string_view password_padding;

std::string md5(std::string_view data);
std::string sha256(std::string_view data);
std::string sha384(std::string_view data);
std::string sha512(std::string_view data);
// RC4; an empty key gives the data back.
std::string rc4(std::string_view key, std::string_view data);
// AES-CBC over the whole 16-byte blocks with the first 16 bytes of iv; empty for
// an iv under 16 bytes or a key that is not 16, 24 or 32 bytes. With
// remove_padding, a last byte n from 1 to 16 (and not past the length) drops n bytes.
std::string aes_cbc_decrypt(std::string_view key, std::string_view iv, std::string_view data, bool remove_padding);
std::string aes_cbc_encrypt(std::string_view key, std::string_view iv, std::string_view data);

// The 32-byte password hash of revisions 5 (plain SHA-256) and 6 (the rounds of
// SHA-256/384/512 over AES-128-CBC); extra is the 48-byte U entry for an owner
// password, else empty.
std::string password_hash_r6(std::string_view password, std::string_view salt, std::string_view extra, bool revision6);

// Whether the file key opens the file as its user (revisions 2 to 4).
bool user_key_ok(int revision, std::string_view u, std::string_view id0, std::string_view key);

}
