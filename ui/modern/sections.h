// The Modern mode's section screens, its function keys and the sidebar's icons.
// FIXME: stand-ins until the Modern screens are built: a section screen shows
// the company, its period and the section's name; no key is taken and no
// icon drawn (the sidebar draws the glyph's letter).
#pragma once
#include <memory>
#include <string>

#include "app/key.h"
#include "app/palette.h"
#include "app/screen.h"

class App;
class Painter;

namespace mui {

std::unique_ptr<Screen> open_section(App& app, const std::string& key);
bool modern_vkey(App& app, const Key& k);
bool icon(Painter& p, int x, int y, int size, char16_t glyph, Colour c);

}
