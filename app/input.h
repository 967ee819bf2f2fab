// Turning the window's key presses and typed characters into Key records,
// the way the screens expect them: keys that produce characters arrive only
// as characters unless Ctrl or Alt is held; Ctrl+Alt is AltGr except for
// Ctrl+Alt+T, which switches the mode.
#pragma once
#include <vector>

#include "app/key.h"

enum class KeyRoute {
    Swallow,     // nothing to do (modifier alone, or the character follows)
    Dispatch,    // hand `key` to App::dispatch_key
    ModeSwitch,  // Ctrl+Alt+T
    CloseWindow, // Alt+F4
};

struct KeyDecision {
    KeyRoute route = KeyRoute::Swallow;
    Key key;
};

// A key press with its virtual key and the modifier state.
KeyDecision translate_key_down(int vk, bool ctrl, bool alt, bool shift);

// A typed code point with the modifier state; gives the keys to dispatch
// (none when swallowed, two for a character outside the basic plane).
std::vector<Key> translate_char(char32_t ch, bool ctrl, bool alt);
