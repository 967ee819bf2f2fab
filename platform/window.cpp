// The window over SDL, and the purely offscreen window for tests and for a
// program started without a display (SDL is then never loaded). Input is
// translated here into window-system-neutral events; keys become Windows
// virtual keys, typed text becomes characters, wheel steps become 120 each.
#include "platform/window.h"

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/sdl_lib.h"
#include "platform/timers.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace plat {

double scale_for(double dpi, const std::string& override_text)
{
    if (!override_text.empty()) {
        double v = 0;
        const char* end = override_text.data() + override_text.size();
        auto [ptr, ec] = std::from_chars(override_text.data(), end, v);
        if (ec == std::errc() && ptr == end && v >= 0.5 && v <= 4.0)
            return v;
    }
    if (!(dpi > 0) || dpi > 96.0 * 8)
        return 1.0;
    // Desktop dots-per-inch figures come from monitor sizes and are rarely
    // exact; scale in quarter steps, never below 1, as desktop scaling does.
    double s = std::round(dpi / 96.0 * 4.0) / 4.0;
    return std::clamp(s, 1.0, 4.0);
}

namespace {

constexpr int kWaitCapMs = 1000;       // the loop looks around at least this often
// The size SDL's offscreen driver gives its one display.
constexpr int kHeadlessW = 1024, kHeadlessH = 768;
constexpr uint64_t kDoubleClickMs = 500;
constexpr int64_t kHeadlessPollMs = 10;

// Decodes UTF-8 text into code points, skipping malformed bytes.
template <typename F>
void for_each_code_point(const char* s, F&& f)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        unsigned c = *p;
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0) {
            ++p;
            continue;
        }
        char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (!ok) {
            ++p;
            continue;
        }
        p += n + 1;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            continue;
        f(cp);
    }
}

// SDL's functions; a window on a display, which alone calls them, has loaded SDL.
const SdlLib& sdl() { return *sdl_lib(); }

// A quit request (SIGINT, SIGTERM) to a program without SDL, which would otherwise
// turn it into its quit event.
std::atomic<bool> g_quit_asked{false};

extern "C" void on_quit_signal(int) { g_quit_asked.store(true); }

void watch_quit_signals()
{
    for (int s : {SIGINT, SIGTERM}) {
        struct sigaction old{};
        // A handler someone else installed stays.
        if (sigaction(s, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction sa{};
        sa.sa_handler = on_quit_signal;
        sigemptyset(&sa.sa_mask);
        sigaction(s, &sa, nullptr);
    }
}

bool is_headless_driver(const char* name)
{
    return !name || std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0;
}

struct Modifiers {
    bool ctrl = false, alt = false, shift = false;
};

Modifiers modifiers_of(Uint16 mod, bool altgr)
{
    Modifiers m;
    m.ctrl = (mod & KMOD_CTRL) != 0 || altgr;
    m.alt = (mod & KMOD_ALT) != 0 || altgr;
    m.shift = (mod & KMOD_SHIFT) != 0;
    return m;
}

// The window that the free post_wake reaches; guarded so that a window
// closing while a worker posts is never used after it is gone.
std::mutex g_current_mutex;
Window* g_current = nullptr;

}

struct Window::Impl {
    // Backing: an SDL window, or nothing at all (offscreen).
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texture_w = 0, texture_h = 0;
    Uint32 wake_type = 0;
    bool headless = true;
    bool quit_watch = false;  // no SDL: the quit signals are watched here
    double scale = 1.0;

    // The offscreen window's geometry.
    Rect off_bounds;
    Rect off_work;
    // A usable area put in place of the display's (replace_work_area), and the
    // area last reported, to tell a change.
    Rect work_replaced;
    Rect work_seen;
    int min_w = 0, min_h = 0;

    TimerTable timers;
    bool paint_pending = false;
    bool close_sent = false;
    std::deque<Event> ready;   // translated, window thread only
    std::unique_ptr<Canvas> canvas;
    std::function<bool(int, int)> caption_test;

    // Posted from other threads.
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Event> posted;

    // Keyboard: the modifiers of the last key press, for the text it types.
    Modifiers key_mods;
    bool key_altgr = false;
    Uint32 key_time = 0;
    bool have_key = false;

    // Presses taken by the caption drag, to find a double click there.
    int hit_x = 0, hit_y = 0;
    uint64_t last_hit_time = 0;
    int last_hit_x = -1000, last_hit_y = -1000;

    ~Impl()
    {
        if (texture)
            sdl().DestroyTexture(texture);
        if (renderer)
            sdl().DestroyRenderer(renderer);
        if (window) {
            sdl().DestroyWindow(window);
            sdl().QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    int width() const
    {
        if (!window)
            return off_bounds.w;
        int w = 0, h = 0;
        sdl().GetWindowSize(window, &w, &h);
        return w;
    }

    int height() const
    {
        if (!window)
            return off_bounds.h;
        int w = 0, h = 0;
        sdl().GetWindowSize(window, &w, &h);
        return h;
    }

    Rect work_area() const
    {
        if (work_replaced.w > 0 && work_replaced.h > 0)
            return work_replaced;
        if (!window)
            return off_work;
        int display = sdl().GetWindowDisplayIndex(window);
        SDL_Rect r{};
        if (sdl().GetDisplayUsableBounds(display < 0 ? 0 : display, &r) != 0 || r.w <= 0 || r.h <= 0) {
            Rect b;
            sdl().GetWindowPosition(window, &b.x, &b.y);
            sdl().GetWindowSize(window, &b.w, &b.h);
            return b;
        }
        return Rect{r.x, r.y, r.w, r.h};
    }

    // Looks at the usable area again; a change is reported once.
    void check_work_area()
    {
        Rect now = work_area();
        if (now.x == work_seen.x && now.y == work_seen.y && now.w == work_seen.w && now.h == work_seen.h)
            return;
        work_seen = now;
        Event e;
        e.kind = Event::Kind::WorkArea;
        e.x = now.x;
        e.y = now.y;
        e.w = now.w;
        e.h = now.h;
        ready.push_back(e);
    }

    void nudge()
    {
        cv.notify_one();
        if (window) {
            SDL_Event ev{};
            ev.type = wake_type;
            sdl().PushEvent(&ev);
        }
    }

    void post(const Event& e)
    {
        {
            std::lock_guard lock(mutex);
            posted.push_back(e);
        }
        nudge();
    }

    bool take_posted(Event& out)
    {
        std::lock_guard lock(mutex);
        if (posted.empty())
            return false;
        out = posted.front();
        posted.pop_front();
        return true;
    }

    static SDL_HitTestResult hit_test(SDL_Window*, const SDL_Point* p, void* data)
    {
        auto* self = static_cast<Impl*>(data);
        if (self->caption_test && self->caption_test(p->x, p->y)) {
            self->hit_x = p->x;
            self->hit_y = p->y;
            return SDL_HITTEST_DRAGGABLE;
        }
        return SDL_HITTEST_NORMAL;
    }

    // The system takes presses on the caption to move the window; two of them
    // close together in time and place make a double click there.
    void caption_pressed()
    {
        uint64_t now = tick_ms();
        if (now - last_hit_time <= kDoubleClickMs && std::abs(hit_x - last_hit_x) <= 4 &&
            std::abs(hit_y - last_hit_y) <= 4) {
            Event e;
            e.kind = Event::Kind::DoubleClick;
            e.x = hit_x;
            e.y = hit_y;
            ready.push_back(e);
            last_hit_time = 0;
            last_hit_x = last_hit_y = -1000;
            return;
        }
        last_hit_time = now;
        last_hit_x = hit_x;
        last_hit_y = hit_y;
    }

    // A right Alt that types a character different from the key's own is
    // AltGr, which Windows reports as Ctrl and Alt together.
    bool altgr_press(const SDL_KeyboardEvent& k)
    {
        Uint16 mod = k.keysym.mod;
        if (mod & KMOD_MODE)
            return true;
        if (!(mod & KMOD_RALT) || (mod & KMOD_LALT) || (mod & KMOD_CTRL))
            return false;
        SDL_Event next;
        if (sdl().PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 || next.type != SDL_TEXTINPUT)
            return false;
        char32_t typed = 0;
        for_each_code_point(next.text.text, [&](char32_t c) {
            if (!typed)
                typed = c;
        });
        char32_t own = char32_t(k.keysym.sym);
        auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        return typed != 0 && lower(typed) != lower(own);
    }

    void key_down(const SDL_KeyboardEvent& k)
    {
        bool numlock = (k.keysym.mod & KMOD_NUM) != 0;
        int vk = vk_from_sdl_key(k.keysym.sym, k.keysym.scancode, numlock);
        bool altgr = altgr_press(k);
        Modifiers mods = modifiers_of(k.keysym.mod, altgr);
        key_mods = mods;
        key_altgr = altgr;
        key_time = k.timestamp;
        have_key = true;
        if (vk == 0)
            return;
        Event e;
        // Alt+F4 is the system's close command.
        if (vk == vk::F1 + 3 && mods.alt && !mods.ctrl) {
            e.kind = Event::Kind::CloseRequest;
            ready.push_back(e);
            return;
        }
        e.kind = Event::Kind::KeyDown;
        e.vk = vk;
        e.ctrl = mods.ctrl;
        e.alt = mods.alt;
        e.shift = mods.shift;
        ready.push_back(e);
    }

    void text_input(const SDL_TextInputEvent& t)
    {
        Modifiers mods;
        // Text follows its key press at once; text from an input method may come later.
        if (have_key && t.timestamp - key_time <= 100) {
            mods = key_mods;
        } else {
            Uint16 mod = Uint16(sdl().GetModState());
            mods = modifiers_of(mod, (mod & KMOD_MODE) != 0);
        }
        // Alt without Ctrl types no character (a system key, as on Windows).
        if (mods.alt && !mods.ctrl)
            return;
        for_each_code_point(t.text, [&](char32_t c) {
            Event e;
            e.kind = Event::Kind::Char;
            e.ch = c;
            e.ctrl = mods.ctrl;
            e.alt = mods.alt;
            e.shift = mods.shift;
            ready.push_back(e);
        });
    }

    void translate(const SDL_Event& ev)
    {
        Event e;
        switch (ev.type) {
        case SDL_QUIT:
            // The session ends the program (a signal): no question can be asked.
            e.kind = Event::Kind::Close;
            ready.push_back(e);
            break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                e.kind = Event::Kind::Resize;
                e.x = ev.window.data1;
                e.y = ev.window.data2;
                ready.push_back(e);
                paint_pending = true;
                check_work_area();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                paint_pending = true;
                break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
                paint_pending = true;
                check_work_area();
                break;
            // The desktop says nothing when its panels change; look again
            // whenever the window moves, changes display or is come back to.
            case SDL_WINDOWEVENT_MOVED:
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_ENTER:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                check_work_area();
                break;
            case SDL_WINDOWEVENT_CLOSE:
                e.kind = Event::Kind::CloseRequest;
                ready.push_back(e);
                break;
            case SDL_WINDOWEVENT_HIT_TEST:
                caption_pressed();
                break;
            default:
                break;
            }
            break;
        case SDL_DISPLAYEVENT:
            check_work_area();
            break;
        case SDL_KEYDOWN:
            key_down(ev.key);
            break;
        case SDL_TEXTINPUT:
            text_input(ev.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.button == SDL_BUTTON_LEFT) {
                // Clicks alternate: the second of a quick pair is the double
                // click, the third starts a new pair.
                e.kind = ev.button.clicks >= 2 && ev.button.clicks % 2 == 0 ? Event::Kind::DoubleClick
                                                                             : Event::Kind::MouseDown;
                e.x = ev.button.x;
                e.y = ev.button.y;
                ready.push_back(e);
            }
            break;
        case SDL_MOUSEMOTION:
            e.kind = Event::Kind::MouseMove;
            e.x = ev.motion.x;
            e.y = ev.motion.y;
            ready.push_back(e);
            break;
        case SDL_MOUSEWHEEL: {
            int steps = ev.wheel.y;
            if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                steps = -steps;
            if (steps == 0)
                break;
            e.kind = Event::Kind::Wheel;
            e.delta = steps * 120;
            sdl().GetMouseState(&e.x, &e.y);
            ready.push_back(e);
            break;
        }
        default:
            break;   // our own wake-up nudge and everything else
        }
    }

    // The next event that is ready now, in the loop's order; None when nothing is.
    Event ready_event()
    {
        Event e;
        if (quit_watch && g_quit_asked.exchange(false)) {
            e.kind = Event::Kind::Close;
            ready.push_back(e);
        }
        for (;;) {
            if (!ready.empty()) {
                e = ready.front();
                ready.pop_front();
            } else if (!take_posted(e)) {
                if (window) {
                    SDL_Event ev;
                    bool any = false;
                    while (ready.empty() && sdl().PollEvent(&ev)) {
                        translate(ev);
                        any = true;
                    }
                    if (any)
                        continue;
                }
                {
                    std::lock_guard lock(mutex);
                    if (!posted.empty())
                        continue;
                }
                if (paint_pending) {
                    paint_pending = false;
                    e = Event{};
                    e.kind = Event::Kind::Paint;
                    return e;
                }
                if (std::optional<int> id = timers.take_due()) {
                    e = Event{};
                    e.kind = Event::Kind::Timer;
                    e.timer = *id;
                    return e;
                }
                return Event{};
            }
            if (e.kind == Event::Kind::Close) {
                // The window system reports one close several ways; give it once.
                if (close_sent)
                    continue;
                close_sent = true;
            }
            if (e.kind == Event::Kind::Paint) {
                // A posted paint request joins the pending one.
                paint_pending = true;
                continue;
            }
            if (e.kind == Event::Kind::Resize && !window) {
                off_bounds.w = e.x;
                off_bounds.h = e.y;
                paint_pending = true;
            }
            return e;
        }
    }

    void wait_for_input()
    {
        int64_t wait = timers.ms_until_next();
        if (wait < 0 || wait > kWaitCapMs)
            wait = kWaitCapMs;
        if (window && !headless) {
            SDL_Event ev;
            if (sdl().WaitEventTimeout(&ev, int(wait)))
                translate(ev);
            return;
        }
        // Without a display nothing but our own posts (and a signal's quit
        // request) can arrive; SDL would poll every millisecond, so wait on
        // the posts and look at SDL's queue now and then.
        if (window || quit_watch)
            wait = std::min<int64_t>(wait, kHeadlessPollMs);
        std::unique_lock lock(mutex);
        cv.wait_for(lock, std::chrono::milliseconds(wait), [&] { return !posted.empty(); });
    }
};

Window::Window(std::unique_ptr<Impl> impl) : m(std::move(impl))
{
    std::lock_guard lock(g_current_mutex);
    g_current = this;
}

Window::~Window()
{
    std::lock_guard lock(g_current_mutex);
    if (g_current == this)
        g_current = nullptr;
}

bool post_wake(void* data)
{
    std::lock_guard lock(g_current_mutex);
    if (!g_current)
        return false;
    Event e;
    e.kind = Event::Kind::Wake;
    e.data = data;
    g_current->m->post(e);
    return true;
}

std::unique_ptr<Window> Window::create(const std::string& title)
{
    // Without a display the window is the offscreen one SDL would give, and SDL with
    // its libraries stays unloaded; a process that has SDL already (a test pushing
    // SDL's events) keeps SDL's window.
    if (headless_video_asked() && !sdl_lib_if_loaded()) {
        std::unique_ptr<Window> w = offscreen(kHeadlessW, kHeadlessH, scale_for(0, env("TAMSO_SCALE")));
        w->m->quit_watch = true;
        watch_quit_signals();
        return w;
    }
    if (!sdl_lib())
        throw std::runtime_error("Cannot start the display: the SDL library cannot be loaded");
    sdl().SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    sdl().SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    sdl().SetHint(SDL_HINT_APP_NAME, title.c_str());
    // Closing the window is a request the program answers, not the end of it.
    sdl().SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (sdl().InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("Cannot start the display: ") + sdl().GetError());

    auto impl = std::make_unique<Impl>();
    SDL_Rect area{0, 0, 1280, 800};
    if (sdl().GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) {
        if (sdl().GetDisplayBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0)
            area = SDL_Rect{0, 0, 1280, 800};
    }
    impl->window = sdl().CreateWindow(title.c_str(), area.x, area.y, area.w, area.h,
                                    SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (!impl->window) {
        std::string why = sdl().GetError();
        sdl().QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("Cannot create the window: " + why);
    }
    impl->headless = is_headless_driver(sdl().GetCurrentVideoDriver());
    const char* driver = sdl().GetCurrentVideoDriver();
    set_x11_desktop(driver && std::strcmp(driver, "x11") == 0);

    float ddpi = 0, hdpi = 0, vdpi = 0;
    int display = sdl().GetWindowDisplayIndex(impl->window);
    double dpi = 0;
    if (!impl->headless && sdl().GetDisplayDPI(display < 0 ? 0 : display, &ddpi, &hdpi, &vdpi) == 0)
        dpi = vdpi;
    impl->scale = scale_for(dpi, env("TAMSO_SCALE"));

    if (!impl->headless) {
        impl->renderer = sdl().CreateRenderer(impl->window, -1, 0);
        if (!impl->renderer)
            impl->renderer = sdl().CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    }
    impl->work_seen = impl->work_area();
    impl->wake_type = sdl().RegisterEvents(1);
    if (impl->wake_type == Uint32(-1))
        impl->wake_type = SDL_USEREVENT;
    sdl().StartTextInput();
    impl->paint_pending = true;
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

std::unique_ptr<Window> Window::offscreen(int w, int h, double scale)
{
    auto impl = std::make_unique<Impl>();
    impl->off_bounds = Rect{0, 0, std::max(w, 0), std::max(h, 0)};
    impl->off_work = impl->off_bounds;
    impl->work_seen = impl->off_work;
    impl->scale = scale > 0 ? scale : 1.0;
    impl->headless = true;
    impl->paint_pending = true;
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::headless() const { return m->headless; }
double Window::scale() const { return m->scale; }
int Window::width() const { return m->width(); }
int Window::height() const { return m->height(); }

Event Window::next_event()
{
    for (;;) {
        Event e = m->ready_event();
        if (e.kind != Event::Kind::None)
            return e;
        m->wait_for_input();
    }
}

Event Window::poll_event() { return m->ready_event(); }

void Window::set_timer(int id, unsigned ms) { m->timers.set(id, ms); }
void Window::kill_timer(int id) { m->timers.kill(id); }
bool Window::timer_active(int id) const { return m->timers.active(id); }

void Window::invalidate() { m->paint_pending = true; }

Canvas& Window::canvas()
{
    int w = m->width(), h = m->height();
    if (!m->canvas || m->canvas->width() != w || m->canvas->height() != h)
        m->canvas = std::make_unique<Canvas>(w, h);
    return *m->canvas;
}

void Window::present()
{
    if (m->headless || !m->renderer || !m->canvas)
        return;
    Canvas& c = *m->canvas;
    if (c.width() <= 0 || c.height() <= 0)
        return;
    if (!m->texture || m->texture_w != c.width() || m->texture_h != c.height()) {
        if (m->texture)
            sdl().DestroyTexture(m->texture);
        // Cairo's ARGB32 is a native-endian 32-bit word, which is SDL's ARGB8888.
        m->texture = sdl().CreateTexture(m->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, c.width(),
                                       c.height());
        m->texture_w = m->texture ? c.width() : 0;
        m->texture_h = m->texture ? c.height() : 0;
        if (!m->texture)
            return;
    }
    sdl().UpdateTexture(m->texture, nullptr, c.pixels(), c.stride());
    SDL_Rect dst{0, 0, c.width(), c.height()};
    sdl().RenderClear(m->renderer);
    sdl().RenderCopy(m->renderer, m->texture, nullptr, &dst);
    sdl().RenderPresent(m->renderer);
}

void Window::minimize()
{
    if (m->window)
        sdl().MinimizeWindow(m->window);
}

Rect Window::work_area() const { return m->work_area(); }

void Window::replace_work_area(Rect r)
{
    m->work_replaced = r.w > 0 && r.h > 0 ? r : Rect{};
    m->check_work_area();
}

void Window::set_minimum_size(int w, int h)
{
    m->min_w = std::max(w, 0);
    m->min_h = std::max(h, 0);
    if (m->window) {
        sdl().SetWindowMinimumSize(m->window, std::max(m->min_w, 1), std::max(m->min_h, 1));
        return;
    }
    if (m->off_bounds.w < m->min_w || m->off_bounds.h < m->min_h)
        set_bounds(m->off_bounds);
}

void Window::set_bounds(Rect r)
{
    r.w = std::max({r.w, m->min_w, 1});
    r.h = std::max({r.h, m->min_h, 1});
    if (!m->window) {
        bool resized = r.w != m->off_bounds.w || r.h != m->off_bounds.h;
        m->off_bounds = r;
        if (resized) {
            Event e;
            e.kind = Event::Kind::Resize;
            e.x = r.w;
            e.y = r.h;
            m->ready.push_back(e);
        }
        m->paint_pending = true;
        return;
    }
    sdl().SetWindowPosition(m->window, r.x, r.y);
    sdl().SetWindowSize(m->window, r.w, r.h);
    m->paint_pending = true;
}

Rect Window::bounds() const
{
    if (!m->window)
        return m->off_bounds;
    Rect r;
    sdl().GetWindowPosition(m->window, &r.x, &r.y);
    sdl().GetWindowSize(m->window, &r.w, &r.h);
    return r;
}

void Window::set_caption_test(std::function<bool(int x, int y)> test)
{
    m->caption_test = std::move(test);
    if (m->window)
        sdl().SetWindowHitTest(m->window, m->caption_test ? &Impl::hit_test : nullptr, m.get());
}

void Window::set_icon(const Picture& icon)
{
    if (!m->window || icon.w <= 0 || icon.h <= 0 || icon.px.size() < size_t(icon.w) * size_t(icon.h))
        return;
    // Window icons take straight (not premultiplied) alpha.
    std::vector<uint32_t> straight(icon.px.size());
    for (size_t i = 0; i < straight.size(); ++i) {
        uint32_t p = icon.px[i], a = p >> 24;
        if (a == 0) {
            straight[i] = 0;
            continue;
        }
        auto un = [&](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        straight[i] = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
    }
    SDL_Surface* s = sdl().CreateRGBSurfaceWithFormatFrom(straight.data(), icon.w, icon.h, 32, icon.w * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return;
    sdl().SetWindowIcon(m->window, s);
    sdl().FreeSurface(s);
}

void Window::show()
{
    if (m->window) {
        sdl().ShowWindow(m->window);
        sdl().RaiseWindow(m->window);
    }
    m->paint_pending = true;
}

void Window::request_quit()
{
    Event e;
    e.kind = Event::Kind::Close;
    m->post(e);
}

void Window::post_wake(void* data)
{
    Event e;
    e.kind = Event::Kind::Wake;
    e.data = data;
    m->post(e);
}

void Window::post_event(const Event& e) { m->post(e); }

}
