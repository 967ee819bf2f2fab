// The fonts the program paints with: Open Sans (standing in for "Segoe UI")
// and Liberation Sans (for "Arial"), DejaVu Sans for the symbols they lack and a
// Devanagari font when one is installed, in a font configuration of the
// program's own, so that text is measured the same on every machine and a start
// never reads the machine's whole font list.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Builds the program's font configuration once (later calls do nothing) and makes
// it the one every text is drawn with; true when every Open Sans and Liberation
// Sans file the program needs was found. Safe from any thread.
bool register_fonts();

// The folders and files in that configuration.
std::vector<std::string> font_places();

// Where the configuration keeps the caches of its folders: the user's cache folder
// (or one beside the program without a home), apart for a start under a faked clock.
std::string font_cache_dir();

// The family that draws a requested family name.
std::string font_family(std::string_view requested);

// The font file that draws the start of `utf8` asked in `family` ("" when none).
std::string font_file_for(std::string_view family, std::string_view utf8);

}
