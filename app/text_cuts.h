// A probe for checking a paint: while it points at a list, Painter::text adds
// to it every text it had to cut (end ellipsis); a condensed text that still
// shows whole is not added. Set and read on the window's thread only.
#pragma once
#include <string>
#include <vector>

std::vector<std::string>*& painter_cut_log();

// A second probe: while it points at a list, Painter::text adds every text it
// draws, with its box in units and whether it had to be cut.
struct PaintedText {
    int x = 0, y = 0, w = 0, h = 0;
    std::string text;
    bool cut = false;
};
std::vector<PaintedText>*& painter_text_log();
