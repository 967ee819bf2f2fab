// The voucher screen's keys and pop-ups: paging, duplicate, cancel and
// delete, toggles, type switching and the mode cycle, bill-wise and
// cost-centre grids, ship-to details and the pickers' figure cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/balances.h"
#include "core/db.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/classic/voucher_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/grid_popup.h"
#include "ui/classic/vouchers/voucher_pickers.h"
#include "util/money.h"

namespace {

using test::row;
using test::VoucherHost;

// Drives the voucher screen with key presses and direct calls to its pop-ups, then checks the
// status line, the screen on top of the stack and the rows stored in the books. Earlier vouchers
// are put in through save() or plain SQL, so that paging, altering and the lists have something to
// work on. A key may replace the screen, so tests fetch top_voucher() again before they look at
// the result. The picker tests read the counters of the closing figures' cache to tell a full
// rebuild from a small repair.
int64_t id_of(VoucherHost& h, const std::string& ledger) { return h.app.books.ledger_by_name(ledger)->id; }

// Stores a voucher without a screen and returns its id. Amounts are in hundredths, debit positive
// and credit negative, and the entries handed in must add up to zero. A party of 0 means none.
int64_t save(VoucherHost& h, const std::string& type, int date, std::vector<Entry> entries, int64_t party = 0)
{
    Voucher v = kit::voucher(h.app.books, type, date, std::move(entries), party);
    return save_voucher(h.app.books, v);
}

// Page Up walks back through the saved vouchers of the type and Page Down walks forward, ending on
// a new voucher again. Both ends give a message.
TEST(VoucherKeys, PagingBetweenSavedVouchers)
{
    VoucherHost h;
    const int64_t ram = h.party("Ram Stores");
    const int64_t sales = id_of(h, "Sales");
    const int64_t first = save(h, "Sales", 20260415, {kit::line_of(ram, 1000), kit::line_of(sales, -1000)}, ram);
    // The same date as the first one, so the date alone cannot settle which comes later; the one
    // saved last counts as the later.
    const int64_t second = save(h, "Sales", 20260415, {kit::line_of(ram, 2000), kit::line_of(sales, -2000)}, ram);

    VoucherScreen* v = h.open("Sales");
    // On a new voucher there is nothing further on, so Page Down leaves the screen as it is.
    h.key(test::vk(VK_NEXT));
    EXPECT_EQ(h.app.status_line.text, "This is a new voucher - Page Up opens the earlier ones");
    h.key(test::vk(VK_PRIOR));
    v = h.top_voucher();
    ASSERT_NE(v, nullptr);
    // From a new voucher, Page Up goes to the latest one saved.
    EXPECT_EQ(v->voucher.id, second);
    h.key(test::vk(VK_PRIOR));
    EXPECT_EQ(h.top_voucher()->voucher.id, first);
    h.key(test::vk(VK_PRIOR));
    EXPECT_EQ(h.app.status_line.text, "No earlier Sales voucher");
    // The first press goes from the first voucher to the second, and the next one passes the last
    // and opens a new voucher.
    h.key(test::vk(VK_NEXT));
    h.key(test::vk(VK_NEXT));
    EXPECT_EQ(h.app.status_line.text, "Last voucher passed - new voucher");
    EXPECT_FALSE(h.top_voucher()->altering);
    EXPECT_EQ(h.top_voucher()->date_text, "15-Apr-26");
}

// Switching to Optional counts as a change like typing does, so leaving by Page Up has to ask
// first.
TEST(VoucherKeys, ToggleMarksChangedSoPagingAsks)
{
    VoucherHost h;
    const int64_t ram = h.party("Ram Stores");
    save(h, "Sales", 20260415, {kit::line_of(ram, 1000), kit::line_of(id_of(h, "Sales"), -1000)}, ram);
    VoucherScreen* v = h.open("Sales");
    h.key(test::vk('L', true));
    EXPECT_EQ(h.app.status_line.text, "Marked Optional - will not affect books");
    EXPECT_TRUE(v->changed);
    // The button's caption names what the next press would do, so it turns to "Regular" once the
    // voucher is optional.
    EXPECT_EQ(v->side_buttons()[11].caption, "Regular");
    h.key(test::vk(VK_PRIOR));
    EXPECT_EQ(h.top_title(), "Leave this voucher without saving?");
    h.keys("{ESC}");  // Esc answers yes here
    ASSERT_NE(h.top_voucher(), nullptr);
    EXPECT_TRUE(h.top_voucher()->altering);
}

TEST(VoucherKeys, DuplicateCancelAndDelete)
{
    VoucherHost h;
    const int64_t ram = h.party("Ram Stores");
    const int64_t id = save(h, "Sales", 20260415, {kit::line_of(ram, 1000), kit::line_of(id_of(h, "Sales"), -1000)}, ram);
    h.app.push(make_voucher_screen(h.app, "", id));
    // Alt+2 turns the opened voucher into a new one with the same contents.
    h.key(test::vk('2', false, true));
    EXPECT_EQ(h.app.status_line.text,
              "Duplicate - change the date or anything else, then Ctrl+A (or Enter to the end) to save");
    VoucherScreen* v = h.top_voucher();
    EXPECT_FALSE(v->altering);
    // Id 0 makes the save below add a voucher instead of overwriting the one it was copied from;
    // the count of 2 confirms that.
    EXPECT_EQ(v->voucher.id, 0);
    // The copy takes the next number, as the voucher it came from holds number 1.
    EXPECT_EQ(v->number_text, "2");
    h.keys("^a");
    EXPECT_EQ(h.app.books.db.scalar_int("SELECT COUNT(*) FROM vouchers"), 2);
    h.app.pop_all();

    h.app.push(make_voucher_screen(h.app, "", id));
    h.key(test::vk('X', false, true));
    h.keys("y");
    EXPECT_EQ(h.app.status_line.text, "Voucher cancelled (number kept)");
    // Opened again by id to see the state as stored. A cancelled voucher keeps its row, so it can
    // still be opened and then deleted.
    h.app.push(make_voucher_screen(h.app, "", id));
    EXPECT_EQ(h.top_title(), "Voucher Alteration  (Cancelled)");
    h.key(test::vk('D', false, true));
    h.keys("y");
    EXPECT_EQ(h.app.status_line.text, "Voucher deleted");
    // Looks in the table itself: deleting the voucher must leave no entries behind.
    EXPECT_EQ(h.app.books.db.scalar_int("SELECT COUNT(*) FROM entries WHERE voucher=?", id), 0);
}

// Rent is debited 1,000.00 against 600.00 from Bank and 400.00 from Cash. Single entry has one
// account for the other side, so this voucher cannot be shown that way.
TEST(VoucherKeys, UnevenPaymentReopensInDoubleEntryAndSavesBackTheSameRows)
{
    VoucherHost h;
    h.ledger("Rent", "Indirect Expenses");
    h.ledger("Bank", "Bank Accounts");
    h.exec("UPDATE vtypes SET single_entry=1 WHERE name='Payment'");
    const int64_t id = save(h, "Payment", 20260415,
                            {kit::line_of(id_of(h, "Rent"), 100000), kit::line_of(id_of(h, "Bank"), -60000),
                             kit::line_of(id_of(h, "Cash"), -40000)});
    h.app.push(make_voucher_screen(h.app, "", id));
    VoucherScreen* v = h.top_voucher();
    ASSERT_NE(v, nullptr);
    // The stored rows win over the type's single-entry setting.
    EXPECT_EQ(v->mode, EntryMode::double_entry);
    h.keys("^a");
    const Voucher back = load_voucher(h.app.books, id);
    // Saving without a change must keep the number, order and signs of the entries; folding the
    // two credits into one account would lose the split.
    ASSERT_EQ(back.entries.size(), 3u);
    EXPECT_EQ(back.entries[0].amount, 100000);
    EXPECT_EQ(back.entries[1].amount, -60000);
    EXPECT_EQ(back.entries[2].amount, -40000);
}

// Changing the type by key builds a voucher of the other type from what was entered, for a new
// voucher as well as for a saved one.
TEST(VoucherKeys, SwitchingCarriesTheRows)
{
    VoucherHost h;
    h.ledger("Rent", "Indirect Expenses");
    h.exec("UPDATE vtypes SET single_entry=1 WHERE name='Payment'");
    VoucherScreen* v = h.open("Payment");
    ASSERT_EQ(v->mode, EntryMode::single_entry);
    // In single entry the account stands apart from the rows, and the row has no side of its own.
    v->account_text = "Cash";
    v->lines = {row("Rent", "500.00")};
    h.key(test::vk(VK_F7));
    v = h.top_voucher();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->base, "Journal");
    // There may be more than two rows after the switch; the first two are what is checked.
    ASSERT_GE(v->lines.size(), 2u);
    // For a payment the row is the debit and the account the credit, so one single-entry row
    // becomes two journal rows of 500.00.
    EXPECT_EQ(v->lines[0].side + " " + v->lines[0].ledger + " " + v->lines[0].amount, "Dr Rent 500.00");
    EXPECT_EQ(v->lines[1].side + " " + v->lines[1].ledger + " " + v->lines[1].amount, "Cr Cash 500.00");

    // A saved Sales switched to Credit Note keeps its id; back again restores its number.
    const int64_t ram = h.party("Ram Stores");
    const int64_t id = save(h, "Sales", 20260415, {kit::line_of(ram, 1000), kit::line_of(id_of(h, "Sales"), -1000)}, ram);
    h.app.pop_all();
    h.app.push(make_voucher_screen(h.app, "", id));
    h.key(test::vk(VK_F8, false, true));
    v = h.top_voucher();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->base, "Credit Note");
    // Keeping the id means that saving changes this voucher's type instead of adding a second
    // voucher.
    EXPECT_EQ(v->voucher.id, id);
    EXPECT_TRUE(v->altering);
    h.key(test::vk(VK_F8));
    EXPECT_EQ(h.app.status_line.text, "Back to the voucher's own type");
    EXPECT_EQ(h.top_voucher()->number_text, "1");
    h.key(test::vk(VK_F8, false, true));
    h.keys("^a");
    // Read from the database by the voucher's id, as the screen's own fields would not prove that
    // the new type was stored.
    EXPECT_EQ(h.text("SELECT t.base FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.id=" + std::to_string(id)),
              "Credit Note");
}

// Ctrl+H goes round the entry modes. Without inventory the item invoice is left out of the round.
// The last name in each list is the first again, which shows that the round closes.
TEST(VoucherKeys, ModeCycle)
{
    struct Case {
        bool inventory;
        std::vector<std::string> modes;
    };
    const std::vector<Case> cases = {
        {true, {"As Voucher", "Item Invoice", "Acc. Invoice", "As Voucher"}},
        {false, {"As Voucher", "Acc. Invoice", "As Voucher"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inventory);
        VoucherHost h;
        h.exec("UPDATE vtypes SET inv_mode='As Voucher' WHERE name='Sales'");
        // Set before the screen is opened, so that the screen starts with this setting.
        h.app.books.info.f_inventory = c.inventory;
        VoucherScreen* v = h.open("Sales");
        // Finds the button by its key and not by its place, and drops the first six characters of
        // the caption to leave the mode's name.
        auto mode_caption = [v] {
            for (const KeyButton& b : v->side_buttons())
                if (b.key_label == "Ctrl+H") return b.caption.substr(6);
            return std::string("<none>");
        };
        for (size_t i = 0; i < c.modes.size(); ++i) {
            EXPECT_EQ(mode_caption(), c.modes[i]) << i;
            h.key(test::vk('H', true));
        }
        v->lines = {row("Cash", "1.00", "Dr")};
        // The loop presses the key once more after the last name, so the screen is no longer in
        // voucher mode. The mode is set back to suit the row, and that row makes the voucher no
        // longer empty.
        v->mode = EntryMode::double_entry;
        h.key(test::vk('H', true));
        EXPECT_EQ(h.app.status_line.text, "Change mode on an empty voucher only");
    }
}

// With the bill default on, bill_popup() fills in the open bills by itself, oldest first; with it
// off, a grid opens for the user.
TEST(VoucherAllocations, BillDefaultsAndTheGrid)
{
    VoucherHost h;
    const int64_t ram = h.party("Ram Stores");
    const int64_t sales = id_of(h, "Sales");
    // The party owes two bills, A1 for 1,000.00 and A2, a day later, for 800.00.
    save(h, "Sales", 20260405, {kit::line_of(ram, 100000, {kit::bill("New Ref", "A1", 100000)}), kit::line_of(sales, -100000)}, ram);
    save(h, "Sales", 20260406, {kit::line_of(ram, 80000, {kit::bill("New Ref", "A2", 80000)}), kit::line_of(sales, -80000)}, ram);
    h.exec("UPDATE vtypes SET single_entry=1 WHERE name='Receipt'");
    h.app.books.meta_set("cfg.voucher.Receipt.billdef", "Yes");
    struct Case {
        const char* amount;
        std::string bills;
    };
    // 1,500.00 settles A1 in full and 500.00 of A2. 2,000.00 settles both, 1,800.00 together, and
    // the 200.00 left goes On Account with an empty name, hence the two spaces. The amounts are
    // negative because a receipt credits the party.
    const std::vector<Case> cases = {
        {"1,500.00", "Agst Ref A1 -100000; Agst Ref A2 -50000; "},
        {"2,000.00", "Agst Ref A1 -100000; Agst Ref A2 -80000; On Account  -20000; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        VoucherScreen* v = h.open("Receipt");
        v->lines = {row("Ram Stores", c.amount)};
        v->bill_popup(0, false);
        std::string got;
        for (const BillAlloc& b : v->lines[0].bills) got += b.kind + " " + b.name + " " + std::to_string(b.amount) + "; ";
        EXPECT_EQ(got, c.bills);
        EXPECT_TRUE(v->lines[0].has_bills);
        h.app.pop();
    }

    // The grid refuses rows that do not add up.
    h.app.books.meta_set("cfg.voucher.Journal.billdef", "No");
    VoucherScreen* v = h.open("Journal");
    v->lines = {row("Ram Stores", "1,000.00", "Dr")};
    v->bill_popup(0, false);
    auto* g = h.top_as<GridPopup>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title_text, "Bill-wise Details for: Ram Stores   (1,000.00 Dr)");
    g->rows = {GridRow{{"type", "New Ref"}, {"name", "X"}, {"amt", "600.00"}, {"side", "Dr"}},
               GridRow{{"type", "New Ref"}, {"name", "Y"}, {"amt", "400.00"}, {"side", "Cr"}}};
    // The sides count: 600.00 Dr less 400.00 Cr is 200.00, not the 1,000.00 of the row.
    g->accept();
    EXPECT_EQ(g->error_text, "Allocate the full amount: 1,000.00");
    // A refused grid stays open with its rows, so the user can correct them.
    EXPECT_EQ(h.top_as<GridPopup>(), g);
    // With both rows on Dr, 600.00 + 400.00 matches the row, and the grid closes onto the same
    // voucher screen.
    g->rows[1]["side"] = "Dr";
    g->accept();
    EXPECT_EQ(h.top_voucher(), v);
    EXPECT_EQ(v->lines[0].bills.size(), 2u);
}

// Choosing a centre fills its amount with whatever the rows above have not yet used.
TEST(VoucherAllocations, CostCentresFillTheRest)
{
    VoucherHost h;
    h.app.books.meta_set("f_costcentre", "1");
    h.ledger("Rent", "Indirect Expenses", [](Ledger& l) { l.cost_centres = true; });
    h.exec("INSERT INTO cost_centres(name) VALUES('North'),('South')");
    VoucherScreen* v = h.open("Journal");
    v->lines = {row("Rent", "10,000.00", "Dr")};
    v->cc_popup(0);
    auto* g = h.top_as<GridPopup>();
    ASSERT_NE(g, nullptr);
    g->rows = {GridRow{{"cc", "North"}}};
    // The rows are written directly, so the change has to be reported by hand as the grid would do
    // it.
    g->on_change(*g, 0, "cc");
    // Nothing is allocated yet, so the first centre gets the full amount.
    EXPECT_EQ(g->rows[0]["amt"], "10,000.00");
    g->rows[0]["amt"] = "6,000.00";
    g->rows.push_back(GridRow{{"cc", "South"}});
    g->on_change(*g, 1, "cc");
    // 10,000.00 less the 6,000.00 of the first row leaves 4,000.00.
    EXPECT_EQ(g->rows[1]["amt"], "4,000.00");
    EXPECT_EQ(g->footer(), "Allocated 10,000.00 of 10,000.00");
    g->accept();
    EXPECT_EQ(v->lines[0].ccs.size(), 2u);
}

// The consignee's GSTIN is checked when the form is accepted, and it reaches the voucher after the
// check has passed.
TEST(VoucherAllocations, ShipToGstinCheck)
{
    VoucherHost h;
    h.party("Ram Stores");
    VoucherScreen* v = h.open("Sales");
    v->party_text = "Ram Stores";
    v->ship_name = "Depot";
    v->ship_popup();
    auto* f = h.top_as<FormEditor>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title_text, "Ship To (consignee): Depot");
    // Differs from the number accepted below in its last character, the check digit.
    f->values["gstin"] = "27AAPFU0939F1Z0";
    f->accept();
    EXPECT_EQ(f->error_text, "GSTIN is invalid (check digit mismatch)");
    // A refused form must leave the voucher's field as it was.
    EXPECT_EQ(v->ship_gstin, "");
    // Blanks around the number and small letters are accepted; the voucher gets the trimmed number
    // in capitals.
    f->values["gstin"] = " 27aapfu0939f1zv ";
    f->accept();
    EXPECT_EQ(v->ship_gstin, "27AAPFU0939F1ZV");
    EXPECT_TRUE(v->changed);
    EXPECT_EQ(h.top_voucher(), v);
}

TEST(VoucherPickers, FiguresAreBuiltOnceAndAgainAfterAReopen)
{
    VoucherHost h;
    const int64_t widget = h.item("Widget", 12);
    // An opening stock of 3 for 10000 hundredths, that is 100.00, at a rate of 33.3333.
    h.exec("INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(" + std::to_string(widget) +
           ",(SELECT MIN(id) FROM godowns),'',3,33.3333,10000)");
    VoucherScreen* v = h.open("Sales");
    ClosingCache& c = closing_cache(h.app);
    // Read after closing_cache() has brought the figures up to date, so an unchanged count shows
    // that both lists used them as they were.
    const int builds = c.builds;
    v->item_choices();
    ledger_choices(*v, [](const Ledger&) { return true; });
    EXPECT_EQ(c.builds, builds);
    // The columns from 1 on are the GST rate, the quantity with its unit, the average rate and the
    // value: 100.00 / 3 is shown as 33.33.
    const std::vector<std::string>& f = c.item_figures.at(widget);
    EXPECT_EQ(f[1], "12%");
    EXPECT_EQ(f[2], "3 Nos");
    EXPECT_EQ(f[3], "33.33");
    EXPECT_EQ(f[4], "100.00");

    // The same company opened again is a new connection: the item figures are built again.
    const int item_builds = c.item_builds;
    // Copied before the company is opened again, because the path is read from the very books that
    // are opened anew.
    const std::string path = h.app.books.path;
    h.app.pop_all();
    h.app.open_company(path);
    v = h.open("Sales");
    ASSERT_NE(v, nullptr);
    v->item_choices();
    EXPECT_EQ(closing_cache(h.app, kItemFigures).item_builds, item_builds + 1);
}

// The balance column of every ledger row, by ledger name.
std::map<std::string, std::string> balances_listed(const VoucherScreen& v)
{
    std::map<std::string, std::string> out;
    // The filter lets all ledgers through. The row with COLUMN_HEADS_TAG holds the column
    // headings, not a ledger, and column 1 is the balance.
    for (const Opt& o : ledger_choices(v, [](const Ledger&) { return true; }))
        if (o.tag != COLUMN_HEADS_TAG) out[o.label] = o.columns.at(1);
    return out;
}

// Every ledger's balance text from a fresh read of all ledgers.
std::map<std::string, std::string> balances_read(Books& b, int from, int to)
{
    const auto totals = all_ledger_totals(b, from, to);
    std::map<std::string, std::string> out;
    for (const Ledger& l : b.ledgers) {
        auto at = totals.find(l.id);
        // A ledger without totals counts as zero. Debit is positive, so -150000 becomes "1,500.00
        // Cr", and zero becomes an empty text as in the list.
        const int64_t n = at == totals.end() ? 0 : at->second.opening + at->second.debit - at->second.credit;
        out[l.name] = n == 0 ? "" : fmt_amount(n < 0 ? -n : n) + (n > 0 ? " Dr" : " Cr");
    }
    return out;
}

TEST(VoucherPickers, TheLedgerListAfterASaveShowsTheNewBalancesOfWhatItTouched)
{
    VoucherHost h;
    const int64_t rent = h.ledger("Rent", "Indirect Expenses");
    const int64_t shop = h.party("Shop");
    Books& b = h.app.books;
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int day = std::max(h.app.from, b.today); // the figures' closing date
    VoucherScreen* v = h.open("Payment");
    ASSERT_NE(v, nullptr);
    // Besides checking the blank balance, this fills the cache, so the changes below meet figures
    // that already exist.
    EXPECT_EQ(balances_listed(*v)["Rent"], "");
    ClosingCache& c = closing_cache(h.app, kLedgerFigures);
    // Counts full reads of the ledger balances. It must stay the same while this connection's own
    // saves are followed by repairs.
    const int rebuilds = c.ledger_rebuilds;

    // Saved, altered onto another ledger, then deleted: each list shows the balances a
    // fresh read gives, reading only the ledgers touched.
    Voucher payment = kit::voucher(b, "Payment", day, {kit::line_of(rent, 150000), kit::line_of(cash, -150000)});
    const int64_t paid = save_voucher(b, payment);
    auto listed = balances_listed(*v);
    EXPECT_EQ(listed["Rent"], fmt_amount(150000) + " Dr");
    EXPECT_EQ(listed["Cash"], fmt_amount(150000) + " Cr");
    EXPECT_EQ(listed, balances_read(b, h.app.from, day));
    Voucher altered = load_voucher(b, paid);
    // Entry 0 was the Rent line. Both the ledger it leaves and the one it moves to have to be read
    // again, or Rent would keep its 1,500.00.
    altered.entries[0].ledger = shop;
    save_voucher(b, altered);
    listed = balances_listed(*v);
    EXPECT_EQ(listed["Rent"], "");
    EXPECT_EQ(listed["Shop"], fmt_amount(150000) + " Dr");
    EXPECT_EQ(listed, balances_read(b, h.app.from, day));
    delete_voucher(b, paid);
    EXPECT_EQ(balances_listed(*v), balances_read(b, h.app.from, day));
    EXPECT_EQ(balances_listed(*v)["Shop"], "");
    // A save, an alteration and a deletion later there has been no full read, though the balances
    // agreed with a fresh read after each.
    EXPECT_EQ(c.ledger_rebuilds, rebuilds);

    // Another connection's save: every balance is read again.
    {
        // A second connection to the same file. This one has no record of the ledgers touched
        // there, so it cannot repair single balances and reads them all.
        Books other;
        other.open(b.path);
        Voucher theirs = kit::voucher(other, "Payment", day, {kit::line_of(rent, 2500), kit::line_of(cash, -2500)});
        save_voucher(other, theirs);
    }
    listed = balances_listed(*v);
    EXPECT_EQ(listed["Rent"], fmt_amount(2500) + " Dr");
    EXPECT_EQ(listed, balances_read(b, h.app.from, day));
    EXPECT_EQ(c.ledger_rebuilds, rebuilds + 1);
}

// `count` Payments of 10.00 Rent from Cash on each of `days`, written straight into the books.
void pay_rent(Books& b, int64_t rent, int64_t cash, const std::vector<int>& days, int count)
{
    // One transaction around the whole batch, so the vouchers go in together at the commit.
    Tx tx(b.db);
    Stmt v(b.db, "INSERT INTO vouchers(vtype,date,number) VALUES((SELECT id FROM vtypes WHERE name='Payment'),?,?)");
    Stmt e(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
    for (int day : days)
        for (int i = 0; i < count; ++i) {
            // The number comes from the count of vouchers so far, which grows with each insert and
            // gives the next voucher a different number.
            v.bind_int(day).bind_text("R" + std::to_string(b.db.scalar_int("SELECT COUNT(*) FROM vouchers")));
            v.run();
            const int64_t id = b.db.last_insert_id();
            // 1000 is 10.00 debited to Rent, and the second entry credits Cash with the same
            // amount to keep the voucher balanced.
            e.bind_int(id).bind_int(0).bind_int(rent).bind_int(1000);
            e.run();
            e.bind_int(id).bind_int(1).bind_int(cash).bind_int(-1000);
            e.run();
        }
    tx.commit();
}

// The work of the ledger list after a save, in SQLite's steps, grows with the ledgers and
// the days since the kept month totals, never with the vouchers: ten times the vouchers on
// the same days cost the same steps, both when the save's ledgers alone are read again and
// when a new working date reads every ledger again.
TEST(VoucherPickers, TheLedgerListAfterASaveDoesNotGrowWithTheVouchers)
{
    struct Case {
        const char* what;
        bool new_day; // the working date moves on a day before the list
    };
    for (const Case& c : {Case{"a save on the working date", false}, Case{"a new working date", true}}) {
        SCOPED_TRACE(c.what);
        VoucherHost h;
        Books& b = h.app.books;
        const int64_t rent = h.ledger("Rent", "Indirect Expenses");
        const int64_t cash = b.ledger_by_name("Cash")->id;
        // The working date decides the closing date of the figures, and here it falls in the
        // middle of a month.
        b.today = 20261215;
        // Every month of the year so far, the days of this month before the working date,
        // and a day after it, so the figures close on a day inside the month.
        std::vector<int> days;
        // Two days in each of the eight months from April to November make 16 days; the 14 days of
        // December before the working date and the one after it bring the list to 31.
        for (int month = 202604; month <= 202611; ++month) days.insert(days.end(), {month * 100 + 3, month * 100 + 17});
        for (int day = 20261201; day <= 20261214; ++day) days.push_back(day);
        days.push_back(20261220);
        VoucherScreen* v = h.open("Payment");
        ASSERT_NE(v, nullptr);

        // Returns the steps one listing costs after a save. The list is read once beforehand, so
        // the vouchers just written by pay_rent() are not part of the measured work.
        auto steps_of_list_after_a_save = [&] {
            balances_listed(*v);
            Voucher paid = kit::voucher(b, "Payment", 20261215, {kit::line_of(rent, 500), kit::line_of(cash, -500)});
            save_voucher(b, paid);
            // A new closing date makes the balances kept for the old one unusable.
            if (c.new_day) ++b.today;
            const int64_t before = b.db.vm_steps();
            const auto listed = balances_listed(*v);
            const int64_t steps = b.db.vm_steps() - before;
            // Done after the steps are taken, so the fresh read does not count in them. It makes
            // sure that the cheap listing is also right.
            EXPECT_EQ(listed, balances_read(b, h.app.from, std::max(h.app.from, b.today)));
            return steps;
        };
        pay_rent(b, rent, cash, days, 1);
        const int64_t few = steps_of_list_after_a_save();
        // Nine more on each day makes ten times the vouchers with no new days.
        pay_rent(b, rent, cash, days, 9);
        const int64_t many = steps_of_list_after_a_save();
        // Zero steps would mean that nothing was measured, and the comparison below would pass
        // without proving anything.
        EXPECT_GT(few, 0);
        // A tenth more is allowed for small differences: 1,000 steps before permit up to 1,100
        // after.
        EXPECT_LE(many, few + few / 10) << "few vouchers " << few << " steps, ten times as many " << many;
        // The day after the closing date is left out: 30 days x 10 vouchers x 10.00 = 3,000.00,
        // and the two saves of 5.00 make it 3,010.00.
        EXPECT_EQ(balances_listed(*v)["Rent"], fmt_amount(int64_t(days.size() - 1) * 10 * 1000 + 2 * 500) + " Dr");
    }
}

TEST(VoucherPickers, ASaveMendsTheItemFiguresOnlyWhenAnItemListOpens)
{
    VoucherHost h;
    const int64_t widget = h.item("Widget", 12);
    const int64_t bolt = h.item("Bolt", 5);
    // Widget starts with 3 for 100.00 and Bolt with 10 for 20.00.
    h.exec("INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(" + std::to_string(widget) +
           ",(SELECT MIN(id) FROM godowns),'',3,33.3333,10000),(" + std::to_string(bolt) +
           ",(SELECT MIN(id) FROM godowns),'',10,2,2000)");
    VoucherScreen* v = h.open("Sales");
    v->item_choices();
    ClosingCache& c = closing_cache(h.app, kItemFigures);
    EXPECT_EQ(c.item_figures.at(widget)[2], "3 Nos");
    // A copy and not a reference, since the cache may change the entry it is compared with later.
    const std::vector<std::string> bolt_before = c.item_figures.at(bolt);
    const int item_builds = c.item_builds;

    // A sale of one widget: the ledger list builds no item figures.
    const int day = std::max(h.app.from, h.app.books.today); // the figures' closing date
    h.exec("INSERT INTO vouchers(vtype,date,number) VALUES((SELECT id FROM vtypes WHERE name='Sales')," +
           std::to_string(day) + ",'S1')");
    // The voucher inserted just before has the highest id, so the stock row belongs to it.
    h.exec("INSERT INTO inv(voucher,seq,item,qty,rate,amount) VALUES((SELECT MAX(id) FROM vouchers),0," +
           std::to_string(widget) + ",1,50,5000)");
    ledger_choices(*v, [](const Ledger&) { return true; });
    EXPECT_EQ(c.item_builds, item_builds);
    // The item list does, with the widget's new figures and the bolt's as they were.
    v->item_choices();
    EXPECT_EQ(c.item_builds, item_builds + 1);
    EXPECT_EQ(c.item_figures.at(widget)[2], "2 Nos");
    // The stock left is valued at its average cost, not at the selling rate of 50: 2 x 33.3333 =
    // 66.67.
    EXPECT_EQ(c.item_figures.at(widget)[4], "66.67");
    EXPECT_EQ(c.item_figures.at(bolt), bolt_before);
    // Nothing changed since: no build.
    v->item_choices();
    EXPECT_EQ(c.item_builds, item_builds + 1);
}

}

namespace {

TEST(VoucherPickers, SideGodownAndOperatorLists)
{
    VoucherHost h;
    VoucherScreen* v = h.open("Journal");
    EXPECT_EQ(test::labels(side_choices(*v)), (std::vector<std::string>{"Dr", "Cr"}));
    // The setting is read when the list is asked for, so the open screen shows By and To at once.
    h.app.books.meta_set("f_toby", "1");
    EXPECT_EQ(test::labels(side_choices(*v)), (std::vector<std::string>{"By", "To"}));
    const std::vector<Opt> godowns = order_godown_choices(*v);
    ASSERT_FALSE(godowns.empty());
    EXPECT_EQ(godowns[0].label, "Any");

    h.ledger("Amazon Seller", "Sundry Debtors", [](Ledger& l) { l.eco_gstin = "27AAPFU0939F1ZV"; });
    // The same GSTIN with blanks around it: both ledgers share one row in the list, shown under
    // Amazon Seller.
    h.ledger("Amazon Two", "Sundry Debtors", [](Ledger& l) { l.eco_gstin = " 27AAPFU0939F1ZV "; });
    // The first voucher repeats the ledgers' GSTIN and adds no row. The second has one that no
    // ledger carries, and it is listed as used before.
    h.exec("INSERT INTO vouchers(vtype,date,number,eco) VALUES((SELECT id FROM vtypes WHERE name='Sales'),20260410,'9',"
           "'27AAPFU0939F1ZV'),((SELECT id FROM vtypes WHERE name='Sales'),20260410,'10','29AAGCB7383J1Z4')");
    const std::vector<Opt> ops = eco_operator_choices(*v);
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].tag, "not through an operator");
    EXPECT_EQ(ops[1].label + " " + ops[1].tag, "27AAPFU0939F1ZV on Amazon Seller");
    EXPECT_EQ(ops[2].label + " " + ops[2].tag, "29AAGCB7383J1Z4 used before");
}

// Ctrl+R copies the narration of the voucher of this type that was entered last, which need not be
// the one with the latest date.
TEST(VoucherKeys, RepeatNarration)
{
    VoucherHost h;
    VoucherScreen* v = h.open("Journal");
    h.key(test::vk('R', true));
    EXPECT_EQ(h.app.status_line.text, "No earlier narration for Journal");
    // The order of entry and the order of dates disagree on purpose: the second row has the higher
    // id but is dated nine days earlier.
    h.exec("INSERT INTO vouchers(vtype,date,number,narration) VALUES((SELECT id FROM vtypes WHERE name='Journal'),"
           "20260410,'1','Rent for April'),((SELECT id FROM vtypes WHERE name='Journal'),20260401,'2','Older date, newer id')");
    h.key(test::vk('R', true));
    EXPECT_EQ(h.app.status_line.text, "Narration repeated");
    EXPECT_EQ(v->narration_text, "Older date, newer id");
    EXPECT_TRUE(v->changed);
}

}

namespace {

// Enter on an empty list cell takes the highlighted row where the voucher needs a value, and
// passes on with the cell empty where it does not. The same cell can differ by type: the party is
// needed for Sales but not for Purchase.
TEST(VoucherKeys, EnterOnAnEmptyRequiredListCellTakesTheHighlightedRow)
{
    struct Case {
        const char* type;
        const char* cell;
        bool required;  // the voucher cannot do without it
    };
    const Case cases[] = {
        {"Sales", "party", true},     {"Sales", "sl", true},  {"Purchase", "sl", true},
        {"Purchase", "party", false}, {"Sales", "ship", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.cell);
        VoucherHost h;
        h.party("Ram Stores");
        h.ledger("Shyam Traders", "Sundry Creditors");
        VoucherScreen* v = h.open(c.type);
        ASSERT_NE(v, nullptr);
        // The cells have to be laid out before one can be found by name; a negative place means
        // there is no such cell.
        v->relayout();
        ASSERT_GE(v->find_cell(c.cell), 0);
        v->focus(c.cell);
        const std::vector<Opt> rows = v->list_rows();
        ASSERT_LT(size_t(v->list_highlight), rows.size());
        // Kept as a string before Enter is pressed, because the list may change once the cursor
        // moves on.
        const std::string highlighted = opt_stored(rows[size_t(v->list_highlight)]);
        // An empty value here would make the required and the optional cases look alike.
        ASSERT_FALSE(highlighted.empty());
        h.key(test::vk(VK_RETURN));
        // Looked up again, since the cells may have been laid out anew after Enter.
        const int at = v->find_cell(c.cell);
        ASSERT_GE(at, 0);
        EXPECT_EQ(v->cells[size_t(at)].get(), c.required ? highlighted : std::string());
    }
}

}
