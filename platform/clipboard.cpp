// Clipboard text through SDL when a window has started its video subsystem; a
// program without SDL (no display) keeps its clipboard to itself, as SDL's
// offscreen driver does.
#include "platform/clipboard.h"

#include "platform/sdl_lib.h"

#include <mutex>
#include <string>

namespace plat {
namespace {

std::mutex g_own_mutex;
std::string g_own;

// SDL with its video subsystem started, else null.
const SdlLib* video_sdl()
{
    const SdlLib* sdl = sdl_lib_if_loaded();
    return sdl && sdl->WasInit(SDL_INIT_VIDEO) ? sdl : nullptr;
}

}

std::string clipboard_text()
{
    const SdlLib* sdl = video_sdl();
    if (!sdl) {
        std::lock_guard lock(g_own_mutex);
        return g_own;
    }
    if (!sdl->HasClipboardText())
        return "";
    char* text = sdl->GetClipboardText();
    std::string out = text ? text : "";
    sdl->free(text);
    return out;
}

bool set_clipboard_text(std::string_view utf8)
{
    std::string copy(utf8.substr(0, utf8.find('\0')));
    const SdlLib* sdl = video_sdl();
    if (!sdl) {
        std::lock_guard lock(g_own_mutex);
        g_own = std::move(copy);
        return true;
    }
    return sdl->SetClipboardText(copy.c_str()) == 0;
}

}
