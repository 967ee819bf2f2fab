// The voucher screen under the mouse and beside its pick lists: a list opened
// in a table stands clear of the rows already entered (beside the cell from
// its row down, or below it) and still shows names; a click on a field moves
// the focus there, keeping what was typed, and acts once.
#include <gtest/gtest.h>

#include "app/palette.h"
#include "tests/ui/classic/voucher_host.h"

namespace {

using test::item_row;
using test::row;
using test::VoucherHost;

const std::vector<std::string> kItems = {
    "Basmati Rice Extra Long Grain Premium Quality 5kg Bag Pack A1",
    "Basmati Rice Extra Long Grain Premium Quality 1kg Bag Pack A1",
    "Toor Dal Premium Unpolished Organic Farm Fresh 500g Pouch",
    "Steam Coal Grade B Washed Industrial Lumps 50kg Sack Bulk",
    "Sunflower Oil Refined Cold Pressed Double Filtered 1L Pouch",
};

const Cell* cell(const VoucherScreen& v, const std::string& id)
{
    const int i = v.find_cell(id);
    return i < 0 ? nullptr : &v.cells[size_t(i)];
}

// The painted box of a cell, in the screen area's units.
Rect box_of(const VoucherScreen& v, const Cell& c)
{
    const int top = c.y + v.body.top - (c.fixed ? 0 : v.scroll);
    return Rect{c.value_x - 7, top - 1, c.value_x + c.width + 7, top + 23};
}

bool overlaps(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

struct ListCase {
    std::string type;
    std::string focus;   // the cell whose list opens
};

// The item list of an invoice and the ledger list of a journal, opened on the
// row after four entered ones, cover none of the entered rows' cells at any
// size, light or dark, and show at least a name whole.
TEST(VoucherMouse, APickListCoversNoEnteredRow)
{
    const std::vector<ListCase> cases = {
        {"Sales", "i4:item"},
        {"Journal", "l4:led"},
    };
    for (const bool dark : {false, true})
        for (const auto& [w, hh] : {std::pair{1366, 768}, std::pair{1024, 768}, std::pair{900, 600}})
            for (const ListCase& lc : cases) {
                SCOPED_TRACE(lc.type + " " + std::to_string(w) + "x" + std::to_string(hh) + (dark ? " dark" : " light"));
                VoucherHost h;
                apply_theme(h.app.settings.theme, dark);
                h.party("Sri Lakshmi Venkateswara Wholesale Provisions and General Stores");
                for (const std::string& n : kItems) h.item(n, 5);
                h.ledger("Rent Paid For The Head Office Building Ground Floor Unit 5", "Indirect Expenses");
                h.ledger("Rent Paid For The Head Office Building Ground Floor Unit 7", "Indirect Expenses");
                VoucherScreen* v = h.open(lc.type);
                ASSERT_NE(v, nullptr);
                std::string entered;
                if (lc.type == "Sales") {
                    v->party_text = "Sri Lakshmi Venkateswara Wholesale Provisions and General Stores";
                    v->sales_ledger_text = "Sales";
                    for (int i = 0; i < 4; ++i) v->items.push_back(item_row(kItems[size_t(i)], "2", "500.00"));
                } else {
                    v->lines = {row("Cash", "100", "Dr"), row("Cash", "100", "Cr"), row("Cash", "50", "Dr"),
                                row("Cash", "50", "Cr")};
                }
                v->relayout();
                v->focus(lc.focus);
                h.paint_window(w, hh);
                ASSERT_EQ(v->focused_id, lc.focus);
                v->list_rows();
                const Rect panel = v->list_panel(v->body);
                for (const Cell& c : v->cells) {
                    const std::string row_no = c.id.substr(0, c.id.find(':'));
                    if (row_no.size() < 2 || row_no[1] >= '4' || (row_no[0] != 'i' && row_no[0] != 'l')) continue;
                    const Rect b = box_of(*v, c);
                    if (b.top < v->body.top) continue; // scrolled out of view
                    EXPECT_FALSE(overlaps(b, panel)) << c.id << " under the list at " << panel.left << ","
                                                     << panel.top << " " << panel.right << "," << panel.bottom;
                }
                int x = 0, y = 0;
                bool named = false;
                for (const Opt& o : v->list_rows())
                    named = named || (is_plain_row(o) && v->labelled_point(o.label, x, y));
                EXPECT_TRUE(named) << "the list shows no name";
                apply_theme(h.app.settings.theme, false);
            }
}

class MouseHost : public VoucherHost {
public:
    VoucherScreen* v = nullptr;

    MouseHost()
    {
        party("Ram Stores");
        item("Rice", 5);
        v = open("Sales");
    }
    // The window point inside the cell's box, as painted now.
    std::pair<int, int> at(const std::string& id)
    {
        paint_window(1366, 768);
        const Cell* c = cell(*v, id);
        EXPECT_NE(c, nullptr) << id;
        if (!c) return {0, 0};
        const Rect b = box_of(*v, *c);
        return {b.left + 12 + app.sidebar_w + app.screen_x, b.top + 12};
    }
    void click(const std::string& id)
    {
        const auto [x, y] = at(id);
        app.click(x, y);
    }
    void double_click(const std::string& id)
    {
        const auto [x, y] = at(id);
        app.click(x, y);
        app.double_click(x, y);
    }
};

// A click on the party, the narration or a cell of the item table moves the
// focus there; what was typed into the field left is kept as Enter keeps it.
TEST(VoucherMouse, AClickMovesTheFocusAndKeepsWhatWasTyped)
{
    MouseHost h;
    VoucherScreen* v = h.v;
    ASSERT_NE(v, nullptr);
    h.click("party");
    EXPECT_EQ(v->focused_id, "party");
    h.keys("Ram");
    h.click("narr");
    EXPECT_EQ(v->focused_id, "narr");
    EXPECT_EQ(v->party_text, "Ram Stores");
    h.keys("Delivered by tempo");
    h.click("i0:item");
    EXPECT_EQ(v->focused_id, "i0:item");
    EXPECT_EQ(v->narration_text, "Delivered by tempo");
    // The Classic keys go on from there as before.
    h.keys("Rice{ENTER}");
    EXPECT_EQ(v->items.at(0).item, "Rice");
    EXPECT_NE(v->focused_id, "i0:item");
    h.keys("3{ENTER}");
    EXPECT_EQ(v->items.at(0).qty, "3");
    // Back to the party by a click: the rows entered stay.
    h.click("party");
    EXPECT_EQ(v->focused_id, "party");
    EXPECT_EQ(v->items.at(0).item, "Rice");
    EXPECT_EQ(v->narration_text, "Delivered by tempo");
}

// A double click acts once: on the Yes/No field it focuses the field and
// does not flip it; a second click on the focused field flips it.
TEST(VoucherMouse, ADoubleClickActsOnce)
{
    MouseHost h;
    VoucherScreen* v = h.v;
    ASSERT_NE(v, nullptr);
    v->party_text = "Ram Stores";
    v->sales_ledger_text = "Sales";
    v->items = {item_row("Rice", "2", "500.00")};
    v->relayout();
    v->focus("narr");
    ASSERT_GE(v->find_cell("rcm"), 0);
    h.double_click("rcm");
    EXPECT_EQ(v->focused_id, "rcm");
    EXPECT_FALSE(v->rcm);
    h.click("rcm");
    EXPECT_TRUE(v->rcm);
    h.double_click("narr");
    EXPECT_EQ(v->focused_id, "narr");
    EXPECT_TRUE(v->rcm);
}

}
