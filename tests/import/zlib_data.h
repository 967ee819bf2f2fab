// zlib as the test oracle that makes Flate data.
#pragma once
#include <algorithm>
#include <string>

#include <zlib.h>

namespace pdftest {

// zlib-wrapped when wrapped, else raw DEFLATE.
inline std::string deflate(const std::string& in, bool wrapped = true, int level = 9)
{
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, wrapped ? 15 : -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, in.size()) + 16, '\0');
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
