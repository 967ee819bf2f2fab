// The test binaries' entry point. SDL, should a test load it, starts without a
// display and without a sound card, however the binary is run: ctest, ./test or
// by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifdef TAMSO_TSAN_SUPPRESSIONS
// The ThreadSanitizer build: races inside the system libraries (tests/tsan.supp) are not
// reported, in this binary and in the programs its tests start.
extern "C" const char* __tsan_default_options() { return "suppressions=" TAMSO_TSAN_SUPPRESSIONS; }
#endif

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
#ifdef TAMSO_TSAN_SUPPRESSIONS
    const char* given = std::getenv("TSAN_OPTIONS");
    std::string options = given ? given : "";
    if (options.find("suppressions=") == std::string::npos) {
        if (!options.empty()) options += ':';
        options += "suppressions=" TAMSO_TSAN_SUPPRESSIONS;
        setenv("TSAN_OPTIONS", options.c_str(), 1);
    }
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
