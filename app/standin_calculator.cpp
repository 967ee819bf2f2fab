// FIXME: stand-in for the calculator panel.
#include "app/app.h"
#include "app/painter.h"

// FIXME: the calculator panel.
bool App::calc_key(const Key&)
{
    calc_open = false;
    return true;
}

void App::open_calc(Screen*, const std::string&, const std::string&) {}

void App::paint_calc(Painter&, int, int) {}
