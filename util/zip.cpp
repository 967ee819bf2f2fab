// ZIP reader over the central directory, with the Zip64 end records and sizes.
// Flags and data descriptors are not examined and nothing is decrypted. Offsets
// from the file are added in 64 bits, so a hostile directory cannot wrap around.
#include "util/zip.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace {

std::uint32_t le16(const unsigned char* p) { return p[0] | (std::uint32_t(p[1]) << 8); }
std::uint32_t le32(const unsigned char* p) { return le16(p) | (le16(p + 2) << 16); }
std::uint64_t le64(const unsigned char* p) { return le32(p) | (std::uint64_t(le32(p + 4)) << 32); }

bool signed_as(const unsigned char* p, unsigned char kind, unsigned char sub)
{
    return p[0] == 0x50 && p[1] == 0x4B && p[2] == kind && p[3] == sub;
}

[[noreturn]] void damaged() { throw std::runtime_error("damaged Excel file"); }

constexpr std::array<std::uint32_t, 256> crc_table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}();

std::uint32_t crc32(const std::string& s)
{
    const std::uint32_t* table = crc_table.data();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* end = p + s.size();
    std::uint32_t c = 0xFFFFFFFFu;
    while (p != end) c = table[(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

constexpr std::uint32_t wide32 = 0xFFFFFFFFu;

// The 64-bit sizes and offset of a Zip64 extra field (id 1), taken in its order
// for each header value that is all ones; values it lacks stay as they are.
void zip64_values(const unsigned char* extra, std::uint64_t size, std::uint64_t& usize, std::uint64_t& csize,
                  std::uint64_t& local)
{
    for (std::uint64_t p = 0; p + 4 <= size;) {
        std::uint64_t id = le16(extra + p), len = le16(extra + p + 2);
        p += 4;
        if (len > size - p) return;
        if (id == 1) {
            const unsigned char* v = extra + p;
            std::uint64_t left = len;
            for (std::uint64_t* value : {&usize, &csize, &local}) {
                if (*value != wide32) continue;
                if (left < 8) return;
                *value = le64(v);
                v += 8;
                left -= 8;
            }
            return;
        }
        p += len;
    }
}

}

namespace {

// Calls each(part) for every stored or deflated entry whose data lies inside the
// archive, in directory order.
void walk_directory(std::string_view archive, const std::function<void(const ZipPart&)>& each)
{
    const auto* a = reinterpret_cast<const unsigned char*>(archive.data());
    const std::uint64_t n = archive.size();
    if (n < 22) throw std::runtime_error("Not an Excel (.xlsx) file");

    // The end record: 22 bytes, possibly followed by a comment of up to 65535 bytes.
    std::uint64_t lowest = n > 65557 ? n - 65557 : 0;
    std::uint64_t end = n - 22;
    for (;;) {
        if (signed_as(a + end, 0x05, 0x06)) break;
        if (end == lowest) throw std::runtime_error("Not an Excel (.xlsx) file (save it as Excel Workbook)");
        --end;
    }
    std::uint64_t count = le16(a + end + 10);
    std::uint64_t pos = le32(a + end + 16);
    // A Zip64 locator right before it points at the Zip64 end record, which
    // holds the real count and directory offset.
    if (end >= 20 && signed_as(a + end - 20, 0x06, 0x07)) {
        std::uint64_t at = le64(a + end - 20 + 8);
        if (at > n || n - at < 56 || !signed_as(a + at, 0x06, 0x06)) damaged();
        count = le64(a + at + 32);
        pos = le64(a + at + 48);
    }

    ZipPart part;
    // Entries that share their data are each read in full: the input read may
    // not exceed the archive itself, so a directory of many entries over one
    // payload cannot make the work grow with the square of the file.
    std::uint64_t input = n;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (pos > n || n - pos < 46) damaged();
        const unsigned char* h = a + pos;
        if (!signed_as(h, 0x01, 0x02)) damaged();
        part.method = le16(h + 10);
        part.crc = le32(h + 16);
        std::uint64_t csize = le32(h + 20);
        std::uint64_t usize = le32(h + 24);
        std::uint64_t name_len = le16(h + 28);
        std::uint64_t extra_len = le16(h + 30);
        std::uint64_t comment_len = le16(h + 32);
        std::uint64_t local = le32(h + 42);
        std::uint64_t name_end = std::min(pos + 46 + name_len, n);
        part.name.assign(archive.substr(pos + 46, name_end - (pos + 46)));
        std::uint64_t extra_end = std::min(name_end + extra_len, n);
        if (csize == wide32 || usize == wide32 || local == wide32)
            zip64_values(a + name_end, extra_end - name_end, usize, csize, local);
        pos += 46 + name_len + extra_len + comment_len;

        if (local > n || n - local < 30) continue;
        std::uint64_t data = local + 30 + le16(a + local + 26) + le16(a + local + 28);
        if (data > n || csize > n - data) continue;
        if (part.method != 0 && part.method != 8) continue;
        if (csize > input) damaged();
        input -= csize;
        part.data = data;
        part.csize = csize;
        part.usize = usize;
        each(part);
    }
}

std::uint32_t crc_update(std::uint32_t c, std::string_view s)
{
    const std::uint32_t* table = crc_table.data();
    for (unsigned char ch : s) c = table[(c ^ ch) & 0xFF] ^ (c >> 8);
    return c;
}

}

std::map<std::string, ZipPart> zip_find(std::string_view archive, const std::set<std::string>& names)
{
    std::map<std::string, ZipPart> found;
    walk_directory(archive, [&](const ZipPart& p) {
        if (names.count(p.name)) found[p.name] = p;
    });
    return found;
}

void unzip_stream(std::string_view archive, const ZipPart& part, std::size_t limit,
                  const std::function<void(std::string_view)>& sink)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    const std::string_view body = archive.substr(part.data, part.csize);
    if (part.method == 0) {
        if (body.size() > limit) throw std::runtime_error("damaged file (too large)");
        for (std::size_t at = 0; at < body.size(); at += std::size_t(1) << 20) {
            const std::string_view piece = body.substr(at, std::size_t(1) << 20);
            crc = crc_update(crc, piece);
            sink(piece);
        }
    } else {
        inflate_stream(reinterpret_cast<const unsigned char*>(body.data()), body.size(), limit,
                       [&](std::string_view piece) {
                           crc = crc_update(crc, piece);
                           sink(piece);
                       });
    }
    if ((crc ^ 0xFFFFFFFFu) != part.crc) damaged();
}

std::map<std::string, std::string> unzip(std::string_view archive, std::size_t limit)
{
    const auto* a = reinterpret_cast<const unsigned char*>(archive.data());
    std::map<std::string, std::string> entries;
    std::size_t budget = limit;
    walk_directory(archive, [&](const ZipPart& p) {
        std::string bytes;
        if (p.method == 0) {
            if (p.csize > budget) throw std::runtime_error("damaged file (too large)");
            bytes.assign(archive.substr(p.data, p.csize));
        } else {
            std::size_t hint = p.usize > budget ? budget : static_cast<std::size_t>(p.usize);
            bytes = inflate_raw(a + p.data, p.csize, hint, false, budget);
        }
        if (crc32(bytes) != p.crc) damaged();
        budget -= bytes.size();
        entries[p.name] = std::move(bytes);
    });
    return entries;
}
