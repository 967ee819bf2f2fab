// The program's one window and its event loop. Events come from the window
// system (keys, typed text, mouse), from our own timer table (run on this
// thread), from worker threads (post_wake) and from repaint requests.
// Painting goes to a memory canvas that present() copies to the window.
// A window may also be purely offscreen (no window system at all) for tests.
// Everything except post_wake and post_event runs on the window's thread.
#pragma once
#include "platform/canvas.h"

#include <functional>
#include <memory>
#include <string>

namespace plat {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Event {
    enum class Kind {
        None, KeyDown, Char, MouseDown, DoubleClick, MouseMove, Wheel, Timer, Wake, Paint, Resize,
        CloseRequest,  // the user closes the window (its close button, the window manager, Alt+F4): may be refused
        WorkArea,      // the display's usable area changed (x, y, w, h of the event's area)
        Close          // the loop ends (request_quit, or the session ends the program)
    };
    Kind kind = Kind::None;
    int vk = 0;            // KeyDown: the Windows virtual key (letters and digits too)
    // KeyDown and Char: modifiers held. AltGr reports ctrl and alt together;
    // an Alt (without Ctrl) character is not reported as a Char at all.
    bool ctrl = false, alt = false, shift = false;
    char32_t ch = 0;       // Char: one typed code point
    int x = 0, y = 0;      // mouse events: window pixels; Resize: the new client width and height;
                           // WorkArea: the area's left and top
    int w = 0, h = 0;      // WorkArea: the area's width and height
    int delta = 0;         // Wheel: +120 per step up, -120 per step down
    int timer = 0;         // Timer: its id
    void* data = nullptr;  // Wake: what the worker posted
};

class Window {
public:
    // A borderless, hidden window over the display's usable area. Under the
    // offscreen video driver it exists without a display. Throws
    // std::runtime_error when the video system cannot start.
    static std::unique_ptr<Window> create(const std::string& title);
    // A window with no window system: a w by h client area, timers, posted
    // events and a canvas. The scale is given (1.0 by default).
    static std::unique_ptr<Window> offscreen(int w, int h, double scale = 1.0);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool headless() const;
    // Display dots per inch / 96 (see scale_for); 1.0 headless unless TAMSO_SCALE says otherwise.
    double scale() const;
    int width() const;    // client size in pixels
    int height() const;

    // Waits for the next event. Order: events already translated or posted,
    // then input from the window system, then Paint (once, when invalidate()
    // was called and nothing else waits), then the earliest due timer.
    Event next_event();
    // The same without waiting: Kind::None when nothing is ready.
    Event poll_event();

    // Timers: periodic until killed; setting an id again replaces it.
    void set_timer(int id, unsigned ms);
    void kill_timer(int id);
    bool timer_active(int id) const;

    // Asks for one Paint event.
    void invalidate();
    // The memory bitmap of the client area (made again when the size changed).
    Canvas& canvas();
    // Copies the canvas to the window (nothing headless).
    void present();

    void minimize();
    // The usable area of the window's display (without panels and docks). The
    // loop looks at it again on the window's and the displays' events and
    // reports a change once as a WorkArea event.
    Rect work_area() const;
    // Puts r in place of the display's usable area, as a change of the
    // desktop's panels would (a WorkArea event follows when it differs); an
    // empty rectangle gives the display's own area back. For offscreen
    // windows, which have no display, and tests.
    void replace_work_area(Rect r);
    // The smallest size, in pixels, that the user's resizing and set_bounds give the window.
    void set_minimum_size(int w, int h);
    void set_bounds(Rect r);
    Rect bounds() const;
    // The painted title bar: a press where the test answers true drags the
    // window; a double click there arrives as a DoubleClick at that point.
    void set_caption_test(std::function<bool(int x, int y)> test);
    // The window's icon (taskbar, window switcher).
    void set_icon(const Picture& icon);
    void show();
    // Ends the loop: next_event returns Close once the events before it are taken.
    void request_quit();

    // From any thread: a Wake event carrying data (not owned). The window
    // must outlive the call; workers that may outlive it use plat::post_wake.
    void post_wake(void* data);
    // From any thread: any event, as if it had come from the window system.
    void post_event(const Event& e);

private:
    friend bool post_wake(void* data);
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

// From any thread: a Wake event for the program's window (the one made last
// and still open). False, and data untouched, when no window is open, so a
// worker that finishes after the window closed is harmless.
bool post_wake(void* data);

// The DPI scale for a vertical dots-per-inch figure and a TAMSO_SCALE text
// (empty when unset): the text when it is a number from 0.5 to 4, else the
// dots per inch / 96 rounded to a quarter and at least 1; 1.0 without either.
double scale_for(double dpi, const std::string& override_text);

}
