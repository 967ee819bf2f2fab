// zlib as the test oracle that makes Flate data.
#pragma once
#include <algorithm>
#include <string>

#include <zlib.h>

#include "tests/kit/zlib_deflate.h"

namespace pdftest {

// zlib-wrapped when wrapped, else raw DEFLATE.
inline std::string deflate(const std::string& in, bool wrapped = true, int level = 9)
{
    return kit::zlib_deflate(in, wrapped, level, 9);
}

}

namespace pdftest {

// zlib data of n zero bytes, made without holding them.
inline std::string deflate_zeros(std::size_t n)
{
    z_stream z{};
    deflateInit(&z, 9);
    static const std::string zeros(1 << 16, '\0');
    std::string out;
    char buf[1 << 16];
    for (;;) {
        std::size_t chunk = std::min(n, zeros.size());
        n -= chunk;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(chunk);
        const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, flush);
            out.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
        if (n == 0) break;
    }
    deflateEnd(&z);
    return out;
}

}
