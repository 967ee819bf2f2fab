// The small X11 layer of sharing, on connections of its own to the display in
// DISPLAY: one file on the CLIPBOARD selection (served by a thread of its own
// as TARGETS, text/uri-list, x-special/gnome-copied-files and UTF8_STRING),
// the title of the window in front, and Ctrl+V sent through XTest. Every call
// fails softly (false or "") when no display can be opened.
#pragma once
#include <string>

namespace plat::x11 {

// Takes the CLIPBOARD selection for the file; true when the server made us its owner.
bool copy_file(const std::string& path);
// The title of the window in front: the active window of the window manager,
// else the focus window, else the top window under the pointer. "" when there
// is none or it belongs to this process.
std::string front_title();
// Ctrl down, V down, V up, Ctrl up as one burst of XTest input.
bool send_ctrl_v();

}
