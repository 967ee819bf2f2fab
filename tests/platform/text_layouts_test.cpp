// Texts laid out once and kept: what a kept layout measures is what a layout of its own
// measures, whatever was asked before it, and no more layouts than the bound are kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/pango_text.h"

namespace {

struct Font {
    const char* family;
    int weight;
    bool italic;
    int px;
};

const std::vector<std::string> kTexts = {
    "",
    "1-Apr-26",
    "Customer 230",
    "5,360.00",
    "(-)1,22,500.00 Dr",
    "\xE2\x82\xB9 1,234.50",                                             // the rupee sign
    "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87", // Devanagari
    "Sundry Debtors - A Very Long Ledger Name That Runs Well Past Any Column Of A Report Page",
    "Ta\xFF broken",                                                    // not valid UTF-8
};

const std::vector<Font> kFonts = {{"Arial", 400, false, 35}, {"Arial", 700, false, 35}, {"Arial", 400, true, 29},
                                  {"Segoe UI", 600, false, 14}};

// The logical width and height of a text laid out on a layout of its own, as before.
std::pair<int, int> alone(PangoContext* context, const std::string& text, const Font& f)
{
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    PangoFontDescription* desc = plat::new_font_description(f.family, f.weight, f.italic, f.px);
    pango_layout_set_font_description(layout, desc);
    plat::set_layout_text(layout, text);
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    pango_font_description_free(desc);
    g_object_unref(layout);
    return {logical.width, logical.height};
}

std::pair<int, int> kept(plat::TextLayouts& texts, const std::string& text, const Font& f)
{
    PangoRectangle logical{};
    pango_layout_get_extents(texts.layout(text, f.family, f.weight, f.italic, f.px), nullptr, &logical);
    return {logical.width, logical.height};
}

class TextLayoutsTest : public testing::Test {
protected:
    void SetUp() override
    {
        plat::register_fonts();
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        cr = cairo_create(surface);
        first = plat::new_text_layout(cr);
    }
    void TearDown() override
    {
        g_object_unref(first);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    PangoContext* context() { return pango_layout_get_context(first); }

    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    PangoLayout* first = nullptr;
};

}

TEST_F(TextLayoutsTest, MeasuresAsALayoutOfItsOwnWhateverCameBefore)
{
    // Three keeps: room for everything, room for three, room for one (each text then takes
    // the layout the last one had).
    for (size_t capacity : {size_t(100), size_t(3), size_t(1)}) {
        plat::TextLayouts texts(context(), capacity);
        for (int round = 0; round < 2; ++round)
            for (const Font& f : kFonts)
                for (const std::string& text : kTexts)
                    EXPECT_EQ(kept(texts, text, f), alone(context(), text, f))
                        << "capacity " << capacity << ", " << f.family << " " << f.weight << " " << f.px << ": " << text;
        EXPECT_LE(texts.size(), capacity);
    }
}

TEST_F(TextLayoutsTest, KeepsAtMostItsBoundAndFindsWhatItKeeps)
{
    plat::TextLayouts texts(context(), 50);
    for (int i = 0; i < 1000; ++i) {
        texts.layout("Voucher " + std::to_string(i), "Arial", 400, false, 35);
        ASSERT_LE(texts.size(), 50u);
    }
    EXPECT_EQ(texts.size(), 50u);
    // The text asked for last is the layout kept for it; a font apart is a layout apart.
    PangoLayout* last = texts.layout("Voucher 999", "Arial", 400, false, 35);
    EXPECT_EQ(texts.layout("Voucher 999", "Arial", 400, false, 35), last);
    EXPECT_STREQ(pango_layout_get_text(last), "Voucher 999");
    PangoLayout* bold = texts.layout("Voucher 999", "Arial", 700, false, 35);
    EXPECT_STREQ(pango_layout_get_text(bold), "Voucher 999");
    EXPECT_NE(kept(texts, "Voucher 999", {"Arial", 700, false, 35}).first,
              kept(texts, "Voucher 999", {"Arial", 400, false, 35}).first);
    EXPECT_EQ(texts.size(), 50u);
}
