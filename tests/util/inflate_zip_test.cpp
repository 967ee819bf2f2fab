// Inflate against zlib as the oracle (every level and strategy, random and real
// data), hand-made streams for each failure, and the zip reader over archives
// made by Info-ZIP zip and by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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
#include "tests/util/zip_maker.h"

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

// A final dynamic block giving each listed literal/length and distance symbol
// its length (the others none), every length written on its own with a
// complete code-length code; lit() and dist() then write data codes.
struct Block {
    Dynamic d;
    std::vector<unsigned> lc, dc;
    std::vector<int> ll, dl;
    Block(int hlit, int hdist, const std::map<int, int>& lit, const std::map<int, int>& dist,
          std::vector<int> cl = code_length_code())
        : d(hlit, hdist, std::move(cl)), ll(hlit), dl(hdist)
    {
        for (const auto& [sym, len] : lit) ll[sym] = len;
        for (const auto& [sym, len] : dist) dl[sym] = len;
        for (int len : ll) d.sym(len);
        for (int len : dl) d.sym(len);
        lc = canonical(ll);
        dc = canonical(dl);
    }
    Block& lit(int s)
    {
        d.w.code(lc[s], ll[s]);
        return *this;
    }
    Block& dist(int s)
    {
        d.w.code(dc[s], dl[s]);
        return *this;
    }
    std::string done() { return d.w.done(); }
    // 0 to 12 in four bits, 13 to 18 in five: a complete code.
    static std::vector<int> code_length_code()
    {
        std::vector<int> cl(19, 5);
        for (int s = 0; s <= 12; ++s) cl[s] = 4;
        return cl;
    }
};

// zlib's verdict on a raw stream, and its output when it accepts.
bool zlib_accepts(const std::string& stream, std::string* out = nullptr)
{
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    std::vector<unsigned char> buf(1 << 16);
    int rc;
    do {
        z.next_out = buf.data();
        z.avail_out = static_cast<uInt>(buf.size());
        rc = inflate(&z, Z_NO_FLUSH);
        if (out) out->append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
    } while (rc == Z_OK);
    inflateEnd(&z);
    return rc == Z_STREAM_END;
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
    // A stored block with LEN and its complement NLEN.
    EXPECT_EQ(inflate_raw(bytes({0x01, 0x02, 0x00, 0xFD, 0xFF, 'h', 'i'}), 0, false), "hi");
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
    // A dynamic block whose distance set is a single one-bit code, as zlib allows.
    Block one_distance(258, 1, {{'a', 1}, {256, 2}, {257, 2}}, {{0, 1}});
    one_distance.lit('a').lit(257).dist(0).lit(256);
    EXPECT_EQ(inflate_raw(one_distance.done(), 0, false), "aaaa");
    // The largest header counts (288 lengths, 32 distances) are accepted, as
    // the format allows (zlib alone stops at 286 and 30).
    Block big(288, 32, {{'z', 1}, {256, 1}}, {});
    big.lit('z').lit(256);
    EXPECT_EQ(inflate_raw(big.done(), 0, false), "z");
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
    // The single distance code is 0; the code 1 is unused.
    Block bad_code(258, 1, {{'a', 1}, {256, 2}, {257, 2}}, {{0, 1}});
    bad_code.lit('a').lit(257).d.w.bits(0xFFFF, 16);
    // The fixed distance table has no code 30; a dynamic one may give it one.
    Block dist30(258, 32, {{'a', 1}, {256, 2}, {257, 2}}, {{0, 1}, {30, 1}});
    dist30.lit('a').lit(257).dist(30);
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
        {"stored LEN without its complement", bytes({0x00, 0x01, 0x00, 0xFE, 0xFF, 'x', 0x01, 0x01, 0x00, 0x00, 0x00, 'y'}),
         "damaged file", "x"},
        {"block type 3", bytes({0x07}), "damaged file (bad block)", ""},
        {"after a good block", bytes({0x00, 0x01, 0x00, 0xFE, 0xFF, 'x', 0x07}), "damaged file (bad block)", "x"},
        {"unused code", bad_code.done(), "damaged file (bad deflate code)", "a"},
        {"length symbol 286", fixed({'q', 286}), "damaged file (bad length)", "q"},
        {"length symbol 287", fixed({287}), "damaged file (bad length)", ""},
        {"distance symbol 30", dist30.done(), "damaged file (bad distance)", "a"},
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
        EXPECT_FALSE(zlib_accepts(c.stream));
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

TEST(Inflate, AcceptsAndRefusesAsZlibDoes)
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
    // A dynamic block of the given lengths that writes 'a' and ends, whatever
    // else its code sets hold.
    auto block_a = [](const std::map<int, int>& lit, const std::map<int, int>& dist = {},
                      std::vector<int> cl = Block::code_length_code()) {
        Block b(258, 30, lit, dist, std::move(cl));
        b.lit('a').lit(256);
        return b.done() + std::string(4, '\0');
    };
    std::vector<int> cl_over(19, 4);                // 19 codes of 4 bits: over-full
    std::vector<int> cl_short = Block::code_length_code();
    cl_short[17] = 0;                               // 17 unused: half a 5-bit code left over
    std::vector<int> cl_none(19, 0);
    const std::map<int, int> lit_ok = {{'a', 1}, {256, 2}, {257, 2}};
    Block one_distance(258, 1, lit_ok, {{0, 1}});
    one_distance.lit('a').lit(257).dist(0).lit(256);
    BitWriter stored_then_copy;  // "xyz" stored, then a copy reaching back into it
    stored_then_copy.bits(0, 1).bits(0, 2).bits(0, 5);
    for (unsigned b : {3u, 0u, 0xFCu, 0xFFu, unsigned('x'), unsigned('y'), unsigned('z')}) stored_then_copy.bits(b, 8);
    stored_then_copy.bits(1, 1).bits(1, 2);
    fixed_lit(stored_then_copy, 257);
    fixed_dist(stored_then_copy, 2);  // distance 3
    fixed_lit(stored_then_copy, 256);

    struct Case {
        const char* id;
        std::string stream;
        bool accepted;
    };
    const Case cases[] = {
        {"stored, NLEN the complement of LEN", bytes({0x01, 0x02, 0x00, 0xFD, 0xFF, 'h', 'i'}), true},
        {"stored, NLEN zero", bytes({0x01, 0x02, 0x00, 0x00, 0x00, 'h', 'i'}), false},
        {"stored, NLEN the complement of another length", bytes({0x01, 0x02, 0x00, 0xFE, 0xFF, 'h', 'i'}), false},
        {"stored, empty with NLEN zero", bytes({0x01, 0x00, 0x00, 0x00, 0x00}), false},
        {"dynamic, every set complete", block_a({{'a', 1}, {256, 1}}), true},
        {"code-length code over-subscribed", block_a({{'a', 1}, {256, 1}}, {}, cl_over), false},
        {"code-length code incomplete", block_a({{'a', 1}, {256, 1}}, {}, cl_short), false},
        {"code-length code empty", block_a({{'a', 1}, {256, 1}}, {}, cl_none), false},
        {"literal/length set over-subscribed", block_a({{'a', 1}, {'b', 1}, {256, 1}}), false},
        {"literal/length set incomplete", block_a({{'a', 1}, {256, 2}}), false},
        {"literal/length set incomplete, long codes", block_a({{'a', 8}, {256, 8}}), false},
        {"literal/length set without an end code", block_a({{'a', 1}, {'b', 1}}), false},
        {"literal/length set of the end code alone", Block(257, 1, {{256, 1}}, {}).lit(256).done(), true},
        {"distance set over-subscribed", block_a(lit_ok, {{0, 1}, {1, 1}, {2, 1}}), false},
        {"distance set incomplete", block_a(lit_ok, {{0, 1}, {1, 2}}), false},
        {"distance set of one one-bit code", one_distance.done(), true},
        {"distance set of one two-bit code", block_a(lit_ok, {{0, 2}}), false},
        {"no distance codes", block_a({{'a', 1}, {256, 1}}, {}), true},
        {"distance too far back", fixed({'a', 257}, {1}), false},
        {"distance to the first byte", fixed({'a', 'b', 257, 256}, {1}), true},
        {"distance into an earlier stored block", stored_then_copy.done(), true},
        {"distance one past the first byte", fixed({'a', 'b', 257}, {2}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string by_zlib;
        ASSERT_EQ(zlib_accepts(c.stream, &by_zlib), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(inflate_raw(c.stream, 0, false), by_zlib);
        } else {
            std::string e = error_of([&] { inflate_raw(c.stream, 0, false); });
            EXPECT_EQ(e.rfind("damaged file", 0), 0u) << e;
        }
    }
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

using ziptest::make_zip;
using ziptest::ZipEntry;

// The standard output of a shell command.
std::string run_output(const std::string& cmd)
{
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    pclose(f);
    return out;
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

TEST(Zip, ReadsZip64ArchivesAsUnzipDoes)
{
    kit::TempDir tmp;
    std::map<std::string, std::string> files = {
        {"empty.txt", ""},
        {"text.tsv", real_text().substr(0, 120000)},
        {"dir/sub/nested.xml", "<a>" + repetitive(30000, 9) + "</a>"},
        {"name with blanks.txt", "rupee \xE2\x82\xB9"},
    };
    std::filesystem::create_directories(tmp.path() + "/in/dir/sub");
    for (const auto& [name, data] : files) ASSERT_TRUE(kit::write_file(tmp.path() + "/in/" + name, data));
    std::string tree = tmp.file("tree.zip"), piped = tmp.file("piped.zip");
    // -fz forces the Zip64 records; from a pipe, sizes follow the data in a descriptor.
    ASSERT_EQ(std::system(("cd '" + tmp.path() + "/in' && zip -q -r -fz '" + tree + "' .").c_str()), 0);
    ASSERT_EQ(std::system(("zip -q -fz '" + piped + "' - < '" + tmp.path() + "/in/text.tsv'").c_str()), 0);
    for (const std::string& zip : {tree, piped}) {
        SCOPED_TRACE(zip);
        std::string bytes = kit::read_file(zip);
        ASSERT_NE(bytes.find("PK\x06\x06"), std::string::npos) << "no Zip64 end record";
        std::map<std::string, std::string> got = unzip(bytes);
        std::string listed = run_output("unzip -Z1 '" + zip + "'");
        std::vector<std::string> names;
        for (std::size_t p = 0, nl; (nl = listed.find('\n', p)) != std::string::npos; p = nl + 1)
            names.push_back(listed.substr(p, nl - p));
        std::sort(names.begin(), names.end());
        std::vector<std::string> ours;
        for (const auto& [name, data] : got) ours.push_back(name);
        EXPECT_EQ(ours, names);
        for (const auto& [name, data] : got) {
            SCOPED_TRACE(name);
            EXPECT_EQ(data, run_output("unzip -p '" + zip + "' '" + name + "'"));
        }
    }
    EXPECT_EQ(unzip(kit::read_file(tree)).at("text.tsv"), files["text.tsv"]);
    EXPECT_EQ(unzip(kit::read_file(piped)).at("-"), files["text.tsv"]);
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
    ZipEntry wrong_crc{"a", std::string(100, 'a'), 8};
    wrong_crc.crc = ziptest::crc_of(std::string(99, 'a'));
    ZipEntry stored_crc{"a", "abc"};
    stored_crc.crc = ziptest::crc_of("abd");
    // A Zip64 locator before the end record pointing at no Zip64 record.
    std::string locator = "PK\x06\x07";
    ziptest::put32(locator, 0), ziptest::put32(locator, 0), ziptest::put32(locator, 0), ziptest::put32(locator, 1);
    std::string lost64 = good.substr(0, good.size() - 22) + locator + good.substr(good.size() - 22);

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
        {"deflated entry whose CRC-32 does not match", make_zip({wrong_crc}), "damaged Excel file"},
        {"stored entry whose CRC-32 does not match", make_zip({stored_crc}), "damaged Excel file"},
        {"Zip64 locator pointing at no Zip64 record", lost64, "damaged Excel file"},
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
                                {"shares a local header", "w", 0, 0, ziptest::crc_of("x")}}));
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
    // Entries each small, together past the limit.
    std::string chunk(300 << 10, 'q');
    std::vector<ZipEntry> deflated, stored;
    for (int i = 0; i < 10; ++i) {
        deflated.push_back({"e" + std::to_string(i), chunk, 8});
        stored.push_back({"s" + std::to_string(i), chunk});
    }
    EXPECT_EQ(unzip_error(make_zip(deflated), 1 << 20), "damaged file (too large)");
    EXPECT_EQ(unzip(make_zip(deflated), 4 << 20).size(), 10u);
    EXPECT_EQ(unzip_error(make_zip(stored), 1 << 20), "damaged file (too large)");
}

TEST(Zip, WorkIsBoundedByTheArchive)
{
    // Many directory entries over one payload would each read it in full: the
    // entries together may not read more than the archive holds.
    for (unsigned method : {0u, 8u}) {
        SCOPED_TRACE(method);
        std::vector<ZipEntry> entries = {{"e0", random_bytes(3000, 11), method}};
        for (int i = 1; i < 10; ++i) entries.push_back({"e" + std::to_string(i), entries[0].data, method, 0});
        EXPECT_EQ(unzip_error(make_zip(entries)), "damaged Excel file");
        entries.erase(entries.begin() + 1, entries.end());
        EXPECT_EQ(unzip(make_zip(entries)).at("e0"), entries[0].data);
    }
    // A size the file claims reserves no more than its data can unpack to.
    std::string empty_block = bytes({0x03, 0x00});
    std::string out = inflate_raw(empty_block, std::size_t(1) << 30, false);
    EXPECT_EQ(out, "");
    EXPECT_LE(out.capacity(), 4096u);
    ZipEntry claims{"big", "", 8};
    claims.body = empty_block;
    claims.usize = 0xFFFFFFF0u;
    EXPECT_EQ(unzip(make_zip({claims})).at("big"), "");
}
