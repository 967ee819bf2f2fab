// Inflate against zlib as the oracle (every level and strategy, random and real
// data), hand-made streams for each failure, and the zip reader over archives
// made by Info-ZIP zip and by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>
#include <zlib.h>

#include "tests/kit/tempdir.h"
#include "util/inflate.h"
#include "util/zip.h"
#include "tests/kit/errors.h"

namespace {

// zlib's raw DEFLATE of data; flush_every > 0 inserts sync/full flushes (empty
// stored blocks and block boundaries mid-stream).
std::string zlib_deflate(const std::string& data, int level, int strategy, int mem_level = 8, std::size_t flush_every = 0)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, mem_level, strategy), Z_OK);
    std::string out;
    std::vector<unsigned char> buf(1 << 16);
    std::size_t pos = 0;
    int flushes = 0;
    for (;;) {
        std::size_t chunk = flush_every ? std::min(flush_every, data.size() - pos) : data.size() - pos;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + pos));
        z.avail_in = static_cast<uInt>(chunk);
        pos += chunk;
        int flush = pos == data.size() ? Z_FINISH : (flushes++ % 2 ? Z_FULL_FLUSH : Z_SYNC_FLUSH);
        int rc;
        do {
            z.next_out = buf.data();
            z.avail_out = static_cast<uInt>(buf.size());
            rc = deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        if (flush == Z_FINISH) break;
    }
    deflateEnd(&z);
    return out;
}

std::string random_bytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// Text-like data with repeats near and far, runs, and a small alphabet.
std::string repetitive(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s;
    const char* words[] = {"LIVE ", "HORSES", ", ", "ASSES", "\t", "\n", "01011010", "Construction services "};
    while (s.size() < n) {
        unsigned r = rng() % 10;
        if (r < 6) s += words[rng() % 8];
        else if (r < 8 && s.size() > 40000) s += s.substr(s.size() - 40000 + rng() % 1000, rng() % 300);
        else if (r < 9) s.append(rng() % 400, static_cast<char>('a' + rng() % 3));
        else s.push_back(static_cast<char>(rng()));
    }
    s.resize(n);
    return s;
}

std::string real_text()
{
    std::string s = kit::read_file(std::string(TAMSO_TEST_DATA) + "/../../resources/hsn_sac.tsv");
    EXPECT_GT(s.size(), 100000u);
    return s;
}

using kit::error_of;

std::string bytes(std::initializer_list<unsigned> list)
{
    std::string s;
    for (unsigned b : list) s.push_back(static_cast<char>(b));
    return s;
}

// Writes DEFLATE bit streams by hand: plain values least significant bit
// first, Huffman codes most significant bit first.
struct BitWriter {
    std::string out;
    unsigned acc = 0;
    int n = 0;
    BitWriter& bits(unsigned value, int count)
    {
        for (int i = 0; i < count; ++i) {
            acc |= ((value >> i) & 1u) << n;
            if (++n == 8) {
                out.push_back(static_cast<char>(acc));
                acc = 0;
                n = 0;
            }
        }
        return *this;
    }
    BitWriter& code(unsigned c, int len)
    {
        for (int i = len - 1; i >= 0; --i) bits((c >> i) & 1u, 1);
        return *this;
    }
    std::string done()
    {
        std::string s = out;
        if (n) s.push_back(static_cast<char>(acc));
        return s;
    }
};

// Fixed-table codes.
void fixed_lit(BitWriter& w, unsigned sym)
{
    if (sym < 144) w.code(0x30 + sym, 8);
    else if (sym < 256) w.code(0x190 + sym - 144, 9);
    else if (sym < 280) w.code(sym - 256, 7);
    else w.code(0xC0 + sym - 280, 8);
}
void fixed_dist(BitWriter& w, unsigned sym) { w.code(sym, 5); }

// Canonical codes from lengths, for dynamic blocks.
std::vector<unsigned> canonical(const std::vector<int>& lengths)
{
    int count[16] = {}, next[16] = {};
    for (int l : lengths) ++count[l];
    count[0] = 0;
    for (int len = 1, c = 0; len < 16; ++len) {
        c = (c + count[len - 1]) << 1;
        next[len] = c;
    }
    std::vector<unsigned> codes(lengths.size());
    for (std::size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s]) codes[s] = static_cast<unsigned>(next[lengths[s]]++);
    return codes;
}

// Header of a final dynamic block with the code-length code of the given
// lengths (symbol -> length, all 19 written).
struct Dynamic {
    BitWriter w;
    std::vector<int> clen;
    std::vector<unsigned> ccode;
    Dynamic(int hlit, int hdist, std::vector<int> lengths) : clen(std::move(lengths)), ccode(canonical(clen))
    {
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        w.bits(1, 1).bits(2, 2).bits(hlit - 257, 5).bits(hdist - 1, 5).bits(19 - 4, 4);
        for (int s : order) w.bits(static_cast<unsigned>(clen[s]), 3);
    }
    Dynamic& sym(int s, unsigned extra = 0, int extra_bits = 0)
    {
        w.code(ccode[s], clen[s]);
        w.bits(extra, extra_bits);
        return *this;
    }
};

// Lit/len table where 'a' has a 1-bit code (0) and 256 a 2-bit code (10);
// the code 11 is unused. No distance codes.
Dynamic incomplete_block()
{
    std::vector<int> cl(19, 0);
    cl[0] = cl[1] = cl[2] = cl[18] = 2;  // codes: 0=00 1=01 2=10 18=11
    Dynamic d(257, 1, cl);
    d.sym(18, 97 - 11, 7).sym(1).sym(18, 138 - 11, 7).sym(18, 20 - 11, 7).sym(2).sym(0);
    return d;
}

}

TEST(Inflate, MatchesZlibAtEveryLevelAndStrategy)
{
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    const std::string inputs[] = {"", "a", random_bytes(70000, 1), repetitive(90000, 2), real_text().substr(0, 60000)};
    for (int strategy : strategies)
        for (int level = 0; level <= 9; ++level)
            for (std::size_t i = 0; i < std::size(inputs); ++i) {
                SCOPED_TRACE("strategy " + std::to_string(strategy) + " level " + std::to_string(level) + " input " +
                             std::to_string(i));
                std::string packed = zlib_deflate(inputs[i], level, strategy);
                ASSERT_EQ(inflate_raw(packed, inputs[i].size(), false), inputs[i]);
            }
}

TEST(Inflate, MatchesZlibOnLargerAndFlushedStreams)
{
    std::string text = real_text();
    for (int level : {1, 6, 9}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(inflate_raw(zlib_deflate(text, level, Z_DEFAULT_STRATEGY), 0, false), text);
    }
    // Flushes give empty stored blocks and many block boundaries; small memory
    // levels give many short dynamic blocks; stored blocks over 64 KiB split.
    std::string mixed = repetitive(300000, 3) + random_bytes(140000, 4);
    for (int mem : {1, 9})
        for (int level : {0, 4, 9}) {
            SCOPED_TRACE("mem " + std::to_string(mem) + " level " + std::to_string(level));
            EXPECT_EQ(inflate_raw(zlib_deflate(mixed, level, Z_DEFAULT_STRATEGY, mem, 7000), 0, false), mixed);
        }
    // The size hint only reserves: too small or zero gives the same bytes.
    std::string packed = zlib_deflate(mixed, 6, Z_DEFAULT_STRATEGY);
    EXPECT_EQ(inflate_raw(packed, 1, false), mixed);
    EXPECT_EQ(inflate_raw(packed, 0, true), mixed);
    // Input after the final block is ignored.
    EXPECT_EQ(inflate_raw(packed + "trailing junk", 0, false), mixed);
}

TEST(Inflate, HandMadeStreams)
{
    // An empty stored final block.
    EXPECT_EQ(inflate_raw(bytes({0x01, 0x00, 0x00, 0xFF, 0xFF}), 0, false), "");
    // A stored block whose complement is wrong is still read.
    EXPECT_EQ(inflate_raw(bytes({0x01, 0x02, 0x00, 0x00, 0x00, 'h', 'i'}), 0, false), "hi");
    // Distance 1, length 10 after one literal repeats it ten times.
    BitWriter w;
    w.bits(1, 1).bits(1, 2);
    fixed_lit(w, 'a');
    fixed_lit(w, 264);  // length 10
    fixed_dist(w, 0);   // distance 1
    fixed_lit(w, 256);
    EXPECT_EQ(inflate_raw(w.done(), 0, false), std::string(11, 'a'));
    // An overlapping copy at distance 2 repeats a pattern of two.
    BitWriter p;
    p.bits(1, 1).bits(1, 2);
    fixed_lit(p, 'a');
    fixed_lit(p, 'b');
    fixed_lit(p, 257 + 8);  // length 11
    p.bits(1, 1);           // extra bit: 12
    fixed_dist(p, 1);       // distance 2
    fixed_lit(p, 256);
    EXPECT_EQ(inflate_raw(p.done(), 0, false), "ababababababab");
    // A complete dynamic block with an incomplete code set, used only by codes that exist.
    Dynamic d = incomplete_block();
    d.w.code(0, 1).code(0, 1).code(2, 2);
    EXPECT_EQ(inflate_raw(d.w.done(), 0, false), "aa");
    // The largest header counts (288 lengths, 32 distances) are accepted.
    std::vector<int> cl(19, 0);
    cl[0] = cl[8] = 1;
    Dynamic big(288, 32, cl);
    for (int s = 0; s < 320; ++s) big.sym(s == 'z' || s == 256 ? 8 : 0);
    // Only 'z' (00000000) and 256 (00000001) have codes.
    big.w.code(0, 8).code(1, 8);
    EXPECT_EQ(inflate_raw(big.w.done(), 0, false), "z");
}

TEST(Inflate, Failures)
{
    auto fixed = [](std::initializer_list<unsigned> lits, std::initializer_list<unsigned> dists = {}) {
        BitWriter w;
        w.bits(1, 1).bits(1, 2);
        auto d = dists.begin();
        for (unsigned s : lits) {
            fixed_lit(w, s);
            if (s > 256 && s < 286 && d != dists.end()) fixed_dist(w, *d++);
        }
        return w.done();
    };
    std::string cut = zlib_deflate(repetitive(5000, 5), 9, Z_DEFAULT_STRATEGY);
    cut.resize(cut.size() / 2);
    Dynamic bad_code = incomplete_block();
    bad_code.w.code(0, 1).bits(0x7FFF, 15);
    // The fixed distance table has no code 30; a dynamic one may give it one.
    std::vector<int> cl(19, 0);
    cl[0] = cl[1] = cl[2] = cl[18] = 2;
    Dynamic dist30(258, 32, cl);
    dist30.sym(18, 97 - 11, 7).sym(2).sym(18, 138 - 11, 7).sym(18, 20 - 11, 7).sym(2).sym(2);  // 'a', 256, 257
    dist30.sym(1).sym(18, 29 - 11, 7).sym(1).sym(0);  // distances 0 and 30
    dist30.w.code(0, 2).code(2, 2).code(1, 1);        // 'a', length 3, distance symbol 30
    std::vector<int> cl16(19, 0);
    cl16[16] = cl16[0] = 1;
    Dynamic repeat_first(257, 1, cl16);
    repeat_first.sym(16, 0, 2);
    std::vector<int> cl18(19, 0);
    cl18[18] = cl18[0] = 1;
    Dynamic overrun(257, 1, cl18);
    overrun.sym(18, 127, 7).sym(18, 127, 7);  // 276 lengths of 258

    struct Case {
        const char* id;
        std::string stream;
        const char* error;
        std::string lenient;  // what lenient mode returns
    };
    const Case cases[] = {
        {"stored block cut in its header", bytes({0x01, 0x00, 0x00}), "damaged file", ""},
        {"stored block shorter than LEN", bytes({0x01, 0x05, 0x00, 0xFA, 0xFF, 'a', 'b'}), "damaged file", ""},
        {"block type 3", bytes({0x07}), "damaged file (bad block)", ""},
        {"after a good block", bytes({0x00, 0x01, 0x00, 0xFE, 0xFF, 'x', 0x07}), "damaged file (bad block)", "x"},
        {"unused code", bad_code.w.done(), "damaged file (bad deflate code)", "a"},
        {"length symbol 286", fixed({'q', 286}), "damaged file (bad length)", "q"},
        {"length symbol 287", fixed({287}), "damaged file (bad length)", ""},
        {"distance symbol 30", dist30.w.done(), "damaged file (bad distance)", "a"},
        {"fixed distance code 30 does not exist", fixed({'a', 257}, {30}) + std::string(2, '\xFF'),
         "damaged file (bad deflate code)", "a"},
        {"distance before the start", fixed({'a', 257}, {1}), "damaged file (distance too far)", "a"},
        {"no bytes", "", "damaged file (deflate data ends early)", ""},
        {"ends inside a code", fixed({'a', 'b'}).substr(0, 2), "damaged file (deflate data ends early)", "a"},
        {"repeat without a previous length", repeat_first.w.done(), "damaged file", ""},
        {"code lengths run past the end", overrun.w.done(), "damaged file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(error_of([&] { inflate_raw(c.stream, 0, false); }), c.error);
        std::string partial;
        EXPECT_NO_THROW(partial = inflate_raw(c.stream, 0, true));
        EXPECT_EQ(partial, c.lenient);
    }
    // Lenient mode returns what was decoded before a cut in real data.
    std::string before = inflate_raw(cut, 0, true);
    EXPECT_EQ(error_of([&] { inflate_raw(cut, 0, false); }), "damaged file (deflate data ends early)");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, repetitive(5000, 5).substr(0, before.size()));
}

TEST(Inflate, OutputIsCapped)
{
    // A bomb: a few hundred bytes that would inflate to 8 MiB.
    std::string zeros(8 << 20, '\0');
    std::string bomb = zlib_deflate(zeros, 9, Z_DEFAULT_STRATEGY);
    ASSERT_LT(bomb.size(), 20000u);
    EXPECT_EQ(error_of([&] { inflate_raw(bomb, 0, false, 1 << 20); }), "damaged file (too large)");
    EXPECT_LE(inflate_raw(bomb, 0, true, 1 << 20).size(), std::size_t(1) << 20);
    // Stored blocks count too; exactly the limit is allowed.
    std::string stored = zlib_deflate(std::string(1000, 'x'), 0, Z_DEFAULT_STRATEGY);
    EXPECT_EQ(inflate_raw(stored, 0, false, 1000).size(), 1000u);
    EXPECT_EQ(error_of([&] { inflate_raw(stored, 0, false, 999); }), "damaged file (too large)");
    // A lying hint does not reserve gigabytes.
    EXPECT_EQ(inflate_raw(stored, std::size_t(1) << 40, false).size(), 1000u);
    EXPECT_EQ(inflate_raw(bomb, 0, false).size(), zeros.size());
}

// ---- zip ----

namespace {

struct ZipEntry {
    std::string name;
    std::string data;
    unsigned method = 0;     // 0 stored, 8 deflated, others as given
    uint32_t local = ~0u;    // local header offset override
};

void put16(std::string& s, unsigned v)
{
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A minimal archive writer for cases Info-ZIP will not make.
std::string make_zip(const std::vector<ZipEntry>& entries, const std::string& comment = "")
{
    std::string out, dir;
    for (const ZipEntry& e : entries) {
        std::string body = e.method == 8 ? zlib_deflate(e.data, 6, Z_DEFAULT_STRATEGY) : e.data;
        uint32_t local = static_cast<uint32_t>(out.size());
        out += bytes({0x50, 0x4B, 0x03, 0x04});
        put16(out, 20), put16(out, 0), put16(out, e.method), put32(out, 0), put32(out, 0);
        put32(out, static_cast<uint32_t>(body.size())), put32(out, static_cast<uint32_t>(e.data.size()));
        put16(out, static_cast<unsigned>(e.name.size())), put16(out, 0);
        out += e.name + body;
        dir += bytes({0x50, 0x4B, 0x01, 0x02});
        put16(dir, 20), put16(dir, 20), put16(dir, 0), put16(dir, e.method), put32(dir, 0), put32(dir, 0);
        put32(dir, static_cast<uint32_t>(body.size())), put32(dir, static_cast<uint32_t>(e.data.size()));
        put16(dir, static_cast<unsigned>(e.name.size())), put16(dir, 0), put16(dir, 0), put16(dir, 0), put16(dir, 0);
        put32(dir, 0), put32(dir, e.local == ~0u ? local : e.local);
        dir += e.name;
    }
    uint32_t dir_at = static_cast<uint32_t>(out.size());
    out += dir;
    out += bytes({0x50, 0x4B, 0x05, 0x06});
    put16(out, 0), put16(out, 0), put16(out, static_cast<unsigned>(entries.size())),
        put16(out, static_cast<unsigned>(entries.size()));
    put32(out, static_cast<uint32_t>(dir.size())), put32(out, dir_at), put16(out, static_cast<unsigned>(comment.size()));
    return out + comment;
}

std::string unzip_error(const std::string& archive, std::size_t limit = inflate_limit)
{
    return error_of([&] { unzip(archive, limit); });
}

}

TEST(Zip, ReadsArchivesOfInfoZip)
{
    kit::TempDir tmp;
    std::map<std::string, std::string> files = {
        {"empty.txt", ""},
        {"text.tsv", real_text().substr(0, 200000)},
        {"random.bin", random_bytes(50000, 7)},
        {"dir/sub/nested.xml", "<a>" + repetitive(30000, 8) + "</a>"},
        {"name with blanks & \xE2\x82\xB9.txt", "rupee"},
    };
    std::filesystem::create_directories(tmp.path() + "/in/dir/sub");
    for (const auto& [name, data] : files) ASSERT_TRUE(kit::write_file(tmp.path() + "/in/" + name, data));
    for (const char* opts : {"-0", "-1", "-6", "-9"}) {
        SCOPED_TRACE(opts);
        std::string zip = tmp.file(std::string("a") + opts + ".zip");
        std::string cmd = "cd '" + tmp.path() + "/in' && zip -q -r -D -X " + opts + " '" + zip + "' .";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "Info-ZIP zip is needed";
        std::map<std::string, std::string> got = unzip(kit::read_file(zip));
        EXPECT_EQ(got, files);
    }
    // With directory entries and an archive comment.
    std::string zip = tmp.file("dirs.zip");
    ASSERT_EQ(std::system(("cd '" + tmp.path() + "/in' && echo 'a comment' | zip -q -r -z '" + zip + "' dir empty.txt").c_str()), 0);
    std::map<std::string, std::string> got = unzip(kit::read_file(zip));
    EXPECT_EQ(got.size(), 4u);
    EXPECT_EQ(got["dir/"], "");
    EXPECT_EQ(got["dir/sub/"], "");
    EXPECT_EQ(got["dir/sub/nested.xml"], files["dir/sub/nested.xml"]);
    EXPECT_EQ(got["empty.txt"], "");
}

TEST(Zip, Failures)
{
    std::string good = make_zip({{"a", "x"}});
    std::string bad_sig = good;
    bad_sig[good.size() - 22 - 47] = 0;  // first byte of the central header (46 bytes and the name)
    std::string past_end = make_zip({{"a", "x"}});
    past_end[past_end.size() - 22 + 16] = static_cast<char>(0xF0);  // directory offset far beyond the end
    std::string xls = bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) + std::string(4096, '\0');
    std::string bomb = make_zip({{"bomb", std::string(3 << 20, '\0'), 8}});

    struct Case {
        const char* id;
        std::string archive;
        const char* error;
    };
    const Case cases[] = {
        {"21 bytes", std::string(21, 'P'), "Not an Excel (.xlsx) file"},
        {"old xls", xls, "Not an Excel (.xlsx) file (save it as Excel Workbook)"},
        {"no end record", std::string(22, '\0'), "Not an Excel (.xlsx) file (save it as Excel Workbook)"},
        {"end record behind a longer junk", good + std::string(65536, 'j'),
         "Not an Excel (.xlsx) file (save it as Excel Workbook)"},
        {"central header not signed", bad_sig, "damaged Excel file"},
        {"directory past the end", past_end, "damaged Excel file"},
        {"bomb", bomb, "damaged file (too large)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(unzip_error(c.archive, 1 << 20), c.error);
    }
    // A deflated entry whose data is damaged fails with the inflate error.
    std::string deflated = make_zip({{"a", std::string(100, 'a'), 8}});
    deflated[30 + 1] = 0x07;  // first data byte: block type 3
    EXPECT_EQ(unzip_error(deflated), "damaged file (bad block)");
}

TEST(Zip, CentralDirectoryRules)
{
    // 0 entries give an empty map.
    EXPECT_TRUE(unzip(make_zip({})).empty());
    // The end record is found behind a comment of 65535 bytes.
    std::string commented = make_zip({{"a", "x"}}, std::string(65535, 'c'));
    EXPECT_EQ(unzip(commented).at("a"), "x");
    // A name that occurs twice keeps its later entry; map order is bytewise.
    auto twice = unzip(make_zip({{"b", "1"}, {"a", "2"}, {"b", "3", 8}, {"\xC3\xA9", "4"}, {"Z", "5"}}));
    std::vector<std::string> names;
    for (const auto& [n, d] : twice) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"Z", "a", "b", "\xC3\xA9"}));
    EXPECT_EQ(twice["b"], "3");
    // Other methods, and entries outside the archive, are left out silently.
    auto some = unzip(make_zip({{"bzip", "x", 12},
                                {"far", "y", 0, 0xFFFFFFF0u},
                                {"kept", "z"},
                                {"shares a local header", "w", 0, 0}}));
    EXPECT_EQ(some.count("bzip"), 0u);
    EXPECT_EQ(some.count("far"), 0u);
    EXPECT_EQ(some.at("kept"), "z");
    // Data is found through the local header the directory names (its signature is not tested).
    EXPECT_EQ(some.at("shares a local header"), "x");
    std::string huge = make_zip({{"big", "data"}});
    // Compressed size 0xFFFFFFFF: the data would run past the end.
    for (int i = 0; i < 4; ++i) huge[huge.size() - 22 - 46 - 3 + 20 + i] = static_cast<char>(0xFF);
    EXPECT_TRUE(unzip(huge).empty());
}

TEST(Zip, TotalUnpackedSizeIsCapped)
{
    // Many directory entries pointing at one deflated entry: each alone is
    // small, together they pass the limit.
    std::string chunk(300 << 10, 'q');
    std::vector<ZipEntry> entries = {{"e0", chunk, 8}};
    for (int i = 1; i < 10; ++i) entries.push_back({"e" + std::to_string(i), chunk, 8, 0});
    std::string archive = make_zip(entries);
    EXPECT_EQ(unzip_error(archive, 1 << 20), "damaged file (too large)");
    EXPECT_EQ(unzip(archive, 4 << 20).size(), 10u);
    // Stored entries count too.
    std::vector<ZipEntry> stored = {{"s0", chunk}};
    for (int i = 1; i < 10; ++i) stored.push_back({"s" + std::to_string(i), chunk, 0, 0});
    EXPECT_EQ(unzip_error(make_zip(stored), 1 << 20), "damaged file (too large)");
}
