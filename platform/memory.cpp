// Large-page hints and the start-up heap, through madvise and mallopt.
#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

namespace plat {

void advise_large_pages(void* data, size_t size)
{
    constexpr uintptr_t page = uintptr_t(1) << 21;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

LargeBlock::LargeBlock(size_t bytes)
{
    if (bytes == 0) return;
    constexpr size_t large = size_t(1) << 21;
    // One large page more than needed, so the block can start on a large page.
    const size_t size = (bytes + large - 1) / large * large + large;
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return;
    m_map = map;
    m_size = size;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(map) + large - 1) & ~uintptr_t(large - 1);
    m_data = reinterpret_cast<unsigned char*>(at);
    madvise(m_data, (bytes + large - 1) / large * large, MADV_HUGEPAGE);
}

LargeBlock::~LargeBlock()
{
    if (m_map) munmap(m_map, m_size);
}

void prepare_heap(size_t bytes)
{
    if (bytes == 0) return;
    constexpr uintptr_t large = uintptr_t(1) << 21;
    const size_t reach = bytes * heap_reach_factor;
    // Room for the reach from the heap itself, kept when freed.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(reach + 2 * large));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(reach + 4 * large));
    void* block = std::malloc(reach + large);
    if (!block) return;
    const uintptr_t at = reinterpret_cast<uintptr_t>(block);
    const uintptr_t from = (at + large - 1) & ~(large - 1);
    const uintptr_t to = (at + reach + large) & ~(large - 1);
    // The kernel fills the reach in large pages as it is first touched: a few faults
    // for the masters, SQLite's pages and the window's bitmap instead of one per 4 KB.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    // The first bytes are made present now (where large pages are not to be had, this
    // spares the thousand faults of an open), the rest of the reach on a thread of its own
    // while the window opens: a fresh page, zeroed by the kernel, costs up to a few
    // milliseconds per 2 MB when first touched, and a company's first screen would meet them
    // all. Making a page present leaves what is written in it alone, so the heap may be
    // in use meanwhile; a part given back to the system by then is refused, harmlessly.
    const uintptr_t now = std::min<uintptr_t>(bytes, to - from);
    madvise(reinterpret_cast<void*>(from), now, MADV_POPULATE_WRITE);
    if (to - from > now) {
        try {
            std::thread([rest = from + now, size = to - from - now] {
                madvise(reinterpret_cast<void*>(rest), size, MADV_POPULATE_WRITE);
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: the pages come as they are first used.
        }
    }
#endif
    std::free(block);
    // Blocks up to a few megabytes come from the heap; larger ones are mapped apart.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes + (bytes >> 1)));
    // The start of the heap up to the first large page is taken once and never used, so
    // the blocks that follow begin in large pages. The allocator's chunks carry a header
    // of 16 bytes and grow in steps of 16; the taken chunk ends where the next begins.
    static void* skipped = nullptr;
    const uintptr_t chunk = from - (at - 16);
    if (!skipped && chunk >= 64) skipped = std::malloc(chunk - 8);
}

long peak_resident_kb()
{
    // VmHWM is this program's own peak. getrusage's is not: Linux carries the peak of the
    // process that started it across exec, so a program started by a big one reports that.
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kb = std::strtol(line + 6, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kb;
}

}

void plat::release_free_memory() { malloc_trim(0); }
