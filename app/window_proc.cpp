// The window's event loop: the one way input and time reach the program.
// Key presses and typed text become Keys (app/input.h), mouse positions
// become units (divided by the scale, truncated), timers run their jobs, a
// paint draws the whole window into the memory canvas and presents it, a
// changed work area refits a filled window, and the user's closing of the
// window asks first while an entry is open.
#include <algorithm>
#include <exception>
#include <memory>
#include <thread>

#include "app/app.h"
#include "app/crash_log.h"
#include "app/input.h"
#include "app/keyscript.h"
#include "app/painter.h"
#include "app/wait_texts.h"
#include "core/db.h"
#include "platform/window.h"

namespace {

int to_units(const App& app, int px) { return static_cast<int>(px / app.scale); }

}

namespace {

// One paint of the whole window; false when a screen met kept figures to work out (another
// copy's change after the guard looked) and left them.
bool paint_once(App& app, bool refuse_kept_work)
{
    plat::Window& w = *app.window;
    plat::Canvas& canvas = w.canvas();
    Db& db = app.books.db;
    db.refuse_kept_work(refuse_kept_work);
    bool whole = true;
    try {
        plat::Canvas::State keep(canvas);
        app.paint(canvas, w.width(), w.height());
    } catch (const KeptWorkLeft&) {
        whole = false;
    } catch (const std::exception& e) {
        set_last_action(std::string("paint: ") + e.what());
        crash_log_write("PAINT ERROR", 0, nullptr);
    } catch (...) {
        set_last_action("paint: unknown error");
        crash_log_write("PAINT ERROR", 0, nullptr);
    }
    db.refuse_kept_work(false);
    return whole;
}

}

void paint_window(App& app)
{
    // A screen never works stale kept figures out on the window's thread: the one that meets
    // them is painted again behind the wait screen that works them out. Only where no wait
    // can start (figures the last working-out could not keep) does the screen work them out.
    if (!paint_once(app, app.company_open && !app.waiting())) {
        app.keep_figures_left();
        paint_once(app, false);
    }
    // What was drawn is shown even when painting failed halfway.
    app.window->present();
}

namespace {

void run_posted(App& app, void* data)
{
    if (!data) return;
    app.run_posted_task(std::unique_ptr<PostedTask>(static_cast<PostedTask*>(data)));
    app.repaint();
}

// A key of a key script: Alt+F4 closes the window, as the key typed does.
void replay_key(App& app, const Key& k)
{
    if (k.vk == VK_F4 && k.ch == 0 && k.alt && !k.ctrl)
        app.close_window();
    else
        app.dispatch_key(k);
}

// A click of a key script: a point of the window, or the centre of the last
// painted area with the label (the top screen's, else a frame button's).
// The window is painted first, so the areas are those of what shows now. A
// double click is a click, a paint, then the pair's second press.
bool replay_click(App& app, const ScriptClick& c)
{
    int x = c.x, y = c.y;
    if (!c.label.empty()) {
        paint_window(app);
        bool found = false;
        if (Screen* t = app.top(); t && t->labelled_point(c.label, x, y)) {
            x += app.sidebar_w + app.screen_x;
            found = true;
        }
        for (size_t i = 0; !found && i < app.hot_zones.size(); ++i) {
            const HotZone& z = app.hot_zones[i];
            if (z.caption != c.label) continue;
            x = (z.rect.left + z.rect.right) / 2 + app.sidebar_w;
            y = (z.rect.top + z.rect.bottom) / 2;
            found = true;
        }
        if (!found) return false;
    }
    app.click(x, y);
    if (c.twice) {
        paint_window(app);
        app.double_click(x, y);
    }
    return true;
}

}

bool caption_at(const App& app, int x_px, int y_px)
{
    if (app.maximized || !app.window) return false;
    return y_px >= 0 && y_px < static_cast<int>(32 * app.scale) &&
           x_px < app.window->width() - static_cast<int>(150 * app.scale);
}

bool handle_event(App& app, KeyReplay& replay, const plat::Event& e)
{
    plat::Window& w = *app.window;
    using K = plat::Event::Kind;
    switch (e.kind) {
    case K::KeyDown: {
        KeyDecision d = translate_key_down(e.vk, e.ctrl, e.alt, e.shift);
        if (d.route == KeyRoute::Dispatch) {
            app.dispatch_key(d.key);
        } else if (d.route == KeyRoute::ModeSwitch) {
            app.destroy_retired();
            app.toggle_mode();
            app.repaint();
        } else if (d.route == KeyRoute::CloseWindow) {
            app.close_window();
        }
        break;
    }
    case K::Char:
        for (const Key& k : translate_char(e.ch, e.ctrl, e.alt)) app.dispatch_key(k);
        break;
    case K::MouseDown:
        app.click(to_units(app, e.x), to_units(app, e.y));
        break;
    case K::DoubleClick:
        // A double click on the painted title bar maximises, as the system caption would.
        if (caption_at(app, e.x, e.y))
            app.toggle_maximize(true);
        else
            app.double_click(to_units(app, e.x), to_units(app, e.y));
        break;
    case K::MouseMove:
        app.mouse_move(to_units(app, e.x), to_units(app, e.y));
        break;
    case K::Wheel:
        app.wheel(e.delta);
        break;
    case K::Timer:
        if (e.timer == kTimerReplay) {
#ifdef TAMSO_TEST_HOOKS
            test_hook_replay_tick(replay);
#endif
            if (replay.tick([&app](const Key& k) { replay_key(app, k); },
                            [&app](const ScriptClick& c) { return replay_click(app, c); }))
                w.kill_timer(kTimerReplay);
#ifdef TAMSO_TEST_HOOKS
            test_hook_replayed(replay);
#endif
        } else {
            app.timer(e.timer);
        }
        break;
    case K::Wake:
        run_posted(app, e.data);
        break;
    case K::Paint:
        paint_window(app);
#ifdef TAMSO_TEST_HOOKS
        test_hook_painted(app.top() ? app.top()->title() : std::string());
#endif
        break;
    case K::Resize:
        app.repaint();
        break;
    case K::WorkArea:
        app.work_area_changed();
        break;
    case K::CloseRequest:
        app.close_window();
        break;
    case K::Close:
        return false;
    case K::None:
        break;
    }
    return true;
}

namespace {

// The window whose thread runs the loop, for the sign of a save that waits.
App* g_loop_app = nullptr;
std::thread::id g_loop_thread;
// The sign is on the window until the event that waited is handled.
bool g_sign_shown = false;

// A change that waits for another copy's lock (a save, up to about 3 s) holds the window's
// thread: past a moment, a sign is drawn over what the window shows and shown at once. Only
// the canvas is drawn on (the screens are not painted from inside the wait, which may not
// read the books meanwhile).
void save_wait_sign(int waited_ms)
{
    // A worker's own connection waits too: only the window's thread draws the sign.
    if (std::this_thread::get_id() != g_loop_thread) return;
    App* app = g_loop_app;
    if (!app || !app->window || g_sign_shown || waited_ms < 120) return;
    g_sign_shown = true;
    plat::Window& w = *app->window;
    try {
        plat::Canvas& canvas = w.canvas();
        plat::Canvas::State keep(canvas);
        Painter p(canvas, app->scale);
        const int W = static_cast<int>(w.width() / app->scale), H = static_cast<int>(w.height() / app->scale);
        const int bw = std::clamp(p.text_width(kSaveWait, kFontBodyBold) + 48, 200, std::max(200, W - 40));
        const int x = (W - bw) / 2, y = std::max(0, H / 2 - 30);
        p.fill(x + 3, y + 3, bw, 52, Palette::shadow);
        p.fill(x, y, bw, 52, Palette::panel);
        p.frame(x, y, bw, 52, Palette::accent);
        p.fill(x, y, bw, 4, Palette::busy);
        p.text(x + 12, y + 8, bw - 24, 40, kSaveWait, Palette::text, kFontBodyBold, 'c');
    } catch (const std::exception&) {
        // Only a sign: the save goes on.
    }
    w.present();
#ifdef TAMSO_TEST_HOOKS
    test_hook_painted(kSaveWait);
#endif
}

}

void run_message_loop(App& app, KeyReplay& replay)
{
    g_loop_app = &app;
    g_loop_thread = std::this_thread::get_id();
    Db::set_lock_wait_hook(&save_wait_sign);
    app.keep_window_work_short();
    while (handle_event(app, replay, app.window->next_event())) {
        app.keep_figures_left();
        if (g_sign_shown) {
            g_sign_shown = false;
            app.repaint();
        }
    }
    Db::set_lock_wait_hook(nullptr);
    g_loop_app = nullptr;
}
