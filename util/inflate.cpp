// Raw DEFLATE decoder. Codes are read one bit at a time and matched against the
// canonical first code of each length, so no lookup tables are built beyond the
// per-length counts and the sorted symbols. Streams zlib refuses are refused:
// a stored length without its complement, code sets that over-fill or leave
// part of the code space unused. The fixed tables are built once
// under the local-static guard and only read afterwards.
#include "util/inflate.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace {

constexpr int max_bits = 15;
// The reserve taken from a size hint is capped: a hint comes from a file and may
// lie. Nor can a stream give more than 1032 bytes per input byte (a 258-byte
// copy coded in two bits), so the reserve never exceeds that either.
constexpr std::size_t reserve_cap = std::size_t(64) << 20;
constexpr std::size_t max_ratio = 1032;

struct Huffman {
    std::uint16_t count[max_bits + 1] = {};  // codes of each length
    std::uint16_t symbol[288] = {};          // symbols in canonical order
};

// How a set of code lengths fills the code space.
enum class Fill { complete, incomplete, over };

// Counts and canonical order from a list of code lengths (0 = no code).
Fill build(Huffman& h, const std::uint8_t* lengths, int n)
{
    std::fill(std::begin(h.count), std::end(h.count), 0);
    for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
    h.count[0] = 0;
    std::uint16_t offset[max_bits + 2] = {};
    for (int len = 1; len <= max_bits; ++len) offset[len + 1] = offset[len] + h.count[len];
    for (int s = 0; s < n; ++s)
        if (lengths[s] != 0) h.symbol[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
    int left = 1;
    for (int len = 1; len <= max_bits; ++len) {
        left = (left << 1) - h.count[len];
        if (left < 0) return Fill::over;
    }
    return left == 0 ? Fill::complete : Fill::incomplete;
}

int codes(const Huffman& h)
{
    int n = 0;
    for (int len = 1; len <= max_bits; ++len) n += h.count[len];
    return n;
}

// A literal/length or distance set must fill the code space, as zlib demands;
// only a set of a single one-bit code may leave half of it unused.
bool usable(const Huffman& h, Fill fill)
{
    if (fill == Fill::complete) return true;
    return fill == Fill::incomplete && codes(h) == 1 && h.count[1] == 1;
}

struct FixedTables {
    Huffman lit;
    Huffman dist;
    FixedTables()
    {
        std::uint8_t lengths[288];
        int s = 0;
        for (; s < 144; ++s) lengths[s] = 8;
        for (; s < 256; ++s) lengths[s] = 9;
        for (; s < 280; ++s) lengths[s] = 7;
        for (; s < 288; ++s) lengths[s] = 8;
        build(lit, lengths, 288);
        std::fill(lengths, lengths + 30, 5);
        build(dist, lengths, 30);  // incomplete: codes 30 and 31 are caught while decoding
    }
};

const FixedTables& fixed_tables()
{
    static const FixedTables tables;
    return tables;
}

constexpr std::uint16_t length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t dist_base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                         193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t dist_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::uint8_t clen_order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

[[noreturn]] void fail(const char* text) { throw std::runtime_error(text); }

// The most a copy may reach back: what a streaming decoder keeps of its output.
constexpr std::size_t window = 32768;

class Decoder {
public:
    Decoder(const unsigned char* data, std::size_t size, std::size_t limit) : m_in(data), m_size(size), m_limit(limit) {}

    // Output not yet handed on (all of it, without a sink); with a sink it keeps the window.
    std::string out;
    const std::function<void(std::string_view)>* sink = nullptr;
    std::size_t flush_at = 0;
    std::size_t handed = 0; // bytes already given to the sink

    // Gives the sink what lies before the window; called between codes.
    void flush(bool all)
    {
        if (!sink) return;
        if (!all && out.size() < flush_at) return;
        const std::size_t keep = all ? 0 : window;
        const std::size_t n = out.size() - keep;
        if (n == 0) return;
        (*sink)(std::string_view(out.data(), n));
        handed += n;
        out.erase(0, n);
    }

    void run()
    {
        bool last;
        do {
            last = bits(1) != 0;
            switch (bits(2)) {
            case 0: stored(); break;
            case 1: block(fixed_tables().lit, fixed_tables().dist); break;
            case 2: dynamic(); break;
            default: fail("damaged file (bad block)");
            }
        } while (!last);
    }

private:
    const unsigned char* m_in;
    std::size_t m_size;
    std::size_t m_pos = 0;
    std::uint32_t m_bitbuf = 0;
    int m_bitcnt = 0;
    std::size_t m_limit;

    // Takes n bits (n <= 16), least significant first. Bytes are loaded only as
    // needed, so the buffer never holds more than the rest of the current byte.
    std::uint32_t bits(int n)
    {
        while (m_bitcnt < n) {
            if (m_pos >= m_size) fail("damaged file (deflate data ends early)");
            m_bitbuf |= std::uint32_t(m_in[m_pos++]) << m_bitcnt;
            m_bitcnt += 8;
        }
        std::uint32_t v = m_bitbuf & ((std::uint32_t(1) << n) - 1);
        m_bitbuf >>= n;
        m_bitcnt -= n;
        return v;
    }

    void grow(std::size_t n)
    {
        if (n > m_limit - handed - out.size()) fail("damaged file (too large)");
    }

    void stored()
    {
        m_bitbuf = 0;
        m_bitcnt = 0;
        if (m_size - m_pos < 4) fail("damaged file");
        std::size_t len = m_in[m_pos] | (std::size_t(m_in[m_pos + 1]) << 8);
        std::size_t nlen = m_in[m_pos + 2] | (std::size_t(m_in[m_pos + 3]) << 8);
        if ((len ^ 0xFFFF) != nlen) fail("damaged file");
        m_pos += 4;
        if (m_size - m_pos < len) fail("damaged file");
        grow(len);
        out.append(reinterpret_cast<const char*>(m_in + m_pos), len);
        m_pos += len;
        flush(false);
    }

    int decode(const Huffman& h)
    {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= max_bits; ++len) {
            code |= static_cast<int>(bits(1));
            int count = h.count[len];
            if (code - first < count) return h.symbol[index + (code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        fail("damaged file (bad deflate code)");
    }

    void block(const Huffman& lit, const Huffman& dist)
    {
        for (;;) {
            int sym = decode(lit);
            if (sym < 256) {
                grow(1);
                out.push_back(static_cast<char>(sym));
                flush(false);
                continue;
            }
            if (sym == 256) return;
            sym -= 257;
            if (sym >= 29) fail("damaged file (bad length)");
            std::size_t len = length_base[sym] + bits(length_extra[sym]);
            int dsym = decode(dist);
            if (dsym > 29) fail("damaged file (bad distance)");
            std::size_t d = dist_base[dsym] + bits(dist_extra[dsym]);
            if (d > out.size()) fail("damaged file (distance too far)");
            grow(len);
            // As if byte by byte: a copy overlapping its own output repeats its
            // d bytes. Everything from the start of the copy on repeats them, so
            // each piece takes all of it (whole periods) and the pieces double.
            std::size_t from = out.size() - d;
            while (len > 0) {
                std::size_t piece = std::min(len, out.size() - from);
                out.append(out, from, piece);
                len -= piece;
            }
            flush(false);
        }
    }

    void dynamic()
    {
        int nlen = static_cast<int>(bits(5)) + 257;
        int ndist = static_cast<int>(bits(5)) + 1;
        int ncode = static_cast<int>(bits(4)) + 4;
        std::uint8_t lengths[288 + 32] = {};
        for (int i = 0; i < ncode; ++i) lengths[clen_order[i]] = static_cast<std::uint8_t>(bits(3));
        Huffman clen;
        if (build(clen, lengths, 19) != Fill::complete) fail("damaged file");

        std::fill(std::begin(lengths), std::end(lengths), 0);
        int total = nlen + ndist;
        int i = 0;
        while (i < total) {
            int sym = decode(clen);
            if (sym < 16) {
                lengths[i++] = static_cast<std::uint8_t>(sym);
                continue;
            }
            std::uint8_t value = 0;
            int repeat;
            if (sym == 16) {
                if (i == 0) fail("damaged file");
                value = lengths[i - 1];
                repeat = 3 + static_cast<int>(bits(2));
            } else if (sym == 17) {
                repeat = 3 + static_cast<int>(bits(3));
            } else {
                repeat = 11 + static_cast<int>(bits(7));
            }
            if (i + repeat > total) fail("damaged file");
            while (repeat-- > 0) lengths[i++] = value;
        }
        if (lengths[256] == 0) fail("damaged file");  // a block that cannot end
        Huffman lit, dist;
        if (!usable(lit, build(lit, lengths, nlen))) fail("damaged file");
        // A block of literals only may have no distance codes at all.
        Fill dist_fill = build(dist, lengths + nlen, ndist);
        if (codes(dist) != 0 && !usable(dist, dist_fill)) fail("damaged file");
        block(lit, dist);
    }
};

}

std::string inflate_raw(const unsigned char* data, std::size_t size, std::size_t size_hint, bool lenient,
                        std::size_t limit)
{
    Decoder d(data, size, limit);
    std::size_t want = size_hint != 0 ? size_hint : (size > reserve_cap / 4 ? reserve_cap : size * 4);
    std::size_t most = size > reserve_cap / max_ratio ? reserve_cap : size * max_ratio;
    d.out.reserve(std::min({want, most, reserve_cap, limit}));
    if (!lenient) {
        d.run();
        return std::move(d.out);
    }
    try {
        d.run();
    } catch (const std::runtime_error&) {
    }
    return std::move(d.out);
}

void inflate_stream(const unsigned char* data, std::size_t size, std::size_t limit,
                    const std::function<void(std::string_view)>& sink)
{
    Decoder d(data, size, limit);
    d.sink = &sink;
    d.flush_at = std::size_t(1) << 20;
    d.out.reserve(d.flush_at + 2 * window);
    d.run();
    d.flush(true);
}

std::string inflate_raw(std::string_view data, std::size_t size_hint, bool lenient, std::size_t limit)
{
    return inflate_raw(reinterpret_cast<const unsigned char*>(data.data()), data.size(), size_hint, lenient, limit);
}
