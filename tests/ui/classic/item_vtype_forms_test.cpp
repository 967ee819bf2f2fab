// The stock item form and its save (HSN/SAC help, opening value and rate,
// the unit rule, opening rows by godown, the "applies from" question) and the
// voucher type form and its save (fields by numbering and base, renumbering
// the saved vouchers, the fixed tax ledgers kept).
#include <gtest/gtest.h>

#include "app/confirm_box.h"
#include "core/numbering.h"
#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/classic/master_form_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/grid_popup.h"
#include "ui/classic/masters/item_form.h"
#include "ui/classic/masters/master_form.h"
#include "ui/classic/masters/opening_grids.h"
#include "util/hsn.h"

namespace {

using test::MenusHost;

// Starts each test with a fresh company, then lets it open a master form, fill its cells and save.
// Most tests write straight into `values`, which fires no handler, so a test that needs derived
// cells calls `item_form_changed` or `on_change` itself. Tests that send keys go through the
// form's real focus and Enter handling. `save` returns the refusal text, empty when nothing was
// refused; an empty result can still leave a question on top of the form. Money is stored in
// paise, so 125.00 on a form is 12500 in a row.
struct FormHost : test::MasterFormHost {
    FormHost() { open_new_company(); }
    FormEditor* open(const std::string& kind, int64_t id = 0) { return open_form(kind, id); }
    int64_t unit(const std::string& symbol)
    {
        Unit u;
        u.symbol = symbol;
        u.formal = symbol;
        return save_unit(books(), u);
    }
};

// A small HSN/SAC list for the descriptions, emptied again afterwards.
struct HsnSample {
    // One entry per line, tab separated: a letter, the code, the description. The letter matters
    // as well as the text: an S entry turns the form's kind to Services. The list belongs to no
    // object, so without the destructor it would carry over into later tests.
    HsnSample() { hsn_load("S\t9983\tOther professional, technical and business services\nH\t8471\tComputers\n"); }
    ~HsnSample() { hsn_load(""); }
};

TEST(ItemForm, HsnCleanedDescribedAndTyped)
{
    HsnSample hsn;
    FormHost h;
    FormEditor* f = h.open("item");
    EXPECT_EQ(f->values["kind"], "Goods");
    // The blank inside the code is dropped before the lookup. The form starts as Goods, so
    // Services can only have come from the S entry for 9983.
    f->values["hsn"] = "99 83";
    item_form_changed(h.app, *f, "hsn");
    EXPECT_EQ(f->values["hsn"], "9983");
    EXPECT_EQ(f->values["kind"], "Services");
    EXPECT_EQ(f->values["hsndesc"], "Other professional, technical and business services");

    struct Case {
        const char* code;
        const char* desc;
    };
    // The eight-digit code has no entry of its own and falls back to 8471, which the text then
    // names in brackets. The five-digit code starts with 8471 too but gets no such fallback. A
    // blank code gives an empty text, not the "Not in" message.
    const Case cases[] = {
        {"84713010", "Computers  (8471)"},
        {"84713", "Not in the GST HSN/SAC list"},  // 3 characters are never tried
        {"847", "Not in the GST HSN/SAC list"},
        {" ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(hsn_description(c.code), c.desc) << c.code;
}

TEST(ItemForm, OpeningValueAndRateFollowEachOther)
{
    FormHost h;
    FormEditor* f = h.open("item");
    // Which cell changed decides which one is derived: a new rate gives the value, 10 x 12.50 =
    // 125.00, and a new value gives the rate, 150 / 10 = 15.00.
    f->values["oq"] = "10";
    f->values["orate"] = "12.50";
    item_form_changed(h.app, *f, "orate");
    EXPECT_EQ(f->values["oval"], "125.00");
    f->values["oval"] = "150";
    item_form_changed(h.app, *f, "oval");
    EXPECT_EQ(f->values["orate"], "15.00");
    // With no quantity there is nothing to divide by, so the rate keeps its last figure, 15.00,
    // whatever value is typed.
    f->values["oq"] = "";
    f->values["oval"] = "90";
    item_form_changed(h.app, *f, "oval");
    EXPECT_EQ(f->values["orate"], "15.00");
}

TEST(ItemForm, RateChoicesFromItemsOfTheCode)
{
    FormHost h;
    // Two items share the code at different rates, so the code alone can't settle the rate: the
    // form leaves it empty and offers both, each tagged with the number of items using it.
    for (auto [name, rate] : {std::pair{"A", 12.0}, std::pair{"B", 18.0}}) {
        Item it;
        it.name = name;
        it.kind = "Services";
        it.hsn = "9983";
        it.gst_rate = rate;
        save_item(h.books(), it);
    }
    FormEditor* f = h.open("item");
    f->values["hsn"] = "9983";
    item_form_changed(h.app, *f, "hsn");
    EXPECT_EQ(f->values["gst"], "");  // two rates: none chosen
    const std::vector<Opt> rows = item_gst_rate_choices(h.app, *f, 0);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "12");
    EXPECT_EQ(rows[0].tag, "on 1 item(s) with HSN 9983");
    EXPECT_EQ(rows[1].label, "18");

    // No item has this code, so only the standard choices come back, in their fixed order. The
    // empty label between 5 and 40 is a choice of its own, which the joined string shows as two
    // commas in a row.
    f->values["hsn"] = "ab";
    std::string labels;
    for (const Opt& o : item_gst_rate_choices(h.app, *f, 0)) labels += o.label + ",";
    EXPECT_EQ(labels, "18,5,,40,3,");
}

TEST(ItemSave, UnitRequiredForGoods)
{
    FormHost h;
    FormEditor* f = h.open("item");
    f->values["name"] = "Bolt";
    // A refused save leaves the form open and moves the focus to the cell to mend, so the same
    // form can be saved again below. A service may go without a unit, which is stored as id 0.
    EXPECT_EQ(FormHost::save(*f), "Select the unit (Alt+C creates one)");
    EXPECT_EQ(f->focused_id, "unit");
    f->values["kind"] = "Services";
    EXPECT_EQ(FormHost::save(*f), "");
    EXPECT_EQ(h.books().item_by_name("Bolt")->unit, 0);
}

TEST(ItemSave, SavedValues)
{
    HsnSample hsn;
    FormHost h;
    const int64_t nos = h.unit("Bx");
    FormEditor* f = h.open("item");
    f->values["name"] = "Audit";
    f->values["unit"] = "Bx";
    f->values["hsn"] = "99 83";
    item_form_changed(h.app, *f, "hsn");
    f->values["gst"] = "18";
    // The category is typed as free text. Saving trims it and creates the category when the books
    // have none of that name.
    f->values["cat"] = "  Professional ";
    f->values["gstapp"] = "Not Applicable";
    // With GST not applicable the typed cess is stored as 0, yet the rate of 18 is kept.
    f->values["cess"] = "1";
    f->values["oq"] = "10";
    f->values["orate"] = "12.50";
    item_form_changed(h.app, *f, "orate");
    ASSERT_EQ(FormHost::save(*f), "");
    const Item& it = *h.books().item_by_name("Audit");
    EXPECT_EQ(it.hsn, "9983");
    EXPECT_EQ(it.kind, "Services");
    EXPECT_EQ(it.unit, nos);
    EXPECT_EQ(it.gst_rate, 18);
    EXPECT_EQ(it.cess_rate, 0);
    EXPECT_FALSE(it.gst_app);
    EXPECT_EQ(it.category, "Professional");
    EXPECT_NE(h.books().category_by_name("Professional"), nullptr);
    const std::vector<ItemOpening> rows = item_openings(h.books(), it.id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].qty, 10);
    // 10 x 12.50 = 125.00, held as 12500 paise. As no godown was chosen, the row goes to the first
    // one.
    EXPECT_EQ(rows[0].amount, 12500);
    EXPECT_EQ(rows[0].godown, h.books().godowns.front().id);

    // Opening quantity 0 removes the opening stock.
    f = h.open("item", it.id);
    EXPECT_EQ(f->values["oq"], "10");
    EXPECT_EQ(f->values["oval"], "125.00");
    // Only the quantity is emptied and no change handler runs. That alone must be enough for the
    // save to drop the stored row.
    f->values["oq"] = "";
    ASSERT_EQ(FormHost::save(*f), "");
    EXPECT_TRUE(item_openings(h.books(), it.id).empty());
}

TEST(ItemSave, GstRateChangeAppliesFromADate)
{
    FormHost h;
    Item it;
    it.name = "Consulting";
    it.kind = "Services";
    it.hsn = "9983";
    it.gst_rate = 12;
    const int64_t id = save_item(h.books(), it);
    // The company's current date is what the question offers as its default, so it is fixed here
    // to make the history string predictable.
    h.books().today = 20260415;
    FormEditor* f = h.open("item", id);
    f->values["gst"] = "18";
    // The empty result means the form had no objection, not that the work is over: the change of
    // rate puts a second form on top that asks for a date.
    EXPECT_EQ(FormHost::save(*f), "");
    auto* q = h.top_as<FormEditor>();
    ASSERT_NE(q, f);
    // The cells are built by the layout, so it has to run before `cells` is read.
    q->relayout();
    EXPECT_EQ(q->cells.at(0).label, "New GST rate applies from");
    q->on_accept(*q);  // from the company's current date, 15-Apr-26
    const Item* saved = h.books().item_by_id(id);
    // Entries are split by semicolons and each reads start date, rate, code. The one starting at 0
    // holds the old rate of 12 for all earlier dates; the new rate counts from 20260415.
    EXPECT_EQ(saved->gst_hist, "0|12|9983;20260415|18|9983");
    EXPECT_EQ(saved->gst_rate, 18);

    // Only the HSN/SAC changed: asked as "HSN/SAC"; creating asks nothing.
    f = h.open("item", id);
    f->values["hsn"] = "998311";
    FormHost::save(*f);
    q = h.top_as<FormEditor>();
    q->relayout();
    EXPECT_EQ(q->cells.at(0).label, "New HSN/SAC applies from");
}

TEST(ItemOpenings, OneGodownTakesTheRowAtOnce)
{
    FormHost h;
    ASSERT_EQ(h.books().godowns.size(), 1u);
    FormEditor* f = h.open("item");
    f->values["name"] = "Nut";
    f->values["oq"] = "10";
    f->values["orate"] = "5.00";
    f->values["oval"] = "50.00";
    // Shared ownership lets the grid, which stays open after the call returns, write its rows back
    // to the same list the form uses.
    auto rows = std::make_shared<std::vector<ItemOpening>>();
    // With a single godown and no batches there is nothing to choose, so the row is written
    // directly and the form stays on top with no grid.
    opening_allocations(h.app, *f, rows);
    EXPECT_EQ(h.app.top(), f);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].qty, 10);
    EXPECT_EQ((*rows)[0].rate, 5);
    EXPECT_EQ((*rows)[0].amount, 5000);

    // Batches on: the grid with one "Primary Batch" row.
    f->values["batches"] = "Yes";
    // The same list is passed again, now holding the row made above, so the grid shows that row.
    opening_allocations(h.app, *f, rows);
    auto* g = h.top_as<GridPopup>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title(), "Opening allocations: Nut");
    EXPECT_EQ(g->rows.at(0)["batch"], "");  // the stored row, not a starting row
}

TEST(ItemOpenings, GridRowsByGodown)
{
    FormHost h;
    Godown back;
    back.name = "Back Room";
    // A second godown is enough to make the grid open. It starts with one row that carries the
    // form's whole quantity.
    save_godown(h.books(), back);
    FormEditor* f = h.open("item");
    f->values["name"] = "Nut";
    f->values["oq"] = "10";
    auto rows = std::make_shared<std::vector<ItemOpening>>();
    opening_allocations(h.app, *f, rows);
    auto* g = h.top_as<GridPopup>();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->rows.size(), 1u);
    EXPECT_EQ(g->rows[0]["qty"], "10");

    g->rows = {GridRow{{"godown", "Back Room"}, {"qty", "10"}, {"rate", "5.00"}},
               GridRow{{"godown", h.books().godowns.front().name}, {"qty", "30"}, {"rate", "6.00"}}};
    // A change to either the rate or the quantity works out that row's value: 10 x 5.00 = 50.00
    // and 30 x 6.00 = 180.00. The rows were assigned directly, so each needs its own call.
    g->on_change(*g, 0, "rate");
    g->on_change(*g, 1, "qty");
    EXPECT_EQ(g->rows[0]["val"], "50.00");
    EXPECT_EQ(g->rows[1]["val"], "180.00");
    EXPECT_EQ(stock_row_value("2.5", "10.10"), "25.25");
    EXPECT_EQ(stock_row_value("", "10.10"), "");

    // One unknown godown refuses the whole grid. It stays open with its rows, so the bad row can
    // be removed and the grid accepted again.
    g->rows.push_back(GridRow{{"godown", "Nowhere"}, {"qty", "1"}});
    g->accept();
    EXPECT_EQ(g->error_text, "Select a godown");
    // The key is checked before `at`, which throws on a row without a godown cell.
    std::erase_if(g->rows, [](const GridRow& r) { return r.count("godown") && r.at("godown") == "Nowhere"; });
    g->accept();
    EXPECT_EQ(h.app.top(), f);
    // Accepting writes totals back to the form: 10 + 30 = 40 in quantity and 50.00 + 180.00 =
    // 230.00 in value. The rate is the average, 230 / 40 = 5.75, not that of either row.
    EXPECT_EQ(f->values["oq"], "40");
    EXPECT_EQ(f->values["oval"], "230.00");
    EXPECT_EQ(f->values["orate"], "5.75");
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].amount, 5000);
}

// An item of `qty` units worth `amount` paise at the rate as entered, in one
// row of the given godown (the first when 0).
int64_t item_with_opening(FormHost& h, const std::string& name, double qty, double rate, int64_t amount,
                          int64_t godown = 0)
{
    Books& b = h.books();
    Item it;
    it.name = name;
    it.unit = b.unit_by_symbol("Nos")->id;
    std::vector<ItemOpening> rows = {ItemOpening{0, 0, godown != 0 ? godown : b.godowns.front().id, "", qty, rate, amount}};
    return save_item(b, it, &rows);
}

TEST(ItemOpenings, EnterThroughAnAlterationChangesNothing)
{
    struct Case {
        const char* id;
        double qty, rate;
        int64_t amount;
        const char* shown_rate;  // enough decimals to give the value back
        const char* typed_qty;
        const char* value_then;  // the value a typed quantity derives
    };
    // In case 1, 3 at the entered 33.33 would give 99.99, so the form shows 33.333, which gives
    // 99.999 and rounds to the stored 100.00. Six at that rate is 199.998, shown as 200.00. In
    // case 2 the amount differs from 1000 x 12.35 = 12,350.00, so the rate shown is 12345.67 /
    // 1000 = 12.34567. Case 3 needs no extra decimals and keeps two.
    const Case cases[] = {
        {"1", 3, 33.33, 10000, "33.333", "6", "200.00"},
        {"2", 1000, 12.35, 1234567, "12.34567", "2000", "24,691.34"},
        {"3", 10, 12.5, 12500, "12.50", "20", "250.00"},
        {"4", 7, 1234.5678, 864197, "1234.5678", "1", "1,234.57"},
    };
    FormHost h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int64_t id = item_with_opening(h, std::string("Item ") + c.id, c.qty, c.rate, c.amount);
        FormEditor* f = h.open("item", id);
        EXPECT_EQ(f->values["orate"], c.shown_rate);
        // Enter through every cell, then yes to "Accept?".
        for (int n = 0; h.app.top() == f && n < 40; ++n) h.keys("{ENTER}");
        ASSERT_EQ(h.top_title(), "Accept?");
        h.keys("y");
        ASSERT_NE(h.app.top(), f) << f->error_text;
        const std::vector<ItemOpening> rows = item_openings(h.books(), id);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].qty, c.qty);
        // The stored rate must still be the entered one, 33.33 in case 1, and not the longer
        // figure the form displayed.
        EXPECT_EQ(rows[0].rate, c.rate);
        EXPECT_EQ(rows[0].amount, c.amount);

        // A typed quantity takes the value from the rate as shown.
        f = h.open("item", id);
        // Typing into a cell that has just taken focus replaces its text: the 6 of case 1 becomes
        // a quantity of 6, not 36.
        f->focus("oq");
        h.keys(std::string(c.typed_qty) + "{ENTER}");
        EXPECT_EQ(f->values["oval"], c.value_then);
        // Drops the altered form unsaved, so the next case opens from the books alone.
        h.app.pop();
    }
}

TEST(ItemSave, CtrlATakesTheQuantityTheFormShows)
{
    FormHost h;
    Godown back;
    back.name = "Back Room";
    save_godown(h.books(), back);
    // One row in the company's own godown, one in another: each keeps its godown.
    for (int64_t godown : {h.books().godown_by_name("Main Location")->id, back.id}) {
        SCOPED_TRACE(godown);
        const int64_t id = item_with_opening(h, "Nut " + std::to_string(godown), 7, 10, 7000, godown);
        FormEditor* f = h.open("item", id);
        f->focus("oq");
        // No Enter follows the 20, so the save itself has to take the text of the cell still being
        // edited and derive the value from it: 20 x 10.00 is 20000 paise, not the stored 7000.
        h.keys("20^a");  // Ctrl+A saves without "Accept?"
        ASSERT_NE(h.app.top(), f) << f->error_text;
        const std::vector<ItemOpening> rows = item_openings(h.books(), id);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].godown, godown);
        EXPECT_EQ(rows[0].qty, 20);
        EXPECT_EQ(rows[0].amount, 20000);
    }
}

TEST(ItemOpenings, SeveralRowsAreReadOnlyAndSayWhy)
{
    FormHost h;
    Books& b = h.books();
    Godown back;
    back.name = "Back Room";
    save_godown(b, back);
    Item it;
    it.name = "Bolt";
    it.unit = b.unit_by_symbol("Nos")->id;
    std::vector<ItemOpening> two = {ItemOpening{0, 0, b.godowns.front().id, "", 10, 5, 5000},
                                    ItemOpening{0, 0, back.id, "", 30, 6, 18000}};
    const int64_t id = save_item(b, it, &two);
    FormEditor* f = h.open("item", id);
    EXPECT_EQ(f->values["oq"], "40");
    EXPECT_EQ(f->values["oval"], "230.00");
    f->relayout();
    // These three cells show totals over both rows and can't be entered. Opening Value still takes
    // focus because it is the way into the grid.
    for (const char* key : {"oq", "orate", "orows"}) {
        const int i = f->find_cell(key);
        ASSERT_GE(i, 0) << key;
        EXPECT_FALSE(f->cells[size_t(i)].takes_focus()) << key;
    }
    EXPECT_EQ(f->values["orows"], "kept in several godown or batch rows: Enter on Opening Value opens them to change");
    // A typed value is refused with the reason; the shown one opens the grid.
    f->focus("oval");
    // The refusal also puts the old value back. Otherwise the cell would show 500 while the rows
    // still add up to 230.00.
    h.keys("500{ENTER}");
    EXPECT_EQ(f->error_text, f->values["orows"]);
    EXPECT_EQ(f->values["oval"], "230.00");
    f->focus("oval");
    // Enter on the unchanged value is not an edit, so it opens the grid with both stored rows.
    h.keys("{ENTER}");
    auto* g = h.top_as<GridPopup>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->rows.size(), 2u);
    h.app.pop();
    // Saved as it is, both rows stay.
    EXPECT_EQ(FormHost::save(*f), "");
    const std::vector<ItemOpening> rows = item_openings(b, id);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].amount + rows[1].amount, 23000);
    EXPECT_EQ(rows[1].godown, back.id);
}

TEST(BillGrid, RowsFooterAndAccept)
{
    FormHost h;
    FormEditor* f = h.open("ledger");
    f->values["name"] = "Alpha";
    f->values["billwise"] = "Yes";
    f->values["open"] = "10000";
    f->values["side"] = "Dr";
    auto bills = std::make_shared<std::vector<BillAlloc>>();
    auto edited = std::make_shared<bool>(false);
    // `edited` tells the caller that the grid was accepted, apart from what `bills` holds. It is
    // false until then.
    open_bill_allocations(h.app, *f, bills, edited);
    auto* g = h.top_as<GridPopup>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title(), "Opening bill-wise allocations for Alpha");
    EXPECT_EQ(g->rows.at(0)["name"], "Opening");
    EXPECT_EQ(g->rows.at(0)["amt"], "10000");
    // The allocated sum is formatted, while the part after "of" repeats the form's text as typed,
    // so the two may look different for the same figure.
    EXPECT_EQ(g->footer(), "Allocated: 10,000.00 Dr   of 10000 Dr");

    g->rows = {GridRow{{"name", "B1"}, {"amt", "6,000.00"}, {"side", "Dr"}, {"due", "30-4-26"}},
               GridRow{{"name", "B2"}, {"amt", "1,000.00"}}};
    // Naming a bill fills in its missing side. Here that is Dr, the ledger's own side.
    g->on_change(*g, 1, "name");
    EXPECT_EQ(g->rows[1]["side"], "Dr");
    g->rows[1]["side"] = "Cr";
    // Sides are netted: 6,000.00 Dr less 1,000.00 Cr leaves 5,000.00 Dr.
    EXPECT_EQ(g->footer(), "Allocated: 5,000.00 Dr   of 10000 Dr");
    g->rows.push_back(GridRow{{"amt", "5"}});  // no name: dropped
    // The grid accepts bills that net to 5,000.00 against an opening of 10,000, so a difference
    // doesn't block it.
    g->accept();
    ASSERT_EQ(bills->size(), 2u);
    EXPECT_EQ((*bills)[0].due, 20260430);
    // Credits are stored as negative paise, so 1,000.00 Cr becomes -100000. A bill with no due
    // date gets 0.
    EXPECT_EQ((*bills)[1].amount, -100000);
    EXPECT_EQ((*bills)[1].due, 0);
    EXPECT_TRUE(*edited);
    EXPECT_EQ(bill_footer({}, "5", "Cr"), "Allocated: 0.00 Dr   of 5 Cr");

    f->values["billwise"] = "No";
    // A ledger that isn't bill-wise gets no grid, even though `bills` still holds two entries from
    // before.
    open_bill_allocations(h.app, *f, bills, edited);
    EXPECT_EQ(h.app.top(), f);
}

TEST(BillGrid, AmountsCappedSoEverySumFits)
{
    FormHost h;
    FormEditor* f = h.open("ledger");
    f->values["name"] = "Alpha";
    f->values["billwise"] = "Yes";
    f->values["open"] = "1";
    f->values["side"] = "Dr";
    auto bills = std::make_shared<std::vector<BillAlloc>>();
    auto edited = std::make_shared<bool>(false);
    open_bill_allocations(h.app, *f, bills, edited);
    auto* g = h.top_as<GridPopup>();
    ASSERT_NE(g, nullptr);
    const std::string refusal = "Opening bills may add up to at most 1,00,00,00,00,00,000.00 (debits and credits "
                                "together)";
    struct Case {
        const char* id;
        const char* first;
        const char* second;
        const char* side2;
        bool refused;
    };
    // The limit is 10,000,000,000,000 rupees, or 1e15 paise, counted without regard to side. Case
    // 3 reaches it exactly, 6e12 + 4e12 rupees, and passes though its sides differ; case 4 is one
    // paisa over. In case 2 each amount is 9e18 paise, so adding the two would exceed the 64-bit
    // maximum of about 9.22e18.
    const Case cases[] = {
        {"1", "9000000000000000", "9000000000000000", "Dr", true},  // two bills of 9e17 paise
        {"2", "90000000000000000", "90000000000000000", "Cr", true},  // the largest amounts, either side
        {"3", "6000000000000", "4000000000000", "Cr", false},   // the amount limit in all
        {"4", "6000000000000", "4000000000000.01", "Dr", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // After a refusal the same grid stays open with its message, which would otherwise be
        // mistaken for the next case's result.
        g->error_text.clear();
        g->rows = {GridRow{{"name", "B1"}, {"amt", c.first}, {"side", "Dr"}},
                   GridRow{{"name", "B2"}, {"amt", c.second}, {"side", c.side2}}};
        (void)g->footer();  // summed without overflowing
        g->accept();
        EXPECT_EQ(g->error_text, c.refused ? refusal : "");
        if (!c.refused) {
            ASSERT_EQ(h.app.top(), f);
            // Accepting closed the grid, so `g` no longer points to an open one and must be
            // fetched again before another case uses it.
            open_bill_allocations(h.app, *f, bills, edited);
            g = h.top_as<GridPopup>();
        }
    }
    // The sum stops at 9e18 paise, the size of one of the two amounts, instead of wrapping round
    // to a wrong or negative figure.
    EXPECT_EQ(bill_footer({GridRow{{"amt", "90000000000000000"}}, GridRow{{"amt", "90000000000000000"}}}, "1", "Dr"),
              "Allocated: 90,00,00,00,00,00,00,000.00 Dr   of 1 Dr");

    // The books refuse them too, whoever saves.
    Ledger l;
    l.name = "Beta";
    l.grp = h.books().group_by_name("Sundry Debtors")->id;
    l.billwise = true;
    l.opening = 0;  // an opening past the limit is refused on its own
    BillAlloc big;
    big.kind = "New Ref";
    big.name = "B1";
    big.amount = 900000000000000000LL;
    const std::vector<BillAlloc> two = {big, big};
    try {
        // This goes past the form and its grid straight to the books, which must give the same
        // text. The throw has to come before the ledger is kept: Beta can't be found afterwards.
        h.books().save_ledger(l, &two);
        ADD_FAILURE() << "saved";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), refusal);
    }
    EXPECT_EQ(h.books().ledger_by_name("Beta"), nullptr);
}

TEST(VtypeForm, FieldsByNumberingAndBase)
{
    FormHost h;
    FormEditor* f = h.open("vtype");
    EXPECT_EQ(f->title(), "Voucher Type Creation");
    EXPECT_EQ(f->values["start"], "1");
    EXPECT_EQ(f->values["width"], "");
    EXPECT_EQ(FormHost::shown(*f), "name,base,abbr,active,numbering,dup,prefix,suffix,start,width,eff,common");
    // Manual numbering hides the prefix, suffix, start and width but keeps the duplicate check;
    // None hides that too. Turning `common` off adds `each`, and the base adds a cell of its own:
    // `single` for Payment, `invmode` for Sales.
    f->values["numbering"] = "Manual";
    f->values["common"] = "No";
    f->values["base"] = "Payment";
    EXPECT_EQ(FormHost::shown(*f), "name,base,abbr,active,numbering,dup,eff,common,each,single");
    f->values["numbering"] = "None";
    f->values["base"] = "Sales";
    EXPECT_EQ(FormHost::shown(*f), "name,base,abbr,active,numbering,eff,common,each,invmode");

    f->values["base"] = "Purchase";
    // Choosing a base fills in the abbreviation once. The later change to Sales must not replace
    // what is already there.
    f->on_change(*f, "base");
    EXPECT_EQ(f->values["abbr"], "Purc");
    f->values["base"] = "Sales";
    f->on_change(*f, "base");
    EXPECT_EQ(f->values["abbr"], "Purc");

    f->values["name"] = "Cash Sale";
    f->values["numbering"] = "Automatic";
    // Loose input is mended, not refused: the width is read up to the first character that isn't a
    // digit, so "3x" is 3, and a start of 0 becomes 1.
    f->values["width"] = "3x";
    f->values["start"] = "0";
    ASSERT_EQ(FormHost::save(*f), "");
    const VoucherType* t = h.books().vtype_by_name("Cash Sale");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 3);
    EXPECT_EQ(t->start, 1);
    EXPECT_EQ(t->inv_mode, "");
}

TEST(VtypeSave, RenumberingAskedAndTaxLedgersKept)
{
    FormHost h;
    Books& b = h.books();
    VoucherType sales = *b.vtype_by_name("Sales");
    // The form has no cells for these four names, so a save that built the type from its cells
    // alone would blank them.
    sales.tax_igst = "IGST";
    sales.tax_cgst = "CGST";
    sales.tax_sgst = "SGST";
    sales.tax_round = "Round Off";
    save_vtype(b, sales);
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t income = b.ledger_by_name("Sales")->id;
    for (int i = 1; i <= 12; ++i) {
        // Each voucher balances and has a date of its own, which lets `numbers` list them in a
        // fixed order by date.
        Voucher v = kit::voucher(b, "Sales", 20260401 + i, {kit::line_of(cash, 1000 * i), kit::line_of(income, -1000 * i)});
        save_voucher(b, v);
    }
    auto numbers = [&] {
        std::string s;
        Stmt st(b.db, "SELECT number FROM vouchers ORDER BY date");
        while (st.step()) s += st.column_text(0) + ",";
        return s;
    };
    EXPECT_EQ(numbers(), "1,2,3,4,5,6,7,8,9,10,11,12,");

    // Only the starting number: nothing asked.
    FormEditor* f = h.open("vtype", sales.id);
    f->values["start"] = "5";
    ASSERT_EQ(FormHost::save(*f), "");
    EXPECT_EQ(dynamic_cast<ConfirmBox*>(h.app.top()), nullptr);

    f = h.open("vtype", sales.id);
    f->values["width"] = "4";
    ASSERT_EQ(FormHost::save(*f), "");
    EXPECT_EQ(h.top_title(), "Apply new numbering to all 12 saved Sales vouchers?");
    h.key(test::ch(u'y'));
    EXPECT_EQ(h.app.status_line.text, "12 voucher(s) renumbered");
    // Renumbering pads each voucher's existing number. It doesn't count again from the starting
    // number 5 saved just before, so the first one is 0001 and not 0005.
    EXPECT_EQ(numbers(), "0001,0002,0003,0004,0005,0006,0007,0008,0009,0010,0011,0012,");
    const VoucherType* t = b.vtype_by_name("Sales");
    EXPECT_EQ(t->tax_igst, "IGST");
    EXPECT_EQ(t->tax_cgst, "CGST");
    EXPECT_EQ(t->tax_sgst, "SGST");
    EXPECT_EQ(t->tax_round, "Round Off");
    EXPECT_EQ(t->width, 4);

    // "No" keeps the numbers.
    f = h.open("vtype", sales.id);
    // The prefix is kept for later vouchers, while the first saved one stays 0001 and doesn't
    // become S/0001.
    f->values["prefix"] = "S/";
    FormHost::save(*f);
    h.key(test::ch(u'n'));
    EXPECT_EQ(h.app.status_line.text, "Saved vouchers keep their numbers; new vouchers use the new numbering");
    EXPECT_EQ(numbers().substr(0, 5), "0001,");
}

}

namespace {

// A role that may keep masters but not alter vouchers answers Yes to the
// renumbering: the refusal is shown and nothing is saved, neither the new
// prefix nor a history line; "No" saves the prefix alone.
TEST(VtypeSave, ARefusedRenumberingSavesNothing)
{
    FormHost h;
    Books& b = h.books();
    const int64_t id = b.vtype_by_name("Journal")->id;
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t capital = b.ledger_by_name("Profit & Loss A/c")->id;
    for (int i = 1; i <= 2; ++i) {
        Voucher v = kit::voucher(b, "Journal", 20260401 + i, {kit::line_of(cash, 100 * i), kit::line_of(capital, -100 * i)});
        save_voucher(b, v);
    }
    auto text = [&](const std::string& sql) {
        Stmt st(b.db, sql);
        return st.step() ? st.column_text(0) : std::string();
    };
    // Prefix, number of history lines and voucher numbers are joined into one string, so a single
    // comparison shows whether any of the three changed.
    auto stored = [&] {
        return text("SELECT prefix || '|' || (SELECT COUNT(*) FROM history) || '|' || "
                    "(SELECT group_concat(number) FROM vouchers) FROM vtypes WHERE id=" + std::to_string(id));
    };
    const std::string before = stored();
    // The role changes only after the vouchers are in and `before` has been read. It may open and
    // save the type, so the refusal can come only from the renumbering.
    h.app.company.login_role = "data_entry";
    h.app.company.online.perms = {"view_reports", "enter_vouchers", "manage_masters"};
    ASSERT_TRUE(h.app.can("manage_masters"));
    ASSERT_FALSE(h.app.can("alter_vouchers"));

    FormEditor* f = h.open("vtype", id);
    f->values["prefix"] = "JV/";
    // Nothing is written yet: the save waits for the answer, and Yes must store the type and the
    // new numbers together or not at all.
    ASSERT_EQ(FormHost::save(*f), "");
    EXPECT_EQ(h.top_title(), "Apply new numbering to all 2 saved Journal vouchers?");
    h.key(test::ch(u'y'));
    EXPECT_TRUE(h.app.status_line.error);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(b.vtype_by_id(id)->prefix, "");
    EXPECT_EQ(h.app.top(), f);  // the form stays for another answer

    // The form still holds JV/ from the first try, so saving again asks the same question. No
    // needs no right to alter vouchers and therefore goes through.
    ASSERT_EQ(FormHost::save(*f), "");
    h.key(test::ch(u'n'));
    EXPECT_EQ(h.app.status_line.text, "Saved vouchers keep their numbers; new vouchers use the new numbering");
    EXPECT_EQ(b.vtype_by_id(id)->prefix, "JV/");
    EXPECT_EQ(text("SELECT group_concat(number) FROM vouchers"), "1,2");
}

// When counting the type's vouchers fails, the type is saved all the same: the
// form closes and the failure goes to the status line, with no question.
TEST(VtypeSave, CountFailureAfterTheSave)
{
    FormHost h;
    Books& b = h.books();
    const int64_t id = b.vtype_by_name("Sales")->id;
    FormEditor* f = h.open("vtype", id);
    f->values["width"] = "4";
    // With the table renamed, the count of saved vouchers fails while the table of types stays
    // usable. The name is put back straight after the save, before any check can end the test
    // early.
    sql_exec(b.db, "ALTER TABLE vouchers RENAME TO vouchers_away");
    EXPECT_EQ(FormHost::save(*f), "");
    sql_exec(b.db, "ALTER TABLE vouchers_away RENAME TO vouchers");
    // Only the pointer is compared, as the form may be gone once it has closed.
    EXPECT_NE(h.app.top(), f);
    EXPECT_EQ(dynamic_cast<ConfirmBox*>(h.app.top()), nullptr);
    EXPECT_TRUE(h.app.status_line.error);
    EXPECT_NE(h.app.status_line.text.find("vouchers"), std::string::npos) << h.app.status_line.text;
    EXPECT_EQ(b.vtype_by_id(id)->width, 4);
}

}

namespace {

TEST(ItemForm, NewItemDefaultsAndShownFields)
{
    FormHost h;
    FormEditor* f = h.open("item");
    EXPECT_EQ(f->title(), "Stock Item Creation");
    // The first element names `std::pair` and so fixes the type for the plain braces after it.
    for (auto [key, value] : {std::pair{"under", "Primary"}, {"unit", ""}, {"kind", "Goods"}, {"cat", "Not Applicable"},
                              {"val", "Avg. Cost"}, {"gstapp", "Applicable"}, {"batches", "No"}, {"expiry", "No"}})
        EXPECT_EQ(f->values[key], value) << key;
    // Batches off in the company: hidden with their "Behaviour" strip; no Alt+W or Alt+D.
    EXPECT_EQ(FormHost::shown(*f), "name,alias,under,unit,cat,kind,part,val,reorder,gstapp,hsn,gst,cess,cessq,oq,orate,oval");
    EXPECT_TRUE(f->keys.empty());
    EXPECT_FALSE(static_cast<bool>(f->on_delete));
    // Each value switches its own cells: GST not applicable hides the code, rate and both cess
    // cells, and Std. Cost adds `std`. Batches set to Yes on the item brings `batches` and
    // `expiry` into view even though the company has them off.
    f->values["gstapp"] = "Not Applicable";
    f->values["batches"] = "Yes";
    f->values["val"] = "Std. Cost";
    EXPECT_EQ(FormHost::shown(*f), "name,alias,under,unit,cat,kind,part,batches,expiry,val,std,reorder,gstapp,oq,orate,oval");
}

}
