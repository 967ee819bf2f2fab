// The start-up heap: blocks taken after it is readied find their pages already present.
#include "platform/memory.h"

#include "platform/canvas.h"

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

TEST(LargeBlock, IsZeroedAndFaultsLargePages)
{
    const size_t bytes = size_t(9) << 20;
    plat::LargeBlock block(bytes);
    ASSERT_NE(block.data(), nullptr);
    EXPECT_EQ(block.data()[0], 0);
    EXPECT_EQ(block.data()[bytes - 1], 0);
    // The sanitiser's checks of the fill touch its own shadow memory, in small pages.
    if (sanitised()) GTEST_SKIP() << "the sanitiser shadows the block in small pages";
    if (!large_pages_on_request()) GTEST_SKIP() << "the kernel gives no large pages on request";
    const long before = page_faults();
    std::memset(block.data(), 5, bytes);
    // In pages of 4 KB: 2,304 faults.
    EXPECT_LT(page_faults() - before, 32);
}

// The first paint of a window filling a full-HD screen.
TEST(LargeBlock, AWindowsBitmapFaultsLargePages)
{
    plat::Canvas canvas(1920, 1080);
    if (!large_pages_on_request()) GTEST_SKIP() << "the kernel gives no large pages on request";
    const long before = page_faults();
    canvas.fill(0, 0, 1920, 1080, plat::rgb(250, 250, 250));
    EXPECT_LT(page_faults() - before, 64);
    EXPECT_EQ(canvas.pixel(1919, 1079), plat::rgb(250, 250, 250));
}

TEST(PrepareHeap, NothingAskedIsNothingDone)
{
    plat::prepare_heap(0);
    void* p = std::malloc(64);
    EXPECT_NE(p, nullptr);
    std::free(p);
}
