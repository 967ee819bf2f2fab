// Key codes from SDL become the Windows virtual keys the screens expect.
#include "platform/keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

namespace {

struct KeyCase {
    int sdl;
    int vk;
};

TEST(Keys, TableFromSdlKeyCodes)
{
    const KeyCase cases[] = {
        {SDLK_a, 0x41}, {SDLK_m, 0x4D}, {SDLK_z, 0x5A},
        {SDLK_0, 0x30}, {SDLK_5, 0x35}, {SDLK_9, 0x39},
        {SDLK_F1, 112}, {SDLK_F4, 115}, {SDLK_F10, 121}, {SDLK_F12, 123},
        {SDLK_LEFT, 37}, {SDLK_UP, 38}, {SDLK_RIGHT, 39}, {SDLK_DOWN, 40},
        {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27}, {SDLK_TAB, 9},
        {SDLK_BACKSPACE, 8}, {SDLK_DELETE, 46}, {SDLK_INSERT, 45},
        {SDLK_HOME, 36}, {SDLK_END, 35}, {SDLK_PAGEUP, 33}, {SDLK_PAGEDOWN, 34}, {SDLK_SPACE, 32},
        {SDLK_KP_0, 0x60}, {SDLK_KP_1, 0x61}, {SDLK_KP_9, 0x69},
        {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B}, {SDLK_KP_MINUS, 0x6D}, {SDLK_KP_PERIOD, 0x6E},
        {SDLK_KP_DIVIDE, 0x6F},
        {SDLK_LSHIFT, 16}, {SDLK_RSHIFT, 16}, {SDLK_LCTRL, 17}, {SDLK_RCTRL, 17}, {SDLK_LALT, 18}, {SDLK_RALT, 18},
        {SDLK_SEMICOLON, 0xBA}, {SDLK_EQUALS, 0xBB}, {SDLK_COMMA, 0xBC}, {SDLK_MINUS, 0xBD},
        {SDLK_PERIOD, 0xBE}, {SDLK_SLASH, 0xBF}, {SDLK_BACKQUOTE, 0xC0}, {SDLK_LEFTBRACKET, 0xDB},
        {SDLK_BACKSLASH, 0xDC}, {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
        {SDLK_UNKNOWN, 0}, {SDLK_VOLUMEUP, 0}, {SDLK_EXCLAIM, 0},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(plat::vk_from_sdl(c.sdl), c.vk) << "SDL key code " << c.sdl;
}

TEST(Keys, KeyPressFallsBackToPositionAndKeypadNavigation)
{
    // A Cyrillic letter key still reports the Latin letter at its place (Ctrl+S keeps working).
    EXPECT_EQ(plat::vk_from_sdl_key(0x44B, SDL_SCANCODE_S, true), 'S');
    // The digit row of a layout whose unshifted keys are punctuation.
    EXPECT_EQ(plat::vk_from_sdl_key(SDLK_AMPERSAND, SDL_SCANCODE_1, true), '1');
    // A key code that maps wins over its position.
    EXPECT_EQ(plat::vk_from_sdl_key(SDLK_q, SDL_SCANCODE_A, true), 'Q');
    // Keypad with and without NumLock.
    EXPECT_EQ(plat::vk_from_sdl_key(SDLK_KP_7, SDL_SCANCODE_KP_7, true), 0x67);
    EXPECT_EQ(plat::vk_from_sdl_key(SDLK_KP_7, SDL_SCANCODE_KP_7, false), 36);
    EXPECT_EQ(plat::vk_from_sdl_key(SDLK_KP_2, SDL_SCANCODE_KP_2, false), 40);
    EXPECT_EQ(plat::vk_from_sdl_key(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, false), 46);
    EXPECT_EQ(plat::vk_from_sdl_key(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, false), 0x6B);
    EXPECT_EQ(plat::vk_from_sdl_key(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, false), 13);
    EXPECT_EQ(plat::vk_from_sdl_key(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, true), 0);
}

}
