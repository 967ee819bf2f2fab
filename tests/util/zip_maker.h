// Archives made by hand for the cases Info-ZIP will not make: shared local
// headers, lying sizes and checksums, raw compressed bodies. zlib deflates and
// computes the CRC-32 (it is the oracle, not part of the program).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

#include "tests/kit/zlib_deflate.h"

namespace ziptest {

inline void put16(std::string& s, unsigned v)
{
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
}

inline void put32(std::string& s, std::uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

inline std::uint32_t crc_of(const std::string& s)
{
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// zlib's raw DEFLATE of data in one call.
inline std::string deflated(const std::string& data, int level = 6)
{
    return kit::zlib_deflate(data, false, level, 8);
}

struct ZipEntry {
    std::string name;
    std::string data;                    // what the entry unpacks to
    unsigned method = 0;                 // 0 stored, 8 deflated by zlib, others stored as they are
    std::uint32_t local = ~0u;           // another entry's local header: none of its own is written
    std::optional<std::uint32_t> crc;    // in place of the CRC-32 of data
    std::optional<std::string> body;     // in place of data stored or deflated
    std::optional<std::uint32_t> usize;  // in place of the size of data

    ZipEntry(std::string name, std::string data, unsigned method = 0, std::uint32_t local = ~0u,
             std::optional<std::uint32_t> crc = {})
        : name(std::move(name)), data(std::move(data)), method(method), local(local), crc(crc)
    {
    }
};

inline std::string make_zip(const std::vector<ZipEntry>& entries, const std::string& comment = "")
{
    std::string out, dir;
    for (const ZipEntry& e : entries) {
        std::string body = e.body ? *e.body : e.method == 8 ? deflated(e.data) : e.data;
        std::uint32_t crc = e.crc ? *e.crc : crc_of(e.data);
        std::uint32_t usize = e.usize ? *e.usize : static_cast<std::uint32_t>(e.data.size());
        std::uint32_t local = e.local;
        if (local == ~0u) {
            local = static_cast<std::uint32_t>(out.size());
            out += "PK\x03\x04";
            put16(out, 20), put16(out, 0), put16(out, e.method), put32(out, 0), put32(out, crc);
            put32(out, static_cast<std::uint32_t>(body.size())), put32(out, usize);
            put16(out, static_cast<unsigned>(e.name.size())), put16(out, 0);
            out += e.name + body;
        }
        dir += "PK\x01\x02";
        put16(dir, 20), put16(dir, 20), put16(dir, 0), put16(dir, e.method), put32(dir, 0), put32(dir, crc);
        put32(dir, static_cast<std::uint32_t>(body.size())), put32(dir, usize);
        put16(dir, static_cast<unsigned>(e.name.size())), put16(dir, 0), put16(dir, 0), put16(dir, 0), put16(dir, 0);
        put32(dir, 0), put32(dir, local);
        dir += e.name;
    }
    std::uint32_t dir_at = static_cast<std::uint32_t>(out.size());
    out += dir;
    out += "PK\x05\x06";
    unsigned count = entries.size() > 0xFFFF ? 0xFFFF : static_cast<unsigned>(entries.size());
    put16(out, 0), put16(out, 0), put16(out, count), put16(out, count);
    put32(out, static_cast<std::uint32_t>(dir.size())), put32(out, dir_at), put16(out, static_cast<unsigned>(comment.size()));
    return out + comment;
}

}
