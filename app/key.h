// One key event as screens see it: a virtual key (Windows numbering, 0 for a
// typed character), the typed UTF-16 character, and the modifier flags.
#pragma once
#include <cstdint>

struct Key {
    int32_t vk = 0;
    char16_t ch = 0;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;

    bool operator==(const Key&) const = default;
};

// Virtual-key numbers used by name across the program.
enum : int32_t {
    VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
    VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
    VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
    VK_F1 = 112, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12,
};

// The pause entry of a key script: not a key, it ends a replay tick early.
constexpr int32_t VK_SCRIPT_WAIT = -5;
// A click of a key script: not a key; its `ch` numbers the script's click.
constexpr int32_t VK_SCRIPT_CLICK = -6;
