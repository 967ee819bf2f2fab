// The voucher screen's layout: geometry, header cells, the ledger bodies,
// the item table and its cells, invoice ledger rows with the HSN summary and
// the GST cells, F12 options, the rate suggestion and the notes the painter
// draws.
#include <gtest/gtest.h>

#include "app/painter.h"
#include "core/db.h"
#include "core/voucher_io.h"
#include "platform/canvas.h"
#include "tests/kit/tempdir.h"
#include "tests/ui/classic/voucher_host.h"
#include "ui/classic/menus/gateway.h"

namespace {

using test::item_row;
using test::row;
using test::VoucherHost;

// The pointer goes into the screen's own cell vector, so fetch it again after a relayout instead
// of keeping it. A cell that is not laid out gives null, which the tests use to check absence.
const Cell* cell(const VoucherScreen& v, const std::string& id)
{
    const int i = v.find_cell(id);
    return i < 0 ? nullptr : &v.cells[size_t(i)];
}

// Stores the text through the cell's setter, as a commit does, and lays out again.
void put(VoucherScreen& v, const std::string& id, const std::string& text)
{
    const Cell* c = cell(v, id);
    // A fatal assertion returns only from the function it stands in: a missing cell ends this
    // helper, and the calling test carries on with its next line.
    ASSERT_NE(c, nullptr) << id;
    c->set(text);
    v.relayout();
}

// A missing cell gives a marker text with its id in place of a failure here, so the caller's
// comparison reports which cell was expected.
std::string cell_text(const VoucherScreen& v, const std::string& id)
{
    const Cell* c = cell(v, id);
    return c ? c->get() : "<no cell " + id + ">";
}

std::vector<std::string> column_keys(const VoucherScreen& v)
{
    std::vector<std::string> out;
    for (const ItemColumn& c : v.columns) out.push_back(c.key);
    return out;
}

TEST(VoucherLayout, GeometryOfASmallScreenAndTheHeader)
{
    VoucherHost h;
    VoucherScreen* v = h.open("Journal");
    ASSERT_NE(v, nullptr);
    v->relayout();  // never painted: the body is empty, laid out as 1150 x 640
    EXPECT_EQ(v->view_height, 640);
    // The footer takes the lowest 62 units, so it starts at 578, and the narration checked below
    // sits 34 under that, at 612.
    EXPECT_EQ(v->footer_top, 640 - 62);
    ASSERT_NE(cell(*v, "date"), nullptr);
    EXPECT_EQ(cell(*v, "date")->value_x, 1150 - 130);
    ASSERT_NE(cell(*v, "no"), nullptr);
    // The number follows the type name at 8 units a letter: "Journal" has 7, so 80 + 56 = 136. A
    // longer type name moves the cell to the right.
    EXPECT_EQ(cell(*v, "no")->value_x, 80 + 8 * 7);  // after "Journal"
    EXPECT_EQ(cell(*v, "no")->kind, CELL_DISPLAY);  // automatic numbering
    ASSERT_NE(cell(*v, "narr"), nullptr);
    EXPECT_EQ(cell(*v, "narr")->y, 640 - 62 + 34);
    EXPECT_TRUE(cell(*v, "narr")->fixed);
    EXPECT_EQ(v->body_top, 52);

    // Painting at 1366 x 690 lays the cells out for that screen.
    h.paint(*v, 1366, 690);
    EXPECT_EQ(v->view_height, 690);
    // A painted screen gives up 12 units of its width before the date's 130 are taken off: 1366 -
    // 142 = 1224. The unpainted layout above takes off the 130 alone.
    EXPECT_EQ(cell(*v, "date")->value_x, 1366 - 12 - 130);

    // The numbering method decides the kind of the number cell at each layout, so the screen
    // already open turns from display to text entry.
    h.exec("UPDATE vtypes SET numbering='Automatic (Manual Override)' WHERE name='Journal'");
    v->relayout();
    EXPECT_EQ(cell(*v, "no")->kind, CELL_TEXT);
    EXPECT_TRUE(cell(*v, "no")->takes_focus());
}

// Bases with a reference row place the party at 58, the one without at 52, and the header ends at
// the party's y in both cases. Debit Note goes with Purchase for the label, Credit Note with
// Sales.
TEST(VoucherLayout, ReferenceRowAndPartyByBase)
{
    VoucherHost h;
    struct Case {
        const char* base;
        const char* ref_label;  // empty: no reference row
        int party_y;
    };
    const std::vector<Case> cases = {
        {"Purchase", "Supplier Inv No.", 58}, {"Debit Note", "Supplier Inv No.", 58},
        {"Sales", "Reference No.", 58},       {"Credit Note", "Reference No.", 58},
        {"Delivery Note", "Reference No.", 58}, {"Receipt Note", "Reference No.", 58},
        {"Sales Order", "", 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        VoucherScreen* v = h.open(c.base);
        ASSERT_NE(v, nullptr);
        v->relayout();
        const Cell* ref = cell(*v, "ref");
        // Tests the first character of the label, so the empty string selects the branch without a
        // reference row.
        if (*c.ref_label) {
            ASSERT_NE(ref, nullptr);
            EXPECT_EQ(ref->label, c.ref_label);
            EXPECT_NE(cell(*v, "refdate"), nullptr);
        } else {
            EXPECT_EQ(ref, nullptr);
        }
        ASSERT_NE(cell(*v, "party"), nullptr);
        EXPECT_EQ(cell(*v, "party")->y, c.party_y);
        EXPECT_EQ(v->header_end, c.party_y);
        h.app.pop();
    }
}

TEST(VoucherLayout, SkipDateOnlyOnNewVouchers)
{
    VoucherHost h;
    // The key carries the type's name, so the setting belongs to Journal alone.
    h.app.books.meta_set("cfg.voucher.Journal.skipdate", "Yes");
    VoucherScreen* v = h.open("Journal");
    v->relayout();
    EXPECT_FALSE(cell(*v, "date")->takes_focus());
    // Focus is cleared first, so that what is checked afterwards was chosen by first_field and not
    // left over from opening the screen.
    v->focused_id.clear();
    v->first_field();
    EXPECT_NE(v->focused_id, "date");
    // The setting stays on; marking the voucher as altered is enough to make the date reachable
    // again at the next layout.
    v->altering = true;
    v->relayout();
    EXPECT_TRUE(cell(*v, "date")->takes_focus());
}

TEST(VoucherLayout, DoubleEntryNewLineSides)
{
    VoucherHost h;
    // Receipt is switched to double entry before it is opened, since the new-line rule checked
    // here is that of the double-entry body.
    h.exec("UPDATE vtypes SET single_entry=0 WHERE name='Receipt'");
    struct Case {
        const char* id;
        const char* type;
        std::vector<LedgerLine> lines;
        std::string new_side;
    };
    // An empty voucher starts on a side given by its type, Cr for a receipt and Dr for a journal.
    // After that the balance decides: Dr 100 alone leaves 100 to credit, so the new line is Cr,
    // while Dr 100 against Cr 100 leaves nothing and the side is Dr again.
    const std::vector<Case> cases = {
        {"1 empty receipt", "Receipt", {}, "Cr"},
        {"2 empty journal", "Journal", {}, "Dr"},
        {"3 after Dr 100", "Journal", {row("Cash", "100.00", "Dr")}, "Cr"},
        {"4 after Dr and Cr 100", "Journal", {row("Cash", "100.00", "Dr"), row("Rent", "100.00", "Cr")}, "Dr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        VoucherScreen* v = h.open(c.type);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->mode, EntryMode::double_entry);
        v->lines = c.lines;
        v->relayout();
        // The layout itself appends the one empty line that the user types into next, so the count
        // is one more than the lines put in.
        ASSERT_EQ(v->lines.size(), c.lines.size() + 1);
        EXPECT_EQ(v->lines.back().side, c.new_side);
        v->relayout();  // a fixed point: nothing more is added
        EXPECT_EQ(v->lines.size(), c.lines.size() + 1);
        h.app.pop();
    }
}

TEST(VoucherLayout, BlankingTheMiddleLineRenamesTheCellsBehindIt)
{
    VoucherHost h;
    h.ledger("Rent", "Indirect Expenses");
    h.ledger("Repairs", "Indirect Expenses");
    VoucherScreen* v = h.open("Journal");
    // The two debits, 100 and 50, equal the credit of 150. The layout then adds an empty fourth
    // line, l3.
    v->lines = {row("Rent", "100.00", "Dr"), row("Repairs", "50.00", "Dr"), row("Cash", "150.00", "Cr")};
    v->relayout();
    EXPECT_EQ(cell_text(*v, "l2:led"), "Cash");
    // A Cr amount sits in the right-hand column, a Dr one in the left.
    EXPECT_EQ(cell(*v, "l2:amt")->value_x, 1150 - 190);
    EXPECT_EQ(cell(*v, "l0:amt")->value_x, 1150 - 380);
    // Cell ids are positions, not identities. With the Repairs line gone, Cash moves from l2 to l1
    // together with its amount, the empty line moves from l3 to l2, and no l3 is left. Code that
    // holds an id across such an edit would address another line.
    put(*v, "l1:led", "");
    EXPECT_EQ(cell_text(*v, "l1:led"), "Cash");
    EXPECT_EQ(cell_text(*v, "l1:amt"), "150.00");
    EXPECT_EQ(cell(*v, "l3:led"), nullptr);
    // The last (empty) line only empties.
    put(*v, "l2:led", "");
    EXPECT_EQ(v->lines.size(), 3u);
}

TEST(VoucherLayout, FilledLedgerTakesTheBalancingAmount)
{
    VoucherHost h;
    h.ledger("Rent", "Indirect Expenses");
    VoucherScreen* v = h.open("Journal");
    v->relayout();
    put(*v, "l0:led", "Rent");
    // Rent has no amount at this point, so the new second line takes the side an empty journal
    // starts with.
    EXPECT_EQ(v->lines[1].side, "Dr");  // nothing to balance yet
    // With Dr 1,000 entered the empty line turns to Cr by itself, and the count stays at two
    // because an empty last line is already there.
    put(*v, "l0:amt", "1000");
    EXPECT_EQ(v->lines.size(), 2u);
    EXPECT_EQ(v->lines[1].side, "Cr");  // the empty last line follows the balance
    put(*v, "l1:side", "Dr");
    EXPECT_EQ(v->lines[1].side, "Dr");  // until the user chooses its side
    put(*v, "l1:side", "Cr");
    // Naming the ledger on the Cr line fills in what is missing on that side: 1,000 debit less
    // nothing credited, shown with the thousands separator.
    put(*v, "l1:led", "Cash");
    EXPECT_EQ(cell_text(*v, "l1:amt"), "1,000.00");
}

TEST(VoucherLayout, SingleEntryContraAndPayroll)
{
    VoucherHost h;
    h.ledger("HDFC", "Bank Accounts");
    // Contra and Payment are set to single entry before opening, as the mode of the screen comes
    // from the voucher type.
    h.exec("UPDATE vtypes SET single_entry=1 WHERE name IN ('Contra','Payment')");
    VoucherScreen* v = h.open("Contra");
    ASSERT_EQ(v->mode, EntryMode::single_entry);
    // Two particulars are put in on purpose: a single-entry contra keeps the first and the layout
    // drops the second.
    v->lines = {row("HDFC", "10.00"), row("Cash", "5.00")};
    v->relayout();
    EXPECT_EQ(v->lines.size(), 1u);  // one particular
    EXPECT_EQ(cell(*v, "acct")->label, "To (Dr)");
    // The contra's line belongs to no group, because it is not a list that can grow. The payment's
    // line below is in the group "lines", and being empty it also marks the end of that list.
    EXPECT_TRUE(cell(*v, "l0:led")->group.empty());
    h.app.pop();

    v = h.open("Payment");
    v->relayout();
    EXPECT_EQ(cell(*v, "acct")->label, "Account");
    EXPECT_EQ(cell(*v, "acct")->y, 52);
    // The account block starts at 52 and takes 54, so the particulars begin at 106.
    EXPECT_EQ(v->body_top, 52 + 54);
    EXPECT_EQ(cell(*v, "l0:led")->group, "lines");
    EXPECT_TRUE(cell(*v, "l0:led")->end_of_list);
    h.app.pop();

    h.app.books.meta_set("f_payroll", "1");
    v = h.open("Payroll");
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->mode, EntryMode::payroll);
    v->relayout();
    EXPECT_NE(cell(*v, "p0:emp"), nullptr);
    EXPECT_EQ(cell(*v, "p0:head"), nullptr);  // a row without an employee shows only that cell
    EXPECT_EQ(cell(*v, "p0:amt"), nullptr);
}

TEST(VoucherLayout, ItemColumnsByModeAndBase)
{
    VoucherHost h;
    // The expected columns hold with batches and orders both switched on; they include a batch
    // column for three of the types and a due date for the order.
    h.app.books.meta_set("f_batches", "1");
    h.app.books.meta_set("f_orders", "1");
    struct Case {
        const char* type;
        std::vector<std::string> keys;
        std::string qty_head;
    };
    const std::vector<Case> cases = {
        {"Sales", {"sr", "item", "batch", "hsn", "gst", "qty", "irate", "rate", "disc", "amt"}, "Quantity"},
        {"Sales Order", {"sr", "item", "hsn", "gst", "qty", "rate", "due", "amt"}, "Quantity"},
        {"Physical Stock", {"sr", "item", "batch", "qty"}, "Counted Qty"},
        {"Stock Journal", {"sr", "item", "batch", "qty", "rate", "amt"}, "Quantity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        VoucherScreen* v = h.open(c.type);
        ASSERT_NE(v, nullptr);
        v->relayout();
        EXPECT_EQ(column_keys(*v), c.keys);
        ASSERT_NE(v->find_column("qty"), nullptr);
        EXPECT_EQ(v->find_column("qty")->head, c.qty_head);
        // The columns follow each other 8 apart from x 12; the item column takes the rest.
        int x = 12, total = 16;
        for (const ItemColumn& col : v->columns) {
            EXPECT_EQ(col.x, x) << col.key;
            x += col.width + 8;
            if (col.key != "item") total += col.width + 8;
        }
        // What the other columns leave goes to the item, but never less than 180. Above that
        // minimum the last column ends at 1138, which is 12 short of the right edge of 1150.
        EXPECT_EQ(v->find_column("item")->width, std::max(1150 - total - 8, 180));
        h.app.pop();
    }
}

// Quantity, rate, amount and the rate including tax are tied together: typing one recomputes
// another. The steps build on each other, so each one starts from the values the previous one
// left.
TEST(VoucherLayout, ItemAmountRateAndRateIncludingTax)
{
    VoucherHost h;
    h.item("Widget", 18);
    h.app.books.meta_set("f_godowns", "0");
    VoucherScreen* v = h.open("Sales");
    v->relayout();
    put(*v, "i0:item", "Widget");
    put(*v, "i0:qty", "10");
    put(*v, "i0:rate", "5");
    EXPECT_EQ(cell_text(*v, "i0:amt"), "50.00");
    // A typed amount works back to the rate: 45 / 10 = 4.50. The quantity stays as it is.
    put(*v, "i0:amt", "45");
    EXPECT_EQ(v->items[0].rate, "4.50");
    EXPECT_EQ(cell_text(*v, "i0:amt"), "45.00");
    v->relayout();
    EXPECT_EQ(cell_text(*v, "i0:amt"), "45.00");  // survives relayouts
    // From here the amount follows the quantity again, at the rate derived above: 12 x 4.50 =
    // 54.00.
    put(*v, "i0:qty", "12");
    EXPECT_EQ(cell_text(*v, "i0:amt"), "54.00");

    // At 18% the rate of 100 includes tax as 118. The way back divides: 118 / 1.18 = 100.00, and
    // 100 / 1.18 = 84.7457, kept as 84.75.
    put(*v, "i0:rate", "100");
    EXPECT_EQ(cell_text(*v, "i0:irate"), "118.00");
    put(*v, "i0:irate", "118");
    EXPECT_EQ(v->items[0].rate, "100.00");
    put(*v, "i0:irate", "100");
    EXPECT_EQ(v->items[0].rate, "84.75");

    // A second line, then blanking the first removes it and renames the second.
    put(*v, "i1:item", "Widget");
    put(*v, "i1:qty", "3");
    // Blanking the item name is how a line is deleted; the quantity of 3 now found at i0 shows
    // that the second line moved up whole.
    put(*v, "i0:item", "");
    EXPECT_EQ(cell_text(*v, "i0:qty"), "3");
    // The only line left is cleared, not removed.
    put(*v, "i0:item", "");
    EXPECT_EQ(v->items.size(), 1u);
    EXPECT_EQ(v->items[0].item, "");
}

TEST(VoucherLayout, InvoiceRowsAndHsnSummary)
{
    VoucherHost h;
    h.exec("INSERT INTO items(name,unit,valuation,kind,gst_app,gst_rate,hsn) VALUES"
           "('Rice',(SELECT id FROM units WHERE symbol='Nos'),'Avg. Cost','Goods',1,5,'1001'),"
           "('Oil',(SELECT id FROM units WHERE symbol='Nos'),'Avg. Cost','Goods',1,12,'2002')");
    // Freight is liable to GST but has no rate of its own yet, which is the case where its value
    // is spread over the goods.
    h.ledger("Freight", "Indirect Expenses", [](Ledger& l) { l.gst_applicable = true; });
    VoucherScreen* v = h.open("Sales");
    v->items = {item_row("Rice", "1", "1000.00", "1,000.00"), item_row("Oil", "1", "3000.00", "3,000.00")};
    // Inserted at the front and not assigned, so the rows the screen already holds stay behind it.
    v->lines.insert(v->lines.begin(), row("Freight", "400.00"));
    // The summary is worked out from the items and lines as they stand, with no layout in between.
    std::vector<HsnRow> s = v->hsn_summary();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].hsn, "1001");
    EXPECT_DOUBLE_EQ(s[0].rate, 5);
    // Taxable values are in hundredths of the currency unit. Freight of 400 is shared by item
    // value, 1,000 to 3,000: Rice gets 100 and comes to 1,100.00, Oil gets 300 and comes to
    // 3,300.00.
    EXPECT_EQ(s[0].taxable, 110000);
    EXPECT_EQ(s[1].hsn, "2002");
    EXPECT_EQ(s[1].taxable, 330000);

    // With its own rate and code Freight is no longer spread: the goods go back to their bare
    // values and a third row, 9965 at 18%, carries the 400.00.
    h.exec("UPDATE ledgers SET gst_rate=18, hsn='9965' WHERE name='Freight'");
    s = v->hsn_summary();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].taxable, 100000);
    EXPECT_EQ(s[2].hsn, "9965");
    EXPECT_DOUBLE_EQ(s[2].rate, 18);
    EXPECT_EQ(s[2].taxable, 40000);

    // The user's rows end in one empty row above the automatic tax rows.
    v->relayout();
    // Starts at the end of the list, so that a voucher without automatic rows would count all its
    // lines as the user's.
    size_t first_auto = v->lines.size();
    for (size_t i = 0; i < v->lines.size(); ++i)
        if (v->lines[i].auto_line) {
            first_auto = i;
            break;
        }
    ASSERT_GT(first_auto, 0u);
    EXPECT_EQ(v->lines[first_auto - 1].ledger, "");
    EXPECT_EQ(v->lines[first_auto - 2].ledger, "Freight");
}

TEST(VoucherLayout, ExtraAmountsRcmAndOperatorGstin)
{
    VoucherHost h;
    h.party("Ram Stores");
    h.item("Widget", 18);
    VoucherScreen* v = h.open("Sales");
    v->party_text = "Ram Stores";
    v->sales_ledger_text = "Sales";
    v->items = {item_row("Widget", "1", "100.00")};
    v->relayout();
    // The size of the list stands for "not found", which the assertion after the loop checks
    // before the index is used. In the loop the test for an automatic line comes first, so the
    // ledger is looked up, and its result used, only for tax rows that also have an amount cell.
    size_t cgst = v->lines.size();
    for (size_t i = 0; i < v->lines.size(); ++i)
        if (v->lines[i].auto_line && cell(*v, "x" + std::to_string(i) + ":amt") &&
            h.app.books.ledger_by_name(v->lines[i].ledger)->duty_head == "CGST")
            cgst = i;
    ASSERT_LT(cgst, v->lines.size());
    const std::string id = "x" + std::to_string(cgst) + ":amt";
    // CGST is half of the 18% on 100.00.
    EXPECT_EQ(cell_text(*v, id), "9.00");
    put(*v, id, "8");
    // A typed tax amount is marked as fixed, which keeps the layout from overwriting it with the
    // computed 9.00. Clearing the cell lifts the mark.
    EXPECT_TRUE(v->lines[cgst].amount_fixed);
    EXPECT_EQ(cell_text(*v, id), "8.00");
    put(*v, id, "");
    EXPECT_EQ(cell_text(*v, id), "9.00");  // the computed tax is back at once

    put(*v, id, "8");
    v->set_rcm("Yes");  // the typed tax gives way: under reverse charge the invoice carries none
    EXPECT_FALSE(v->lines[cgst].amount_fixed);
    EXPECT_EQ(v->lines[cgst].amount, "");
    v->set_rcm("No");
    // The tax comes back as computed, 9.00. The typed 8 was given up when reverse charge was
    // switched on and is not restored.
    EXPECT_EQ(v->lines[cgst].amount, "9.00");

    struct Case {
        const char* typed;
        const char* stored;  // nullptr: refused
    };
    // Lower case and inner spaces are tidied before the number is stored. The two refused ones
    // have a wrong last character, which is the check character of a GSTIN, and one character too
    // few. An empty text is accepted and clears the field.
    const std::vector<Case> cases = {
        {"27aapfu0939f1zv", "27AAPFU0939F1ZV"},
        {"27AAPFU 0939F1ZV", "27AAPFU0939F1ZV"},
        {"27AAPFU0939F1ZW", nullptr},
        {"27AAPFU0939F1Z", nullptr},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A known old value makes both outcomes visible: an accepted text must replace it, even
        // with nothing, and a refused one must leave it untouched.
        v->eco_gstin = "OLD";
        if (c.stored) {
            v->set_eco_gstin(c.typed);
            EXPECT_EQ(v->eco_gstin, c.stored);
        } else {
            try {
                v->set_eco_gstin(c.typed);
                ADD_FAILURE() << "accepted";
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), "Not a valid GSTIN of the e-commerce operator");
            }
            EXPECT_EQ(v->eco_gstin, "OLD");
        }
    }
}

TEST(VoucherOptions, OfferedByModeAndBase)
{
    VoucherHost h;
    // Keys and defaults are joined in the order offered, so the comparison also fixes the order in
    // which the options are listed.
    auto keys = [](const VoucherScreen& v) {
        std::string out;
        for (const ConfigOpt& o : v.options()) out += o.key + "=" + o.def + " ";
        return out;
    };
    struct Case {
        const char* type;
        std::string keys;
    };
    const std::vector<Case> cases = {
        {"Payment", "billdef=No narr=Yes bal=Yes negcash=Yes skipdate=No "},
        {"Sales", "ref=Yes disc=Yes inclrate=Yes shipto=Yes descr=No hsnrows=Yes billdef=No vchref=Yes narr=Yes "
                  "bal=Yes negwarn=Yes skipdate=No "},
        {"Purchase", "ref=Yes disc=Yes inclrate=Yes shipto=No descr=No hsnrows=Yes billdef=No vchref=Yes narr=Yes "
                     "bal=Yes negwarn=Yes skipdate=No "},
        {"Physical Stock", "narr=Yes bal=Yes skipdate=No "},
        {"Stock Journal", "narr=Yes bal=Yes negwarn=Yes skipdate=No "},
    };
    // The options expected for Payment are those of double entry, so the type is set to that
    // before its screen is opened.
    h.exec("UPDATE vtypes SET single_entry=0 WHERE name='Payment'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        VoucherScreen* v = h.open(c.type);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(keys(*v), c.keys);
        // The same prefix appears in the stored setting, as in cfg.voucher.Journal.skipdate, so
        // each voucher type keeps its own answers.
        EXPECT_EQ(v->options_prefix(), std::string("voucher.") + c.type);
        h.app.pop();
    }
    // Without bill-wise details only billdef drops out of the list; the rest keeps its order.
    h.app.books.meta_set("f_billwise", "0");
    VoucherScreen* v = h.open("Payment");
    EXPECT_EQ(keys(*v), "narr=Yes bal=Yes negcash=Yes skipdate=No ");
}

// A new line of an item takes the rate of its newest line in a voucher of the same base, by
// date and then entry; an item last sold before many later vouchers still finds it.
TEST(VoucherOptions, RateSuggestionTakesTheNewestLineOfTheBase)
{
    // The ids are kept as text because they are spliced into the SQL below.
    VoucherHost h;
    const std::string rice = std::to_string(h.item("Rice")), tea = std::to_string(h.item("Tea")),
                      salt = std::to_string(h.item("Salt"));
    // The second statement finds its voucher as the one with the highest id, so nothing may be
    // inserted between the two. The quantity is 1, and the amount is the rate with "00" appended,
    // its value in hundredths: 11 becomes 1100. That works for whole rates only.
    auto line = [&](const char* type, const char* number, int date, const std::string& item, const char* rate) {
        h.exec(std::string("INSERT INTO vouchers(vtype,number,date,posting) VALUES((SELECT id FROM vtypes WHERE "
                           "name='") + type + "'),'" + number + "'," + std::to_string(date) + ",1)");
        h.exec("INSERT INTO inv(voucher,item,godown,batch,qty,rate,amount) VALUES((SELECT MAX(id) FROM vouchers)," +
               item + ",(SELECT MIN(id) FROM godowns),'',1," + rate + "," + rate + "00)");
    };
    // S1 has to win for Rice although S2 was entered after it, because 10 April is later than 5
    // April. P1 is later than both, yet belongs to another base and counts only for the Purchase
    // screen at the end.
    line("Sales", "S1", 20260410, rice, "11");
    line("Sales", "S2", 20260405, rice, "12"); // entered later, dated earlier
    line("Purchase", "P1", 20260420, rice, "9");
    line("Sales", "S3", 20260402, tea, "30");
    line("Sales", "S4", 20260401, salt, "4");
    // Many vouchers after the salt's, none of them with salt.
    h.exec("INSERT INTO vouchers(vtype,number,date,posting) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 "
           "FROM c WHERE x<4500) SELECT (SELECT id FROM vtypes WHERE name='Sales'),'M'||x,20260401,1 FROM c");
    VoucherScreen* v = h.open("Sales");
    EXPECT_EQ(v->rate_suggestion("Rice"), "11.00");
    EXPECT_EQ(v->rate_suggestion("Tea"), "30.00");
    // The 4,500 extra vouchers bear the same date as the salt's and come after it by entry alone.
    // A search limited to the latest vouchers would miss the line.
    EXPECT_EQ(v->rate_suggestion("Salt"), "4.00");
    h.app.pop();
    v = h.open("Purchase");
    EXPECT_EQ(v->rate_suggestion("Rice"), "9.00");
}

TEST(VoucherOptions, RateSuggestion)
{
    VoucherHost h;
    const int64_t rice = h.item("Rice");
    // The standard rate differs from every result expected on the Sales screen, so a wrong fall
    // back to it would be noticed there.
    h.exec("UPDATE items SET std_rate=7 WHERE name='Rice'");
    // 10 bought at 80.00 in an opening.
    h.exec("INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(" + std::to_string(rice) +
           ",(SELECT MIN(id) FROM godowns),'',10,80,80000)");
    VoucherScreen* v = h.open("Sales");
    struct Case {
        const char* id;
        const char* suggest;
        const char* basis;
        const char* margin;
        std::string rate;
    };
    // The average cost is 80. A margin on sale divides: 80 / (1 - 0.20) = 100. A margin on cost
    // multiplies: 80 x 1.20 = 96. At 99% the division would give 8,000, so the percentage is added
    // to the cost instead: 80 x 1.99 = 159.20. With the suggestion off the margin is ignored and
    // the 80 is offered as it is.
    const std::vector<Case> cases = {
        {"1 margin on sale", "1", "sale", "20", "100.00"},
        {"2 mark-up on cost", "1", "cost", "20", "96.00"},
        {"3 99% or more marks up", "1", "sale", "99", "159.20"},
        {"4 closing average without profit", "0", "sale", "20", "80.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The screen stays open while the settings change, so each suggestion has to read them
        // afresh.
        h.app.books.meta_set("profit_suggest", c.suggest);
        h.app.books.meta_set("profit_basis", c.basis);
        h.app.books.meta_set("profit_margin", c.margin);
        EXPECT_EQ(v->rate_suggestion("Rice"), c.rate);
    }
    h.app.pop();
    // A purchase of an item never bought takes the standard rate, not the average.
    v = h.open("Purchase");
    EXPECT_EQ(v->rate_suggestion("Rice"), "7.00");
    // A name that is no item gives an empty text, not a zero rate.
    EXPECT_EQ(v->rate_suggestion("Nothing"), "");
}

TEST(VoucherPainting, WeekdayAndItemNotes)
{
    // The first two dates lie on either side of the start of 1970, where a day count from that
    // date turns negative and a plain remainder would give a wrong weekday.
    EXPECT_EQ(weekday_name(19700101), "Thursday");
    EXPECT_EQ(weekday_name(19691231), "Wednesday");
    EXPECT_EQ(weekday_name(20260405), "Sunday");

    VoucherHost h;
    const int64_t widget = h.item("Widget");
    h.exec("INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(" + std::to_string(widget) +
           ",(SELECT MIN(id) FROM godowns),'',4,10,4000)");
    VoucherScreen* v = h.open("Sales");
    v->items = {item_row("Widget", "10", "5.00")};
    // Selling 10 out of 4 goes below zero. Exactly 4 leaves nothing over but is not negative, so
    // the note disappears.
    EXPECT_EQ(v->item_note(0), "Stock 4 Nos - will go negative");
    v->items[0].qty = "4";
    EXPECT_EQ(v->item_note(0), "");
    v->items[0].qty = "10";
    v->items[0].order_no = "SO-1";
    v->items[0].due = "30-Apr-26";
    // The parts come in a set order with two spaces between them. An altered voucher drops the
    // stock warning and keeps the order and due date.
    EXPECT_EQ(v->item_note(0), "Order SO-1  Due 30-Apr-26  Stock 4 Nos - will go negative");
    v->altering = true;
    EXPECT_EQ(v->item_note(0), "Order SO-1  Due 30-Apr-26");
    h.app.pop();

    v = h.open("Physical Stock");
    v->items = {item_row("Widget", "3", "")};
    // A physical count shows the book quantity for comparison, although a count of 3 against 4
    // takes nothing below zero.
    EXPECT_EQ(v->item_note(0), "Book: 4 Nos");
}

// The negative-stock note is drawn at every paint from the item's stock read once for the
// books as they stand (or from the item list's figures), not from its lines at each paint;
// a change to the books reads it again.
TEST(VoucherPainting, TheStockNoteReadsTheItemsLinesOncePerChange)
{
    VoucherHost h;
    const int64_t widget = h.item("Widget");
    const std::string w = std::to_string(widget);
    h.exec("INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(" + w +
           ",(SELECT MIN(id) FROM godowns),'',4,10,4000)");
    h.exec("INSERT INTO vouchers(vtype,number,date,posting) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 "
           "FROM c WHERE x<300) SELECT (SELECT id FROM vtypes WHERE name='Purchase'),'P'||x,20260401,1 FROM c");
    h.exec("INSERT INTO inv(voucher,item,godown,batch,qty,rate,amount) SELECT id," + w +
           ",(SELECT MIN(id) FROM godowns),'',1,10,1000 FROM vouchers WHERE number LIKE 'P%'");
    VoucherScreen* v = h.open("Sales");
    v->items = {item_row("Widget", "400", "5.00")};
    Db& db = h.app.books.db;
    // The stock is the opening 4 plus 300 purchases of 1 each. This first call also does the
    // reading, so the step counter must be taken after it.
    EXPECT_EQ(v->item_note(0), "Stock 304 Nos - will go negative");
    const int64_t before = db.vm_steps();
    for (int paint = 0; paint < 5; ++paint) EXPECT_EQ(v->item_note(0), "Stock 304 Nos - will go negative");
    // The limit covers all five repeats together and leaves no room for going through the item's
    // 300 lines again.
    EXPECT_LT(db.vm_steps() - before, 500) << "the item's lines read again";

    h.exec("INSERT INTO vouchers(vtype,number,date,posting) VALUES((SELECT id FROM vtypes WHERE name='Purchase'),"
           "'Q1',20260401,1)");
    h.exec("INSERT INTO inv(voucher,item,godown,batch,qty,rate,amount) SELECT id," + w +
           ",(SELECT MIN(id) FROM godowns),'',1,10,1000 FROM vouchers WHERE number='Q1'");
    // One more purchase makes 305, without the screen being reopened or told of the change.
    EXPECT_EQ(v->item_note(0), "Stock 305 Nos - will go negative");
    // The item list's figures, once read, give the same.
    v->item_choices();
    EXPECT_EQ(v->item_note(0), "Stock 305 Nos - will go negative");
    // Selling exactly the 305 in stock leaves zero, so there is no warning here either.
    v->items[0].qty = "305";
    EXPECT_EQ(v->item_note(0), "");
}

// The line under a reverse-charge purchase names the head the tax is owed under: IGST
// from another State, CGST and SGST from within it.
TEST(VoucherLayout, ReverseChargeLineNamesTheHeadOwed)
{
    VoucherHost h;
    h.ledger("Delhi Supplies", "Sundry Creditors", [](Ledger& l) { l.state = "Delhi"; });
    // Rajasthan is the State that gives CGST and SGST below, so it is the host company's own and
    // Delhi counts as another State.
    h.ledger("Jaipur Supplies", "Sundry Creditors", [](Ledger& l) { l.state = "Rajasthan"; });
    h.item("Widget", 5);
    struct Case {
        const char* party;
        const char* owed;
    };
    // The tax is 5% of 5,000.00, which is 250.00 in both cases. Only its split differs: whole as
    // IGST, or two halves of 125.00.
    for (const Case& c : {Case{"Delhi Supplies", "IGST 250.00"}, Case{"Jaipur Supplies", "CGST 125.00   SGST 125.00"}}) {
        SCOPED_TRACE(c.party);
        VoucherScreen* v = h.open("Purchase");
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(v->rcm_applies());
        v->party_text = c.party;
        v->sales_ledger_text = "Purchase";
        v->items = {item_row("Widget", "1", "5000.00")};
        // Party, ledger and items are in place before reverse charge is switched on, and the
        // layout follows, so the text is read from a complete voucher.
        v->set_rcm("Yes");
        v->relayout();
        EXPECT_EQ(v->rcm_tax_text(),
                  std::string("Tax on reverse charge (paid by the company, shown in GSTR-3B 3.1(d) and ITC 4A(3)):  ") +
                      c.owed);
        h.app.pop();
    }
}

// Paints a GST Sales invoice and keeps the picture when TAMSO_SHOT names a file.
TEST(VoucherPainting, GstSalesInvoicePaints)
{
    VoucherHost h;
    h.party("Ram Stores", "Maharashtra");
    h.exec("INSERT INTO items(name,unit,valuation,kind,gst_app,gst_rate,hsn) VALUES"
           "('Rice',(SELECT id FROM units WHERE symbol='Nos'),'Avg. Cost','Goods',1,5,'1001'),"
           "('Oil',(SELECT id FROM units WHERE symbol='Nos'),'Avg. Cost','Goods',1,12,'2002')");
    VoucherScreen* v = h.open("Sales");
    v->party_text = "Ram Stores";
    v->sales_ledger_text = "Sales";
    v->items = {item_row("Rice", "2", "500.00"), item_row("Oil", "3", "1000.00")};
    v->relayout();
    plat::Canvas canvas(1366, 690);
    Painter p(canvas, 1.0);
    v->paint(p, Rect{0, 0, 1366, 690});
    // A depth of zero means that each clip set while painting was also taken off again; one left
    // over would cut off whatever is painted next.
    EXPECT_EQ(p.clip_depth(), 0);
    // Without the variable getenv gives null and no file is written, so an ordinary run leaves
    // nothing behind.
    if (const char* shot = std::getenv("TAMSO_SHOT")) {
        EXPECT_TRUE(canvas.save_png(shot));
    }
}

}

namespace {

// A repaint at a new height lays the cells out again and keeps what is being typed.
TEST(VoucherPainting, NewHeightKeepsTheTypedText)
{
    VoucherHost h;
    VoucherScreen* v = h.open("Journal");
    // The first paint sets the height to 690, so that the later one at 600 is a real change and
    // not the first layout.
    h.paint(*v, 1366, 690);
    v->focus("l0:led");
    // These letters are not committed: they exist only in the edit buffer, not in the ledger line,
    // and a layout that refilled the buffer from the line would lose them.
    h.keys("Ren");
    h.paint(*v, 1366, 600);
    EXPECT_EQ(v->view_height, 600);
    // Focus is held as a cell id, which still names the same field once the cells have been laid
    // out again.
    EXPECT_EQ(v->focused_id, "l0:led");
    EXPECT_EQ(v->edit, u"Ren");
}

}
