// The colour roles every painter of both interfaces reads, and the four
// built-in sets they come from (default light and dark, Classic light and
// dark). Colours are 0x00BBGGRR values. Only apply_theme changes them; until
// it runs they hold the default light set.
#pragma once
#include <cstdint>
#include <string>

using Colour = uint32_t;

constexpr Colour rgb(int r, int g, int b)
{
    return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}

// "No colour of its own": a round rectangle with this border is outlined in its fill colour.
constexpr Colour kNoBorder = 0xFFFFFFFF;

struct Palette {
    static inline Colour page = rgb(244, 246, 250);
    static inline Colour panel = rgb(255, 255, 255);
    static inline Colour border = rgb(218, 226, 238);
    static inline Colour text = rgb(15, 30, 54);
    static inline Colour text_secondary = rgb(74, 88, 114);
    static inline Colour text_muted = rgb(99, 107, 120);
    static inline Colour on_accent = rgb(255, 255, 255);
    static inline Colour accent = rgb(0, 74, 173);
    static inline Colour accent_hover = rgb(10, 61, 143);
    static inline Colour accent_border = rgb(47, 111, 208);
    static inline Colour cursor = rgb(217, 146, 11);
    static inline Colour editing = rgb(255, 246, 218);
    static inline Colour hover = rgb(228, 236, 248);
    static inline Colour soft = rgb(241, 245, 252);
    static inline Colour marked = rgb(207, 224, 250);
    static inline Colour selection = rgb(0, 74, 173);
    static inline Colour selection_text = rgb(255, 255, 255);
    static inline Colour selection_text_secondary = rgb(228, 236, 248);
    static inline Colour selection_key = rgb(255, 201, 74);
    static inline Colour match = rgb(255, 228, 160);
    static inline Colour error = rgb(180, 35, 24);
    static inline Colour error_bg = rgb(253, 236, 236);
    static inline Colour positive = rgb(30, 126, 79);
    static inline Colour info = rgb(0, 74, 173);
    static inline Colour busy = rgb(245, 166, 35);
    static inline Colour shadow = rgb(203, 213, 227);
    static inline Colour header = rgb(6, 39, 92);
    static inline Colour header_rule = rgb(201, 216, 242);
};

// Sets all 28 entries together: the Classic sets when theme is exactly
// "Classic", the default sets otherwise; dark picks the dark set of the pair.
void apply_theme(const std::string& theme, bool dark);

// Light sets have main text darker than this red value.
inline bool palette_is_dark() { return (Palette::text & 0xFF) >= 129; }

// The contrast ratio of two colours as the web's accessibility guidelines
// measure it: from 1 (the same colour) to 21 (black on white).
double contrast_ratio(Colour a, Colour b);
// `preferred` when text in it reads on `fill` (4.5:1), else `fallback`.
Colour readable_on(Colour fill, Colour preferred, Colour fallback);

// Colours the Classic painters derive from the set in use, so that what they
// draw in accent colours reads in every set: the dark sets' accent is a fill
// colour too dim to read on their panels, and the second accent stands in for
// it there.
// Accent-coloured text and thin marks (key labels, hotkey letters, headings,
// a focused field's outline): the accent where it reads on the panel, else the
// second accent.
Colour accent_ink();
// The selected row's band: the accent where it stands out from the panel
// (3:1), else the second accent; the text on it, on_accent where that reads,
// else the page colour; and a hotkey letter on it, amber where that reads,
// else the band's text colour.
Colour band_fill();
Colour band_text();
Colour band_hotkey();
// The highlighted row of a pick list (on the list's soft fill): the selection
// colour, except in a dark set where it hardly differs from that fill (3:1),
// where the second accent stands in; its text and side notes, the selection's
// own colours where they read, else the page colour.
Colour pick_fill();
Colour pick_text();
Colour pick_text_secondary();
// A title bar that carries on_accent text: the second accent where the text
// reads on it, else the accent.
Colour bar_fill();
// The amber of the Classic frame's "Classic mode": RGB(217,138,11) where it
// reads on the panel, a deeper amber on the light sets' white.
Colour mode_amber();
