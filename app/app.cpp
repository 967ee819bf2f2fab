// App's own life and the window-facing helpers: folders and settings, sounds,
// repaint and timers, maximise and restore, the whole-window paint, and the
// count of running background jobs that the program's exit waits for.
#include "app/app.h"

#include "app/painter.h"
#include "app/settings.h"
#include "app/sound.h"
#include "platform/sound.h"
#include "platform/window.h"

App::App() = default;

App::~App()
{
    // No background job may outlive the App it works for.
    wait_for_jobs();
    // Fields go in the reverse of their order; the screens first, so that none
    // outlives the books or the window it may point at.
    retired.clear();
    screens.clear();
}

// ---- folders and settings ----

void App::set_program_dir(const std::string& dir)
{
    program_dir = dir;
    settings.data_dir = dir + "/Data";
    exports_dir = dir + "/Exports";
    settings.backup_dir = dir + "/Backups";
    ini_path = dir + "/TamsoERPModern.ini";
}

void App::read_settings()
{
    Settings s = settings;
    ::read_settings(ini_path, s);
    settings = s;
}

void App::save_settings()
{
    // Every key is written back, the online account's included.
    write_settings(ini_path, settings);
}

void App::set_data_dir(const std::string& path, bool save)
{
    settings.data_dir = path;
    if (save) save_settings();
}

// ---- sounds ----

void App::sound(int kind)
{
    if (!settings.sounds) return;
    if (kind == kSoundChime) {
        const std::string& wav = chime_wav();
        plat::play_wav(reinterpret_cast<const unsigned char*>(wav.data()), wav.size());
        return;
    }
    plat::beep(kind == kSoundExclamation || kind == kSoundAsterisk ? static_cast<unsigned>(kind) : 0);
}

// ---- window ----

void App::repaint()
{
    if (window) window->invalidate();
}

void App::set_timer(int id, unsigned ms)
{
    if (window) window->set_timer(id, ms);
}

void App::kill_timer(int id)
{
    if (window) window->kill_timer(id);
}

void App::toggle_maximize(bool maximise)
{
    if (!window) return;
    plat::Rect wa = window->work_area();
    if (wa.w <= 0 || wa.h <= 0) return;
    if (maximise) {
        window->set_bounds(wa);
    } else {
        int w = wa.w * 85 / 100, h = wa.h * 85 / 100;
        window->set_bounds(plat::Rect{wa.x + (wa.w - w) / 2, wa.y + (wa.h - h) / 2, w, h});
    }
    maximized = maximise;
    repaint();
}

void App::work_area_changed()
{
    if (maximized) toggle_maximize(true);
}

void App::close_window()
{
    if (!window) return;
    if (!any_editing()) {
        // A wait's work stops at once and leaves its figures for the next time.
        if (waiting()) stop_work = true;
        window->request_quit();
        return;
    }
    // Asked once: a second close while the question is up changes nothing.
    const std::string question = "An entry is open and not saved. Leave it and close Tamso ERP?";
    if (auto* box = dynamic_cast<ConfirmBox*>(top()); box && box->question == question) return;
    App* self = this;
    confirm_leave(question, [self] {
        if (self->window) self->window->request_quit();
    });
}

void App::paint(plat::Canvas& canvas, int client_w, int client_h)
{
    bool want_sidebar = company_open && !screens.empty() && screens.front()->is_modern();
    sidebar_w = want_sidebar ? 232 : 0;
    screen_x = 0;
    side_zones.clear();
    if (settings.classic) {
        classic_frame_paint(*this, canvas, client_w, client_h);
        return;
    }
    int off = 0;
    if (want_sidebar) {
        Painter p(canvas, scale);
        sidebar_paint(*this, p, static_cast<int>(client_h / scale));
        off = static_cast<int>(232 * scale + 0.5);
    }
    plat::Canvas::State keep(canvas);
    canvas.translate(off, 0);
    modern_frame_paint(*this, canvas, client_w - off, client_h, off);
}

// ---- background jobs ----

void App::job_started() { ++m_jobs; }

void App::job_finished()
{
    std::lock_guard<std::mutex> hold(m_jobs_mutex);
    --m_jobs;
    m_jobs_done.notify_all();
}

void App::wait_for_jobs()
{
    std::unique_lock<std::mutex> hold(m_jobs_mutex);
    m_jobs_done.wait(hold, [this] { return m_jobs.load() == 0; });
}
