// The four colour sets, the colours derived from them, the chime's bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/palette.h"
#include "app/sound.h"

namespace {

// One row of input and expected result: theme and dark go to apply_theme, the colours are what
// Palette must hold afterwards, and dark_text is what palette_is_dark must answer.
struct ThemeCase {
    const char* theme;
    bool dark;
    Colour page, text, selection, header;
    bool dark_text;
};

TEST(Theme, FourSets)
{
    // The last two rows pin the fallback. "classic" in lower case and the empty name give the
    // Tamso colours of the same darkness, so names match by exact case and an unmatched one is not
    // an error.
    const ThemeCase cases[] = {
        {"Tamso", false, rgb(244, 246, 250), rgb(15, 30, 54), rgb(0, 74, 173), rgb(6, 39, 92), false},
        {"Tamso", true, rgb(10, 15, 26), rgb(238, 242, 250), rgb(47, 107, 214), rgb(7, 21, 46), true},
        {"Classic", false, rgb(240, 240, 240), rgb(0, 0, 0), rgb(254, 194, 41), rgb(23, 74, 136), false},
        {"Classic", true, rgb(15, 23, 42), rgb(241, 245, 249), rgb(224, 164, 25), rgb(11, 18, 34), true},
        {"classic", false, rgb(244, 246, 250), rgb(15, 30, 54), rgb(0, 74, 173), rgb(6, 39, 92), false},
        {"", true, rgb(10, 15, 26), rgb(238, 242, 250), rgb(47, 107, 214), rgb(7, 21, 46), true},
    };
    for (const ThemeCase& c : cases) {
        SCOPED_TRACE(std::string(c.theme) + (c.dark ? " dark" : " light"));
        apply_theme(c.theme, c.dark);
        EXPECT_EQ(Palette::page, c.page);
        EXPECT_EQ(Palette::text, c.text);
        EXPECT_EQ(Palette::selection, c.selection);
        EXPECT_EQ(Palette::header, c.header);
        EXPECT_EQ(palette_is_dark(), c.dark_text);
    }
    // The palette is shared by the whole process, so this both sets up the two checks below and
    // leaves the light Tamso set for whatever test runs next.
    apply_theme("Tamso", false);
    EXPECT_EQ(Palette::error, rgb(180, 35, 24));
    EXPECT_EQ(Palette::header_rule, rgb(201, 216, 242));
}

// Reads four bytes, lowest first; the caller must make sure at + 3 lies inside the string. The
// cast to uint8_t comes before widening because a plain char may be signed: in 44 AC 00 00 (hex,
// 44100) the AC would otherwise spread ones over the upper bytes.
uint32_t le32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}
// Sample i as a signed value, counted from the end of the 44-byte header. A mono sample takes two
// bytes, so sample 100 sits at bytes 244 and 245; the last cast brings the sign back, FF FF being
// -1.
int16_t sample(const std::string& s, size_t i)
{
    return int16_t(uint16_t(uint8_t(s[44 + 2 * i])) | uint16_t(uint8_t(s[45 + 2 * i])) << 8);
}

TEST(Theme, ContrastRatio)
{
    // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21. The swapped
    // call below must give the same, as the lighter colour is divided by the darker whichever
    // comes first.
    EXPECT_DOUBLE_EQ(contrast_ratio(rgb(0, 0, 0), rgb(255, 255, 255)), 21.0);
    EXPECT_DOUBLE_EQ(contrast_ratio(rgb(255, 255, 255), rgb(0, 0, 0)), 21.0);
    EXPECT_DOUBLE_EQ(contrast_ratio(rgb(30, 41, 59), rgb(30, 41, 59)), 1.0);
    EXPECT_NEAR(contrast_ratio(rgb(118, 118, 118), rgb(255, 255, 255)), 4.54, 0.01);  // the guidelines' grey
    // The second colour is kept if it reads on the first, otherwise the third is returned. Grey
    // 118 reaches about 4.54 on white and stays; 119, 124, 131 reaches only about 4.2 and gives
    // way to black.
    EXPECT_EQ(readable_on(rgb(255, 255, 255), rgb(118, 118, 118), rgb(0, 0, 0)), rgb(118, 118, 118));
    EXPECT_EQ(readable_on(rgb(255, 255, 255), rgb(119, 124, 131), rgb(0, 0, 0)), rgb(0, 0, 0));
}

// What the Classic painters derive from each set: the Part's own colours where
// they read, the second accent where the dark sets' accent is too dim.
TEST(Theme, DerivedInksOfTheFourSets)
{
    // Expected answers of functions that take no arguments: they work from the palette in force,
    // so apply_theme has to run before them.
    struct Case {
        const char* theme;
        bool dark;
        Colour accent_ink, band, band_text, band_hotkey, bar, pick, mode;
    };
    // Dark Classic is the row with a light band, so its text and hotkey are the dark page colour
    // instead of white. Light Tamso alone has a hotkey colour that differs from the band's text.
    const Case cases[] = {
        {"Tamso", false, rgb(0, 74, 173), rgb(0, 74, 173), rgb(255, 255, 255), rgb(255, 201, 74), rgb(10, 61, 143),
         rgb(0, 74, 173), rgb(180, 95, 6)},
        {"Tamso", true, rgb(159, 196, 255), rgb(47, 107, 214), rgb(255, 255, 255), rgb(255, 255, 255),
         rgb(47, 107, 214), rgb(159, 196, 255), rgb(217, 138, 11)},
        {"Classic", false, rgb(35, 100, 180), rgb(35, 100, 180), rgb(255, 255, 255), rgb(255, 255, 255),
         rgb(27, 79, 143), rgb(254, 194, 41), rgb(180, 95, 6)},
        {"Classic", true, rgb(147, 197, 253), rgb(147, 197, 253), rgb(15, 23, 42), rgb(15, 23, 42), rgb(30, 58, 95),
         rgb(224, 164, 25), rgb(217, 138, 11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.theme) + (c.dark ? " dark" : " light"));
        apply_theme(c.theme, c.dark);
        EXPECT_EQ(accent_ink(), c.accent_ink);
        EXPECT_EQ(band_fill(), c.band);
        EXPECT_EQ(band_text(), c.band_text);
        EXPECT_EQ(band_hotkey(), c.band_hotkey);
        EXPECT_EQ(bar_fill(), c.bar);
        EXPECT_EQ(pick_fill(), c.pick);
        EXPECT_EQ(mode_amber(), c.mode);
        // Whatever was chosen reads: text 4.5:1, the band 3:1 against the panel.
        EXPECT_GE(contrast_ratio(accent_ink(), Palette::panel), 4.5);
        EXPECT_GE(contrast_ratio(band_text(), band_fill()), 4.5);
        EXPECT_GE(contrast_ratio(band_hotkey(), band_fill()), 4.5);
        EXPECT_GE(contrast_ratio(band_fill(), Palette::panel), 3.0);
        EXPECT_GE(contrast_ratio(Palette::on_accent, bar_fill()), 4.5);
        // The two pick texts have no expected column; only their contrast with the fill is held.
        EXPECT_GE(contrast_ratio(pick_text(), pick_fill()), 4.5);
        EXPECT_GE(contrast_ratio(pick_text_secondary(), pick_fill()), 4.5);
        EXPECT_GE(contrast_ratio(mode_amber(), Palette::panel), 4.5);
    }
    apply_theme("Tamso", false);
}

TEST(Chime, WavHeaderAndNotes)
{
    // Bound by reference, since a copy would have an address of its own and the check for one
    // shared string would fail.
    const std::string& wav = chime_wav();
    // 44 header bytes and 5512 samples of two bytes: 44 + 11024 = 11068. A wrong size ends the
    // test here, before the reads by offset below could run past the end.
    ASSERT_EQ(wav.size(), 11068u);
    EXPECT_EQ(&wav, &chime_wav()); // built once
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size leaves out the first eight bytes, the tag and the size itself: 11068 - 8.
    EXPECT_EQ(le32(wav, 4), 11060u);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(wav, 16), 16u);
    EXPECT_EQ(le32(wav, 20), 1u | (1u << 16)); // PCM, mono
    EXPECT_EQ(le32(wav, 24), 22050u);
    EXPECT_EQ(le32(wav, 28), 44100u);
    EXPECT_EQ(le32(wav, 32), 2u | (16u << 16)); // 2 bytes a frame, 16 bits
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(le32(wav, 40), 11024u);

    // Each note starts from silence, rises, and never passes the envelope's 9000.
    EXPECT_EQ(sample(wav, 0), 0);
    // The second note begins at sample 1984, about 0.09 seconds in, and runs to the end at 5512.
    EXPECT_EQ(sample(wav, 1984), 0);
    int peak1 = 0, peak2 = 0;
    for (size_t i = 0; i < 1984; ++i) peak1 = std::max(peak1, std::abs(int(sample(wav, i))));
    for (size_t i = 1984; i < 5512; ++i) peak2 = std::max(peak2, std::abs(int(sample(wav, i))));
    EXPECT_GT(peak1, 6000);
    EXPECT_LE(peak1, 9000);
    EXPECT_GT(peak2, 6000);
    EXPECT_LE(peak2, 9000);
    // Sample 100 of the first note: 100/132.3 of the way up, 880 Hz, truncated toward zero.
    double want = (100 / 132.3) * std::exp(-4.0 * 100 / 1984) * 9000 * std::sin(5529.203070318031 * 100 / 22050.0);
    // Here the wave is just short of its fourth full turn, so want is about -316.7 and the sample
    // must be -316; rounding down would give -317.
    EXPECT_EQ(sample(wav, 100), int16_t(want));
    // The tail of the second note has decayed to a small fraction.
    EXPECT_LT(std::abs(int(sample(wav, 5511))), 200);
}

}
