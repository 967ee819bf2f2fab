// The Modern drawing kit: the colour roles of the Modern screens over the
// Palette, the money and quantity texts, cards, status pills, table columns.
// The form's own drawing calls (input boxes, buttons, links, click areas) are
// members of mui::Form (form.h) and live in kit.cpp too. Every size is in
// unscaled units; the Painter scales them. No icon font is installed here, so
// buttons show their labels centred.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/palette.h"

class Painter;

namespace mui {

// ---- colour roles ----
inline Colour text() { return Palette::text; }
inline Colour text2() { return Palette::text_secondary; }
inline Colour muted() { return Palette::text_muted; }
inline Colour page_bg() { return Palette::page; }
inline Colour card_bg() { return Palette::panel; }
inline Colour light_accent() { return Palette::accent_border; }
inline Colour strong_accent() { return Palette::accent_hover; }
inline Colour shadow() { return Palette::shadow; }
inline Colour panel() { return Palette::soft; }
inline Colour hover() { return Palette::hover; }
// The highlighted row of a list and its texts: the selection colours where
// they read, else the stand-ins the Classic pick lists use (palette.h).
inline Colour selected() { return pick_fill(); }
inline Colour selected_text() { return pick_text(); }
inline Colour selected_side() { return pick_text_secondary(); }
inline Colour text_selection() { return Palette::match; }
inline Colour error_bg() { return Palette::error_bg; }
inline Colour error_text() { return Palette::error; }
// Roles some screens name that the palette has under another name.
inline Colour highlight() { return hover(); }
inline Colour faint() { return muted(); }
inline Colour table_head_bg() { return panel(); }

// A light colour set: main text darker than red 129.
inline bool light_theme() { return (Palette::text & 0xFF) < 129; }

Colour green();
Colour red();
Colour border();
Colour accent_text();
Colour grid_line();
Colour danger();
// Text on a strong-accent band (the side list's title), the typed search
// drawn there, and the create row's strong accent on the list panel.
Colour on_strong_accent();
Colour search_ink();
// Whichever of white and a near-black reads better on the fill.
Colour ink_on(Colour fill);

// The tones of status pills, the view badge and the serial box: the light
// fills of the light set, dark tints in the dark set with the set's own light
// green, amber and red drawn on them.
enum class Tone { green, amber, red, neutral };
Colour tone_fill(Tone t);
Colour tone_ink(Tone t);

// ---- texts ----
// "₹ " and the grouped absolute amount; "- " in front of a negative with sign.
std::string money(int64_t paise, bool sign);
// "%.3f" without trailing zeros and point; "0" when nothing is left.
std::string qty(double value);

// ---- shapes ----
void card(Painter& p, int x, int y, int w, int h);

// A name on two lines from (x, y), each line_h high: the first w wide, the
// second w2 (what a text beside it leaves), words kept whole where they fit.
// A name the first line holds is centred in the two, or stays on the first.
void two_lines(Painter& p, int x, int y, int w, int w2, int line_h, const std::string& name, Colour ink, int font,
               bool centre_one = true);
// A name's words over lines w wide, each taking words while they fit; a name of
// several lines keeps its last within w_last (what a text beside it leaves). At
// most max_lines: the last takes every word left.
std::vector<std::string> name_lines(Painter& p, const std::string& name, int w, int w_last, int font, int max_lines);
// Those lines drawn from (x, y), each line_h high, the last w_last wide.
void draw_name_lines(Painter& p, int x, int y, int w, int w_last, int line_h, const std::vector<std::string>& lines, Colour ink,
                     int font);
// A status badge; its width is returned.
int pill(Painter& p, int x, int y, const std::string& text, Colour ink, Colour fill);
int pill(Painter& p, int x, int y, const std::string& text, Tone t);
// A glyph of the icon font; there is none here, so nothing is drawn and false returned.
bool icon(Painter& p, int x, int y, int size, char16_t glyph, Colour c);

// ---- tables ----
struct Col {
    const char* title = "";
    int width = 0;
    char align = 'l';
};
// Zero-width columns share what the fixed ones leave, at least 60 each.
void fit_columns(std::vector<Col>& cols, int total);
void table_head(Painter& p, int x, int y, const std::vector<Col>& cols);

}
