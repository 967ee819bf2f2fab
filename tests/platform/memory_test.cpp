// The start-up heap: blocks taken after it is readied find their pages already present.
#include "platform/memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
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

TEST(PrepareHeap, NothingAskedIsNothingDone)
{
    plat::prepare_heap(0);
    void* p = std::malloc(64);
    EXPECT_NE(p, nullptr);
    std::free(p);
}
