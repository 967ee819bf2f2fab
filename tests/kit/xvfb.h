// An X server of a test's own: Xvfb on the first free display from :900, with
// DISPLAY pointing at it while the object lives. Tests that need X make one
// (once per process: the X11 layer keeps its connections) and skip with
// reason() when Xvfb is not installed or did not start.
#pragma once
#include <string>
#include <sys/types.h>

namespace kit {

class Xvfb {
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool running() const { return m_pid > 0; }
    // Why it is not running.
    const std::string& reason() const { return m_reason; }
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display, m_reason, m_old_display;
    bool m_had_display = false;
};

// The one server of the process, made on first use.
Xvfb& shared_xvfb();

}
