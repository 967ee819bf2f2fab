// FIXME: stand-ins for the global keys and menus and the full mode switch.
#include "app/app.h"
#include "app/painter.h"

// FIXME: global keys and menus.
bool App::global_key(const Key& k) { return test_hook_key(*this, k); }

// FIXME: the full mode switch (question while an entry is open, the mode's home screen).
void App::toggle_mode()
{
    classic = !classic;
    try {
        save_settings();
    } catch (const std::exception&) {
        // The switch holds for this run even when the file cannot be written.
    }
    repaint();
}
