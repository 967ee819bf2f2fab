// Workbooks at the full sizes people and attackers make: a sheet of 1,048,575 rows, two
// million shared strings, zip bombs in each part the reader unpacks (320 MiB each, past
// the most an archive may unpack). Each file is made
// here (zlib deflates in a stream, so a bomb never exists unpacked), written to disk, and
// read in a child process that may map at most 300 MB: each is read or refused with its
// message, none is killed by the limit, and the memory it took stays under 200 MB.
//
// Under AddressSanitizer the address space holds the shadow and cannot be limited; there
// the child's peak of bytes held allocated (an allocation hook) must stay under 200 MB.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/kit/tempdir.h"
#include "tests/util/zip_maker.h"
#include "util/xlsx.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" {
std::size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
}
#define SIZES_ASAN 1
#else
#define SIZES_ASAN 0
#endif

namespace {

constexpr long long mb = 1000 * 1000;
constexpr rlim_t address_limit = rlim_t(300) << 20;

#if SIZES_ASAN
std::size_t heap_peak = 0;
void on_malloc(const volatile void*, std::size_t)
{
    const std::size_t now = __sanitizer_get_current_allocated_bytes();
    if (now > heap_peak) heap_peak = now;
}
void on_free(const volatile void*) {}
#endif

long long status_kb(const char* key)
{
    std::string s;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
        std::fclose(f);
    }
    const size_t at = s.find(std::string(key) + ":");
    return at == std::string::npos ? -1 : std::atoll(s.c_str() + at + std::strlen(key) + 1);
}

std::string read_all(const std::string& path)
{
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        out.resize(static_cast<size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        if (std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
        std::fclose(f);
    }
    return out;
}

struct Outcome {
    char result[200] = {};
    long long taken = 0; // bytes: the peak resident growth, or the heap peak under the sanitizer
};

// Reads the workbook file in a child limited to 300 MB of address space. False when the
// child did not report (killed, crashed or still running after seven minutes).
bool read_in_child(const std::string& path, Outcome& out, int& child_status)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
#if !SIZES_ASAN
        rlimit lim{address_limit, address_limit};
        setrlimit(RLIMIT_AS, &lim);
#endif
        Outcome o;
        [[maybe_unused]] const long long hwm = status_kb("VmHWM");
#if SIZES_ASAN
        const std::size_t base = __sanitizer_get_current_allocated_bytes();
        heap_peak = base;
        __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
#endif
        try {
            const std::string bytes = read_all(path);
            const XlsxRows rows = read_xlsx_sheet(bytes, 0);
            size_t cells = 0;
            for (const auto& r : rows) cells += r.size();
            std::snprintf(o.result, sizeof o.result, "read %zu rows, %zu cells", rows.size(), cells);
        } catch (const std::exception& e) {
            std::snprintf(o.result, sizeof o.result, "%s", e.what());
        }
#if SIZES_ASAN
        o.taken = static_cast<long long>(heap_peak - base);
#else
        o.taken = (status_kb("VmHWM") - hwm) * 1024;
#endif
        const ssize_t w = write(fds[1], &o, sizeof o);
        _exit(w == static_cast<ssize_t>(sizeof o) ? 0 : 1);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    pollfd p{fds[0], POLLIN, 0};
    const bool ok = poll(&p, 1, 420000) == 1 && read(fds[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
    if (!ok) kill(pid, SIGKILL);
    waitpid(pid, &child_status, 0);
    close(fds[0]);
    return ok;
}

// A part deflated as it is made, piece by piece, with its CRC-32 and size.
struct Deflated {
    std::string body;
    uLong crc = crc32(0, nullptr, 0);
    uint64_t size = 0;
};

Deflated deflate_pieces(const std::function<bool(std::string&)>& next)
{
    Deflated d;
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string piece, out(1 << 20, '\0');
    bool more = true;
    while (more) {
        piece.clear();
        more = next(piece);
        d.crc = crc32(d.crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size()));
        d.size += piece.size();
        z.next_in = reinterpret_cast<Bytef*>(piece.data());
        z.avail_in = static_cast<uInt>(piece.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, more ? Z_NO_FLUSH : Z_FINISH);
            d.body.append(out.data(), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return d;
}

// The same text n times, then the tail.
Deflated repeated(const std::string& head, const std::string& unit, uint64_t n, const std::string& tail)
{
    uint64_t done = 0;
    bool headed = false;
    return deflate_pieces([&](std::string& piece) {
        if (!headed) piece += head, headed = true;
        while (done < n && piece.size() < (1u << 20)) piece += unit, ++done;
        if (done < n) return true;
        piece += tail;
        return false;
    });
}

ziptest::ZipEntry entry(const std::string& name, const Deflated& d)
{
    ziptest::ZipEntry e(name, "", 8, ~0u, static_cast<std::uint32_t>(d.crc));
    e.body = d.body;
    e.usize = d.size > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<std::uint32_t>(d.size);
    return e;
}

// A workbook whose first sheet is sheet1.xml, with these parts beside the workbook's own.
std::string workbook(std::vector<ziptest::ZipEntry> parts)
{
    parts.insert(parts.begin(),
                 {ziptest::ZipEntry("xl/workbook.xml",
                                    R"(<workbook><sheets><sheet name="One" r:id="rId1"/></sheets></workbook>)", 8),
                  ziptest::ZipEntry("xl/_rels/workbook.xml.rels",
                                    R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)"
                                    R"(</Relationships>)",
                                    8)});
    return ziptest::make_zip(parts);
}

ziptest::ZipEntry small_sheet()
{
    return ziptest::ZipEntry("xl/worksheets/sheet1.xml",
                             R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>1</v></c></row></sheetData></worksheet>)",
                             8);
}

// Every row a name and an amount, as an exported ledger list has them.
Deflated million_rows(long rows)
{
    long r = 0;
    bool headed = false;
    return deflate_pieces([&](std::string& piece) {
        if (!headed) piece += "<worksheet><sheetData>", headed = true;
        while (r < rows && piece.size() < (1u << 20)) {
            ++r;
            const std::string n = std::to_string(r);
            piece += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>Party " + n +
                     "</t></is></c><c r=\"B" + n + "\"><v>" + n + ".5</v></c></row>";
        }
        if (r < rows) return true;
        piece += "</sheetData></worksheet>";
        return false;
    });
}

Deflated shared_strings(long n)
{
    long i = 0;
    bool headed = false;
    return deflate_pieces([&](std::string& piece) {
        if (!headed) piece += "<sst count=\"" + std::to_string(n) + "\">", headed = true;
        while (i < n && piece.size() < (1u << 20)) piece += "<si><t>s" + std::to_string(i++) + "</t></si>";
        if (i < n) return true;
        piece += "</sst>";
        return false;
    });
}

struct Case {
    const char* id;
    std::function<std::string()> make;
    std::string result;
};

// Writes each case's file, reads it in a limited child and checks the outcome.
void check(const std::vector<Case>& cases)
{
    kit::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string path = dir.file("book.xlsx");
        {
            const std::string bytes = c.make();
            FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
            std::fclose(f);
            EXPECT_LT(bytes.size(), xlsx_max_file);
        }
        Outcome o;
        int status = 0;
        ASSERT_TRUE(read_in_child(path, o, status)) << "the child did not report; status " << status;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(std::string(o.result), c.result);
        EXPECT_LT(o.taken, 200 * mb);
        std::printf("[ measure  ] %-40s %6lld MB  %s\n", c.id, o.taken / mb, o.result);
    }
}

// Past the most one archive may unpack, well inside what a bomb could claim.
constexpr uint64_t gib = uint64_t(320) << 20;
const std::string too_large = "The sheet could not be read (too large)";

}

TEST(HostileSizes, ASheetOfAMillionRows)
{
    check({
        {"1,048,575 rows of two cells",
         [] { return workbook({entry("xl/worksheets/sheet1.xml", million_rows(1048575))}); },
         "read 1048575 rows, 2097150 cells"},
    });
}

TEST(HostileSizes, ASheetPastTheLastRow)
{
    check({{"1,048,577 rows", [] { return workbook({entry("xl/worksheets/sheet1.xml", million_rows(1048577))}); },
            "The sheet could not be read"}});
}

TEST(HostileSizes, TwoMillionSharedStrings)
{
    check({{"two million shared strings",
            [] { return workbook({entry("xl/sharedStrings.xml", shared_strings(2000000)), small_sheet()}); },
            "read 1 rows, 1 cells"}});
}

TEST(HostileSizes, ZipBombsInEveryPart)
{
    check({
        {"a sheet of blanks unpacking to 320 MiB",
         [] { return workbook({entry("xl/worksheets/sheet1.xml", repeated("<worksheet>", std::string(1024, ' '), gib >> 10, ""))}); },
         "damaged file (too large)"},
        {"rows of one cell to 320 MiB",
         [] {
             return workbook({entry("xl/worksheets/sheet1.xml",
                                    repeated("<worksheet><sheetData>", "<row><c><v>1</v></c></row>", gib / 26, ""))});
         },
         "The sheet could not be read"},
        {"one row without its end",
         [] {
             return workbook({entry("xl/worksheets/sheet1.xml", repeated("<worksheet><sheetData><row r=\"1\">",
                                                                        "<c><v>1</v></c>", gib / 15, ""))});
         },
         too_large},
        {"shared strings to 320 MiB",
         [] { return workbook({entry("xl/sharedStrings.xml", repeated("<sst>", "<si><t>abcdefgh</t></si>", gib / 24, "</sst>")), small_sheet()}); },
         too_large},
        {"one shared string of 320 MiB",
         [] { return workbook({entry("xl/sharedStrings.xml", repeated("<sst><si><t>", std::string(1024, 'x'), gib >> 10, "</t></si></sst>")), small_sheet()}); },
         too_large},
        {"styles of 320 MiB",
         [] { return workbook({entry("xl/styles.xml", repeated("<styleSheet><cellXfs>", std::string(1024, ' '), gib >> 10, "")), small_sheet()}); },
         "damaged file (too large)"},
        {"a workbook part of 320 MiB",
         [] {
             return ziptest::make_zip({entry("xl/workbook.xml", repeated("<workbook>", std::string(1024, ' '), gib >> 10, ""))});
         },
         "damaged file (too large)"},
    });
}
