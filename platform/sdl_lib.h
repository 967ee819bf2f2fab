// SDL, loaded when the program first needs it: a window on a display, sound, the
// clipboard of a desktop. A start without a display (the offscreen or dummy video
// driver, as tests and benchmarks run the program) never loads it nor the three dozen
// libraries it brings (sound servers, Wayland, input methods). Only platform/ uses it.
#pragma once
#include <SDL.h>

namespace plat {

// The SDL functions the platform layer calls, found once in the loaded library.
#define TAMSO_SDL_FUNCTIONS(X)                                                                                  \
    X(AudioStreamAvailable) X(AudioStreamFlush) X(AudioStreamGet) X(AudioStreamPut) X(ClearQueuedAudio)         \
    X(CloseAudioDevice) X(CreateRGBSurfaceWithFormatFrom) X(CreateRenderer) X(CreateTexture) X(CreateWindow)    \
    X(DestroyRenderer) X(DestroyTexture) X(DestroyWindow) X(FreeAudioStream) X(FreeSurface) X(GetClipboardText) \
    X(GetCurrentVideoDriver) X(GetDisplayBounds) X(GetDisplayDPI) X(GetDisplayUsableBounds) X(GetError)         \
    X(GetModState) X(GetMouseState) X(GetWindowDisplayIndex) X(GetWindowPosition) X(GetWindowSize)              \
    X(HasClipboardText) X(InitSubSystem) X(MinimizeWindow) X(NewAudioStream) X(OpenAudioDevice)                 \
    X(PauseAudioDevice) X(PeepEvents) X(PollEvent) X(PushEvent) X(QueueAudio) X(Quit) X(QuitSubSystem)          \
    X(RaiseWindow) X(RegisterEvents) X(RenderClear) X(RenderCopy) X(RenderPresent) X(SetClipboardText)          \
    X(SetHint) X(SetWindowHitTest) X(SetWindowIcon) X(SetWindowMinimumSize) X(SetWindowPosition)                \
    X(SetWindowSize) X(ShowSimpleMessageBox) X(ShowWindow) X(StartTextInput) X(UpdateTexture)                   \
    X(WaitEventTimeout) X(WasInit) X(free)

struct SdlLib {
#define TAMSO_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    TAMSO_SDL_FUNCTIONS(TAMSO_SDL_POINTER)
#undef TAMSO_SDL_POINTER
};

// SDL's functions, the library loaded on the first call; null when it cannot be
// loaded (then there is no window on a display, no sound and no desktop clipboard).
// Safe from any thread. At the exit SDL is ended if nothing in it is started any
// more (windows and the sound device closed by then).
const SdlLib* sdl_lib();

// SDL's functions when the library is already loaded (by an earlier sdl_lib(), or
// linked into this process), without loading it; else null.
const SdlLib* sdl_lib_if_loaded();

// SDL's functions when sdl_lib() or sdl_lib_if_loaded() has found them already; else
// null. Calls no loader, so a fault's handler may ask it.
const SdlLib* sdl_lib_found();

// Whether the environment asks for SDL's video driver without a display.
bool headless_video_asked();

}
