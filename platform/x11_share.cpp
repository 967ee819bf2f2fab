// X11 for sharing. The clipboard owner is an unmapped window on a connection
// that only its server thread uses; the window thread hands it the file and
// waits briefly for the answer. The title and the key use a second connection,
// used by the window thread alone. X errors on these connections (a window
// that vanished between two requests) are ignored; others go to the handler
// that was in place before.
#include "platform/x11_share.h"
#include "platform/dl_find.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/desktop.h"

namespace plat::x11 {
namespace {

// Offers one file on the clipboard, finds the title of the window in front and types Ctrl+V.
// copy_file hands a path to the Server object, whose thread claims the selection, reports back
// through m_answer, and then serves paste requests for as long as it runs. front_title and
// send_ctrl_v share the connection that query_display opens on first use. Both connections are
// recorded in these atomics because Xlib calls the error handler on whichever thread meets the
// error.
std::atomic<Display*> g_server_dpy{nullptr}, g_query_dpy{nullptr};
XErrorHandler g_previous = nullptr;

// Xlib's default handler ends the process, so a stale window id on either of our connections must
// be swallowed here.
int on_x_error(Display* dpy, XErrorEvent* e)
{
    if (dpy == g_server_dpy.load() || dpy == g_query_dpy.load())
        return 0;
    return g_previous ? g_previous(dpy, e) : 0;
}

// Runs before either connection is opened. Installing only once matters: a second call would save
// on_x_error as its own predecessor and make it recurse.
void install_error_handler()
{
    static std::once_flag once;
    std::call_once(once, [] { g_previous = XSetErrorHandler(on_x_error); });
}

// The selection owner and its thread.
class Server {
public:
    ~Server() { stop(); }

    bool offer(const std::string& path)
    {
        // Held from here to the end; only wait_for gives it up, which lets the server thread take
        // it in run() to store its answer.
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!start())
            return false;
        m_path = path;
        // Cleared before the wake byte is sent, so the wait cannot be satisfied by the answer to
        // an earlier offer.
        m_answer = 0;
        char one = 1;
        if (write(m_wake[1], &one, 1) != 1)
            return false;
        // A timeout leaves m_answer at 0, which counts as failure just like a refusal (2).
        m_answered.wait_for(lock, std::chrono::seconds(3), [this] { return m_answer != 0; });
        return m_answer == 1;
    }

private:
    // Called with m_mutex held. Later calls return at once because m_dpy is set, so one
    // connection, window and thread serve every offer.
    bool start()
    {
        if (m_dpy)
            return true;
        install_error_handler();
        Display* dpy = XOpenDisplay(nullptr);
        if (!dpy)
            return false;
        // The pipe lets another thread interrupt poll() without touching the X connection: byte 1
        // means claim the selection, byte 0 means end.
        if (pipe(m_wake) != 0) {
            XCloseDisplay(dpy);
            return false;
        }
        m_dpy = dpy;
        g_server_dpy = dpy;
        m_win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(dpy, m_win, PropertyChangeMask);
        m_clipboard = XInternAtom(dpy, "CLIPBOARD", False);
        m_targets = XInternAtom(dpy, "TARGETS", False);
        m_uri_list = XInternAtom(dpy, "text/uri-list", False);
        m_gnome = XInternAtom(dpy, "x-special/gnome-copied-files", False);
        m_utf8 = XInternAtom(dpy, "UTF8_STRING", False);
        XFlush(dpy);
        // Started last, so the window and atoms are in place before the thread reads them; from
        // here until the join in stop() the connection belongs to that thread.
        m_thread = std::thread([this] { run(); });
        return true;
    }

    // The thread must be joined before the window, connection and pipe go, since run() uses all of
    // them. Does nothing if start() never succeeded.
    void stop()
    {
        if (!m_dpy)
            return;
        char zero = 0;
        (void)!write(m_wake[1], &zero, 1);
        if (m_thread.joinable())
            m_thread.join();
        g_server_dpy = nullptr;
        XDestroyWindow(m_dpy, m_win);
        XCloseDisplay(m_dpy);
        close(m_wake[0]);
        close(m_wake[1]);
        m_dpy = nullptr;
    }

    void run()
    {
        for (;;) {
            // Drained before each poll because Xlib may already have read events into its own
            // queue, for example during the XGetSelectionOwner round trip below; the socket would
            // then stay quiet while a request waits.
            while (XPending(m_dpy)) {
                XEvent e;
                XNextEvent(m_dpy, &e);
                if (e.type == SelectionRequest)
                    answer(e.xselectionrequest);
            }
            pollfd polls[2] = {{ConnectionNumber(m_dpy), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            // A failed poll, such as one interrupted by a signal, just goes round again.
            if (poll(polls, 2, -1) < 0)
                continue;
            if (polls[1].revents & POLLIN) {
                char c = 0;
                if (read(m_wake[0], &c, 1) != 1 || c == 0)
                    return;
                XSetSelectionOwner(m_dpy, m_clipboard, m_win, CurrentTime);
                // XSetSelectionOwner has no reply, so asking for the owner is what confirms the
                // claim. The round trip is done before taking the lock.
                bool ours = XGetSelectionOwner(m_dpy, m_clipboard) == m_win;
                std::lock_guard<std::mutex> lock(m_mutex);
                m_answer = ours ? 1 : 2;
                m_answered.notify_all();
            }
        }
    }

    // Runs on the server thread. Writes the data to a property on the requestor's window first and
    // then notifies it, since the requestor reads the property on receiving the notice.
    void answer(const XSelectionRequestEvent& req)
    {
        std::string path;
        {
            // Copies the path so that the lock is not held during X calls.
            std::lock_guard<std::mutex> lock(m_mutex);
            path = m_path;
        }
        // Older clients may send None as the property; the convention is then to use the target
        // atom as the property name.
        Atom property = req.property == None ? req.target : req.property;
        bool served = true;
        if (req.selection != m_clipboard || path.empty()) {
            served = false;
        } else if (req.target == m_targets) {
            // Format 32 data is passed to Xlib as an array of C longs, which Atom matches, even
            // where a long has 64 bits.
            Atom list[] = {m_targets, m_uri_list, m_gnome, m_utf8};
            XChangeProperty(m_dpy, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(list), 4);
        } else if (req.target == m_uri_list || req.target == m_gnome || req.target == m_utf8) {
            std::string uri = file_uri(path);
            // The URI list ends its line with CR LF, the GNOME form puts the word copy on a line
            // before the URI, and UTF8_STRING gets the plain path.
            std::string data = req.target == m_uri_list ? uri + "\r\n" : req.target == m_gnome ? "copy\n" + uri : path;
            XChangeProperty(m_dpy, req.requestor, property, req.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
        } else {
            served = false;
        }
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = req.display;
        reply.xselection.requestor = req.requestor;
        reply.xselection.selection = req.selection;
        reply.xselection.target = req.target;
        // None tells the requestor that the conversion was refused; it still gets a reply, so it
        // need not wait for a timeout.
        reply.xselection.property = served ? property : None;
        reply.xselection.time = req.time;
        XSendEvent(m_dpy, req.requestor, False, 0, &reply);
        XFlush(m_dpy);
    }

    std::mutex m_mutex;
    std::condition_variable m_answered;
    int m_answer = 0;  // 1 owner, 2 refused
    std::string m_path;
    Display* m_dpy = nullptr;
    ::Window m_win = 0;
    Atom m_clipboard = 0, m_targets = 0, m_uri_list = 0, m_gnome = 0, m_utf8 = 0;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

Server& server()
{
    static Server s;
    return s;
}

Display* query_display()
{
    // Opened once per process; a failed open is remembered too, so later calls return null without
    // trying again.
    static Display* dpy = [] {
        install_error_handler();
        Display* d = XOpenDisplay(nullptr);
        g_query_dpy = d;
        return d;
    }();
    return dpy;
}

// A property as bytes; empty when missing.
std::string property(Display* dpy, ::Window w, Atom name, Atom type, int* format = nullptr)
{
    Atom actual = None;
    int fmt = 0;
    unsigned long items = 0, rest = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 16384 bytes are read.
    if (XGetWindowProperty(dpy, w, name, 0, 4096, False, type, &actual, &fmt, &items, &rest, &data) != Success ||
        !data)
        return {};
    // Xlib returns format 32 items as C longs, so two items take 16 bytes where a long has 8.
    size_t unit = fmt == 32 ? sizeof(long) : fmt == 16 ? sizeof(short) : 1;
    std::string out(reinterpret_cast<char*>(data), items * unit);
    XFree(data);
    if (format)
        *format = fmt;
    return out;
}

// The first 32-bit item of a property, or -1 when it is missing or has another format; callers can
// compare with a process id or test for above zero.
long long property_number(Display* dpy, ::Window w, const char* name, Atom type)
{
    int fmt = 0;
    std::string bytes = property(dpy, w, XInternAtom(dpy, name, False), type, &fmt);
    if (fmt != 32 || bytes.size() < sizeof(long))
        return -1;
    long v = 0;
    std::memcpy(&v, bytes.data(), sizeof v);
    return v;
}

// Prefers the UTF-8 name and falls back to the older WM_NAME of whatever type. The text is cut at
// the first NUL, which may separate several strings.
std::string window_name(Display* dpy, ::Window w)
{
    std::string name = property(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False));
    if (name.empty())
        name = property(dpy, w, XA_WM_NAME, AnyPropertyType);
    return name.substr(0, name.find('\0'));
}

// The window itself, a parent or a child (a window manager's frame holds the
// client) that carries a name; 0 when none does.
::Window named_window(Display* dpy, ::Window w)
{
    ::Window root = DefaultRootWindow(dpy);
    // Climbs from w towards the root and stops short of it, so the root's own name is never taken.
    for (::Window at = w; at && at != root;) {
        if (!window_name(dpy, at).empty())
            return at;
        ::Window r = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, at, &r, &parent, &kids, &n))
            break;
        if (kids)
            XFree(kids);
        at = parent;
    }
    ::Window r = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    ::Window found = 0;
    if (w && w != root && XQueryTree(dpy, w, &r, &parent, &kids, &n)) {
        // XQueryTree lists children from bottom to top, so counting down tries the topmost child
        // first.
        for (unsigned i = n; i-- > 0 && !found;)
            if (!window_name(dpy, kids[i]).empty())
                found = kids[i];
        if (kids)
            XFree(kids);
    }
    return found;
}

::Window front_window(Display* dpy)
{
    ::Window root = DefaultRootWindow(dpy);
    long long active = property_number(dpy, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (active > 0)
        return ::Window(active);
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    // None and PointerRoot are special focus values, not windows, so they lead on to the pointer
    // lookup.
    if (focus != None && focus != PointerRoot && focus != root)
        return focus;
    ::Window r = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (XQueryPointer(dpy, root, &r, &child, &rx, &ry, &wx, &wy, &mask) && child)
        return child;
    return 0;
}

// The first n characters of UTF-8 text.
std::string first_chars(const std::string& s, size_t n)
{
    size_t count = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls on a
    // character boundary. With n = 1, a two-byte letter followed by "b" is cut at index 2.
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && count++ == n)
            return s.substr(0, i);
    return s;
}

}

bool copy_file(const std::string& path)
{
    // A NUL cannot be part of a file path.
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    return server().offer(path);
}

std::string front_title()
{
    Display* dpy = query_display();
    if (!dpy)
        return {};
    ::Window w = named_window(dpy, front_window(dpy));
    if (!w)
        return {};
    // A window without a process id gives -1, which never matches, so its title is still returned.
    if (property_number(dpy, w, "_NET_WM_PID", XA_CARDINAL) == static_cast<long long>(getpid()))
        return {};
    return first_chars(window_name(dpy, w), 255);
}

namespace {

// The key-sending extension's library, loaded on the first paste: no other part of a
// run needs it.
struct XTest {
    decltype(&::XTestQueryExtension) query = nullptr;
    decltype(&::XTestFakeKeyEvent) fake_key = nullptr;
};

const XTest* xtest()
{
    static const XTest* loaded = [] () -> const XTest* {
        // Static, so the returned pointer stays valid; the library is never unloaded. Failure is
        // remembered like success.
        static XTest x;
        void* lib = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return nullptr;
        const bool found = dl_find(lib, "XTestQueryExtension", x.query) && dl_find(lib, "XTestFakeKeyEvent", x.fake_key);
        return found ? &x : nullptr;
    }();
    return loaded;
}

}

bool send_ctrl_v()
{
    Display* dpy = query_display();
    int event = 0, error = 0, major = 0, minor = 0;
    const XTest* xt = dpy ? xtest() : nullptr;
    if (!xt || !xt->query(dpy, &event, &error, &major, &minor))
        return false;
    // Both keycodes are looked up before any key goes down, so a missing key cannot leave Ctrl
    // pressed.
    KeyCode ctrl = XKeysymToKeycode(dpy, XK_Control_L), v = XKeysymToKeycode(dpy, XK_v);
    if (!ctrl || !v)
        return false;
    // The last argument is a delay in milliseconds; CurrentTime is 0, so there is none.
    xt->fake_key(dpy, ctrl, True, CurrentTime);
    xt->fake_key(dpy, v, True, CurrentTime);
    xt->fake_key(dpy, v, False, CurrentTime);
    xt->fake_key(dpy, ctrl, False, CurrentTime);
    // Waits until the server has processed the four events.
    XSync(dpy, False);
    return true;
}

}
