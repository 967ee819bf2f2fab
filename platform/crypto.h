// Digests and ciphers over byte strings, for reading password-protected PDF
// files: MD5, SHA-256/384/512, ARCFOUR (RC4) and AES in CBC mode. nettle does
// the work; only this file sees it. Nothing here keeps state between calls.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// The 16-byte MD5 digest (RFC 1321).
std::string md5(std::string_view data);
// The 32-, 48- and 64-byte SHA-2 digests (FIPS 180-4).
std::string sha256(std::string_view data);
std::string sha384(std::string_view data);
std::string sha512(std::string_view data);

// The data through the RC4 key stream of key (encrypting and decrypting are the
// same). An empty key gives the data back unchanged; a key is cut to 256 bytes.
std::string arcfour(std::string_view key, std::string_view data);

// AES-CBC over the whole 16-byte blocks of data (a trailing partial block is
// ignored), with a key of 16, 24 or 32 bytes and the first 16 bytes of iv. Empty
// for any other key length or an iv under 16 bytes. No padding is added or
// removed.
std::string aes_cbc_encrypt(std::string_view key, std::string_view iv, std::string_view data);
std::string aes_cbc_decrypt(std::string_view key, std::string_view iv, std::string_view data);

}
