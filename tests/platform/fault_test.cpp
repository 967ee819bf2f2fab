// The fault hook runs with a backtrace and the process still ends by the signal.
#include "platform/fault.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

// Writes one line straight to descriptor 2, the stderr that the death test matches against its
// pattern. The line is far shorter than the buffer, so n is its full length.
void record(int signo, void* addr, void** frames, int nframes)
{
    char line[96];
    int n = snprintf(line, sizeof line, "fault %d addr %s frames %s\n", signo, addr ? "set" : "none",
                     nframes > 0 && frames && frames[0] ? "yes" : "no");
    if (n > 0)
        (void)!write(2, line, size_t(n));
}

TEST(FaultDeathTest, HookSeesTheFaultAndTheProcessEnds)
{
    // In this style the child runs the test program afresh, and the handlers are installed in that
    // child alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern leaves the address open because a raised signal comes from no faulting memory
    // access.
    EXPECT_EXIT(
        {
            plat::install_fault_handlers(record);
            raise(SIGFPE);
        },
        ::testing::KilledBySignal(SIGFPE), "fault 8 addr .* frames yes");
    EXPECT_EXIT(
        {
            plat::install_fault_handlers(record);
            raise(SIGILL);
        },
        ::testing::KilledBySignal(SIGILL), "fault 4 .* frames yes");
}

TEST(FaultDeathTest, BadMemoryAccessReachesTheHook)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            plat::install_fault_handlers(record);
            volatile uintptr_t where = 16;
            *reinterpret_cast<volatile int*>(where) = 1;
        },
        ::testing::KilledBySignal(SIGSEGV), "fault 11 addr set frames yes");
}

}
