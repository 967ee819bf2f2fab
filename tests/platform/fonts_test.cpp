// The program's own font configuration: only the folders it paints with, the fonts each
// request gets, and the glyphs the chosen fonts lack found in the fallbacks.
#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The size is compared first, because the subtraction is unsigned and would wrap round for a tail
// longer than the text.
bool ends_with(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The first letter is left out of "evanagari" so that folder names in either case match.
bool devanagari_place(const std::string& place)
{
    return place.find("evanagari") != std::string::npos || place.find("/Gargi") != std::string::npos ||
           place.find("/FreeSans") != std::string::npos;
}

TEST(Fonts, OnlyTheFoldersPaintedWith)
{
    ASSERT_TRUE(plat::register_fonts());
    // Resolves the link to the running program, so the expected folder is the fonts folder beside
    // the test executable.
    const std::string local = std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/fonts";
    for (const std::string& place : plat::font_places()) {
        SCOPED_TRACE(place);
        const bool known = place == local || place == "/usr/share/fonts/truetype/open-sans" ||
                           place == "/usr/share/fonts/truetype/liberation2" ||
                           place == "/usr/share/fonts/truetype/dejavu" || devanagari_place(place);
        EXPECT_TRUE(known);
    }
    // Four fixed folders are known above, which leaves room for two Devanagari places when all
    // four are present.
    EXPECT_LE(plat::font_places().size(), 6u);
}

TEST(Fonts, EachRequestGetsItsFont)
{
    // The same family can give different files: the choice depends on the text as well as the
    // name. "Arial" gives Liberation Sans for "Amount" but DejaVu Sans for the rupee sign.
    struct Case {
        const char* family;
        const char* text;
        const char* file;  // the end of the file's path
    } cases[] = {
        {"Segoe UI", "Amount", "/OpenSans-Regular.ttf"},
        {"", "Amount", "/OpenSans-Regular.ttf"},
        {"Arial", "Amount", "/LiberationSans-Regular.ttf"},
        {"sans-serif", "Amount", "/OpenSans-Regular.ttf"},
        // The rupee sign is in neither Open Sans nor Liberation Sans.
        {"Segoe UI", "\u20b9", "/DejaVuSans.ttf"},
        {"Arial", "\u20b9", "/DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + c.text);
        const std::string file = plat::font_file_for(c.family, c.text);
        EXPECT_TRUE(ends_with(file, c.file)) << file;
    }
}

TEST(Fonts, DevanagariComesFromAFallbackWhenTheMachineHasOne)
{
    std::string place;
    // With several matching places the last one listed is kept, and the font chosen below must
    // come from that one.
    for (const std::string& p : plat::font_places())
        if (devanagari_place(p)) place = p;
    if (place.empty()) GTEST_SKIP() << "no Devanagari font where a Debian package puts one";
    const std::string file = plat::font_file_for("Segoe UI", "\u0930\u093e\u092e");
    // Finding the place at position 0 means that the file's path starts with it.
    EXPECT_EQ(file.rfind(place, 0), 0u) << file;
}

}
