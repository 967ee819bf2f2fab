// The four built-in colour sets and apply_theme, which copies one of them
// into the Palette. The table is written column by column as the sets are
// designed: default light, default dark, Classic light, Classic dark.
#include "app/palette.h"

#include <algorithm>
#include <cmath>

namespace {

// Copies one of four colour sets into the shared Palette, then derives further colours from it by
// measuring contrast. The derived colours are worked out from the current Palette on each call, so
// apply_theme has to run first and a result kept across a theme change goes stale. They chain: the
// band and pick texts are tested against the fill chosen for them, not against a fixed background.
struct Entry {
    Colour* slot;
    Colour set[4]; // default light, default dark, Classic light, Classic dark
};

const Entry kTable[] = {
    {&Palette::page, {rgb(244, 246, 250), rgb(10, 15, 26), rgb(240, 240, 240), rgb(15, 23, 42)}},
    {&Palette::panel, {rgb(255, 255, 255), rgb(26, 36, 56), rgb(255, 255, 255), rgb(30, 41, 59)}},
    {&Palette::border, {rgb(218, 226, 238), rgb(54, 69, 98), rgb(183, 199, 212), rgb(51, 65, 85)}},
    {&Palette::text, {rgb(15, 30, 54), rgb(238, 242, 250), rgb(0, 0, 0), rgb(241, 245, 249)}},
    {&Palette::text_secondary, {rgb(74, 88, 114), rgb(194, 204, 221), rgb(74, 85, 96), rgb(203, 213, 225)}},
    {&Palette::text_muted, {rgb(99, 107, 120), rgb(142, 155, 178), rgb(119, 124, 131), rgb(148, 163, 184)}},
    {&Palette::on_accent, {rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255), rgb(241, 245, 249)}},
    {&Palette::accent, {rgb(0, 74, 173), rgb(47, 107, 214), rgb(35, 100, 180), rgb(30, 58, 95)}},
    {&Palette::accent_hover, {rgb(10, 61, 143), rgb(159, 196, 255), rgb(27, 79, 143), rgb(147, 197, 253)}},
    {&Palette::accent_border, {rgb(47, 111, 208), rgb(91, 141, 239), rgb(47, 122, 208), rgb(59, 130, 246)}},
    {&Palette::cursor, {rgb(217, 146, 11), rgb(245, 181, 68), rgb(201, 150, 16), rgb(96, 165, 250)}},
    {&Palette::editing, {rgb(255, 246, 218), rgb(58, 52, 24), rgb(254, 232, 171), rgb(39, 52, 73)}},
    {&Palette::hover, {rgb(228, 236, 248), rgb(39, 55, 87), rgb(220, 238, 252), rgb(39, 52, 73)}},
    {&Palette::soft, {rgb(241, 245, 252), rgb(32, 44, 69), rgb(228, 241, 255), rgb(26, 36, 54)}},
    {&Palette::marked, {rgb(207, 224, 250), rgb(42, 71, 117), rgb(255, 241, 199), rgb(42, 74, 117)}},
    {&Palette::selection, {rgb(0, 74, 173), rgb(47, 107, 214), rgb(254, 194, 41), rgb(224, 164, 25)}},
    {&Palette::selection_text, {rgb(255, 255, 255), rgb(255, 255, 255), rgb(0, 0, 0), rgb(17, 17, 17)}},
    {&Palette::selection_text_secondary,
     {rgb(228, 236, 248), rgb(185, 200, 226), rgb(74, 56, 0), rgb(59, 47, 5)}},
    {&Palette::selection_key, {rgb(255, 201, 74), rgb(245, 181, 68), rgb(138, 42, 0), rgb(107, 46, 0)}},
    {&Palette::match, {rgb(255, 228, 160), rgb(106, 85, 18), rgb(254, 194, 41), rgb(90, 72, 16)}},
    {&Palette::error, {rgb(180, 35, 24), rgb(255, 128, 128), rgb(185, 28, 28), rgb(248, 113, 113)}},
    {&Palette::error_bg, {rgb(253, 236, 236), rgb(69, 30, 34), rgb(254, 226, 226), rgb(69, 26, 26)}},
    {&Palette::positive, {rgb(30, 126, 79), rgb(94, 224, 149), rgb(21, 128, 61), rgb(74, 222, 128)}},
    {&Palette::info, {rgb(0, 74, 173), rgb(140, 196, 255), rgb(35, 100, 180), rgb(125, 211, 252)}},
    {&Palette::busy, {rgb(245, 166, 35), rgb(245, 181, 68), rgb(254, 194, 41), rgb(253, 230, 138)}},
    {&Palette::shadow, {rgb(203, 213, 227), rgb(3, 6, 13), rgb(183, 190, 196), rgb(5, 8, 16)}},
    {&Palette::header, {rgb(6, 39, 92), rgb(7, 21, 46), rgb(23, 74, 136), rgb(11, 18, 34)}},
    {&Palette::header_rule, {rgb(201, 216, 242), rgb(201, 214, 238), rgb(207, 226, 247), rgb(203, 213, 225)}},
};

// Adding or dropping a row stops the build until this count is changed too. A Palette colour
// without a row would keep its old value when the theme changes.
static_assert(sizeof kTable / sizeof kTable[0] == 28, "the palette has 28 entries");

}

void apply_theme(const std::string& theme, bool dark)
{
    // The name must match exactly; any other name gets the default pair. Classic in dark gives 2 +
    // 1 = 3, the last column.
    int column = (theme == "Classic" ? 2 : 0) + (dark ? 1 : 0);
    for (const Entry& e : kTable) *e.slot = e.set[column];
}

namespace {

double channel(Colour c, int shift)
{
    const double v = static_cast<double>((c >> shift) & 0xFF) / 255.0;
    // Undoes the sRGB gamma, since luminance weights apply to linear light; very dark values use
    // the straight segment.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The red weight goes to the low byte and the blue one to bits 16 to 23, so this depends on rgb
// packing red lowest.
double luminance(Colour c) { return 0.2126 * channel(c, 0) + 0.7152 * channel(c, 8) + 0.0722 * channel(c, 16); }

constexpr Colour kHotkeyAmber = rgb(255, 201, 74);
constexpr Colour kModeAmber = rgb(217, 138, 11);
constexpr Colour kDeepAmber = rgb(180, 95, 6);

}

double contrast_ratio(Colour a, Colour b)
{
    const double la = luminance(a), lb = luminance(b);
    // The order of the arguments doesn't matter. Results run from 1 for equal colours to 21 for
    // black on white, and the 0.05 keeps the divisor above zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colour readable_on(Colour fill, Colour preferred, Colour fallback)
{
    // The fallback is returned unmeasured, so callers pass one that suits the fills their
    // preferred colour fails on.
    return contrast_ratio(preferred, fill) >= 4.5 ? preferred : fallback;
}

Colour accent_ink() { return readable_on(Palette::panel, Palette::accent, Palette::accent_hover); }

Colour band_fill()
{
    // A fill needs only 3.0, where text needs 4.5. In default dark, accent on panel is about 3.1:
    // enough for the band, too little for accent_ink.
    return contrast_ratio(Palette::accent, Palette::panel) >= 3.0 ? Palette::accent : Palette::accent_hover;
}

// Classic dark's band is the pale accent_hover, where the near-white on_accent fails and the dark
// page colour is used.
Colour band_text() { return readable_on(band_fill(), Palette::on_accent, Palette::page); }

Colour band_hotkey() { return readable_on(band_fill(), kHotkeyAmber, band_text()); }

Colour pick_fill()
{
    // Default dark's selection reaches only about 2.8 against soft, so it gives way to
    // accent_hover.
    if (!palette_is_dark() || contrast_ratio(Palette::selection, Palette::soft) >= 3.0) return Palette::selection;
    return Palette::accent_hover;
}

Colour pick_text() { return readable_on(pick_fill(), Palette::selection_text, Palette::page); }

Colour pick_text_secondary() { return readable_on(pick_fill(), Palette::selection_text_secondary, pick_text()); }

Colour bar_fill()
{
    return contrast_ratio(Palette::on_accent, Palette::accent_hover) >= 4.5 ? Palette::accent_hover : Palette::accent;
}

// On the white panels of the light sets kModeAmber reaches about 2.8, so kDeepAmber is used there.
Colour mode_amber() { return readable_on(Palette::panel, kModeAmber, kDeepAmber); }
