// The real program started without a display: it paints and replays its script with
// no window library loaded (none of SDL and the sound servers, Wayland and input
// methods SDL brings), and a quit signal still ends it in order.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace {

std::string mapped_files(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/maps");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(ProgramStart, WithoutADisplayNoWindowLibraryIsLoaded)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    const pid_t pid = program.start("ab" + kit::waits(3000));
    const std::string said = program.wait_for_progress("{WAIT}");
    const std::string maps = mapped_files(pid);
    // The quit signal a session sends at its end: an orderly end, not a kill.
    EXPECT_EQ(kit::end_program(pid, SIGTERM), 0);
    ASSERT_NE(said.find("the last {WAIT}"), std::string::npos) << said;
    ASSERT_NE(maps.find("libcairo"), std::string::npos) << "the maps were not read";
    for (const char* library : {"libSDL2", "libpulse", "libwayland-client", "libasound", "libdecor"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library;
}

}
