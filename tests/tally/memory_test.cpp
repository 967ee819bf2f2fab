// The Tally import's memory on large files, each import run in a child process: a block of
// millions of tiny elements is refused within a bounded address space and the rest of the
// file imports; master blocks full of elements the import does not read are kept as their
// records only; an 8-bit file peaks as its UTF-16 twin does (both are read a piece at a time).
#include "core/books.h"
#include "core/company.h"
#include "tally/import.h"
#include "tally/xml_reader.h"
#include "tests/kit/tempdir.h"
#include "tests/tally/tally_xml.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr size_t kMiB = size_t(1) << 20;

struct ChildEnd {
    int code = -1;      // the exit code, or minus the signal
    long peak_kb = 0;   // the child's peak resident size
};

// Runs work in a child process. Its address space is limited to `limit` bytes, except under
// AddressSanitizer, whose shadow alone is larger: there the peak is measured instead.
ChildEnd in_child(const std::function<int()>& work, size_t limit)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (limit != 0 && !kSanitized) {
            const rlimit r{limit, limit};
            ::setrlimit(RLIMIT_AS, &r);
        }
        int code = 3;
        try {
            code = work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
        } catch (...) {
        }
        ::_exit(code);
    }
    ChildEnd end;
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return end;
    end.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    end.peak_kb = usage.ru_maxrss;
    return end;
}

// This process's resident size now, in KiB.
long resident_kb()
{
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Imports the file into a new company of the folder; the child's exit code says whether
// the import gave `ledgers` ledgers and an issue holding `issue`.
std::function<int()> import_into_new_company(const std::string& folder, const std::string& path, int ledgers,
                                             const std::string& issue)
{
    return [=] {
        CompanyInfo info;
        info.name = "Memory Co";
        const std::string db = create_books(folder, info, 0);
        Books books;
        books.open(db);
        const TallyImportResult r = import_tally_file(books, path, {});
        const bool named = issue.empty() || std::any_of(r.issues.begin(), r.issues.end(), [&](const std::string& i) {
                               return i.find(issue) != std::string::npos;
                           });
        if (r.ledgers != ledgers || !named) {
            std::fprintf(stderr, "child: %d ledgers, %zu issues\n", r.ledgers, r.issues.size());
            return 4;
        }
        return 0;
    };
}

// Writes head, then `what` repeated to fill `bytes`, then tail, through `encode`.
void write_repeated(const std::string& path, const std::string& head, const std::string& what, size_t bytes,
                    const std::string& tail, std::string (*encode)(const std::string&))
{
    std::ofstream out(path, std::ios::binary);
    out << encode(head);
    std::string chunk;
    while (chunk.size() < kMiB) chunk += what;
    const std::string encoded = encode(chunk);
    for (size_t done = 0; done < bytes; done += chunk.size()) out << encoded;
    out << encode(tail);
    ASSERT_TRUE(out.good());
}

std::string as_is(const std::string& s) { return s; }
std::string as_utf16(const std::string& s) { return tx::utf16le(s, false); }

const std::string kMasters = tx::ledger("Ram Traders", "Sundry Debtors") + tx::ledger("Sales GST", "Sales Accounts");

TEST(TallyMemory, ABlockOfTinyElementsIsRefusedWithinItsBound)
{
    kit::TempDir dir;
    const std::string path = dir.file("tiny.xml");
    const std::string open = tx::envelope({kMasters}) + "<TALLYMESSAGE><LEDGER NAME=\"Tiny\"><PARENT>Sundry Debtors</PARENT>";
    const std::string close = "</LEDGER></TALLYMESSAGE>" + tx::envelope({tx::ledger("After", "Sundry Debtors")});
    write_repeated(path, open, "<a/>", 300 * kMiB, close, as_is);
    const long before = resident_kb();
    const ChildEnd end = in_child(import_into_new_company(dir.path(), path, 3, "Block <LEDGER NAME=\"Tiny\">"), 300 * kMiB);
    EXPECT_EQ(end.code, 0);
    EXPECT_LT(end.peak_kb - before, long(300 * 1024)) << end.peak_kb << " KiB at the peak, " << before << " before";
}

// LEDGER, GROUP and STOCKITEM blocks, each just under the bound of a block in tiny elements
// the import does not read: the masters are imported, and the peak stays within the bound
// whatever the file's size. TALLY_MEMORY_MIB sets the size (16; kept as trees, 16 MiB of
// them took over 1 GB).
TEST(TallyMemory, MasterBlocksOfTinyElementsKeepOnlyTheirRecords)
{
    const char* asked = std::getenv("TALLY_MEMORY_MIB");
    const size_t mib = asked && std::atoi(asked) > 0 ? size_t(std::atoi(asked)) : 16;
    kit::TempDir dir;
    const std::string path = dir.file("masters.xml");
    std::string tiny;
    for (size_t i = 0; i + 10 < kMaxBlockNodes; ++i) tiny += "<a/>";
    const std::string kinds[] = {"<GROUP NAME=\"Group %\"><PARENT>Sundry Debtors</PARENT>" + tiny + "</GROUP>",
                                 "<LEDGER NAME=\"Ledger %\"><PARENT>Sundry Debtors</PARENT>" + tiny + "</LEDGER>",
                                 "<STOCKITEM NAME=\"Item %\">" + tiny + "</STOCKITEM>"};
    int blocks = 0;
    {
        std::ofstream out(path, std::ios::binary);
        out << "<ENVELOPE><BODY><DATA>";
        for (size_t done = 0; done < mib * kMiB; done += tiny.size(), ++blocks) {
            std::string block = kinds[blocks % 3];
            block.replace(block.find('%'), 1, std::to_string(blocks));
            out << "<TALLYMESSAGE>" << block << "</TALLYMESSAGE>";
        }
        out << "</DATA></BODY></ENVELOPE>";
        ASSERT_TRUE(out.good());
    }
    const int per_kind = blocks / 3;
    const long before = resident_kb();
    const ChildEnd end = in_child(
        [&] {
            CompanyInfo info;
            info.name = "Memory Co";
            Books books;
            books.open(create_books(dir.path(), info, 0));
            const TallyImportResult r = import_tally_file(books, path, {});
            if (r.ledgers < per_kind || r.groups < per_kind || r.items < per_kind || !r.issues.empty()) {
                std::fprintf(stderr, "child: %s; %zu issues\n", tally_import_summary(r).c_str(), r.issues.size());
                return 4;
            }
            return 0;
        },
        0);
    EXPECT_EQ(end.code, 0);
    // The sanitizer holds up to 256 MB of freed memory back and pads every allocation, so
    // its bound is wider; kept as trees, these masters need over 1 GB even so.
    const long bound_kb = (kSanitized ? 700 : 200) * 1024;
    EXPECT_LT(end.peak_kb - before, bound_kb) << end.peak_kb << " KiB at the peak, " << before << " before, " << mib
                                              << " MiB of masters";
    std::printf("peak: %ld KiB above %ld KiB for %zu MiB in %d master blocks\n", end.peak_kb - before, before, mib,
                blocks);
}

// The same text as UTF-8 and as UTF-16: padding outside the blocks makes it large, so the
// reading, not the import, decides the peak. TALLY_MEMORY_MIB sets the UTF-8 size (64).
TEST(TallyMemory, An8BitFilePeaksAsItsUtf16Twin)
{
    const char* asked = std::getenv("TALLY_MEMORY_MIB");
    const size_t mib = asked && std::atoi(asked) > 0 ? size_t(std::atoi(asked)) : 64;
    kit::TempDir dir;
    const std::string head = "<ENVELOPE><BODY><DATA>";
    const std::string tail = "</DATA></BODY></ENVELOPE>" + tx::envelope({kMasters});
    long peaks[2] = {0, 0};
    const std::pair<const char*, std::string (*)(const std::string&)> encodings[] = {{"utf8.xml", as_is},
                                                                                     {"utf16.xml", as_utf16}};
    for (int i = 0; i < 2; ++i) {
        const std::string path = dir.file(encodings[i].first);
        write_repeated(path, head, "padding text \xE2\x82\xB9 ", mib * kMiB, tail, encodings[i].second);
        const ChildEnd end = in_child(import_into_new_company(dir.path(), path, 2, ""), 0);
        EXPECT_EQ(end.code, 0) << encodings[i].first;
        peaks[i] = end.peak_kb;
        std::remove(path.c_str());
    }
    const long high = std::max(peaks[0], peaks[1]);
    EXPECT_LE(std::labs(peaks[0] - peaks[1]), high / 10) << "UTF-8 " << peaks[0] << " KiB, UTF-16 " << peaks[1] << " KiB";
    std::printf("peaks: UTF-8 %ld KiB, UTF-16 %ld KiB (%zu MiB of UTF-8)\n", peaks[0], peaks[1], mib);
}

}
