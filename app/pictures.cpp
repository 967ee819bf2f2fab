// The program's built-in pictures (logos): resources holding a 32-bit
// little-endian width and height, then width x height premultiplied BGRA
// pixels, top row first. Each is decoded once and kept for the process; a
// missing or short resource is looked up again on the next paint.
#include <map>
#include <string>

#include "app/painter.h"
#include "platform/resource.h"

namespace {

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}

const plat::Picture* picture(std::string_view name)
{
    // Window thread only (painting).
    static std::map<std::string, plat::Picture, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return &it->second;
    std::span<const unsigned char> bytes = plat::resource(name);
    if (bytes.size() < 8) return nullptr;
    uint32_t w = le32(bytes.data()), h = le32(bytes.data() + 4);
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return nullptr;
    if (bytes.size() - 8 < uint64_t(w) * h * 4) return nullptr;
    plat::Picture pic = plat::picture_from_bgra(bytes.data() + 8, int(w), int(h));
    return &cache.emplace(std::string(name), std::move(pic)).first->second;
}
