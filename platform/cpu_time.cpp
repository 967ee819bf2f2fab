/*
 * Reads the calling thread's processor-time clock as a single nanosecond count.
 */
#include "platform/cpu_time.h"

#include <ctime>

namespace plat {

uint64_t thread_cpu_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

}
