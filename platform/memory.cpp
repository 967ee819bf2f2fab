// Large-page hints through madvise.
#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace plat {

void advise_large_pages(void* data, size_t size)
{
    constexpr uintptr_t page = uintptr_t(1) << 21;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}
