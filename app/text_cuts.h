// A probe for checking a paint: while it points at a list, Painter::text adds
// to it every text it had to cut (end ellipsis); a condensed text that still
// shows whole is not added. Set and read on the window's thread only.
#pragma once
#include <string>
#include <vector>

std::vector<std::string>*& painter_cut_log();
