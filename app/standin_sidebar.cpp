// FIXME: stand-in for the Modern sidebar.
#include "app/app.h"
#include "app/painter.h"

// FIXME: the Modern sidebar.
void sidebar_paint(App&, Painter& p, int height) { p.fill(0, 0, 232, height, rgb(13, 27, 52)); }

void sidebar_command(App&, const std::string&) {}
