// The preview's pages are kept as recordings of their drawing: each is made into exactly
// the pixels a bitmap page given the same drawing holds, and a dense page holds a small
// fraction of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/page_canvas.h"
#include "platform/picture_file.h"
#include "print/device_page.h"
#include "print/printing.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PREVIEW_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PREVIEW_ASAN 1
#endif
#ifdef PREVIEW_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// Bytes the program holds on the heap now.
size_t heap_bytes()
{
#ifdef PREVIEW_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// A small JPEG picture: a logo.
std::string logo()
{
    std::vector<uint32_t> px(320 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            px[size_t(y * 320 + x)] = 0xFF000000u | uint32_t(x * 4 / 5) << 16 | uint32_t(y) << 8 | 0x40u;
    return plat::encode_jpeg(px.data(), 320, 200, 320 * 4, 90);
}

// A busy party's ledger: on each page a heading, a shaded band, 60 lines of dated entries
// in six columns with amounts set right by their widths, rules, a slanted stroke and the
// company's logo.
Layout ledger(int pages)
{
    return [pages](Page& p) {
        const std::string pic = logo();
        const char* names[] = {"Sharma Traders & Sons", "Cash", "HDFC Bank A/c 50200012345678",
                               "Sales @ 18% (Local)", "Output CGST 9%", "Freight Inward", "Rounded Off"};
        const char* types[] = {"Sales", "Receipt", "Payment", "Journal", "Credit Note"};
        int entry = 0;
        for (int i = 0; i < pages; ++i) {
            p.begin_page();
            p.image(30, 20, 80, 40, pic);
            p.text(120, 40, "Ledger Account: Sharma Traders & Sons", true, 12, false);
            p.text(120, 54, "1-Apr-2026 to 31-Mar-2027   Page " + std::to_string(i + 1), false, 8, true);
            p.fill_rect(30, 66, p.width - 60, 14, 220);
            p.text(34, 76, "Date        Particulars                       Vch Type   Vch No.   Debit   Credit", true,
                   8, false);
            p.line(30, 80, p.width - 30, 80, 0.8);
            for (int row = 0; row < 60; ++row, ++entry) {
                const double y = 92 + row * 12;
                p.text(34, y, std::to_string(1 + entry % 28) + "-Apr-2026", false, 8, false);
                p.text(90, y, std::string(row % 2 ? "By " : "To ") + names[entry % 7], false, 8, false);
                p.text(300, y, types[entry % 5], false, 8, false);
                p.text(360, y, std::to_string(1000 + entry), false, 8, false);
                const std::string amount = std::to_string(entry * 7919 % 1000000) + "." +
                                           std::to_string(10 + entry % 90);
                const double w = p.text_width(amount, row % 9 == 0, 8);
                p.text((row % 2 ? 560 : 480) - w, y, amount, row % 9 == 0, 8, false);
                if (row % 10 == 9)
                    p.line(30, y + 3, p.width - 30, y + 3, 0.3);
            }
            p.line(30, 820, 200, 830, 1.2);
            p.end_page();
        }
    };
}

// The pages drawn straight into 120 dpi bitmaps, as the preview showed them before.
class BitmapShots : public GdiPage {
public:
    BitmapShots() : GdiPage(nullptr, 120.0 / 72.0, 120.0 / 72.0, 0, 0)
    {
        width = 595.28;
        height = 841.89;
    }
    std::unique_ptr<plat::PageCanvas> bitmap;
    std::vector<plat::Picture> pictures;

    void begin_page() override
    {
        bitmap = plat::PageCanvas::bitmap(page_pixels(width, 120), page_pixels(height, 120));
        dc = bitmap.get();
    }
    void end_page() override
    {
        pictures.push_back(bitmap->picture());
        dc = nullptr;
        bitmap.reset();
    }
};

}

TEST(PreviewRecord, PagesShowTheBitmapsPixels)
{
    BitmapShots direct;
    ledger(3)(direct);
    std::vector<PageShot> shots = shot_pages(ledger(3));
    ASSERT_EQ(shots.size(), 3u);
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        ASSERT_TRUE(shots[i].bitmap);
        const plat::Picture shown = shots[i].bitmap->picture();
        const plat::Picture& want = direct.pictures[i];
        ASSERT_EQ(shown.w, want.w);
        ASSERT_EQ(shown.h, want.h);
        size_t differ = 0, inked = 0;
        for (size_t k = 0; k < want.px.size(); ++k) {
            differ += shown.px[k] != want.px[k];
            inked += want.px[k] != 0xFFFFFFFFu;
        }
        EXPECT_EQ(differ, 0u);
        EXPECT_GT(inked, 20000u);  // the page is drawn on, not blank
    }
    // Shown at any size, the same picture paints the same pixels.
    for (double zoom : {0.5, 1.0, 1.75, 3.0}) {
        SCOPED_TRACE(zoom);
        const int h = int(700 * zoom), w = int(int64_t(h) * 992 / 1403);
        plat::Canvas a(w, 400), b(w, 400);
        a.image(shots[0].bitmap->picture(), 0, 0, w, h);
        b.image(direct.pictures[0], 0, 0, w, h);
        size_t differ = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < w; ++x)
                differ += a.pixel(x, y) != b.pixel(x, y);
        EXPECT_EQ(differ, 0u);
    }
}

TEST(PreviewRecord, DensePagesHoldLittle)
{
    shot_pages(ledger(1));  // fonts and glyphs loaded once, as the program has them
    const size_t before = heap_bytes();
    constexpr int kPages = 30;
    std::vector<PageShot> shots = shot_pages(ledger(kPages));
    const size_t after = heap_bytes();
    ASSERT_EQ(shots.size(), size_t(kPages));
    const size_t per_page = after > before ? (after - before) / kPages : 0;
    EXPECT_LT(per_page, 64u * 1024) << per_page << " bytes a page";
    for (const PageShot& s : shots)
        EXPECT_LT(s.bitmap->bytes(), 32u * 1024);
    RecordProperty("bytes_per_page", std::to_string(per_page));
    std::printf("bytes held a page: %zu\n", per_page);
}
