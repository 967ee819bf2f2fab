// Hints to the kernel about memory the program is about to fill.
#pragma once
#include <cstddef>

namespace plat {

// Asks for large pages over the whole 2 MB pages inside [data, data + size): filling a
// buffer of tens of megabytes then costs a few page faults instead of thousands. Only a
// hint; nothing changes when the kernel declines.
void advise_large_pages(void* data, size_t size);

// Readies the first `bytes` of the allocator's heap at start: blocks up to a few megabytes
// (the master lists, SQLite's pages) come from the heap rather than from a fresh mapping
// each, the heap keeps that much when it is freed, and its pages are made present in one
// call instead of one page fault each on first use. Only a hint; without the kernel's
// support the heap fills as before. Call once, early.
void prepare_heap(size_t bytes);

// What the program readies at start: about what opening a busy company takes.
constexpr size_t start_heap_bytes = size_t(4) << 20;

}
