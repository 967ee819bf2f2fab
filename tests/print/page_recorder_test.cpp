// The preview's pages recorded a slice at a time: the pages equal those of one whole
// recording, a recorder dropped halfway unwinds its layout at once, and a layout's failure
// passes on after the pages it drew.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/voucher_io.h"
#include "platform/page_canvas.h"
#include "print/ledger_print.h"
#include "print/printing.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"
#include "util/dates.h"

namespace {

using std::chrono::milliseconds;

// Counts the layouts running: each holds one while it draws.
struct Running {
    explicit Running(int& n) : count(n) { ++count; }
    ~Running() { --count; }
    int& count;
};

// `pages` pages of numbered lines; `running` counts it while it draws.
Layout numbered(int pages, int* running = nullptr, int fail_after = -1)
{
    return [=](Page& p) {
        int none = 0;
        Running r(running ? *running : none);
        for (int n = 0; n < pages; ++n) {
            if (n == fail_after)
                throw std::runtime_error("Ledger not found");
            p.begin_page();
            for (int line = 0; line < 50; ++line)
                p.text(40, 60 + line * 14, "Page " + std::to_string(n + 1) + " line " + std::to_string(line), line == 0,
                       9, false);
            p.line(40, 40, 550, 40, 1);
            p.end_page();
        }
    };
}

void expect_same_pages(const std::vector<PageShot>& got, const std::vector<PageShot>& whole)
{
    ASSERT_EQ(got.size(), whole.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_TRUE(got[i].bitmap && whole[i].bitmap);
        EXPECT_EQ(got[i].pixel_width, whole[i].pixel_width);
        EXPECT_EQ(got[i].pixel_height, whole[i].pixel_height);
        EXPECT_TRUE(got[i].bitmap->same_calls(*whole[i].bitmap)) << "page " << i + 1;
    }
}

// Records a page per slice (no time allowed), counting the slices.
std::vector<PageShot> by_slices(const Layout& layout, int& slices)
{
    PageRecorder rec(layout);
    slices = 0;
    while (!rec.finished()) {
        rec.record_for(milliseconds(0));
        ++slices;
    }
    return std::move(rec.pages());
}

}

TEST(PageRecorder, PagesRecordedInSlicesEqualOneWholeRecording)
{
    int slices = 0;
    std::vector<PageShot> got = by_slices(numbered(30), slices);
    std::vector<PageShot> whole = shot_pages(numbered(30));
    EXPECT_GE(slices, 30);
    expect_same_pages(got, whole);

    // A ledger account read from the books, as its print draws it.
    kit::Company co;
    Books& b = co.books();
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t sales = b.ledger_by_name("Sales")->id;
    for (int i = 0; i < 400; ++i) {
        const int64_t amount = 10000 + i * 37;
        Voucher v = kit::voucher(b, "Receipt", add_days(20260401, i * 365 / 400),
                                 {kit::line_of(cash, amount), kit::line_of(sales, -amount)});
        save_voucher(b, v);
    }
    const Layout ledger = [&b, cash](Page& p) { ledger_layout(p, b, cash, 20260401, 20270331); };
    got = by_slices(ledger, slices);
    whole = shot_pages(ledger);
    EXPECT_GE(whole.size(), 8u);
    EXPECT_GE(slices, 8);
    expect_same_pages(got, whole);
}

TEST(PageRecorder, ARecorderDroppedHalfwayUnwindsItsLayout)
{
    int running = 0;
    {
        PageRecorder rec(numbered(200, &running));
        rec.record_for(milliseconds(0));
        rec.record_for(milliseconds(0));
        EXPECT_EQ(rec.pages().size(), 2u);
        EXPECT_FALSE(rec.finished());
        EXPECT_EQ(running, 1); // waiting where its second page ended
    }
    EXPECT_EQ(running, 0);
    {
        // Never started: nothing runs.
        PageRecorder rec(numbered(5, &running));
    }
    EXPECT_EQ(running, 0);
}

TEST(PageRecorder, ALayoutsFailurePassesOnAfterItsPages)
{
    PageRecorder rec(numbered(10, nullptr, 4));
    for (int i = 0; i < 4; ++i) EXPECT_NO_THROW(rec.record_for(milliseconds(0)));
    EXPECT_FALSE(rec.finished());
    try {
        rec.record_for(milliseconds(0));
        ADD_FAILURE() << "the layout's failure did not pass on";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Ledger not found");
    }
    EXPECT_TRUE(rec.finished());
    EXPECT_EQ(rec.pages().size(), 4u);
    EXPECT_NO_THROW(rec.record_for(milliseconds(0))); // once
}
