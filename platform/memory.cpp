// Large-page hints and the start-up heap, through madvise and mallopt.
#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace plat {

void advise_large_pages(void* data, size_t size)
{
    constexpr uintptr_t page = uintptr_t(1) << 21;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void prepare_heap(size_t bytes)
{
    if (bytes == 0) return;
    // Fixed bounds also stop the allocator from moving them as it goes.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes + (bytes >> 1)));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes * 2));
    void* block = std::malloc(bytes);
    if (!block) return;
    constexpr uintptr_t page = 4096;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
#ifdef MADV_POPULATE_WRITE
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
    std::free(block);
}

}
