// ZIP reader over the central directory. Flags, CRC-32, data descriptors and
// ZIP64 records are not examined and nothing is decrypted. Offsets from the file
// are added in 64 bits, so a hostile directory cannot wrap around.
#include "util/zip.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {

std::uint32_t le16(const unsigned char* p) { return p[0] | (std::uint32_t(p[1]) << 8); }
std::uint32_t le32(const unsigned char* p) { return le16(p) | (le16(p + 2) << 16); }

}

std::map<std::string, std::string> unzip(std::string_view archive, std::size_t limit)
{
    const auto* a = reinterpret_cast<const unsigned char*>(archive.data());
    const std::uint64_t n = archive.size();
    if (n < 22) throw std::runtime_error("Not an Excel (.xlsx) file");

    // The end record: 22 bytes, possibly followed by a comment of up to 65535 bytes.
    std::uint64_t lowest = n > 65557 ? n - 65557 : 0;
    std::uint64_t end = n - 22;
    for (;;) {
        if (a[end] == 0x50 && a[end + 1] == 0x4B && a[end + 2] == 0x05 && a[end + 3] == 0x06) break;
        if (end == lowest) throw std::runtime_error("Not an Excel (.xlsx) file (save it as Excel Workbook)");
        --end;
    }

    std::map<std::string, std::string> entries;
    std::uint32_t count = le16(a + end + 10);
    std::uint64_t pos = le32(a + end + 16);
    std::size_t budget = limit;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (pos + 46 > n) throw std::runtime_error("damaged Excel file");
        const unsigned char* h = a + pos;
        if (h[0] != 0x50 || h[1] != 0x4B || h[2] != 0x01 || h[3] != 0x02) throw std::runtime_error("damaged Excel file");
        std::uint32_t method = le16(h + 10);
        std::uint64_t csize = le32(h + 20);
        std::uint64_t usize = le32(h + 24);
        std::uint64_t name_len = le16(h + 28);
        std::uint64_t extra_len = le16(h + 30);
        std::uint64_t comment_len = le16(h + 32);
        std::uint64_t local = le32(h + 42);
        std::uint64_t name_end = std::min(pos + 46 + name_len, n);
        std::string name(archive.substr(pos + 46, name_end - (pos + 46)));
        pos += 46 + name_len + extra_len + comment_len;

        if (local + 30 > n) continue;
        std::uint64_t data = local + 30 + le16(a + local + 26) + le16(a + local + 28);
        if (data > n || csize > n - data) continue;
        std::string bytes;
        if (method == 0) {
            if (csize > budget) throw std::runtime_error("damaged file (too large)");
            bytes.assign(archive.substr(data, csize));
        } else if (method == 8) {
            bytes = inflate_raw(a + data, csize, usize, false, budget);
        } else {
            continue;
        }
        budget -= bytes.size();
        entries[std::move(name)] = std::move(bytes);
    }
    return entries;
}
