// Loading SDL on first use (see sdl_lib.h).
#include "platform/sdl_lib.h"
#include "platform/dl_find.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat {
namespace {

constexpr const char* kLibrary = "libSDL2-2.0.so.0";

SdlLib g_sdl;
std::atomic<bool> g_loaded{false};
std::mutex g_mutex;

// At the exit: SDL's threads and connections end with it rather than run on into
// the exit, unless something still uses SDL.
void quit_when_idle()
{
    if (g_sdl.WasInit(SDL_INIT_EVERYTHING) == 0)
        g_sdl.Quit();
}

// Fills the table from an opened library; false when a function is missing.
bool fill(void* lib)
{
    SdlLib s;
    bool all = true;
#define TAMSO_SDL_FIND(name) all = dl_find(lib, "SDL_" #name, s.name) && all;
    TAMSO_SDL_FUNCTIONS(TAMSO_SDL_FIND)
#undef TAMSO_SDL_FIND
    if (all) g_sdl = s;
    return all;
}

// Loads (or, with RTLD_NOLOAD, only finds) the library; the table is filled once.
const SdlLib* open_library(int how)
{
    if (g_loaded.load(std::memory_order_acquire)) return &g_sdl;
    std::lock_guard lock(g_mutex);
    if (g_loaded.load(std::memory_order_relaxed)) return &g_sdl;
    void* lib = dlopen(kLibrary, how);
    if (!lib) return nullptr;
    if (!fill(lib)) return nullptr;
    g_loaded.store(true, std::memory_order_release);
    std::atexit(quit_when_idle);
    return &g_sdl;
}

}

const SdlLib* sdl_lib() { return open_library(RTLD_NOW | RTLD_LOCAL); }

const SdlLib* sdl_lib_if_loaded() { return open_library(RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD); }

const SdlLib* sdl_lib_found() { return g_loaded.load(std::memory_order_acquire) ? &g_sdl : nullptr; }

bool headless_video_asked()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}
