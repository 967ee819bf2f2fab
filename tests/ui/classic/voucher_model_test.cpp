// The voucher screen's model: entry modes by base and type, setting up a new
// voucher, the title, options, the setters the cells store through, and
// typed dates with the period rule.
#include <gtest/gtest.h>

#include <functional>

#include "core/db.h"
#include "core/voucher_io.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/classic/voucher_host.h"
#include "ui/classic/framework/key_help.h"
#include "util/dates.h"

namespace {

using test::item_row;
using test::row;
using test::VoucherHost;

TEST(VoucherModel, EntryModeByBaseInventoryTypeModeAndSingleEntry)
{
    using M = EntryMode;
    struct Case {
        const char* id;
        std::string base;
        bool inventory;
        std::string inv_mode;
        bool single;
        M mode;
        bool accounting_invoice;
    };
    const std::vector<Case> cases = {
        {"1.1 sales, inventory on", "Sales", true, "", false, M::invoice, false},
        {"1.2 sales, inventory off", "Sales", false, "", false, M::double_entry, false},
        {"1.3 sales as voucher", "Sales", true, "As Voucher", false, M::double_entry, false},
        {"1.4 sales accounting invoice, inventory off", "Sales", false, "Accounting Invoice", false, M::invoice, true},
        {"1.5 purchase accounting invoice", "Purchase", true, "Accounting Invoice", false, M::invoice, true},
        {"1.6 purchase item invoice mode", "Purchase", true, "Item Invoice", false, M::invoice, false},
        {"1.7 credit note, inventory off", "Credit Note", false, "", false, M::double_entry, false},
        {"1.8 debit note, inventory on", "Debit Note", true, "", false, M::invoice, false},
        {"2.1 delivery note, inventory off", "Delivery Note", false, "", false, M::invoice, false},
        {"2.2 sales order ignores the type's mode", "Sales Order", true, "As Voucher", false, M::invoice, false},
        {"2.3 quotation", "Quotation", false, "", false, M::invoice, false},
        {"2.4 rejections out", "Rejections Out", true, "", false, M::invoice, false},
        {"3.1 payment single", "Payment", true, "", true, M::single_entry, false},
        {"3.2 payment double", "Payment", true, "", false, M::double_entry, false},
        {"3.3 receipt single, inventory off", "Receipt", false, "", true, M::single_entry, false},
        {"3.4 contra double", "Contra", true, "", false, M::double_entry, false},
        {"3.5 journal ignores single entry", "Journal", true, "", true, M::double_entry, false},
        {"3.6 memorandum", "Memorandum", true, "", false, M::double_entry, false},
        {"4.1 stock journal", "Stock Journal", false, "", false, M::stock_journal, false},
        {"4.2 manufacturing journal", "Manufacturing Journal", true, "", false, M::stock_journal, false},
        {"4.3 physical stock", "Physical Stock", true, "", false, M::physical_stock, false},
        {"4.4 payroll", "Payroll", true, "", true, M::payroll, false},
    };
    // One host serves all the rows, so each row writes every input it depends on: the type's mode,
    // its single-entry flag and the inventory flag. Row 1.3 leaves "As Voucher" on Sales, and row
    // 1.4 opens correctly because it overwrites it.
    VoucherHost h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The update goes straight to the table, so the masters must be loaded again before the
        // screen opens, or it would work from the old type. The inventory flag is set in memory
        // after that reload.
        Stmt st(h.app.books.db, "UPDATE vtypes SET inv_mode=?, single_entry=? WHERE name=?");
        st.bind_text(c.inv_mode).bind_int(c.single ? 1 : 0).bind_text(c.base);
        st.run();
        h.app.books.load_masters();
        h.app.books.info.f_inventory = c.inventory;
        VoucherScreen* v = h.open(c.base);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->mode, c.mode);
        EXPECT_EQ(v->accounting_invoice, c.accounting_invoice);
        // entry_mode_of takes no type mode, so it can be compared just where the row has none.
        // Rows 1.1 and 1.3 give it the same arguments, yet the screen opens as an invoice in the
        // first and as double entry in the second.
        if (c.inv_mode.empty()) {
            EXPECT_EQ(entry_mode_of(c.base, c.inventory, c.single), c.mode);
        }
        h.app.pop();
    }
}

TEST(VoucherModel, SetUpOfANewVoucher)
{
    VoucherHost h;
    VoucherScreen* v = h.open("Payment");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->date_text, "15-Apr-26");
    EXPECT_EQ(v->number_text, "1");
    EXPECT_EQ(v->mode, EntryMode::single_entry);
    EXPECT_EQ(v->account_text, "Cash");  // no earlier voucher names an account
    EXPECT_EQ(v->title(), "Voucher Creation");
    EXPECT_EQ(v->options_prefix(), "voucher.Payment");
    h.app.pop();

    // A type text that is no name opens the first type of that base.
    h.exec("UPDATE vtypes SET name='Tax Invoice' WHERE name='Sales'");
    v = h.open("Sales");
    ASSERT_NE(v, nullptr);
    // The voucher carries the type's own name, which can be changed, while base stays what it was.
    // Code that picks behaviour should go by base.
    EXPECT_EQ(voucher_on_screen(v)->vtype, "Tax Invoice");
    EXPECT_EQ(v->base, "Sales");
    h.app.pop();

    // Manual numbering starts blank; today before the period moves to its start.
    h.exec("UPDATE vtypes SET numbering='Manual' WHERE name='Journal'");
    h.app.books.today = 20260101;
    // The lower-case text also shows that the type is found without regard to case.
    v = h.open("journal");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->number_text, "");
    EXPECT_EQ(v->date_text, "1-Apr-26");
    h.app.pop();

    // Here the date comes in as an argument and today is still 1 January 2026. 15 May 2027 lies
    // past the period's end, so it moves back to 31 March 2027; had today been used, the result
    // would be 1 April 2026. The screen belongs to s, and late merely points into it.
    auto s = make_new_voucher(h.app, "Journal", 20270515);
    auto* late = dynamic_cast<VoucherScreen*>(s.get());
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->date_text, "31-Mar-27");
}

TEST(VoucherModel, AnUnknownTypeGivesTheHelpScreen)
{
    VoucherHost h;
    // The plus turns each lambda into a plain function pointer. Two lambdas have two different
    // types, and without it the braced list would have no single element type to loop over.
    for (auto make : {+[](App& a) { return make_voucher_screen(a, "Lorry Receipt", 0); },
                      +[](App& a) { return make_new_voucher(a, "Lorry Receipt", 0); }}) {
        // Cleared on each turn, since the message left by the first maker would otherwise satisfy
        // the checks on the second.
        h.app.status_line = {};
        auto s = make(h.app);
        EXPECT_NE(dynamic_cast<Help*>(s.get()), nullptr);
        EXPECT_EQ(h.app.status_line.text, "Voucher type not found: Lorry Receipt");
        EXPECT_TRUE(h.app.status_line.error);
    }
}

TEST(VoucherModel, TitleMarksAndCtrlA)
{
    VoucherHost h;
    VoucherScreen* v = h.open("Journal");
    ASSERT_NE(v, nullptr);
    v->altering = true;
    v->voucher.optional = true;
    v->voucher.cancelled = true;
    EXPECT_EQ(v->title(), "Voucher Alteration  (Optional)  (Cancelled)");
    // Set last but shown in the middle: the marks have a fixed order in the title, whatever order
    // the flags were set in.
    v->voucher.postdated = true;
    EXPECT_EQ(v->title(), "Voucher Alteration  (Optional)  (Post-dated)  (Cancelled)");
    EXPECT_FALSE(v->ctrl_a_down);  // only while the key passes through
}

TEST(VoucherModel, OptionsShipToAndReverseCharge)
{
    VoucherHost h;
    VoucherScreen* v = h.open("Sales");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->shows_ship_to());
    EXPECT_TRUE(v->rcm_applies());
    // The key is "cfg." followed by the screen's options prefix and the option's name. The screen
    // is already open when the value changes and the next call sees it, so options are read at
    // each call and not kept from the opening. The stored No also wins over the default of true
    // passed below.
    h.app.books.meta_set("cfg.voucher.Sales.shipto", "No");
    EXPECT_FALSE(v->shows_ship_to());
    EXPECT_FALSE(v->opt("shipto", true));
    h.app.books.meta_set("f_rcm", "0");
    EXPECT_FALSE(v->rcm_applies());
    h.app.pop();

    v = h.open("Purchase");
    EXPECT_FALSE(v->shows_ship_to());  // off by default for purchases
    h.app.pop();
    v = h.open("Delivery Note");
    // Switched back on so that the refusals below for the delivery note and the journal come from
    // their base and not from the setting.
    h.app.books.meta_set("f_rcm", "1");
    EXPECT_TRUE(v->shows_ship_to());
    EXPECT_FALSE(v->rcm_applies());  // an inventory base
    h.app.pop();
    v = h.open("Journal");
    EXPECT_FALSE(v->shows_ship_to());
    EXPECT_FALSE(v->rcm_applies());

    // Without a company the option is its default.
    h.app.company_open = false;
    // Asking for the same option with both defaults shows that the answer is the argument itself
    // and not a stored value.
    EXPECT_TRUE(v->opt("negcash", true));
    EXPECT_FALSE(v->opt("negcash", false));
}

TEST(VoucherModel, LedgerRowsBalanceRemoveAndShowToBy)
{
    VoucherHost h;
    h.ledger("Rent", "Indirect Expenses");
    h.ledger("Bank", "Bank Accounts");
    VoucherScreen* v = h.open("Journal");
    ASSERT_NE(v, nullptr);
    v->lines = {row("Rent", "1,000.00", "Dr"), row("", "", "Cr")};
    // Naming a ledger on a row without an amount fills in what the other rows leave open: 1,000.00
    // Dr against nothing on the credit side gives 1,000.00.
    v->set_line_ledger(1, "Cash");
    EXPECT_EQ(v->lines[1].amount, "1,000.00");
    v->lines[1].amount = "400.00";
    v->lines.push_back(row("", "", "Cr"));
    // With 1,000.00 Dr and 400.00 Cr entered, the new credit row takes the remaining 600.00.
    v->set_line_ledger(2, "Bank");
    EXPECT_EQ(v->lines[2].amount, "600.00");
    EXPECT_EQ(v->lines[2].side, "Cr");

    // The same name keeps allocations; another name drops them.
    v->lines[2].bills = {BillAlloc{0, "New Ref", "B1", 0, -60000}};
    // The allocation of -60000 stands for this row's 600.00 credit, in hundredths. The marks are
    // set by hand so that the checks below can tell keeping from dropping.
    v->lines[2].has_bills = true;
    v->lines[2].amount_fixed = true;
    v->set_line_ledger(2, "Bank");
    EXPECT_EQ(v->lines[2].bills.size(), 1u);
    v->set_line_ledger(2, "Cash");
    EXPECT_TRUE(v->lines[2].bills.empty());
    EXPECT_FALSE(v->lines[2].has_bills);
    EXPECT_FALSE(v->lines[2].amount_fixed);

    // Clearing the middle row removes it; clearing the last only empties it.
    v->set_line_ledger(1, "");
    ASSERT_EQ(v->lines.size(), 2u);
    // The row that was at index 2 has moved up to 1, so an index held across set_line_ledger may
    // name a different row afterwards.
    EXPECT_EQ(v->lines[1].ledger, "Cash");
    v->set_line_ledger(1, "");
    ASSERT_EQ(v->lines.size(), 2u);
    EXPECT_EQ(v->lines[1].ledger, "");

    v->lines = {row("Rent", "10.00", "Dr"), row("Cash", "10.00", "Cr")};
    EXPECT_EQ(v->side_text(0), "Dr");
    h.app.books.meta_set("f_toby", "1");
    EXPECT_EQ(v->side_text(0), "By");
    EXPECT_EQ(v->side_text(1), "To");
    // To and By are display text from side_text alone. The stored side stays Dr or Cr, and that is
    // what comparisons must use.
    EXPECT_EQ(v->lines[1].side, "Cr");

    struct Case {
        const char* id;
        std::string typed, stored;
    };
    // A readable amount is stored grouped with two decimals. Zero and text that is no number both
    // end as a blank cell without an exception, unlike an amount past the limit, which throws.
    for (const Case& c : std::vector<Case>{{"amount grouped", "1234.5", "1,234.50"},
                                           {"zero is blank", "0", ""},
                                           {"empty stays empty", "", ""},
                                           {"not a number", "abc", ""}}) {
        SCOPED_TRACE(c.id);
        v->set_line_amount(0, c.typed);
        EXPECT_EQ(v->lines[0].amount, c.stored);
    }
}

TEST(VoucherModel, ItemAmountRateAndShipTo)
{
    VoucherHost h;
    h.item("Widget");
    h.party("Vora Durod");
    h.ledger("Godown Two Traders", "Sundry Creditors", [](Ledger& l) {
        l.address = "Station Road";
        l.state = "Gujarat";
    });
    VoucherScreen* v = h.open("Sales");
    ASSERT_NE(v, nullptr);
    v->items = {item_row("Widget", "2", "50.00")};
    // 2 at 50.00 already makes 100.00, so typing that same amount does not mark the line as fixed.
    v->set_item_amount(0, "100.00");
    EXPECT_FALSE(v->items[0].amount_fixed);
    EXPECT_EQ(v->items[0].amount, "100.00");
    // 90 differs from the 100.00 that quantity and rate give, so the typed amount is held as fixed
    // and the rate is worked back from it: 90 / 2 = 45.00.
    v->set_item_amount(0, "90");
    EXPECT_TRUE(v->items[0].amount_fixed);
    EXPECT_EQ(v->items[0].rate, "45.00");
    EXPECT_EQ(v->items[0].amount, "90.00");
    // A new quantity ends the hold of the typed amount, so the line goes back to quantity times
    // rate.
    v->set_item_qty(0, "3");
    EXPECT_FALSE(v->items[0].amount_fixed);
    // Rates are kept to two decimals with the half rounded up, so 12.345 becomes 12.35. A zero
    // rate is stored as blank, as a zero amount is.
    v->set_item_rate(0, "12.345");
    EXPECT_EQ(v->items[0].rate, "12.35");
    v->set_item_rate(0, "0");
    EXPECT_EQ(v->items[0].rate, "");

    // The ledger is found whatever the case, and the screen takes its own spelling along with its
    // address and state.
    v->set_ship_name("godown two traders");
    EXPECT_EQ(v->ship_name, "Godown Two Traders");
    EXPECT_EQ(v->ship_address, "Station Road");
    EXPECT_EQ(v->ship_state, "Gujarat");
    // Outer blanks and letter case are ignored here too. The phrase is not stored as a name; it
    // empties all three ship-to fields.
    v->set_ship_name("  sAmE As PaRtY ");
    EXPECT_EQ(v->ship_name, "");
    EXPECT_EQ(v->ship_address, "");
    EXPECT_EQ(v->ship_state, "");

    v->party_bills = {BillAlloc{0, "Agst Ref", "1", 0, 100}};
    v->party_bills_set = true;
    // Allocations against bills belong to one party, so the list and its mark have to go together
    // when the party is set.
    v->set_party("Vora Durod");
    EXPECT_TRUE(v->party_bills.empty());
    EXPECT_FALSE(v->party_bills_set);
}

// A quantity, rate or discount that takes a line past the amount limit is
// refused with the line's item and the limit, and the line keeps what it had;
// so is an amount typed into a cell.
TEST(VoucherModel, AmountsPastTheLimitAreRefused)
{
    VoucherHost h;
    h.item("Widget");
    VoucherScreen* v = h.open("Sales");
    ASSERT_NE(v, nullptr);
    // The limit is a 1 followed by 13 zeros, grouped as three digits and then pairs.
    const std::string refusal = "Amount of Widget cannot exceed 1,00,00,00,00,00,000.00";
    struct Case {
        const char* id;
        ItemLine line;
        std::function<void()> set;
    };
    // The setters act on row 0 when they are called, not when this list is built, so the loop must
    // put the line in place first. In row 3 the line stands exactly at the limit, 1000 times
    // 10,00,00,00,000, and the negative discount raises it above.
    const std::vector<Case> cases = {
        {"1 rate", item_row("Widget", "99999999999", ""), [&] { v->set_item_rate(0, "99999999999"); }},
        {"2 quantity", item_row("Widget", "", "99,999,999,999.00"), [&] { v->set_item_qty(0, "99999999999"); }},
        {"3 discount", item_row("Widget", "1000", "10,00,00,00,000.00"), [&] { v->set_item_disc(0, "-1"); }},
        {"4 rate with tax", item_row("Widget", "99999999999", ""), [&] { v->set_item_irate(0, "99999999999"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        v->items = {c.line};
        try {
            c.set();
            // Reached when the setter returns without throwing; the checks after the try block
            // still run.
            ADD_FAILURE() << "taken";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), refusal);
        }
        // The setter must leave the old texts behind when it throws, so a refused entry cannot
        // stay half stored in the line.
        EXPECT_EQ(v->items[0].qty, c.line.qty);
        EXPECT_EQ(v->items[0].rate, c.line.rate);
        EXPECT_EQ(v->items[0].disc, c.line.disc);
    }
    // At the limit a line is taken.
    v->items = {item_row("Widget", "1000", "")};
    // 1000 times 10,00,00,00,000 is the limit to the rupee, and it passes: the limit itself is
    // allowed and just what lies above it is refused.
    v->set_item_rate(0, "10,00,00,00,000");
    EXPECT_EQ(v->items[0].rate, "10,00,00,00,000.00");

    // Through the cells: the Editor names the field.
    h.app.pop();
    v = h.open("Journal");
    ASSERT_NE(v, nullptr);
    v->first_field();
    // The two bare Enters pass the fields ahead of the ledger. The amount is 0.01 over the limit,
    // the smallest excess two decimals can show.
    h.keys("{ENTER}{ENTER}Cash{ENTER}10000000000000.01{ENTER}");
    EXPECT_EQ(v->error_text, "Amount cannot exceed 1,00,00,00,00,00,000.00");
    EXPECT_EQ(v->lines[0].amount, "");
}

TEST(VoucherDates, TypedDatesWithTodayFifteenthJune)
{
    struct Case {
        const char* id;
        std::string typed;
        int date;
    };
    // Parts left out come from today, 15 June 2026: "5" takes its month and year, "5-7" its year.
    // A two-digit year falls in the 2000s, and a date of 0 means the text reads as no date.
    const std::vector<Case> cases = {
        {"1 day only", "5", 20260605},
        {"2 day and month", "5-7", 20260705},
        {"3 month name", "5 Jul", 20260705},
        {"4 long month name and year", "5-july-27", 20270705},
        {"5 two letters are no month", "5-Ju", 0},
        {"6 no 31 February", "31-2-26", 0},
        {"7 leap day", "29-2-28", 20280229},
        {"8 dots and full year", "1.4.2026", 20260401},
        {"9 four parts", "1-4-26-7", 0},
        {"10 day 0", "0-3-26", 0},
        {"11 month 13", "5-13-26", 0},
        {"12 slashes", "1/4/26", 20260401},
    };
    VoucherHost h;
    // Must be the same day as the one passed to parse_typed_date below, since the build fills in
    // missing parts from the books' today.
    h.app.books.today = 20260615;
    VoucherScreen* v = h.open("Journal");
    ASSERT_NE(v, nullptr);
    v->voucher.date = 20260420;  // what a text that reads as no date keeps
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(parse_typed_date(c.typed, 20260615), c.date);
        // Written directly and not through set_date, which would refuse dates outside the period.
        // Rows 4 and 7 lie past its end and are still built.
        v->date_text = c.typed;
        const int built = v->build_voucher(true).date;
        // Row 5 comes after a build that gave 5 July 2027 and still expects 20 April 2026, so a
        // build must not write its result back into the screen's voucher.
        EXPECT_EQ(built, c.date != 0 ? c.date : 20260420);
    }
}

TEST(VoucherDates, PeriodRuleOfTheDateCellAndTheDateBox)
{
    VoucherHost h;
    VoucherScreen* v = h.open("Journal");
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(h.app.to, 20270331);
    const std::string refusal = "Date is outside the current period 1-Apr-26 to 31-Mar-27 (Alt+F2 to change)";

    try {
        // The first day after the period. 31-3-27 is accepted below, so the last day counts as
        // inside.
        v->set_date("1-4-27");
        ADD_FAILURE() << "a date after the period was taken";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), refusal);
    }
    EXPECT_EQ(v->date_text, "15-Apr-26");
    v->set_date("31-3-27");
    // set_date keeps the text as it was typed, whereas change_date further down stores it in the
    // screen's own form, "2-5" as "2-May-26".
    EXPECT_EQ(v->date_text, "31-3-27");
    v->set_date("nonsense");  // stored; the build keeps the previous date
    EXPECT_EQ(v->date_text, "nonsense");

    // Through the cell: the Editor shows the refusal and keeps the text.
    v->date_text = "15-Apr-26";
    v->first_field();
    h.keys("1-4-27{ENTER}");
    EXPECT_EQ(v->error_text, refusal);
    EXPECT_EQ(v->date_text, "15-Apr-26");

    // Unlike set_date, change_date throws nothing: it reports through the status line, and it
    // turns down text that reads as no date instead of storing it.
    v->change_date("x");
    EXPECT_EQ(h.app.status_line.text, "Invalid date: x");
    EXPECT_TRUE(h.app.status_line.error);
    v->change_date("1-4-27");
    EXPECT_EQ(h.app.status_line.text, refusal);
    // Cleared so that the mark checked below can come from the accepted date alone. The focus is
    // put on the narration to show that a date change leaves it there.
    v->changed = false;
    v->focus("narr");
    v->change_date("2-5");
    EXPECT_EQ(v->date_text, "2-May-26");
    EXPECT_TRUE(v->changed);
    EXPECT_EQ(v->focused_id, "narr");
}

}

namespace {

TEST(VoucherModel, LinkFillsARowFromAPendingOrder)
{
    VoucherHost h;
    const int64_t party = h.party("Vora Durod");
    const int64_t widget = h.item("Widget");
    h.item("Gadget");
    Books& b = h.app.books;
    Voucher order = kit::voucher(b, "Sales Order", 20260410, {}, party);
    // 10 at 25.00 is 250.00, given as 25000 in hundredths.
    order.inv = {kit::stock(widget, 10, 25, 25000)};
    order.inv[0].due = 20260430;
    save_voucher(b, order);

    // Without order processing the pending orders are not looked up at all.
    VoucherScreen* off = h.open("Sales");
    // The order is already saved at this point, so the empty list below comes from the setting and
    // not from a lack of orders.
    ASSERT_NE(off, nullptr);
    off->party_text = "Vora Durod";
    EXPECT_TRUE(off->link_choices().empty());
    h.app.pop();

    b.meta_set("f_orders", "1");
    VoucherScreen* v = h.open("Sales");
    ASSERT_NE(v, nullptr);
    v->party_text = "Vora Durod";
    const std::vector<Opt> links = v->link_choices();
    ASSERT_EQ(links.size(), 2u);
    // The label joins the order's number and the item, and set_link is given this same text to
    // find the line again.
    EXPECT_EQ(links[1].label, "Order 1 | Widget");
    // Another party's orders are read when the party changes.
    v->party_text = "Nobody";
    EXPECT_TRUE(v->link_choices().empty());
    v->party_text = "Vora Durod";
    v->items = {ItemLine{}, ItemLine{}};
    // Set by hand so that the check after linking shows the mark being cleared. A hold left over
    // from an earlier amount would not fit the order's quantity and rate.
    v->items[0].amount_fixed = true;
    // Gadget is a real item and order 1 a real order, but the two do not occur together, so both
    // parts of the label have to match.
    v->set_link(0, "Order 1 | Gadget");  // no such line: nothing changes
    EXPECT_EQ(v->items[0].item, "");
    v->set_link(0, "Order 1 | Widget");
    EXPECT_EQ(v->items[0].link, "Order 1 | Widget");
    EXPECT_EQ(v->items[0].item, "Widget");
    EXPECT_EQ(v->items[0].qty, "10");
    EXPECT_EQ(v->items[0].rate, "25.00");
    EXPECT_EQ(v->items[0].order_no, "1");
    EXPECT_EQ(v->items[0].due, "30-Apr-26");
    EXPECT_EQ(v->items[0].godown, "Main Location");
    EXPECT_FALSE(v->items[0].amount_fixed);

    // Unlinking drops the order number but keeps the item that the link filled in, so the row need
    // not be typed again.
    v->set_link(0, "Not Applicable");
    EXPECT_EQ(v->items[0].link, "Not Applicable");
    EXPECT_EQ(v->items[0].order_no, "");
    EXPECT_EQ(v->items[0].item, "Widget");
}

}
