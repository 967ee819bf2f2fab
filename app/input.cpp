/*
 * Turns raw key presses and typed characters into the Key values the app works with.
 * translate_key_down picks a route for a press and holds back plain ones that also type a
 * character. translate_char then builds Keys carrying only that character, so typing is not
 * handled twice. Neither keeps state between calls.
 */
#include "app/input.h"

namespace {

// Keys whose press also types a character: left to the character message.
bool produces_character(int vk)
{
    return (vk >= 0x30 && vk <= 0x5A) || vk == 0x20 || (vk >= 0x60 && vk <= 0x6F) ||
           (vk >= 0xBA && vk <= 0xDF) || vk == 0xE2;
}

}

KeyDecision translate_key_down(int vk, bool ctrl, bool alt, bool shift)
{
    KeyDecision d;
    if (vk == VK_F4 && alt) {
        d.route = KeyRoute::CloseWindow;
        return d;
    }
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return d;
    d.key.vk = vk;
    d.key.ctrl = ctrl;
    d.key.alt = alt;
    d.key.shift = shift;
    if (ctrl && alt) {
        if (vk == 'T') {
            d.route = KeyRoute::ModeSwitch;
            return d;
        }
        // Both flags are dropped, so Ctrl+Alt+F5 is dispatched as plain F5.
        d.key.ctrl = false;
        d.key.alt = false;
        d.route = KeyRoute::Dispatch;
        return d;
    }
    if (ctrl || alt) {
        d.route = KeyRoute::Dispatch;
        return d;
    }
    if (produces_character(vk)) return d;
    d.route = KeyRoute::Dispatch;
    return d;
}

std::vector<Key> translate_char(char32_t ch, bool ctrl, bool alt)
{
    if (ch < 0x20 || ch == 0x7F) return {};
    if (ctrl && !alt) return {};
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return {};
    std::vector<Key> out;
    auto push = [&](char16_t u) {
        Key k;
        k.ch = u;
        out.push_back(k);
    };
    if (ch >= 0x10000) {
        // Characters above 0xFFFF become two Keys, high surrogate first: 0x1F600 gives 0xD83D,
        // then 0xDE00.
        char32_t v = ch - 0x10000;
        push(static_cast<char16_t>(0xD800 + (v >> 10)));
        push(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
        push(static_cast<char16_t>(ch));
    }
    return out;
}
