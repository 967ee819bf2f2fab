// WaitScreen: the Classic look of the "Please wait" box that App::busy shows
// while background work runs (app/jobs.h holds the rest: the message, the
// start tick, every key taken). It draws an amber band and the message with
// dots that run on with time, and a stoppable wait's count with "Esc: stop"; the shell
// removes it when the work is over.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/jobs.h"

class WaitScreen : public WaitScreenBase {
public:
    WaitScreen() = default;
    WaitScreen(std::string text, uint64_t started)
    {
        message = std::move(text);
        start = started;
    }

    void paint(Painter& p, const Rect& r) override;

    // The message with 0 to 3 dots, one more every 400 ms.
    std::string line(uint64_t now) const;

    // The box in the screen rectangle: its size, the message's lines (the dots at the end of
    // the last), the lines of the detail and a stoppable wait's count, each within the box.
    struct Layout {
        int width = 0, height = 0;
        std::vector<std::string> message, detail;
        std::string count;
    };
    Layout layout(Painter& p, const Rect& r, uint64_t now) const;
};
