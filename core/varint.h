// Integers as little-endian base-128 groups (signed ones zigzagged), written to a string
// and read back with every length checked: the kept blobs' encoding.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace varint {

// Moves the sign into the low bit so that small magnitudes stay short: 0, -1, 1, -2 become 0, 1,
// 2, 3.
inline uint64_t zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ (v < 0 ? ~uint64_t(0) : 0); }
// The second operand is all ones when the low bit is set, else zero: 3 gives 1 with its bits
// flipped, -2.
inline int64_t unzigzag(uint64_t u) { return static_cast<int64_t>((u >> 1) ^ (~(u & 1) + 1)); }

inline void put(std::string& out, uint64_t v)
{
    // Low groups go first, the high bit marking that more follow: 300 becomes AC 02, and 0 still
    // takes one byte.
    for (; v >= 0x80; v >>= 7) out += static_cast<char>(static_cast<uint8_t>(v) | 0x80);
    out += static_cast<char>(v);
}

// Only points into the caller's bytes, which must outlive it and the views that bytes() hands out.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_at(bytes.data()), m_end(bytes.data() + bytes.size()) {}

    size_t left() const { return size_t(m_end - m_at); }
    bool byte(uint8_t& v)
    {
        if (m_at == m_end) return false;
        v = static_cast<uint8_t>(*m_at++);
        return true;
    }
    bool number(uint64_t& v)
    {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b;
            if (!byte(b)) return false;
            // The tenth byte has room for bit 63 alone, so a larger value or a continuation mark
            // is refused.
            if (shift == 63 && b > 1) return false; // more than 64 bits
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool signed_number(int64_t& v)
    {
        uint64_t u;
        if (!number(u)) return false;
        v = unzigzag(u);
        return true;
    }
    bool bytes(size_t n, std::string_view& v)
    {
        // Comparing counts, not advanced pointers, keeps a huge n from overflowing.
        if (n > left()) return false;
        v = std::string_view(m_at, n);
        m_at += n;
        return true;
    }

private:
    const char* m_at;
    const char* m_end;
};

}
