// SHA-256 and HMAC-SHA256. Lengths come from the inputs, so zero bytes are data.
#include "util/sha256.h"

#include <cstring>

namespace {

// One constant per round, read by index in sha256_block; changing a value or the order changes the
// digests.
constexpr std::uint32_t k[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// The state before the first block; sha256 copies it, so each digest starts afresh.
constexpr std::uint32_t initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must lie between 1 and 31: with 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}

// The state is both input and output, which chains the blocks: they must be fed in message order.
// The additions rely on unsigned arithmetic wrapping modulo 2^32.
void sha256_block(std::uint32_t state[8], const unsigned char block[64])
{
    std::uint32_t w[64];
    // Words are assembled most significant byte first, whatever the machine's byte order: 61 62 63
    // 80 becomes 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t(block[4 * i]) << 24) | (std::uint32_t(block[4 * i + 1]) << 16) |
               (std::uint32_t(block[4 * i + 2]) << 8) | block[4 * i + 3];
    // Each word draws on earlier ones, back to w[i - 16], so the first 16 must be filled and the
    // loop must ascend.
    for (int i = 16; i < 64; ++i) {
        std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
        std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // t1 and t2 are taken from the old values before anything shifts. Going from h down to a
        // lets each variable receive its neighbour's old value; the reverse order would spread a
        // single value through them all.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The working values are added to the incoming state rather than replacing it, as the
    // algorithm requires.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

std::string sha256(const void* data, std::size_t size)
{
    std::uint32_t state[8];
    std::memcpy(state, initial, sizeof state);
    const auto* p = static_cast<const unsigned char*>(data);
    // Whole blocks are hashed in place and only the remainder is copied: 150 bytes give full = 128
    // and rest = 22.
    std::size_t full = size / 64 * 64;
    for (std::size_t off = 0; off < full; off += 64) sha256_block(state, p + off);

    // Padding: 0x80, zeros to 56 mod 64, then the length in bits, big-endian.
    unsigned char tail[128] = {};
    std::size_t rest = size - full;
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (rest) std::memcpy(tail, p + full, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the 8 length bytes need 9 places: a rest of 55 just fills one block, while
    // 56 needs a second.
    std::size_t tail_len = rest < 56 ? 64 : 128;
    // Widened before multiplying, so the bit count does not wrap where size_t has 32 bits.
    std::uint64_t bits = std::uint64_t(size) * 8;
    // Fills backwards from the end: 3 input bytes are 24 bits, which puts 0x18 in tail[63] and
    // zeros before it.
    for (int i = 0; i < 8; ++i) tail[tail_len - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    for (std::size_t off = 0; off < tail_len; off += 64) sha256_block(state, tail + off);

    std::string out(32, '\0');
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<char>(state[i] >> (24 - 8 * j));
    return out;
}

std::string sha256(std::string_view data) { return sha256(data.data(), data.size()); }

std::string hmac_sha256(std::string_view key, std::string_view message)
{
    // A key longer than one 64-byte block is replaced by its 32-byte digest; one of exactly 64
    // bytes is used as it is. The resize then pads with zeros to the full block that both pads
    // need.
    std::string k = key.size() > 64 ? sha256(key) : std::string(key);
    k.resize(64, '\0');
    std::string inner(64, '\0'), outer(64, '\0');
    for (int i = 0; i < 64; ++i) {
        inner[i] = static_cast<char>(k[i] ^ 0x36);
        outer[i] = static_cast<char>(k[i] ^ 0x5c);
    }
    // The inner hash covers its pad and then the message; the outer one covers its own pad and the
    // raw 32-byte inner digest. Swapping either order would give a different code.
    inner.append(message);
    outer += sha256(inner);
    return sha256(outer);
}
