// Clipboard text. Without a window system both calls do nothing harmful.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// The clipboard's text as UTF-8; "" when there is none.
std::string clipboard_text();
// Puts UTF-8 text on the clipboard; false when that failed.
bool set_clipboard_text(std::string_view utf8);

}
