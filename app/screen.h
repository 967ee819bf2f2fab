// The base of every screen on the App's stack, Classic and Modern alike: the
// virtual operations the shell calls (in their fixed slot order) with the
// defaults a screen inherits when it does not provide one. The stack owns its
// screens; a popped screen is destroyed only before the next key or click, so
// a screen may pop itself from inside its own handler.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/key.h"

class App;
class Painter;

// A rectangle in units: left, top, right, bottom (right and bottom excluded).
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
    bool operator==(const Rect&) const = default;
};

// One button of a screen's side bar or key bar. A click on an enabled button
// reaches the screen as a Key with this code and modifiers, no character.
struct KeyButton {
    std::string key_label; // "Ctrl+A"
    std::string caption;   // "Accept"
    int32_t vk = 0;
    bool ctrl = false;
    bool alt = false;
    bool enabled = true;
};

// One F12 option of a screen, stored in the company's meta under
// "cfg." + the screen's options prefix + "." + key.
struct ConfigOpt {
    std::string key;
    std::string label;
    std::string def;
    std::vector<std::string> choices; // empty: a Yes/No option
};

class Screen {
public:
    Screen() = default;
    virtual ~Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Set by App::push; null while the screen is being built.
    App* app = nullptr;

    virtual std::string title() const = 0;
    // Draws the screen inside `area` (units).
    virtual void paint(Painter& p, const Rect& area) = 0;
    // True when the screen took the key; otherwise it goes to App::global_key.
    virtual bool key(const Key& k) = 0;
    virtual std::vector<KeyButton> side_buttons() const { return {}; }
    virtual std::vector<KeyButton> key_bar() const { return {}; }
    // The screen became the top again, or the books changed underneath it.
    virtual void reload() {}
    virtual bool is_popup() const { return false; }
    // x, y in units relative to the screen area.
    virtual bool click(int x, int y)
    {
        (void)x, (void)y;
        return false;
    }
    virtual std::string options_prefix() const { return {}; }
    virtual std::vector<ConfigOpt> options() const { return {}; }
    virtual void resume() { reload(); }
    // A slice of the screen's own work while it is on top, asked for with timer 9
    // (kTimerScreenWork); while a wait shows, only the wait's own.
    virtual void work_slice() {}
    // An entry is open and not saved.
    virtual bool editing() const { return false; }
    virtual bool is_home() const { return false; }
    virtual bool is_modern() const { return false; }
    // True asks for a repaint.
    virtual bool hover(int x, int y)
    {
        (void)x, (void)y;
        return false;
    }
    // True when the screen scrolled itself; false turns the wheel into three Up or Down keys.
    virtual bool wheel(int delta)
    {
        (void)delta;
        return false;
    }
    virtual bool double_click(int x, int y) { return click(x, y); }
    virtual bool modern_frame() const { return false; }

    // The centre (units of the screen area) of the last painted click area
    // named `label`, for a key script's "{CLICK label}"; false when none is.
    virtual bool labelled_point(const std::string& label, int& x, int& y) const
    {
        (void)label, (void)x, (void)y;
        return false;
    }

    // The focused field hides what is typed (a password): the crash log's
    // last action then records a typed character as "*".
    virtual bool masked_input() const { return false; }
    // The message the screen shows in its own error strip (a refused save); empty when none.
    virtual std::string error_line() const { return {}; }
};
