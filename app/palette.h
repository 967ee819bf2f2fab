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
    static inline Colour text_muted = rgb(138, 148, 166);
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
