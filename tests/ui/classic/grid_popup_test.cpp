// The grid pop-up: the blank row, cells per row, Enter on an empty line and
// Esc accepting, amounts shown with grouping, dropped empty rows, skipped
// cells, a refused accept, extra keys and a headless paint.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/grid_popup.h"
#include "util/utf16.h"

namespace {

using test::MenusHost;

// Runs a three-column grid pop-up without a window and checks how typed lines become rows. A value
// typed in a cell is stored as text in the grid's rows under its column key and reported through
// on_change. Accepting drops the lines without a first column, hands the rest to on_accept and
// closes the grid, unless that handler throws. The host records what both callbacks receive, so
// tests can still read the result after the grid has gone. Cells are named by row and key, such as
// "0:amt", and the tests use these names to follow layout and focus.
struct GridHost : MenusHost {
    GridPopup* g = nullptr;
    std::vector<GridRow> got;
    int accepts = 0;
    std::vector<std::string> changes;

    GridHost()
    {
        auto grid = std::make_unique<GridPopup>();
        g = grid.get();
        g->title_text = "Bill-wise Details";
        GridCol name;
        name.key = "name";
        name.title = "Name";
        name.width = 160;
        GridCol amt;
        amt.key = "amt";
        amt.title = "Amount";
        // This kind makes the grid format the entry, so 1000 is kept as "1,000.00".
        amt.kind = CELL_AMOUNT;
        amt.align = 'r';
        GridCol note;
        note.key = "note";
        note.title = "Note";
        g->cols = {name, amt, note};
        g->on_accept = [this](GridPopup& gp) {
            ++accepts;
            // A copy is kept because the grid closes after a successful accept.
            got = gp.rows;
        };
        g->on_change = [this](GridPopup&, int r, const std::string& k) {
            changes.push_back(std::to_string(r) + ":" + k);
        };
        app.push(std::move(grid));
        // A fixed body keeps the cell positions checked below the same on each run.
        g->body = Rect{0, 0, 1000, 600};
        g->first_field();
    }
    std::vector<std::string> ids() const
    {
        std::vector<std::string> out;
        for (const Cell& c : g->cells) out.push_back(c.id);
        return out;
    }
};

TEST(GridPopup, ABlankRowGrowsIntoALine)
{
    GridHost h;
    EXPECT_EQ(h.ids(), std::vector<std::string>{"0:name"});
    EXPECT_EQ(h.g->focused_id, "0:name");
    EXPECT_TRUE(h.g->is_popup());
    EXPECT_EQ(h.g->cells[0].group, "g");
    EXPECT_TRUE(h.g->cells[0].end_of_list);
    h.keys("Bill 1{ENTER}");
    // Naming the line brings out its other two cells and adds the next blank row, which has just
    // its name cell.
    EXPECT_EQ(h.ids(), (std::vector<std::string>{"0:name", "0:amt", "0:note", "1:name"}));
    EXPECT_EQ(h.g->focused_id, "0:amt");
    // The amount's value lies beyond the 160-wide name column: 60 + 160 + 16 = 236.
    EXPECT_EQ(h.g->cells[1].value_x, 60 + 160 + 16);
    EXPECT_EQ(h.g->cells[3].y, 76 + 22);
    h.keys("1000{ENTER}");
    EXPECT_EQ(h.g->rows[0]["amt"], "1,000.00");
    h.keys("first{ENTER}");
    EXPECT_EQ(h.g->focused_id, "1:name");
    h.keys("Bill 2{ENTER}0{ENTER}{ENTER}");
    EXPECT_EQ(h.g->rows[1]["amt"], ""); // zero shows as nothing
    // Entries come in the order the cells were left, and "1:note" is among them although nothing
    // was typed there.
    EXPECT_EQ(h.changes, (std::vector<std::string>{"0:name", "0:amt", "0:note", "1:name", "1:amt", "1:note"}));
    h.paint(*h.g);

    h.keys("{ENTER}"); // an empty line ends the grid
    EXPECT_EQ(h.accepts, 1);
    ASSERT_EQ(h.got.size(), 2u);
    EXPECT_EQ(h.got[0].at("name"), "Bill 1");
    EXPECT_EQ(h.got[1].at("name"), "Bill 2");
    // This host opens no company, so no Home screen lies beneath and the stack is empty once the
    // grid closes.
    EXPECT_TRUE(h.app.screens.empty());
}

TEST(GridPopup, EscUndoesFirstThenAccepts)
{
    GridHost h;
    h.keys("Bill 1{ENTER}50{ENTER}{ESC}"); // on the fresh note cell Esc accepts at once
    EXPECT_EQ(h.accepts, 1);
    ASSERT_EQ(h.got.size(), 1u);

    GridHost two;
    // The 75 is typed but not entered, so the first Esc throws it away and the second one accepts.
    two.keys("Bill 1{ENTER}75");
    two.keys("{ESC}");
    EXPECT_EQ(two.accepts, 0);
    EXPECT_EQ(two.g->rows[0]["amt"], "");
    two.keys("{ESC}");
    EXPECT_EQ(two.accepts, 1);
}

TEST(GridPopup, RowsWithAnEmptyFirstColumnAreDropped)
{
    GridHost h;
    // Rows written directly bypass the cells, so a relayout has to follow. The middle row goes
    // despite its 5.00, because the first column alone decides.
    h.g->rows = {GridRow{{"name", "A"}}, GridRow{{"name", ""}, {"amt", "5.00"}}, GridRow{{"name", "C"}}};
    h.g->relayout();
    h.keys("^a");
    ASSERT_EQ(h.got.size(), 2u);
    EXPECT_EQ(h.got[1].at("name"), "C");
}

TEST(GridPopup, SkippedCellsAreLeftOut)
{
    GridHost h;
    h.g->skip = [](int row, const GridCol& c) { return row == 0 && c.key == "amt"; };
    h.g->rows = {GridRow{{"name", "A"}}, GridRow{{"name", "B"}}};
    h.g->first_field();
    // Row 0 lacks its amount while row 1 keeps it, and the blank row 2 is added although just two
    // rows were given.
    EXPECT_EQ(h.ids(), (std::vector<std::string>{"0:name", "0:note", "1:name", "1:amt", "1:note", "2:name"}));
    h.keys("{ENTER}");
    EXPECT_EQ(h.g->focused_id, "0:note"); // the focus passes over the place
}

TEST(GridPopup, ARefusedAcceptKeepsTheGridOpen)
{
    GridHost h;
    // Throwing is how a handler refuses; the message becomes the grid's error text. This one
    // replaces the host's recording handler, so accepts and got stay as they were.
    h.g->on_accept = [](GridPopup&) { throw std::runtime_error("Total must equal 1,000.00"); };
    h.g->rows = {GridRow{{"name", "A"}}, GridRow{{"name", ""}}};
    h.g->relayout();
    h.keys("^a");
    EXPECT_EQ(h.app.top(), h.g);
    EXPECT_EQ(h.g->error_text, "Total must equal 1,000.00");
    EXPECT_EQ(h.g->rows.size(), 2u); // the one line and a fresh blank row
    // Some cell must hold the focus after a refusal, or the user could not go on typing.
    EXPECT_NE(h.g->focused_cell(), nullptr);
    h.paint(*h.g);
}

TEST(GridPopup, ExtraKeysAndButtons)
{
    GridHost h;
    int ran = 0;
    h.g->keys.push_back(FormKey{"Alt+R", "Remove Line", 'R', false, true, true, [&ran] { ++ran; }});
    h.keys("%r");
    EXPECT_EQ(ran, 1);
    h.keys("r"); // typing the letter is not the key
    EXPECT_EQ(ran, 1);
    ASSERT_EQ(h.g->side_buttons().size(), 1u);
    EXPECT_EQ(h.g->side_buttons()[0].caption, "Remove Line");
    const auto bar = h.g->key_bar();
    // The added key shows as a side button and not in the bar, whose two entries are an empty
    // place and Ctrl+A.
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].vk, 0);
    EXPECT_EQ(bar[1].vk, 'A');
    EXPECT_TRUE(bar[1].ctrl);
}

}
