// The grid of many masters: titles and columns by kind, the rows of an
// alteration grid, the change rules, footer and Esc, saving all rows as one
// change (a failing row saves nothing), openings kept unless their own cells
// changed, the way in from the Masters menu and a headless paint.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/confirm_box.h"
#include "app/painter.h"
#include "platform/canvas.h"
#include "ui/classic/framework/confirm_box.h"
#include "core/bills.h"
#include "core/save_masters.h"
#include "core/gst.h"
#include "core/stock.h"
#include "ui/classic/framework/form_editor.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/masters/multi_master.h"
#include "ui/classic/menus/master_lists.h"

namespace {

using test::MenusHost;
using test::vk;

// A host with a company already open and one grid at a time over its Gateway. Tests fill the grid
// through real keys with `type`, save with `accept_all`, and then read the result from the books,
// the database or the status line.
struct GridHost : MenusHost {
    // The app owns the grid; this only points at the one opened last. Once a save or Esc has
    // closed it the pointer is stale, so tests ask `top_as` whether it is still open before they
    // read it.
    MultiMaster* g = nullptr;

    GridHost() { open_new_company(); }
    Books& b() { return app.books; }

    MultiMaster* open(const std::string& kind, bool alter)
    {
        app.push(make_multi_master(app, kind, alter));
        g = top_as<MultiMaster>();
        if (g) {
            // Nothing has been painted yet, so the grid is given its area by hand before the first
            // cell is focused.
            g->body = Rect{0, 0, 1366, 690};
            g->first_field();
        }
        return g;
    }
    void accept_all() { key(vk('A', true)); }
    // The row of the grid whose name is `name`.
    GridRow& row(const std::string& name)
    {
        for (GridRow& r : g->rows)
            if (r["name"] == name) return r;
        // A missing name is recorded as a failure, but the caller still needs a row to refer to.
        // The static one keeps that reference valid and lets the test run on.
        ADD_FAILURE() << "no row " << name;
        static GridRow none;
        return none;
    }
    // Gives -1 without failing the test, so it also serves to check that a master is not listed.
    // Look the row up before renaming it, as the search goes by the text now in the cell.
    int row_index(const std::string& name)
    {
        for (size_t i = 0; i < g->rows.size(); ++i)
            if (g->rows[i]["name"] == name) return int(i);
        return -1;
    }
    // Types into cell "r:key" as the user would and moves on.
    void type(int r, const std::string& key, const std::string& text)
    {
        g->focus(std::to_string(r) + ":" + key);
        // A failed assertion leaves only this function, not the test; it keeps the keys from going
        // into some other cell.
        ASSERT_EQ(g->focused_id, std::to_string(r) + ":" + key);
        keys(text + "{ENTER}");
    }
    int64_t count(const std::string& sql) { return b().db.scalar_int(sql); }
    int64_t ledger_id(const std::string& name) { return b().ledger_by_name(name)->id; }

    // Saves a ledger without the grid, as a starting point for alteration tests. Amounts are in
    // hundredths and credit is negative, so -50000 is 500.00 Cr. The group must exist, since its
    // pointer is used unchecked.
    int64_t ledger(const std::string& name, const std::string& under, int64_t opening,
                   const std::vector<BillAlloc>* bills = nullptr, bool billwise = false)
    {
        Ledger l;
        l.name = name;
        l.grp = b().group_by_name(under)->id;
        l.opening = opening;
        l.billwise = billwise;
        return b().save_ledger(l, bills);
    }
};

// An opening bill in hundredths, with the same sign rule as the ledger's opening.
BillAlloc bill(const std::string& name, int64_t amount)
{
    BillAlloc a;
    a.kind = "New Ref";
    a.name = name;
    a.amount = amount;
    return a;
}

// Joins the columns as key:kind, so that their order, keys and kinds are all checked in one
// comparison.
std::string keys_of(const std::vector<GridCol>& cols)
{
    std::string s;
    for (const GridCol& c : cols) s += (s.empty() ? "" : ",") + c.key + ":" + std::to_string(c.kind);
    return s;
}

TEST(MultiMaster, TitlesColumnsAndKeyBar)
{
    GridHost h;
    struct Case {
        const char* kind;
        bool alter;
        const char* title;
        const char* cols;
    };
    // The last kind is unknown on purpose: it falls back to the stock item grid instead of
    // failing.
    const Case cases[] = {
        {"group", false, "Multiple Group Creation", "name:0,under:5,alias:0"},
        {"ledger", true, "Multiple Ledger Alteration", "name:0,under:5,open:2,side:5"},
        {"sgroup", false, "Multiple Stock Group Creation", "name:0,under:5"},
        {"item", true, "Multiple Stock Item Alteration", "name:0,under:5,unit:5,hsn:0,gst:1,oq:1,orate:2"},
        {"anything", false, "Multiple Stock Item Creation", "name:0,under:5,unit:5,hsn:0,gst:1,oq:1,orate:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto m = make_multi_master(h.app, c.kind, c.alter);
        EXPECT_EQ(m->title(), c.title);
        EXPECT_EQ(keys_of(m->cols), c.cols);
        EXPECT_FALSE(m->is_popup());
        EXPECT_EQ(m->alter, c.alter);
        if (!c.alter) {
            EXPECT_TRUE(m->rows.empty());
        }
    }
    auto m = make_multi_master(h.app, "ledger", false);
    const std::vector<KeyButton> bar = m->key_bar();
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(bar[0].key_label + "/" + bar[0].caption + "/" + std::to_string(bar[0].vk), "Enter/Next/0");
    EXPECT_EQ(bar[1].key_label + "/" + bar[1].caption, "Ctrl+A/Accept all");
    EXPECT_TRUE(bar[1].ctrl);
    EXPECT_EQ(bar[1].vk, 'A');
    EXPECT_EQ(bar[2].key_label + "/" + bar[2].caption, "Esc/Quit");
    EXPECT_EQ(bar[2].vk, VK_ESCAPE);
    // The group list of a ledger row offers to create a group; Dr/Cr is a fixed list.
    EXPECT_EQ(m->cols[1].create_kind, "group");
    EXPECT_EQ(m->cols[1].list_title, "List of Groups");
    // Takes a row index, because a column's choices may depend on the row; here they are Dr and
    // Cr.
    EXPECT_EQ(m->cols[3].list(0).size(), 2u);
}

TEST(MultiMaster, AlterationRowsShowTheStoredMasters)
{
    GridHost h;
    Books& b = h.b();
    h.ledger("Ravi Traders", "Sundry Creditors", -50000);
    h.ledger("Petty Cash", "Cash-in-Hand", 0);
    Unit nos = *b.unit_by_symbol("Nos");
    Godown back;
    back.name = "Back Room";
    save_godown(b, back);
    Item bolt;
    bolt.name = "Bolt";
    bolt.unit = nos.id;
    bolt.hsn = "7318";
    bolt.gst_rate = 18;
    // Two godowns with different rates. The grid has one cell for each figure, so it shows the sum
    // and the average weighted by quantity: (10 x 5 + 30 x 7) / 40 = 260 / 40 = 6.50, not the
    // plain average of 6.
    std::vector<ItemOpening> two(2);
    two[0].godown = b.godown_by_name("Main Location")->id;
    two[0].qty = 10;
    two[0].rate = 5;
    two[1].godown = back.id;
    two[1].qty = 30;
    two[1].rate = 7;
    save_item(b, bolt, &two);

    h.open("ledger", true);
    EXPECT_EQ(h.row("Ravi Traders")["open"], "500.00");
    EXPECT_EQ(h.row("Ravi Traders")["side"], "Cr");
    EXPECT_EQ(h.row("Ravi Traders")["under"], "Sundry Creditors");
    // A zero opening is shown as an empty cell, with Dr as its side.
    EXPECT_EQ(h.row("Petty Cash")["open"], "");
    EXPECT_EQ(h.row("Petty Cash")["side"], "Dr");
    // The row keeps the id of its master as text, which still identifies it after the name has
    // been changed.
    EXPECT_EQ(h.row("Petty Cash")["_id"], std::to_string(h.ledger_id("Petty Cash")));
    // Only ledgers that have a group are listed (the grid adds its blank row).
    int64_t with_group = 0;
    for (const Ledger& l : b.ledgers) with_group += l.grp != 0;
    // Makes sure the company has a ledger without a group; otherwise the count below would prove
    // nothing about leaving them out.
    EXPECT_LT(with_group, int64_t(b.ledgers.size()));
    EXPECT_EQ(int64_t(h.g->rows.size()), with_group + 1);
    EXPECT_TRUE(h.g->rows.back().empty());
    h.app.pop();

    h.open("item", true);
    GridRow& r = h.row("Bolt");
    EXPECT_EQ(r["oq"], "40");
    EXPECT_EQ(r["orate"], "6.50");
    EXPECT_EQ(r["unit"], "Nos");
    // An item without a stock group shows "Primary".
    EXPECT_EQ(r["under"], "Primary");
    EXPECT_EQ(r["gst"], "18");
    EXPECT_EQ(r["hsn"], "7318");
    h.app.pop();

    // Reserved groups are not offered for alteration.
    h.open("group", true);
    EXPECT_EQ(h.row_index("Sundry Debtors"), -1);
}

TEST(MultiMaster, ChangeRules)
{
    struct Case {
        const char* name;
        const char* side_first; // typed before Under; empty: none
        const char* under;
        const char* side;
    };
    // Choosing Under sets the side that is usual for the group: Cr for creditors and sales, Dr for
    // cash and debtors. In the last case a side typed earlier stands, although the group would
    // have made it Cr.
    const Case cases[] = {
        {"creditor", "", "Sundry Creditors", "Cr"},
        {"cash", "", "Cash-in-Hand", "Dr"},
        {"debtor", "", "Sundry Debtors", "Dr"},
        {"sales", "", "Sales Accounts", "Cr"},
        {"typed first", "Dr", "Sundry Creditors", "Dr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridHost h;
        h.open("ledger", false);
        h.type(0, "name", "Row One");
        // Typed before Under on purpose, since the case is about Under not replacing it.
        if (*c.side_first) h.type(0, "side", c.side_first);
        h.type(0, "under", c.under);
        EXPECT_EQ(h.g->rows[0]["under"], c.under);
        EXPECT_EQ(h.g->rows[0]["side"], c.side);
    }

    // A name typed in row 2 takes Under from row 1 (and Units in the item grid).
    GridHost h;
    h.open("item", false);
    h.type(0, "name", "Bolt");
    h.type(0, "under", "Primary");
    h.type(0, "unit", "Pcs");
    // Only the name is typed here; the two cells checked below are filled from the row above.
    h.type(1, "name", "Nut");
    EXPECT_EQ(h.g->rows[1]["under"], "Primary");
    EXPECT_EQ(h.g->rows[1]["unit"], "Pcs");
    // A filled Units is not overwritten.
    h.g->rows[2]["unit"] = "Nos";
    h.g->relayout();
    h.type(2, "name", "Washer");
    EXPECT_EQ(h.g->rows[2]["unit"], "Nos");
}

TEST(MultiMaster, FooterAndEscape)
{
    GridHost h;
    h.ledger("Asha", "Sundry Debtors", 0);
    h.ledger("Bina", "Sundry Debtors", 0);
    h.open("ledger", true);
    EXPECT_EQ(h.g->footer(), "0 line(s) changed  -  Ctrl+A saves them all");
    // Enter through cells without changing anything marks nothing.
    h.type(h.row_index("Asha"), "name", "");
    EXPECT_EQ(h.g->footer(), "0 line(s) changed  -  Ctrl+A saves them all");
    // With no line changed Esc closes the grid at once, without a question.
    h.keys("{ESC}");
    EXPECT_EQ(h.top_as<MultiMaster>(), nullptr);

    h.open("ledger", true);
    h.type(h.row_index("Asha"), "open", "100");
    EXPECT_EQ(h.g->footer(), "1 line(s) changed  -  Ctrl+A saves them all");
    // A second cell type in another row: the footer counts changed rows, whichever of their cells
    // was touched.
    h.type(h.row_index("Bina"), "name", "Bina Stores");
    EXPECT_EQ(h.g->footer(), "2 line(s) changed  -  Ctrl+A saves them all");
    h.keys("{ESC}");
    EXPECT_EQ(h.top_title(), "Quit without saving?");
    // The question says, and does, that Esc answers no: the rows stay.
    auto* box = h.top_as<classic::ConfirmBox>();
    ASSERT_NE(box, nullptr);
    plat::Canvas canvas(1366, 690);
    std::vector<std::string> texts;
    // Collects each text drawn, so the hint can be checked without reading pixels. The watcher
    // refers to the local `texts` and is therefore removed after the paint.
    canvas.watch_text([&texts](const plat::TextDrawn& t) { texts.emplace_back(t.text); });
    Painter painter(canvas, 1.0);
    box->paint(painter, Rect{0, 0, 1366, 690});
    canvas.watch_text(nullptr);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Enter = Yes   Esc = No"), texts.end());
    h.keys("{ESC}");
    EXPECT_NE(h.top_as<MultiMaster>(), nullptr);
    EXPECT_EQ(h.g->footer(), "2 line(s) changed  -  Ctrl+A saves them all");
    h.keys("{ESC}");
    EXPECT_EQ(h.top_title(), "Quit without saving?");
    h.keys("n");
    EXPECT_NE(h.top_as<MultiMaster>(), nullptr);
    h.keys("{ESC}^a");  // Ctrl+A keeps the rows
    EXPECT_NE(h.top_as<MultiMaster>(), nullptr);
    EXPECT_EQ(h.g->footer(), "2 line(s) changed  -  Ctrl+A saves them all");
    // Only "y" drops the changes. The new name typed above must not have reached the books.
    h.keys("{ESC}y");
    EXPECT_EQ(h.top_as<MultiMaster>(), nullptr);
    EXPECT_EQ(h.b().ledger_by_name("Bina Stores"), nullptr);

    h.open("group", false);
    EXPECT_EQ(h.g->footer(), "0 master(s) to create  -  Ctrl+A saves them all");
    // In a creation grid one typed name is enough to count as work, so Esc asks here too.
    h.type(0, "name", "Branches");
    EXPECT_EQ(h.g->footer(), "1 master(s) to create  -  Ctrl+A saves them all");
    h.keys("{ESC}");
    EXPECT_EQ(h.top_title(), "Quit without saving?");
}

TEST(MultiMaster, CreatedLedgersGetOpeningBills)
{
    for (const bool billwise : {true, false}) {
        SCOPED_TRACE(billwise ? "bill-wise on" : "bill-wise off");
        GridHost h;
        // Set before the grid is opened, as it decides both the ledgers' bill-wise flag and
        // whether opening bills are written.
        h.b().meta_set("f_billwise", billwise ? "1" : "0");
        h.open("ledger", false);
        h.type(0, "name", "Asha");
        h.type(0, "under", "Sundry Debtors");
        h.type(0, "open", "1000");
        // Bina takes Under from Asha's row and has no opening, so no bill may be written for her
        // in either setting.
        h.type(1, "name", "Bina");
        h.type(2, "name", "Chitra");
        h.type(2, "under", "Sundry Debtors");
        h.type(2, "open", "250");
        // Sundry Debtors gives Dr by itself, so the credit side has to be typed after Under.
        h.type(2, "side", "Cr");
        EXPECT_EQ(h.g->footer(), "3 master(s) to create  -  Ctrl+A saves them all");
        h.accept_all();
        EXPECT_EQ(h.top_as<MultiMaster>(), nullptr);
        EXPECT_EQ(h.app.status_line.text, "3 master(s) created");
        EXPECT_EQ(h.b().ledger_by_name("Bina")->grp, h.b().group_by_name("Sundry Debtors")->id);
        EXPECT_EQ(h.b().ledger_by_name("Chitra")->opening, -25000);
        EXPECT_EQ(h.b().ledger_by_name("Asha")->billwise, billwise);
        // An opening bill belongs to no voucher, hence the NULL. Its amount carries the sign of
        // the opening: 1000 Dr is 100000 and 250 Cr is -25000.
        const std::string sql = "SELECT COUNT(*) FROM bills WHERE voucher IS NULL AND kind='New Ref' "
                                "AND name='Opening' AND ledger=";
        EXPECT_EQ(h.count(sql + std::to_string(h.ledger_id("Asha")) + " AND amount=100000"), billwise ? 1 : 0);
        EXPECT_EQ(h.count(sql + std::to_string(h.ledger_id("Chitra")) + " AND amount=-25000"), billwise ? 1 : 0);
        EXPECT_EQ(h.count("SELECT COUNT(*) FROM bills WHERE ledger=" + std::to_string(h.ledger_id("Bina"))), 0);
    }
    // Inventory values are affected under the sales and purchase groups only.
    GridHost h;
    h.open("ledger", false);
    h.type(0, "name", "Local Sales");
    h.type(0, "under", "Sales Accounts");
    h.type(1, "name", "Rent");
    h.type(1, "under", "Indirect Expenses");
    h.accept_all();
    EXPECT_TRUE(h.b().ledger_by_name("Local Sales")->inventory);
    EXPECT_FALSE(h.b().ledger_by_name("Rent")->inventory);
}

TEST(MultiMaster, AFailingRowSavesNothing)
{
    GridHost h;
    // The state before the save, in the tables and in memory. Comparing with counts keeps the test
    // independent of the ledgers a new company starts with.
    const int64_t ledgers = h.count("SELECT COUNT(*) FROM ledgers");
    const int64_t history = h.count("SELECT COUNT(*) FROM history");
    const size_t in_memory = h.b().ledgers.size();
    h.open("ledger", false);
    h.type(0, "name", "Asha");
    h.type(0, "under", "Sundry Debtors");
    h.type(0, "open", "1000");
    h.type(1, "name", "Bina");
    // The bad row comes last, after one that would also write an opening bill. A save that kept
    // what it had done before the failure would show up in the counts below.
    h.type(2, "name", "Cash"); // a name already in use
    h.accept_all();
    ASSERT_NE(h.top_as<MultiMaster>(), nullptr);
    // The grid puts the name of the failing row in front of the message, as the user may have
    // typed many rows.
    EXPECT_EQ(h.g->error_text, "'Cash': Name 'Cash' already exists");
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM ledgers"), ledgers);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM bills"), 0);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM history"), history);
    // Undoing the database is not enough: the ledgers held in memory must not keep Asha or Bina
    // either.
    EXPECT_EQ(h.b().ledgers.size(), in_memory);
    EXPECT_EQ(h.b().ledger_by_name("Asha"), nullptr);

    // Mended, the second Ctrl+A saves every row.
    h.type(2, "name", "Chitra");
    h.accept_all();
    EXPECT_EQ(h.top_as<MultiMaster>(), nullptr);
    EXPECT_EQ(h.app.status_line.text, "3 master(s) created");
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM ledgers"), ledgers + 3);

    // A refused role writes nothing either.
    h.open("ledger", false);
    h.type(0, "name", "Dev");
    h.type(0, "under", "Sundry Debtors");
    // The check reports a refusal by throwing. The grid has to catch it and show its text like any
    // other row error, without leaving a ledger behind.
    h.b().perm_check = [](const std::string& p) { throw std::runtime_error("not allowed: " + p); };
    h.accept_all();
    EXPECT_EQ(h.g->error_text, "not allowed: manage_masters");
    EXPECT_EQ(h.b().ledger_by_name("Dev"), nullptr);
}

TEST(MultiMaster, RowRulesByKind)
{
    struct Case {
        const char* name;
        const char* kind;
        std::vector<std::pair<const char*, const char*>> cells; // row 0, column by column
        const char* error;  // empty: saved
    };
    // "Primary" is refused for a new group but accepted for a stock group, which may stand at the
    // top. The ledger has no row above it to take Under from, so the missing group is reported.
    const std::vector<Case> cases = {
        {"new group at the top", "group", {{"name", "Branches"}, {"under", "Primary"}},
         "'Branches': new groups go under an existing group here"},
        {"ledger without Under", "ledger", {{"name", "Rent"}}, "'Rent': select Under"},
        {"item without a unit", "item", {{"name", "Bolt"}, {"under", "Primary"}},
         "'Bolt': 'Bolt' has no unit - select one"},
        {"group under a group", "group", {{"name", "Branches"}, {"under", "Current Liabilities"}}, ""},
        {"stock group at the top", "sgroup", {{"name", "Hardware"}, {"under", "Primary"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridHost h;
        h.open(c.kind, false);
        // Typed in the order listed, the name first.
        for (const auto& [key, text] : c.cells) h.type(0, key, text);
        h.accept_all();
        if (*c.error) {
            // Stops the test if the grid has closed, because `g` would no longer point to a live
            // screen in the next check.
            ASSERT_NE(h.top_as<MultiMaster>(), nullptr);
            EXPECT_EQ(h.g->error_text, c.error);
        } else {
            // The message is only built when the check fails, which is when the grid is still open
            // and `g` can be read.
            EXPECT_EQ(h.top_as<MultiMaster>(), nullptr) << h.g->error_text;
            EXPECT_EQ(h.app.status_line.text, "1 master(s) created");
        }
    }
}

TEST(MultiMaster, GroupsTakeTheirParentsNature)
{
    GridHost h;
    Books& b = h.b();
    Group g;
    g.name = "Branches";
    g.parent = b.group_by_name("Current Assets")->id;
    save_group(b, g);
    h.open("group", true);
    // Moved under a liability group it becomes a liability; then to the top it keeps that.
    h.type(h.row_index("Branches"), "under", "Current Liabilities");
    h.accept_all();
    EXPECT_EQ(b.group_by_name("Branches")->nature, 'L');
    h.open("group", true);
    // Altering allows what creating refuses: an existing group may move to the top. With no parent
    // to take a nature from it keeps 'L', and its parent is stored as 0.
    h.type(h.row_index("Branches"), "under", "Primary");
    h.accept_all();
    EXPECT_EQ(h.app.status_line.text, "1 master(s) altered");
    EXPECT_EQ(b.group_by_name("Branches")->parent, 0);
    EXPECT_EQ(b.group_by_name("Branches")->nature, 'L');
}

TEST(MultiMaster, ItemOpeningsChangeOnlyWithTheirOwnCells)
{
    GridHost h;
    Books& b = h.b();
    Godown back;
    back.name = "Back Room";
    save_godown(b, back);
    const int64_t main = b.godown_by_name("Main Location")->id;
    const int64_t nos = b.unit_by_symbol("Nos")->id;
    // Saves an item in Nos with the given opening rows and returns its id.
    auto item = [&](const std::string& name, std::vector<ItemOpening> rows) {
        Item it;
        it.name = name;
        it.unit = nos;
        return save_item(b, it, &rows);
    };
    // The last three values are quantity, rate and amount, the amount in hundredths: 10 x 5 is
    // 50.00, stored as 5000.
    ItemOpening a{0, 0, main, "", 10, 5, 5000};
    ItemOpening c{0, 0, back.id, "", 30, 7, 21000};
    // Nut lies in Main Location, although a new opening would go to Back Room, the first by name.
    // That way the check below can tell keeping the godown from choosing it afresh.
    ItemOpening in_main{0, 0, main, "", 30, 7, 21000};
    ItemOpening batch{0, 0, main, "B-1", 4, 2, 800};
    // One item for each kind of opening: two rows, a single plain row, a single row with a batch,
    // and none.
    const int64_t two = item("Bolt", {a, c});
    const int64_t one = item("Nut", {in_main});
    const int64_t lot = item("Rivet", {batch});
    const int64_t none = item("Screw", {});

    h.open("item", true);
    h.type(h.row_index("Bolt"), "hsn", "7318");  // not an opening cell
    h.type(h.row_index("Nut"), "oq", "12");      // the one row keeps its godown
    h.type(h.row_index("Screw"), "oq", "10");
    h.type(h.row_index("Screw"), "orate", "12.50");
    EXPECT_EQ(h.g->footer(), "3 line(s) changed  -  Ctrl+A saves them all");
    h.accept_all();
    // A new HSN/SAC goes into the item's history: from when is asked first.
    auto* from = h.top_as<FormEditor>();
    ASSERT_NE(from, nullptr);
    // Accepts the question with the date it offers. The rows are saved only now, after which the
    // grid closes.
    from->on_accept(*from);
    EXPECT_EQ(h.top_as<MultiMaster>(), nullptr) << h.g->error_text;
    EXPECT_EQ(b.item_by_id(two)->hsn, "7318");
    // Bolt was saved for its HSN alone, so both of its opening rows must survive.
    EXPECT_EQ(item_openings(b, two).size(), 2u);
    std::vector<ItemOpening> nut = item_openings(b, one);
    ASSERT_EQ(nut.size(), 1u);
    EXPECT_EQ(nut[0].godown, main);
    EXPECT_EQ(nut[0].qty, 12);
    // Only the quantity was typed; the rate stays 7 and the amount is worked out again, 12 x 7 =
    // 84.00.
    EXPECT_EQ(nut[0].amount, 8400);
    std::vector<ItemOpening> screw = item_openings(b, none);
    ASSERT_EQ(screw.size(), 1u);
    EXPECT_EQ(screw[0].godown, back.id);  // the first godown by name
    EXPECT_EQ(screw[0].rate, 12.5);
    // Both cells were typed for an item that had no opening: 10 x 12.50 = 125.00.
    EXPECT_EQ(screw[0].amount, 12500);

    // Changing the quantity of an item kept in two rows, or in a batch, is refused.
    for (const char* name : {"Bolt", "Rivet"}) {
        SCOPED_TRACE(name);
        h.open("item", true);
        h.type(h.row_index(name), "oq", "50");
        h.accept_all();
        ASSERT_NE(h.top_as<MultiMaster>(), nullptr);
        EXPECT_EQ(h.g->error_text, std::string("'") + name +
                                       "': its opening stock is kept in several rows or by batch - change it in "
                                       "the Stock Item form");
        // Drops the grid with its unsaved row directly, without the question Esc would ask.
        h.app.pop();
    }
    EXPECT_EQ(item_openings(b, two).size(), 2u);
    EXPECT_EQ(item_openings(b, lot)[0].batch, "B-1");

    // Clearing the quantity of a one-row item removes its opening.
    h.open("item", true);
    const int nut_row = h.row_index("Nut");
    // Typing an empty text with Enter leaves a cell as it is, so the cell is cleared by hand and
    // the grid told of the change, which marks the row for saving.
    h.g->rows[size_t(nut_row)]["oq"] = "";
    h.g->on_change(*h.g, nut_row, "oq");
    h.accept_all();
    EXPECT_TRUE(item_openings(b, one).empty());
}

TEST(MultiMaster, GstChangesGoIntoTheHistoryFromOneDate)
{
    GridHost h;
    Books& b = h.b();
    auto item = [&](const std::string& name) {
        Item it;
        it.name = name;
        it.unit = b.unit_by_symbol("Nos")->id;
        it.hsn = "7318";
        it.gst_rate = 18;
        return save_item(b, it);
    };
    const int64_t bolt = item("Bolt"), nut = item("Nut"), pin = item("Pin");
    h.open("item", true);
    // Three kinds of change in one save: a rate, an HSN, and a name that has nothing to do with
    // GST.
    h.type(h.row_index("Bolt"), "gst", "28");
    h.type(h.row_index("Nut"), "hsn", "731815");
    h.type(h.row_index("Pin"), "name", "Pins");  // no GST detail changed
    h.accept_all();
    // One question for the whole save, named by the rate that changed.
    auto* q = h.top_as<FormEditor>();
    ASSERT_NE(q, nullptr);
    // Builds the cells of the form, which are read in the next line.
    q->relayout();
    EXPECT_EQ(q->cells.at(0).label, "New GST rate applies from");
    // Answers in the form's own field, in day-month-year order; it is stored as 20260401.
    q->values["d"] = "1-4-26";
    q->on_accept(*q);
    EXPECT_EQ(h.top_as<MultiMaster>(), nullptr) << h.g->error_text;
    EXPECT_EQ(h.app.status_line.text, "3 master(s) altered");

    const Item& bolt_now = *b.item_by_id(bolt);
    // Entries are separated by ';' and each holds the date it applies from, the rate and the HSN.
    // The old values are kept from date 0, so earlier invoices still find 18, and the new ones
    // start on the date given.
    EXPECT_EQ(bolt_now.gst_hist, "0|18|7318;20260401|28|7318");
    EXPECT_EQ(bolt_now.gst_rate, 28);
    EXPECT_EQ(item_gst_rate(bolt_now, 20260401), 28);  // what an invoice of the year takes
    const Item& nut_now = *b.item_by_id(nut);
    // Only the HSN differs between the entries; the unchanged rate is repeated, so each entry is
    // complete by itself.
    EXPECT_EQ(nut_now.gst_hist, "0|18|7318;20260401|18|731815");
    EXPECT_EQ(item_hsn(nut_now, 20260415), "731815");
    // A change of name alone must not start a history.
    EXPECT_EQ(b.item_by_id(pin)->gst_hist, "");

    // Leaving the question saves nothing and asks again on the next Ctrl+A.
    h.open("item", true);
    h.type(h.row_index("Bolt"), "gst", "12");
    h.accept_all();
    ASSERT_NE(h.top_as<FormEditor>(), nullptr);
    h.app.pop();
    // It must be the same grid, not a new one, so the typed rate is still there for the next
    // attempt.
    EXPECT_EQ(h.top_as<MultiMaster>(), h.g);
    EXPECT_EQ(b.item_by_id(bolt)->gst_rate, 28);
    h.accept_all();
    EXPECT_NE(h.top_as<FormEditor>(), nullptr);
}

TEST(MultiMaster, LedgerBillsChangeOnlyWithTheOpening)
{
    GridHost h;
    Books& b = h.b();
    const std::vector<BillAlloc> two = {bill("INV-1", 60000), bill("INV-2", 40000)};
    // The bills add up to the opening, 60000 + 40000 = 100000.
    const int64_t ram = h.ledger("Ram Stores", "Sundry Debtors", 100000, &two, true);
    const std::vector<BillAlloc> one = {bill("INV-7", 30000)};
    const int64_t sita = h.ledger("Sita Stores", "Sundry Debtors", 30000, &one, true);
    // The opening bills as name=amount in one string, so a lost, renamed or altered bill shows in
    // one comparison.
    auto bills_of = [&](int64_t id) {
        std::string s;
        for (const BillAlloc& a : opening_bills(b, id)) s += (s.empty() ? "" : ",") + a.name + "=" + std::to_string(a.amount);
        return s;
    };

    h.open("ledger", true);
    // A new name is no reason to touch the bills: both must come through unchanged.
    h.type(h.row_index("Ram Stores"), "name", "Ram General Stores");
    // With a single bill there is no doubt where the change goes: INV-7 keeps its name and takes
    // the whole new opening, 450.00.
    h.type(h.row_index("Sita Stores"), "open", "450");
    h.accept_all();
    EXPECT_EQ(h.top_as<MultiMaster>(), nullptr) << h.g->error_text;
    EXPECT_EQ(h.app.status_line.text, "2 master(s) altered");
    EXPECT_EQ(b.ledger_by_id(ram)->name, "Ram General Stores");
    EXPECT_EQ(bills_of(ram), "INV-1=60000,INV-2=40000");
    EXPECT_EQ(bills_of(sita), "INV-7=45000");

    h.open("ledger", true);
    // The opening is now divided between two bills, and the grid cannot know which of them should
    // grow. It refuses, and neither the opening nor the bills may have changed.
    h.type(h.row_index("Ram General Stores"), "open", "2000");
    h.accept_all();
    ASSERT_NE(h.top_as<MultiMaster>(), nullptr);
    EXPECT_EQ(h.g->error_text,
              "'Ram General Stores': its opening balance is split into 2 bills - change it in the Ledger form");
    EXPECT_EQ(b.ledger_by_id(ram)->opening, 100000);
    EXPECT_EQ(bills_of(ram), "INV-1=60000,INV-2=40000");
}

TEST(MultiMaster, ReachedFromTheMastersMenu)
{
    struct Case {
        bool alter;
        const char* keys;
        const char* title;
    };
    // The letters are typed one after another through the menus. Hotkeys are dealt from the top
    // row down, so a renamed, added or moved row can change them and break a case here.
    const Case cases[] = {
        {false, "agr", "Multiple Group Creation"},
        {true, "all", "Multiple Ledger Alteration"},
        {false, "isr", "Multiple Stock Group Creation"},
        {true, "itl", "Multiple Stock Item Alteration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        GridHost h;
        masters_menu(h.app, c.alter);
        h.keys(c.keys);
        EXPECT_EQ(h.top_title(), c.title);
    }
}

TEST(MultiMaster, PaintsHeadless)
{
    GridHost h;
    h.ledger("Asha", "Sundry Debtors", 0);
    h.open("ledger", true);
    h.type(0, "open", "100");
    // Set by hand so that the error line is painted as well, next to a changed row.
    h.g->error_text = "'Asha': select Under";
    h.g->focus("0:under");
    h.keys("s");  // the pick list open over the grid
    // First the grid alone, then the whole window with the list on top of it. Nothing is compared:
    // the test passes if both paints finish.
    h.paint(*h.g);
    h.paint_window();
    SUCCEED();
}

}
