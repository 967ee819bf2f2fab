// zlib as the test oracle that makes DEFLATE data: zlib-wrapped or raw.
#pragma once
#include <string>

#include <zlib.h>

namespace kit {

inline std::string zlib_deflate(const std::string& in, bool wrapped, int level, int mem_level)
{
    z_stream z{};
    // Window bits of 15 give the zlib header and checksum; the negative value asks zlib for raw
    // DEFLATE.
    deflateInit2(&z, level, Z_DEFLATED, wrapped ? 15 : -15, mem_level, Z_DEFAULT_STRATEGY);
    // Sized by deflateBound for this stream's settings, so one call with Z_FINISH can take the
    // whole input.
    std::string out(deflateBound(&z, static_cast<uLong>(in.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}
