// The real program started without a display: it paints and replays its script with
// no window library loaded (none of SDL and the sound servers, Wayland and input
// methods SDL brings), and a quit signal still ends it in order.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kit::scaled_ms(30000));
    std::string said;
    while (std::chrono::steady_clock::now() < until) {
        said = program.progress();
        if (said.find("first frame at") != std::string::npos && said.find("the last {WAIT}") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string maps = mapped_files(pid);
    // The quit signal a session sends at its end: an orderly end, not a kill.
    EXPECT_EQ(kit::end_program(pid, SIGTERM), 0);
    ASSERT_NE(said.find("the last {WAIT}"), std::string::npos) << said;
    ASSERT_NE(maps.find("libcairo"), std::string::npos) << "the maps were not read";
    for (const char* library : {"libSDL2", "libpulse", "libwayland-client", "libasound", "libdecor"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library;
}

}
