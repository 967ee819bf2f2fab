// Routing input and time to the screens: keys to the calculator, the top
// screen or the global keys; clicks to the sidebar, the painted hot zones or
// the top screen; mouse moves, wheel turns, double clicks; the window timers.
// An exception that escapes a handler never ends the program: a key's goes to
// crash.log and the status line, a click's to the status line.
#include <cstdio>
#include <exception>

#include "app/app.h"
#include "app/crash_log.h"
#include "platform/window.h"

namespace {

// What the status line and crash.log say about an exception.
std::string message_of(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown error";
    }
}

std::string save_refusal(const std::string& key)
{
    return "Another copy of the program is saving in this company; press " + key + " again";
}

}

void App::dispatch_key(const Key& k)
{
    destroy_retired();
    if (screens.empty()) return;
    Screen* t = top();
    // A character typed into a masked field is written down as "*".
    int ch = t->masked_input() && k.ch != 0 ? '*' : static_cast<int>(k.ch);
    char head[96];
    std::snprintf(head, sizeof head, "key vk=%d ch=%d ctrl=%d alt=%d on ", static_cast<int>(k.vk), ch,
                  k.ctrl ? 1 : 0, k.alt ? 1 : 0);
    set_last_action(std::string(head) + t->title());
    if (waiting()) {
        // The wait screen alone takes keys (and holds them) until its work ends; nothing
        // else may read the books meanwhile. A screen's first read (its title, say) may have
        // begun the wait just now: the key then stops at the wait too.
        for (auto it = screens.rbegin(); it != screens.rend(); ++it)
            if (auto* w = dynamic_cast<WaitScreenBase*>(it->get())) {
                w->key(k);
                break;
            }
        repaint();
        return;
    }
    // A save refused because another copy kept the company file past the wait names the
    // key that saves again.
    const bool save_key = (k.vk == 'S' || k.vk == 'A') && k.ch == 0 && k.ctrl && !k.alt;
    RefusalWords refusal(books.db, save_key ? save_refusal(k.vk == 'S' ? "Ctrl+S" : "Ctrl+A") : kBusyWords);

    try {
        if (calc.open) {
            calc_key(k);
            repaint();
        } else if (k.vk == 'N' && k.ch == 0 && k.ctrl && !k.alt) {
            open_calc(nullptr, "", "");
        } else if (!t->key(k)) {
            global_key(k);
        }
    } catch (...) {
        std::string msg = message_of(std::current_exception());
        crash_log_write("ERROR " + msg, 0, nullptr);
        status("Error: " + db_failure_words(msg), true);
    }
    keep_figures_for_opened();
    try {
        schedule_sync();
    } catch (...) {
    }
    schedule_checkpoint();
    repaint();
}

bool App::over_hot_zone(int x, int y) const
{
    for (const HotZone& z : hot_zones)
        if (z.rect.contains(x, y)) return true;
    return false;
}

void App::click(int x, int y)
{
    m_press_top = top();
    m_press_depth = screens.size();
    m_press_on_zone = true;
    const bool held = waiting(); // the sidebar waits; the window's buttons answer
    if (sidebar_w != 0 && x < sidebar_w) {
        if (held) return;
        for (const SideZone& z : side_zones)
            if (z.rect.contains(x, y)) {
                std::string key = z.key;
                sidebar_command(*this, key);
                break;
            }
        return;
    }
    int xp = x - sidebar_w;
    for (const HotZone& z : hot_zones) {
        if (!z.rect.contains(xp, y)) continue;
        HotZone zone = z; // the list is rebuilt by the next paint
        switch (zone.key) {
        case kZoneMinimise:
            if (window) window->minimize();
            break;
        case kZoneMaximise:
            toggle_maximize(!maximized);
            break;
        case kZoneMode:
            toggle_mode();
            repaint();
            break;
        case kZoneQuit:
            if (held)
                close_window();
            else
                confirm("Quit Tamso ERP?", [this] { if (window) window->request_quit(); }, nullptr);
            repaint();
            break;
        default: {
            Key k;
            k.vk = zone.key;
            k.ctrl = zone.ctrl;
            k.alt = zone.alt;
            dispatch_key(k);
        }
        }
        return;
    }
    m_press_on_zone = false;
    destroy_retired();
    if (held) {
        if (Screen* t = top()) t->click(xp - screen_x, y);
        repaint();
        return;
    }
    if (Screen* t = top()) {
        try {
            t->click(xp - screen_x, y);
        } catch (...) {
            status(message_of(std::current_exception()), true);
        }
    }
    keep_figures_for_opened();
    schedule_checkpoint();
    repaint();
}

void App::double_click(int x, int y)
{
    // The first press already acted: a second one where it opened or closed a
    // screen, or on a painted key, would act again on whatever lies there now.
    if (m_press_on_zone || top() != m_press_top || screens.size() != m_press_depth) {
        repaint();
        return;
    }
    const int sx = x - sidebar_w - screen_x;
    if (sx < 0 || screens.empty()) {
        click(x, y);
        return;
    }
    destroy_retired();
    try {
        top()->double_click(sx, y);
    } catch (...) {
        status(message_of(std::current_exception()), true);
    }
    schedule_checkpoint();
    repaint();
}

void App::mouse_move(int x, int y)
{
    mouse_x = x;
    mouse_y = y;
    if ((sidebar_w != 0 && x < sidebar_w) || (settings.classic && over_hot_zone(x, y))) {
        repaint();
        hover_mark = true;
    } else if (hover_mark) {
        repaint();
        hover_mark = false;
    }
    if (Screen* t = top())
        if (t->hover(x - sidebar_w - screen_x, y)) repaint();
}

void App::wheel(int delta)
{
    if (Screen* t = top())
        if (t->wheel(delta)) {
            repaint();
            return;
        }
    Key k;
    k.vk = delta > 0 ? VK_UP : VK_DOWN;
    for (int i = 0; i < 3; ++i) dispatch_key(k);
}

void App::timer(int id)
{
    try {
        switch (id) {
        case kTimerStatus:
            kill_timer(kTimerStatus);
            repaint();
            break;
        case kTimerSyncOnce:
            kill_timer(kTimerSyncOnce);
            if (waiting())
                set_timer(kTimerSyncOnce, 600); // the sync reads the books: after the wait
            else
                sync_now();
            break;
        case kTimerSyncPeriodic:
            if (!waiting()) sync_now();
            break;
        case kTimerWait:
            if (waiting())
                repaint();
            else
                kill_timer(kTimerWait);
            break;
        case kTimerSteps:
            if (waiting())
                set_timer(kTimerSteps, 30); // a batch's steps write the books: after the wait
            else
                step_tick();
            break;
        case kTimerCheckpoint:
            checkpoint_idle();
            break;
        case kTimerScreenWork:
            kill_timer(kTimerScreenWork);
            if (waiting()) {
                set_timer(kTimerScreenWork, 30); // the screen's work reads the books: after the wait
                // A wait whose own work runs on this thread takes its slice (the others have none).
                if (Screen* t = top()) t->work_slice();
            } else if (Screen* t = top()) {
                t->work_slice();
            }
            break;
        case kTimerWhatsApp:
            whatsapp_watch();
            break;
        default:
            break;
        }
    } catch (...) {
        status(message_of(std::current_exception()), true);
    }
}
