// An App for in-process tests: an offscreen window of a given size and scale,
// its program folder a temporary folder (settings file, crash.log), and
// helpers to type key scripts and paint. The screen stack starts empty; the
// App's screens are the recording ones (tests/kit/recording_screens.h).
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "app/app.h"
#include "tests/kit/tempdir.h"

namespace plat {
class Canvas;
}

namespace kit {

class OffscreenApp {
public:
    explicit OffscreenApp(int w = 1366, int h = 768, double scale = 1.0);
    ~OffscreenApp();
    OffscreenApp(const OffscreenApp&) = delete;
    OffscreenApp& operator=(const OffscreenApp&) = delete;

    App& app() { return *m_app; }
    App* operator->() { return m_app.get(); }
    const TempDir& dir() const { return m_dir; }
    std::string crash_log() const;

    // Dispatches every key of a key script ("abc{ENTER}^s") through App::dispatch_key.
    void keys(std::string_view script);
    // Paints the window as the event loop does and returns its canvas.
    plat::Canvas& paint();

private:
    TempDir m_dir;
    std::unique_ptr<App> m_app;
};

}
