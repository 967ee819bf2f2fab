// WaitScreen: the "Please wait" box shown while background work runs. It only
// draws (dots that run on with time) and swallows every key; the shell
// removes it when the work's completion reaches the window's thread.
#pragma once
#include <cstdint>
#include <string>

#include "app/screen.h"

class WaitScreen : public Screen {
public:
    WaitScreen(std::string text, uint32_t started) : message(std::move(text)), start(started) {}

    std::string message;
    uint32_t start = 0; // tick count (ms) when the work began

    std::string title() const override { return "Please wait"; }
    void paint(Painter& p, const Rect& r) override;
    bool key(const Key&) override { return true; }
    bool is_popup() const override { return true; }

    // The message with 0 to 3 dots, one more every 400 ms.
    std::string line(uint32_t now) const;
};
