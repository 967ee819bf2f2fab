// Build-time tool: writes a C++ file holding the given files as byte arrays.
// Usage: tamso_embed OUT.cpp NAME FILE raw|deflate [NAME FILE how]...
// "deflate" stores a 4-byte little-endian length and then raw DEFLATE data.
#include <zlib.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Reads each input file, packs it when asked, and appends a byte array to one string and a row to
// another. The output file is opened after the last input has been handled, so a failed read or
// compression leaves an earlier output as it was. An empty result from deflate_raw tells main that
// packing failed.
static std::vector<unsigned char> deflate_raw(const std::vector<unsigned char>& in)
{
    z_stream z{};
    // Negative window bits make zlib write bare DEFLATE, with no header or checksum, so a reader
    // must inflate with negative window bits too.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound is the worst-case size, which lets a single Z_FINISH call end the stream.
    std::vector<unsigned char> out(deflateBound(&z, in.size()) + 16);
    z.next_in = const_cast<unsigned char*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return {};
    return out;
}

int main(int argc, char** argv)
{
    if (argc < 2 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: tamso_embed OUT.cpp [NAME FILE raw|deflate]...\n");
        return 2;
    }
    std::string text = "#include \"resources/resources_data.h\"\n";
    std::string table = "const EmbeddedResource tamso_resource_table[] = {\n";
    for (int i = 2; i < argc; i += 3) {
        std::ifstream f(argv[i + 1], std::ios::binary);
        if (!f) {
            std::fprintf(stderr, "tamso_embed: cannot read %s\n", argv[i + 1]);
            return 1;
        }
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), {});
        if (std::strcmp(argv[i + 2], "deflate") == 0) {
            std::vector<unsigned char> packed = deflate_raw(bytes);
            if (packed.empty() && !bytes.empty()) {
                std::fprintf(stderr, "tamso_embed: deflate failed for %s\n", argv[i + 1]);
                return 1;
            }
            // The length is that of the unpacked data: 300 bytes give 44, 1, 0, 0.
            uint32_t n = static_cast<uint32_t>(bytes.size());
            std::vector<unsigned char> out = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                              static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
            out.insert(out.end(), packed.begin(), packed.end());
            bytes.swap(out);
        }
        // Named by argument index (res_2, res_5), so NAME need not be a C++ identifier.
        std::string var = "res_" + std::to_string(i);
        text += "static const unsigned char " + var + "[] = {";
        char buf[8];
        for (size_t k = 0; k < bytes.size(); ++k) {
            std::snprintf(buf, sizeof buf, "%u,", bytes[k]);
            if (k % 32 == 0) text += "\n";
            text += buf;
        }
        // C++ allows no empty array, so one filler byte stands in while the table still records
        // size 0.
        if (bytes.empty()) text += "0";
        text += "\n};\n";
        table += "    {\"" + std::string(argv[i]) + "\", " + var + ", " + std::to_string(bytes.size()) + "},\n";
    }
    table += "    {nullptr, nullptr, 0},\n};\n";
    std::ofstream out(argv[1], std::ios::binary);
    out << text << table;
    return out ? 0 : 1;
}
