// What the Classic and Modern frames share: the base screen of a paint, the
// window buttons with their hot zones, the screens painted from the base up,
// and the status toast.
#pragma once
#include <cstddef>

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
