// The table preview: accepting (and a refused accept), discarding after the
// question, the caller's key hook, moving by rows and pages, the footer's
// texts, an empty table, and the widths of shared columns.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/table_preview.h"

namespace {

using test::MenusHost;

// Stands in for the screen beneath the preview. It takes no keys and counts its reloads, so a test
// can see what leaving the preview causes.
struct Below : Screen {
    int reloads = 0;
    std::string title() const override { return "Below"; }
    void paint(Painter&, const Rect&) override {}
    bool key(const Key&) override { return false; }
    void reload() override { ++reloads; }
};

struct PreviewHost : MenusHost {
    Below* below = nullptr;
    TablePreview* t = nullptr;
    int accepted = 0;
    std::vector<int> opened;

    // Both raw pointers are taken before the move, since push receives the unique_ptr and leaves
    // the local one empty. The preview is pushed last and so starts on top.
    explicit PreviewHost(int rows)
    {
        auto b = std::make_unique<Below>();
        below = b.get();
        app.push(std::move(b));
        auto p = std::make_unique<TablePreview>();
        t = p.get();
        t->title_text = "Import ledgers";
        t->columns = {{"Name", 0, false}, {"Amount", 120, true}};
        for (int i = 0; i < rows; ++i) t->rows.push_back(PreviewRow{{"Row " + std::to_string(i), "1.00"}, i % 4});
        t->on_accept = [this] { ++accepted; };
        t->on_open = [this](int r) { opened.push_back(r); };
        app.push(std::move(p));
    }
};

TEST(TablePreview, AcceptAndDiscard)
{
    PreviewHost h(3);
    EXPECT_TRUE(h.t->editing());
    EXPECT_FALSE(h.t->is_popup());
    h.keys("^a");
    // The accept is given once as typed text and once as a key built by test::vk, hence a count of
    // 2.
    h.key(test::vk('A', false, true));
    EXPECT_EQ(h.accepted, 2);
    h.key(test::vk('A', true, true)); // Ctrl+Alt+A is not an accept
    EXPECT_EQ(h.accepted, 2);

    // An exception from on_accept must end as an error on the status line, with the preview still
    // open and its rows kept.
    h.t->on_accept = [] { throw std::runtime_error("Ledger 'Cash' already exists"); };
    h.keys("^a");
    EXPECT_EQ(h.app.status_line.text, "Ledger 'Cash' already exists");
    EXPECT_TRUE(h.app.status_line.error);
    EXPECT_EQ(h.app.top(), h.t);

    h.keys("{ESC}");
    EXPECT_EQ(h.top_title(), "Discard? Nothing will be saved");
    h.keys("n");
    EXPECT_EQ(h.app.top(), h.t);
    // Taken as a baseline, because only the reload caused by the discard itself is of interest.
    const int reloads = h.below->reloads;
    h.keys("{ESC}y");
    EXPECT_EQ(h.app.top(), h.below);
    EXPECT_EQ(h.below->reloads, reloads + 1); // the screen below reloads once the preview has left
    EXPECT_EQ(h.app.status_line.text, "Discarded - nothing was saved");
    EXPECT_FALSE(h.app.status_line.error);
}

TEST(TablePreview, KeyHookSeesKeysFirst)
{
    PreviewHost h(3);
    std::vector<int> seen;
    // The hook gets the row selected before the key acts: DOWN reports 0, then x and ENTER report
    // 1. Returning false leaves the key to the preview, so ENTER still opens row 1.
    h.t->key_hook = [&seen](const Key& k, int row) {
        seen.push_back(row);
        return k.ch == u'x';
    };
    h.keys("{DOWN}x{ENTER}");
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(h.opened, std::vector<int>{1});
    h.key(test::vk('A', true, true));
    EXPECT_EQ(seen.size(), 4u);
    h.keys("^a");
    EXPECT_EQ(seen.size(), 4u); // accept never reaches the hook
}

TEST(TablePreview, MovingAndTheFooter)
{
    // Rows start 56 + 32 below the top of a 1000 x 778 area: (778 - 30 - 88) / 22 = 30 fit, 29 with the footer.
    PreviewHost h(100);
    // Painting must come first, as the page size depends on the painted area and PGDN moves by it.
    // With 29 rows shown, 100 - 29 = 71 remain.
    h.paint(*h.t, 1000, 778);
    EXPECT_EQ(h.t->page, 29);
    EXPECT_EQ(h.t->footer_left(), "\xE2\x96\xBC 71 more");
    EXPECT_EQ(h.t->footer_right(), "Total 100");
    h.keys("{PGDN}");
    EXPECT_EQ(h.t->selected, 29);
    h.keys("{END}");
    h.paint(*h.t, 1000, 778);
    EXPECT_EQ(h.t->selected, 99);
    // The last full page starts at 100 - 29 = 71, which is also the number of rows above.
    EXPECT_EQ(h.t->top, 71);
    EXPECT_EQ(h.t->footer_left(), "\xE2\x96\xB2 end of the list");
    EXPECT_EQ(h.t->footer_right(), "\xE2\x96\xB2 71 above   |   Total 100");
    h.keys("{DOWN}{DOWN}");
    EXPECT_EQ(h.t->selected, 99);
    h.keys("{HOME}{UP}{PGUP}");
    EXPECT_EQ(h.t->selected, 0);
}

TEST(TablePreview, AnEmptyTable)
{
    PreviewHost h(0);
    h.paint(*h.t, 1000, 600);
    // With no rows, END must not move the selection to -1.
    h.keys("{ENTER}{END}{DOWN}");
    EXPECT_TRUE(h.opened.empty());
    EXPECT_EQ(h.t->selected, 0);
}

TEST(TablePreview, SharedColumnWidths)
{
    TablePreview t;
    t.columns = {{"A", 0, false}, {"B", 400, false}, {"C", 0, true}};
    // Margins of 16 on both sides leave 1000; less the fixed 400, the two zero-width columns share
    // 600.
    const auto wide = t.column_boxes(1032);
    EXPECT_EQ(wide[0], (std::pair<int, int>{16, 300}));
    EXPECT_EQ(wide[1], (std::pair<int, int>{316, 400}));
    EXPECT_EQ(wide[2], (std::pair<int, int>{716, 300}));
    // Here only 500 - 32 - 400 = 68 is left, 34 each, so the minimum of 100 applies.
    const auto narrow = t.column_boxes(500);
    EXPECT_EQ(narrow[0].second, 100);
    EXPECT_EQ(narrow[2].second, 100);
    t.title_text = "X";
    EXPECT_EQ(t.side_buttons().size(), 2u);
    EXPECT_EQ(t.key_bar()[0].caption, "Accept (Save)");
}

}
