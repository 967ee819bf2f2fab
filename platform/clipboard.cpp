// Clipboard text through SDL; it needs the video subsystem, which the window starts.
#include "platform/clipboard.h"

#include <SDL.h>

namespace plat {

std::string clipboard_text()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
        return "";
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

bool set_clipboard_text(std::string_view utf8)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    std::string copy(utf8.substr(0, utf8.find('\0')));
    return SDL_SetClipboardText(copy.c_str()) == 0;
}

}
