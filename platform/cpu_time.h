// Processor time of the calling thread: a bound on work that a busy machine
// does not shorten, as it does a bound on the wall clock.
#pragma once
#include <cstdint>

namespace plat {

// Nanoseconds of processor time the calling thread has used.
uint64_t thread_cpu_ns();

}
