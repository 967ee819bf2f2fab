// Key numbers: SDL key codes become Windows virtual-key numbers, which the
// key scripts, the painted buttons and every screen's key handling use.
#pragma once

namespace plat {

namespace vk {
constexpr int Back = 8, Tab = 9, Clear = 12, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19,
              Capital = 20, Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38,
              Right = 39, Down = 40, Snapshot = 44, Insert = 45, Delete = 46, LWin = 91, RWin = 92, Apps = 93,
              Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F,
              F1 = 112, F12 = 123, NumLock = 144, Scroll = 145, Oem1 = 0xBA, OemPlus = 0xBB, OemComma = 0xBC,
              OemMinus = 0xBD, OemPeriod = 0xBE, Oem2 = 0xBF, Oem3 = 0xC0, Oem4 = 0xDB, Oem5 = 0xDC, Oem6 = 0xDD,
              Oem7 = 0xDE, Oem102 = 0xE2;
}

// The virtual key of an SDL key code (US layout for punctuation); 0 when it has none.
int vk_from_sdl(int sdl_keycode);

// The virtual key of a key press as a window reports it: the key code first;
// a key whose code has no virtual key (a letter of a non-Latin layout, a
// shifted digit of some layouts) falls back to its position on a US keyboard;
// the keypad without NumLock gives the navigation keys printed on it.
int vk_from_sdl_key(int sdl_keycode, int sdl_scancode, bool numlock);

}
