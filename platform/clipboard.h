// Clipboard text: the desktop's when a window is on a display; without one the
// program keeps its clipboard text to itself.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// The clipboard's text as UTF-8; "" when there is none.
std::string clipboard_text();
// Puts UTF-8 text on the clipboard; false when that failed.
bool set_clipboard_text(std::string_view utf8);

}
