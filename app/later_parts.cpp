// FIXME: minimal stand-ins for shell parts built later, under their own
// names: the global keys and menus, the mode switch, the calculator, the sync
// and WhatsApp hooks, step jobs and the Modern sidebar. Each does the least
// its callers here need and is replaced whole when its part arrives.
#include "app/app.h"
#include "app/painter.h"

// FIXME: global keys and menus; until then only the test hooks.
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

// FIXME: the calculator panel.
bool App::calc_key(const Key&)
{
    calc_open = false;
    return true;
}

void App::open_calc(Screen*, const std::string&, const std::string&) {}

void App::paint_calc(Painter&, int, int) {}

// FIXME: sync and WhatsApp hooks.
void App::schedule_sync() {}

void App::sync_now() {}

void App::snapshot_session() {}

void App::whatsapp_watch()
{
    kill_timer(kTimerWhatsApp);
    whatsapp_until = 0;
    whatsapp_seen = 0;
}

// FIXME: step jobs.
void App::step_tick() { kill_timer(kTimerSteps); }

// FIXME: the Modern sidebar.
void sidebar_paint(App&, Painter& p, int height) { p.fill(0, 0, 232, height, rgb(13, 27, 52)); }

void sidebar_command(App&, const std::string&) {}
