// The desktop around the program's window, as sharing needs it: links opened
// with xdg-open, whether a program handles a link scheme, the clipboard (text,
// or one file for pasting into a mail or chat program), the title of the
// window in front and the paste key sent to it. The clipboard file, the title
// and the key need an X11 window of ours (the window turns them on); without
// one (Wayland only, headless) the file copy refuses, the title is empty and
// no key is sent. Tests put a recording desktop in place of the real one.
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace plat {

class Desktop {
public:
    virtual ~Desktop() = default;
    // Starts xdg-open on the link (argument list, no shell) and returns at
    // once, without waiting for it: false only when it could not start. The
    // opener is waited for on a thread of its own; when it ends with a
    // failure within a few seconds, `failed` (may be empty) runs on that
    // thread. An opener still running by then has opened the link.
    virtual bool open_link(const std::string& url, std::function<void()> failed = nullptr);
    // Whether the desktop names a program for links of the scheme
    // ("whatsapp"); asked of the desktop once, then remembered.
    virtual bool has_scheme_handler(const std::string& scheme);
    // The answer has_scheme_handler remembers, without asking the desktop:
    // false, `has` untouched, while the desktop was not asked yet.
    virtual bool known_scheme_handler(const std::string& scheme, bool& has);
    // Puts UTF-8 text on the clipboard; false when that failed.
    virtual bool copy_text(const std::string& utf8);
    // Puts the file (a UTF-8 path) on the clipboard as a file list; false without X11.
    virtual bool copy_file(const std::string& path);
    // The title of the window in front; "" for none, for the program's own
    // window and without X11. At most 255 characters.
    virtual std::string front_title();
    // Sends Ctrl+V to the window in front; false when it could not be sent.
    virtual bool send_paste();

private:
    std::mutex m_handlers_mutex;
    std::map<std::string, bool> m_handlers;
};

// The desktop in use: the real one unless a test put another in place.
Desktop& desktop();
// Puts d (not owned) in place of the real desktop; nullptr gives the real one back.
void set_desktop(Desktop* d);
// The window says whether it is an X11 window; the X11 parts work only then.
void set_x11_desktop(bool on);

// The file:// URI of an absolute path, each byte outside "A-Za-z0-9-._~/" percent-encoded.
std::string file_uri(std::string_view path);

}
