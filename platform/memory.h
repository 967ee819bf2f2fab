// Hints to the kernel about memory the program is about to fill.
#pragma once
#include <cstddef>

namespace plat {

// Asks for large pages over the whole 2 MB pages inside [data, data + size): filling a
// buffer of tens of megabytes then costs a few page faults instead of thousands. Only a
// hint; nothing changes when the kernel declines.
void advise_large_pages(void* data, size_t size);

}
