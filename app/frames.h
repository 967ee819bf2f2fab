// What the Classic and Modern frames share: the base screen of a paint, the
// window buttons with their hot zones, the screens painted from the base up,
// and the status toast.
#pragma once
#include <cstddef>
#include <vector>

#include "app/screen.h"

class App;
class Painter;

// The topmost screen that is not a pop-up (the bottom one when all are);
// only meaningful with a non-empty stack.
size_t base_screen_index(const App& app);
// Minimise, maximise or restore, and close at the right edge of a title bar
// W units wide, and their three hot zones.
void paint_window_buttons(App& app, Painter& p, int W);
// The status toast centred in `width`, its box 56 units above `bottom`;
// nothing once the message has expired.
void paint_status_toast(App& app, Painter& p, int width, int bottom);

// The Classic frames' global buttons (Alt+F1 only with a company open), less
// those whose key label the top screen's own side buttons use.
std::vector<KeyButton> classic_global_buttons(const App& app, const std::vector<KeyButton>& side);
// The Classic key bar, 36 units high along the bottom of a window W by H: the
// top screen's key-bar entries as pills, each a hot zone.
void paint_classic_key_bar(App& app, Painter& p, int W, int H, Screen* top);
// The logo of the earlier Classic frame (classic_frame_paint_banded): the
// Classic theme's own pictures "LOGOT" and "LOGOTD" (dark) when that theme is
// chosen, else "LOGOC" and "LOGOD".
const char* banded_logo(const App& app);
