// Small hostile workbooks and archives, made here, each refused with the
// reader's own message within a second of processor time (a sanitized debug
// build gets three) and without filling memory. Each runs in a forked child
// that reports its message, its time and the memory it took; a child that runs
// away is killed.
//
// Memory: the child's peak resident set (VmHWM) may grow by at most 100 MB and
// its address space (VmPeak) by at most 1 GB. Under AddressSanitizer the
// resident set also holds shadow memory and freed blocks in quarantine, so it
// overstates what the reader needs; there the peak of the bytes held allocated
// (seen by an allocation hook) must stay under 100 MB as well.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/kit/tempdir.h"
#include "tests/util/zip_maker.h"
#include "util/xlsx.h"
#include "util/zip.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" {
std::size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
}
#define HOSTILE_ASAN 1
#else
#define HOSTILE_ASAN 0
#endif

// A second of processor time for the shipped build; a sanitized debug build
// does the same work several times slower.
#if HOSTILE_ASAN || !defined(NDEBUG)
constexpr long long limit_ms = 3000;
#else
constexpr long long limit_ms = 1000;
#endif

namespace {

constexpr long long mb = 1000 * 1000;

// A value of /proc/self/status in kB ("VmHWM", "VmPeak").
long long status_kb(const char* key)
{
    std::string s = kit::read_file("/proc/self/status");
    std::size_t at = s.find(std::string(key) + ":");
    if (at == std::string::npos) return -1;
    return std::atoll(s.c_str() + at + std::strlen(key) + 1);
}

#if HOSTILE_ASAN
std::size_t heap_peak = 0;
void on_malloc(const volatile void*, std::size_t)
{
    std::size_t now = __sanitizer_get_current_allocated_bytes();
    if (now > heap_peak) heap_peak = now;
}
void on_free(const volatile void*) {}
#endif

struct Outcome {
    char message[200] = {};
    long long ms = 0;       // processor time
    long long wall_ms = 0;
    long long heap = 0;  // peak bytes allocated beyond the start (AddressSanitizer only)
    long long rss = 0;   // growth of the peak resident set, bytes
    long long vm = 0;    // growth of the peak address space, bytes
};

// Runs f in a child process; false when the child did not report in time.
bool run_measured(const std::function<void()>& f, Outcome& out)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Outcome o;
        long long hwm = status_kb("VmHWM"), peak = status_kb("VmPeak");
#if HOSTILE_ASAN
        std::size_t base = __sanitizer_get_current_allocated_bytes();
        heap_peak = base;
        __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
#endif
        auto t0 = std::chrono::steady_clock::now();
        timespec c0{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
        try {
            f();
        } catch (const std::exception& e) {
            std::snprintf(o.message, sizeof o.message, "%s", e.what());
        }
        o.wall_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        timespec c1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
        o.ms = (c1.tv_sec - c0.tv_sec) * 1000LL + (c1.tv_nsec - c0.tv_nsec) / 1000000;
#if HOSTILE_ASAN
        o.heap = static_cast<long long>(heap_peak - base);
#endif
        o.rss = (status_kb("VmHWM") - hwm) * 1024;
        o.vm = (status_kb("VmPeak") - peak) * 1024;
        ssize_t w = write(fds[1], &o, sizeof o);
        _exit(w == static_cast<ssize_t>(sizeof o) ? 0 : 1);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    pollfd p{fds[0], POLLIN, 0};
    bool ok = poll(&p, 1, 30000) == 1 && read(fds[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
    if (!ok) kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(fds[0]);
    return ok;
}

void expect_bounded(const Outcome& o)
{
    EXPECT_LT(o.rss, 100 * mb);
    EXPECT_LT(o.vm, 1000 * mb);
    if (HOSTILE_ASAN) {
        EXPECT_LT(o.heap, 100 * mb);
    }
}

using ziptest::make_zip;
using ziptest::ZipEntry;

// A workbook of deflated parts whose first sheet is sheet1.xml.
std::string workbook(std::map<std::string, std::string> parts)
{
    parts.emplace("xl/workbook.xml", R"(<workbook><sheets><sheet name="One" r:id="rId1"/></sheets></workbook>)");
    parts.emplace("xl/_rels/workbook.xml.rels",
                  R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)");
    std::vector<ZipEntry> entries;
    for (const auto& [name, data] : parts) entries.push_back({name, data, 8});
    return make_zip(entries);
}

std::string sheet(const std::string& cells_of_row, int rows)
{
    std::string s = "<worksheet><sheetData>";
    for (int r = 1; r <= rows; ++r) s += "<row r=\"" + std::to_string(r) + "\">" + cells_of_row + "</row>";
    return s + "</sheetData></worksheet>";
}

// Raw DEFLATE: n empty fixed blocks and a final one (ten bits each).
std::string empty_blocks(int n)
{
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (int i = 0; i <= n; ++i) {
        acc |= (i == n ? 3u : 2u) << bits;  // final bit, type 1; the end code is seven zero bits
        bits += 10;
        while (bits >= 8) {
            out.push_back(static_cast<char>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits) out.push_back(static_cast<char>(acc));
    return out;
}

}

TEST(HostileFiles, AreRefusedQuicklyWithinBoundedMemory)
{
    // One string of 8 MiB that a thousand cells name.
    std::string long_shared = workbook({
        {"xl/sharedStrings.xml", "<sst><si><t>" + std::string(8 << 20, 'x') + "</t></si></sst>"},
        {"xl/worksheets/sheet1.xml", sheet(R"(<c t="s"><v>0</v></c>)", 1000)},
    });
    // A unit word of 1 MiB in a number format that two thousand styles and a thousand cells use.
    std::string xfs;
    for (int i = 0; i < 2000; ++i) xfs += R"(<xf numFmtId="164"/>)";
    std::string long_unit = workbook({
        {"xl/styles.xml", R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="0&quot; )" +
                              std::string(1 << 20, 'k') + R"(&quot;"/></numFmts><cellXfs>)" + xfs +
                              "</cellXfs></styleSheet>"},
        {"xl/worksheets/sheet1.xml", sheet(R"(<c s="1"><v>1</v></c>)", 1000)},
    });
    // 160,000 style tags without their ends, and no sheet part.
    std::string open_xfs;
    for (int i = 0; i < 160000; ++i) open_xfs += "<xf ";
    std::string xf_flood = workbook({{"xl/styles.xml", "<styleSheet><cellXfs>" + open_xfs + "</cellXfs></styleSheet>"}});
    // A thousand directory entries over one payload of empty deflate blocks.
    std::vector<ZipEntry> shared_payload;
    for (int i = 0; i < 1000; ++i) {
        ZipEntry e("p" + std::to_string(i), "", 8, i == 0 ? ~0u : 0u);
        e.body = empty_blocks(25000);
        shared_payload.push_back(e);
    }
    // Two thousand tiny entries each claiming nearly 4 GiB.
    std::vector<ZipEntry> claims;
    for (int i = 0; i < 2000; ++i) {
        ZipEntry e("c" + std::to_string(i), "", 8);
        e.body = std::string("\x03\x00", 2);
        e.usize = 0xFFFFFFF0u;
        claims.push_back(e);
    }

    struct Case {
        const char* id;
        std::string file;
        const char* error;
    };
    const Case cases[] = {
        {"shared string in many cells", long_shared, "The sheet could not be read (too large)"},
        {"unit word in many styles and cells", long_unit, "The sheet could not be read (too large)"},
        {"style tags without ends", xf_flood, "The sheet could not be read"},
        {"directory entries over one payload", make_zip(shared_payload), "damaged Excel file"},
        {"sizes that claim gigabytes", make_zip(claims), "Not an Excel workbook"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_LT(c.file.size(), 200000u);
        Outcome o;
        if (!run_measured([&] { read_xlsx_sheet(c.file, 0); }, o)) {
            ADD_FAILURE() << "still running after 30 s, or crashed";
            continue;
        }
        // Processor time, the best of three runs: on a virtual machine the time
        // the host takes the processor away is counted as the child's own.
        for (int again = 0; again < 2 && o.ms >= limit_ms; ++again) {
            Outcome next;
            if (run_measured([&] { read_xlsx_sheet(c.file, 0); }, next) && next.ms < o.ms) o.ms = next.ms;
        }
        EXPECT_STREQ(o.message, c.error);
        EXPECT_LT(o.ms, limit_ms);
        expect_bounded(o);
        std::printf("  %-36s %7zu bytes  %5lld ms (%5lld ms wall)  heap %4lld MB  rss +%4lld MB  vm +%5lld MB\n", c.id, c.file.size(),
                    o.ms, o.wall_ms, o.heap / mb, o.rss / mb, o.vm / mb);
    }
}

TEST(HostileFiles, TheMeasureSeesMemoryTaken)
{
    Outcome o;
    ASSERT_TRUE(run_measured(
        [] {
            std::string big(150 << 20, 'm');
            if (big[12345] != 'm') throw std::runtime_error("?");
            throw std::runtime_error("held " + std::to_string(big.size()));
        },
        o));
    EXPECT_STREQ(o.message, ("held " + std::to_string(150 << 20)).c_str());
    EXPECT_GT(HOSTILE_ASAN ? o.heap : o.rss, 150 * mb);
}
