// The start-up heap: blocks taken after it is readied find their pages already present.
#include "platform/memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

long page_faults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

bool sanitised()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

}

TEST(PrepareHeap, BlocksTakenAfterwardsFaultNoPages)
{
    // The sanitiser's allocator keeps its own heap; the hint does nothing there.
    if (sanitised()) GTEST_SKIP() << "the sanitiser's allocator has its own heap";
    plat::prepare_heap(plat::start_heap_bytes);
    // A master list and many small records, as an open reads them.
    const long before = page_faults();
    void* list = std::malloc(size_t(1) << 20);
    ASSERT_NE(list, nullptr);
    std::memset(list, 1, size_t(1) << 20);
    std::vector<void*> small;
    for (int i = 0; i < 4000; ++i) {
        small.push_back(std::malloc(200));
        std::memset(small.back(), 2, 200);
    }
    const long faults = page_faults() - before;
    for (void* p : small) std::free(p);
    std::free(list);
    // Without it, the list alone faults in 256 pages.
    EXPECT_LT(faults, 32);
}

// Whether the kernel gives large pages to memory that asks for them.
bool large_pages_on_request()
{
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(f, line);
    return line.find("[always]") != std::string::npos || line.find("[madvise]") != std::string::npos;
}

TEST(PrepareHeap, BlocksPastTheReadyPartFaultLargePages)
{
    if (sanitised()) GTEST_SKIP() << "the sanitiser's allocator has its own heap";
    if (!large_pages_on_request()) GTEST_SKIP() << "the kernel gives no large pages on request";
    plat::prepare_heap(plat::start_heap_bytes);
    // Well past the part made present at once, inside the reach: a company's masters,
    // SQLite's pages and the window's bitmap.
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i) blocks.push_back(std::malloc(size_t(1) << 20));
    const long before = page_faults();
    for (void* b : blocks) {
        ASSERT_NE(b, nullptr);
        std::memset(b, 3, size_t(1) << 20);
    }
    const long faults = page_faults() - before;
    for (void* b : blocks) std::free(b);
    // In pages of 4 KB the ten megabytes fault 2,560 times.
    EXPECT_LT(faults, 64);
}

TEST(PrepareHeap, NothingAskedIsNothingDone)
{
    plat::prepare_heap(0);
    void* p = std::malloc(64);
    EXPECT_NE(p, nullptr);
    std::free(p);
}
