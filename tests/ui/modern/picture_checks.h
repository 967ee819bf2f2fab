// What a user would see wrong on a painted screen: a figure or a name cut to
// an ellipsis. The window is painted with the painter's cut probe on; the
// texts it had to cut come back. PNG files of the paints are written into
// TAMSO_GALLERY_DIR when it is set, to be looked at by hand.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <string>
#include <vector>

#include "app/text_cuts.h"
#include "platform/canvas.h"
#include "tests/ui/modern/modern_host.h"

namespace test {

// Paints the window as the loop does and returns every text cut in that paint;
// the picture is saved as `name`.png when TAMSO_GALLERY_DIR is set.
inline std::vector<std::string> paint_and_cuts(ModernHost& host, const std::string& name = {})
{
    std::vector<std::string> cuts;
    painter_cut_log() = &cuts;
    plat::Canvas& c = host.t.paint();
    painter_cut_log() = nullptr;
    if (const char* dir = std::getenv("TAMSO_GALLERY_DIR"); dir && !name.empty()) {
        EXPECT_TRUE(c.save_png(std::string(dir) + "/" + name + ".png")) << name;
    }
    return cuts;
}

// A figure: a text with a rupee sign, or digits grouped with commas.
inline bool is_figure(const std::string& t)
{
    if (t.find("\xE2\x82\xB9") != std::string::npos) return true;
    for (size_t i = 1; i + 1 < t.size(); ++i)
        if (t[i] == ',' && t[i - 1] >= '0' && t[i - 1] <= '9' && t[i + 1] >= '0' && t[i + 1] <= '9') return true;
    return false;
}

// The cut texts that are figures or hold one of the names a user needs, or a
// line of one wrapped.
inline std::vector<std::string> cut_figures_and_names(const std::vector<std::string>& cuts,
                                                      const std::vector<std::string>& names = {})
{
    std::vector<std::string> bad;
    for (const std::string& t : cuts) {
        bool named = is_figure(t);
        for (const std::string& n : names) named |= t.find(n) != std::string::npos || n.find(t) != std::string::npos;
        if (named) bad.push_back(t);
    }
    return bad;
}

// Paints the window and returns the texts it drew (saved as `name`.png as above).
inline std::vector<PaintedText> paint_texts(ModernHost& host, const std::string& name = {})
{
    std::vector<PaintedText> texts;
    painter_text_log() = &texts;
    plat::Canvas& c = host.t.paint();
    painter_text_log() = nullptr;
    if (const char* dir = std::getenv("TAMSO_GALLERY_DIR"); dir && !name.empty()) {
        EXPECT_TRUE(c.save_png(std::string(dir) + "/" + name + ".png")) << name;
    }
    return texts;
}

// How often the name shows whole among the painted texts: drawn uncut in one
// text, or in uncut texts on lines one under the other at the same left edge
// (at most two texts apart, a side text may come between) that join with a
// blank into it.
inline int shown_whole(const std::vector<PaintedText>& texts, const std::string& name)
{
    int n = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const PaintedText& a = texts[i];
        if (a.cut) continue;
        if (a.text == name) {
            ++n;
            continue;
        }
        if (name.rfind(a.text + " ", 0) != 0) continue;
        // The next lines, each found among the two texts after the last.
        std::string joined = a.text;
        const PaintedText* last = &a;
        size_t at = i;
        bool grew = true;
        while (grew && joined != name) {
            grew = false;
            for (size_t j = at + 1; j < texts.size() && j <= at + 2; ++j) {
                const PaintedText& b = texts[j];
                const std::string longer = joined + " " + b.text;
                if (!b.cut && name.rfind(longer, 0) == 0 && (longer == name || name[longer.size()] == ' ') &&
                    b.y > last->y && b.y <= last->y + last->h + 4 && std::abs(b.x - a.x) <= 2) {
                    joined = longer;
                    last = &b;
                    at = j;
                    grew = true;
                    break;
                }
            }
        }
        if (joined == name) ++n;
    }
    return n;
}

}
