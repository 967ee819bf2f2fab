/*
 * Builds an App over a temporary program folder and an offscreen window, then feeds it parsed keys
 * and paints it on request, with no event loop running.
 */
#include "tests/kit/app_kit.h"

#include "app/crash_log.h"
#include "app/keyscript.h"
#include "platform/window.h"
#include "tests/kit/recording_screens.h"

namespace kit {

OffscreenApp::OffscreenApp(int w, int h, double scale) : m_app(std::make_unique<App>())
{
    m_app->set_program_dir(m_dir.path());
    m_app->window = plat::Window::offscreen(w, h, scale);
    m_app->scale = scale;
    m_app->ui = std::make_unique<RecordingScreens>();
    crash_log_set_path(m_dir.file("crash.log"));
    crash_log_set_window_thread();
    set_last_action("");
}

OffscreenApp::~OffscreenApp()
{
    // Destroyed here, not with the other members, so that the crash log path is cleared only once
    // the App has gone.
    m_app.reset();
    crash_log_set_path("");
}

std::string OffscreenApp::crash_log() const { return read_file(m_dir.file("crash.log")); }

void OffscreenApp::keys(std::string_view script)
{
    for (const Key& k : parse_key_script(script))
        if (k.vk != VK_SCRIPT_WAIT) m_app->dispatch_key(k);
}

plat::Canvas& OffscreenApp::paint()
{
    paint_window(*m_app);
    return m_app->window->canvas();
}

}
