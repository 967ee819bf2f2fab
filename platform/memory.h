// Hints to the kernel about memory the program is about to fill.
#pragma once
#include <cstddef>

namespace plat {

// Asks for large pages over the whole 2 MB pages inside [data, data + size): filling a
// buffer of tens of megabytes then costs a few page faults instead of thousands. Only a
// hint; nothing changes when the kernel declines.
void advise_large_pages(void* data, size_t size);

// A zero-filled block of memory of its own mapping, in large pages where the kernel
// gives them: a window's bitmap of several megabytes then costs a few page faults on
// its first paint instead of one per 4 KB. Empty (data() null) when no memory is had.
class LargeBlock {
public:
    explicit LargeBlock(size_t bytes);
    ~LargeBlock();
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;
    unsigned char* data() const { return m_data; }

private:
    void* m_map = nullptr;
    size_t m_size = 0;
    unsigned char* m_data = nullptr;
};

// Readies the allocator's heap at start: blocks up to a few megabytes (the master lists,
// SQLite's pages, the window's bitmap) come from the heap rather than from a fresh
// mapping each, and the heap keeps what is freed. The first `bytes` are made present at
// once and the rest of `heap_reach_factor` times that on a thread of its own while the
// window opens, in large pages where the kernel gives them, so neither the start nor a
// company's first screen waits on a page fault per 4 KB or on the kernel zeroing fresh
// pages. Only a hint; without the kernel's support the heap fills as before. Call once,
// early.
void prepare_heap(size_t bytes);

// What the program readies at start: about what opening a busy company takes, and in
// reach, what its first screen takes besides (SQLite's page cache of 8 MiB included).
constexpr size_t start_heap_bytes = size_t(4) << 20;
constexpr size_t heap_reach_factor = 8;

// Gives the heap's free memory back to the system: after a one-time piece of work of
// hundreds of megabytes, which the heap would otherwise keep for the rest of the run.
void release_free_memory();

// The most memory this program has held resident so far (its own, not that of the process
// that started it), in KB; 0 when unknown.
long peak_resident_kb();

}
