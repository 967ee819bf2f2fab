// The bundled fonts: Open Sans (standing in for "Segoe UI") and Liberation
// Sans (for "Arial") are registered with fontconfig at start, so that text is
// measured the same on every machine.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// Registers the bundled font files once (later calls do nothing); true when
// every file was found and added. Safe from any thread.
bool register_fonts();

// The family that draws a requested family name.
std::string font_family(std::string_view requested);

}
