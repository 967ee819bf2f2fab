// The key tables from SDL key codes and scan codes to virtual keys.
#include "platform/keys.h"

#include <SDL_keyboard.h>

namespace plat {

// Key presses become virtual-key numbers through tables tried in a fixed order, where 0 means no
// match and lets the next table try. vk_from_sdl_key takes a whole key press: with NumLock off it
// asks keypad_navigation first, then vk_from_sdl by key code, and last vk_from_scancode by
// physical position. vk_from_sdl can also be called alone with just a key code; it maps runs of
// consecutive codes by offset before its switch handles single keys. Nothing is stored between
// calls.
int vk_from_sdl(int code)
{
    // SDL letter codes are lowercase ASCII while virtual keys use the uppercase value: SDLK_c
    // gives 'A' + 2, which is 'C'.
    if (code >= SDLK_a && code <= SDLK_z)
        return 'A' + (code - SDLK_a);
    if (code >= SDLK_0 && code <= SDLK_9)
        return '0' + (code - SDLK_0);
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return vk::F1 + (code - SDLK_F1);
    // SDL numbers F13 to F24 apart from F1 to F12, hence a second range; 124 follows vk::F12, so
    // F24 gives 135.
    if (code >= SDLK_F13 && code <= SDLK_F24)
        return 124 + (code - SDLK_F13);
    // SDL places keypad 0 after 9, so it is left to the switch. Keypad 5 gives 0x60 + 1 + 4 =
    // 0x65.
    if (code >= SDLK_KP_1 && code <= SDLK_KP_9)
        return vk::Numpad0 + 1 + (code - SDLK_KP_1);
    switch (code) {
    case SDLK_KP_0: return vk::Numpad0;
    case SDLK_LEFT: return vk::Left;
    case SDLK_UP: return vk::Up;
    case SDLK_RIGHT: return vk::Right;
    case SDLK_DOWN: return vk::Down;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return vk::Return;
    case SDLK_ESCAPE: return vk::Escape;
    case SDLK_TAB:
    case SDLK_KP_TAB: return vk::Tab;
    case SDLK_BACKSPACE:
    case SDLK_KP_BACKSPACE: return vk::Back;
    case SDLK_DELETE: return vk::Delete;
    case SDLK_INSERT: return vk::Insert;
    case SDLK_HOME: return vk::Home;
    case SDLK_END: return vk::End;
    case SDLK_PAGEUP: return vk::Prior;
    case SDLK_PAGEDOWN: return vk::Next;
    case SDLK_SPACE:
    case SDLK_KP_SPACE: return vk::Space;
    case SDLK_KP_MULTIPLY: return vk::Multiply;
    case SDLK_KP_PLUS: return vk::Add;
    case SDLK_KP_MINUS: return vk::Subtract;
    case SDLK_KP_PERIOD:
    case SDLK_KP_DECIMAL: return vk::Decimal;
    case SDLK_KP_DIVIDE: return vk::Divide;
    // Left and right Shift, Control and Alt each merge into one number, so the side is lost; the
    // GUI keys keep theirs.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return vk::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return vk::Control;
    case SDLK_LALT:
    case SDLK_RALT: return vk::Menu;
    case SDLK_LGUI: return vk::LWin;
    case SDLK_RGUI: return vk::RWin;
    case SDLK_APPLICATION:
    case SDLK_MENU: return vk::Apps;
    case SDLK_PAUSE: return vk::Pause;
    case SDLK_CAPSLOCK: return vk::Capital;
    case SDLK_PRINTSCREEN: return vk::Snapshot;
    case SDLK_NUMLOCKCLEAR: return vk::NumLock;
    case SDLK_SCROLLLOCK: return vk::Scroll;
    case SDLK_CLEAR: return vk::Clear;
    case SDLK_SEMICOLON: return vk::Oem1;
    case SDLK_EQUALS: return vk::OemPlus;
    case SDLK_COMMA: return vk::OemComma;
    case SDLK_MINUS: return vk::OemMinus;
    case SDLK_PERIOD: return vk::OemPeriod;
    case SDLK_SLASH: return vk::Oem2;
    case SDLK_BACKQUOTE: return vk::Oem3;
    case SDLK_LEFTBRACKET: return vk::Oem4;
    case SDLK_BACKSLASH: return vk::Oem5;
    case SDLK_RIGHTBRACKET: return vk::Oem6;
    case SDLK_QUOTE: return vk::Oem7;
    case SDLK_LESS: return vk::Oem102;
    default: return 0;
    }
}

namespace {

// Keys by their place on a US keyboard, for layouts whose key codes say nothing.
int vk_from_scancode(int sc)
{
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return 'A' + (sc - SDL_SCANCODE_A);
    // Scan codes also run from 1 to 9 with 0 after them, so '0' has its own case below.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return '1' + (sc - SDL_SCANCODE_1);
    switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_SEMICOLON: return vk::Oem1;
    case SDL_SCANCODE_EQUALS: return vk::OemPlus;
    case SDL_SCANCODE_COMMA: return vk::OemComma;
    case SDL_SCANCODE_MINUS: return vk::OemMinus;
    case SDL_SCANCODE_PERIOD: return vk::OemPeriod;
    case SDL_SCANCODE_SLASH: return vk::Oem2;
    case SDL_SCANCODE_GRAVE: return vk::Oem3;
    case SDL_SCANCODE_LEFTBRACKET: return vk::Oem4;
    case SDL_SCANCODE_BACKSLASH: return vk::Oem5;
    case SDL_SCANCODE_RIGHTBRACKET: return vk::Oem6;
    case SDL_SCANCODE_APOSTROPHE: return vk::Oem7;
    case SDL_SCANCODE_NONUSBACKSLASH: return vk::Oem102;
    default: return 0;
    }
}

// The navigation key printed on a keypad key, used while NumLock is off.
int keypad_navigation(int code)
{
    // Keypad operators and Enter are not listed and give 0, so they keep their ordinary meaning
    // with NumLock off.
    switch (code) {
    case SDLK_KP_0: return vk::Insert;
    case SDLK_KP_1: return vk::End;
    case SDLK_KP_2: return vk::Down;
    case SDLK_KP_3: return vk::Next;
    case SDLK_KP_4: return vk::Left;
    case SDLK_KP_5: return vk::Clear;
    case SDLK_KP_6: return vk::Right;
    case SDLK_KP_7: return vk::Home;
    case SDLK_KP_8: return vk::Up;
    case SDLK_KP_9: return vk::Prior;
    case SDLK_KP_PERIOD: return vk::Delete;
    default: return 0;
    }
}

}

int vk_from_sdl_key(int code, int scancode, bool numlock)
{
    // Must come before vk_from_sdl, which also knows the keypad digits and would turn keypad 7
    // into 0x67 instead of Home.
    if (!numlock) {
        if (int nav = keypad_navigation(code))
            return nav;
    }
    // The layout's own letter wins over position: on a French keyboard the key at the US Q place
    // reports SDLK_a and gives 'A'.
    if (int v = vk_from_sdl(code))
        return v;
    // A Cyrillic code such as 0x444 matches nothing above; pressed at SDL_SCANCODE_A it gives 'A'.
    // The result is still 0 when the position is unlisted too.
    return vk_from_scancode(scancode);
}

}
