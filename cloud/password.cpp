// PBKDF2-HMAC-SHA256 over our own SHA-256 block function: the keyed inner and
// outer states are computed once, so each round costs two compressions.
#include "cloud/password.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "util/sha256.h"

namespace users {

namespace {

constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

struct State {
    uint32_t h[8];
};

// The state after one 64-byte block of the key padded with pad.
State keyed(const std::string& key64, unsigned char pad)
{
    State s;
    std::memcpy(s.h, kInitial, sizeof s.h);
    unsigned char block[64];
    for (int i = 0; i < 64; ++i) block[i] = static_cast<unsigned char>(key64[i]) ^ pad;
    sha256_block(s.h, block);
    return s;
}

void put_be32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Finishes a hash whose first block was the key block: a 32-byte message
// after 64 bytes already taken makes one more block of 96 bytes' padding.
void finish32(State s, const unsigned char msg[32], unsigned char out[32])
{
    unsigned char block[64] = {};
    std::memcpy(block, msg, 32);
    block[32] = 0x80;
    // 96 bytes = 768 bits.
    block[62] = 0x03;
    block[63] = 0x00;
    sha256_block(s.h, block);
    for (int i = 0; i < 8; ++i) put_be32(out + 4 * i, s.h[i]);
}

}

std::string pbkdf2_sha256(std::string_view password, std::string_view salt, uint32_t rounds)
{
    std::string key = password.size() > 64 ? sha256(password) : std::string(password);
    key.resize(64, '\0');
    const State inner = keyed(key, 0x36), outer = keyed(key, 0x5c);

    // U1 = HMAC(password, salt || INT(1)).
    std::string first(salt);
    first.append("\0\0\0\1", 4);
    std::string u1 = hmac_sha256(password, first);
    unsigned char u[32], t[32];
    std::memcpy(u, u1.data(), 32);
    std::memcpy(t, u, 32);
    for (uint32_t r = 1; r < rounds; ++r) {
        unsigned char mid[32];
        finish32(inner, u, mid);
        finish32(outer, mid, u);
        for (int i = 0; i < 32; ++i) t[i] ^= u[i];
    }
    return std::string(reinterpret_cast<const char*>(t), 32);
}

std::string to_hex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool same_secret(std::string_view a, std::string_view b)
{
    unsigned diff = a.size() != b.size() ? 1u : 0u;
    if (a.empty() || b.empty()) return false;
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return diff == 0;
}

void secure_random(unsigned char* buf, size_t n)
{
    size_t got = 0;
    while (got < n) {
        ssize_t r = getrandom(buf + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("No secure random source");
        }
        got += static_cast<size_t>(r);
    }
}

}
