// Building, accepting and saving vouchers from the screen: the entries each
// entry mode makes, Ctrl+A and "Accept?", the period, the status text with
// the negative-cash warning, the remembered type, the next voucher, an
// alteration, and party bill-wise allocations that do not add up.
#include <gtest/gtest.h>

#include "core/balances.h"
#include "core/db.h"
#include "core/voucher_io.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/classic/voucher_host.h"

namespace {

using test::item_row;
using test::row;
using test::VoucherHost;

// The Sales invoice of two items of 500.00 to a party in the company's state.
struct SalesCase : VoucherHost {
    // Row ids from the company's books, kept so that built entries can be checked against the
    // ledger and items they must point to.
    int64_t party_id = 0, widget = 0, gadget = 0;
    // Points at the screen that `open` returned. Saving a new voucher reuses that same screen for
    // the next one, so the pointer stays good after Ctrl+A.
    VoucherScreen* v = nullptr;

    // The masters are created before their names are written on the screen, because a strict build
    // looks each name up in the books. Texts are set straight on the screen, past its cells, so
    // nothing is derived until the closing recompute().
    SalesCase()
    {
        party_id = party("Vora Durod");
        widget = item("Widget", 9);
        gadget = item("Gadget", 9);
        v = open("Sales");
        v->party_text = "Vora Durod";
        v->sales_ledger_text = "Sales";
        v->items = {item_row("Widget", "2", "250.00"), item_row("Gadget", "5", "100.00")};
        // Works out the invoice from the rows: 2 x 250.00 + 5 x 100.00 = 1,000.00, 9% tax on it is
        // 90.00, and the total is 1,090.00. The tests below rely on these figures.
        v->recompute();
    }

    // The ledger must exist, as the lookup result is dereferenced at once.
    int64_t id_of(const std::string& ledger) { return app.books.ledger_by_name(ledger)->id; }
    // Counts the stored rows of every voucher type, so a refused or unanswered save shows up as an
    // unchanged count.
    int64_t saved_count() { return app.books.db.scalar_int("SELECT COUNT(*) FROM vouchers"); }
};

// Checks the strict build of an item invoice. Debits are positive and credits negative, in
// hundredths, so the four entries balance: 109000 - 100000 - 4500 - 4500 = 0.
TEST(VoucherBuild, SalesInvoiceEntries)
{
    SalesCase h;
    const Voucher built = h.v->build_voucher(false);
    ASSERT_EQ(built.entries.size(), 4u);  // the empty round-off row is left out
    EXPECT_EQ(built.party, h.party_id);
    EXPECT_EQ(built.entries[0].ledger, h.party_id);
    EXPECT_EQ(built.entries[0].amount, 109000);
    EXPECT_EQ(built.entries[1].ledger, h.id_of("Sales"));
    EXPECT_EQ(built.entries[1].amount, -100000);
    // The items hang under the sales entry instead of making entries of their own, so that entry's
    // amount is their sum: 50000 + 50000.
    ASSERT_EQ(built.entries[1].inv.size(), 2u);
    EXPECT_EQ(built.entries[1].inv[0].item, h.widget);
    EXPECT_EQ(built.entries[1].inv[0].qty, 2);
    // Quantity and rate are plain numbers while the amount is in hundredths: 2 x 250 = 500.00,
    // stored as 50000.
    EXPECT_EQ(built.entries[1].inv[0].rate, 250);
    EXPECT_EQ(built.entries[1].inv[0].amount, 50000);
    EXPECT_EQ(built.entries[1].inv[0].godown, h.app.books.godowns.front().id);  // no godown named
    EXPECT_EQ(built.entries[1].inv[1].item, h.gadget);
    EXPECT_EQ(built.entries[2].ledger, h.id_of("CGST"));
    // The party is in the company's state, so the 90.00 of tax is halved between CGST and SGST,
    // 45.00 on either side.
    EXPECT_EQ(built.entries[2].amount, -4500);
    EXPECT_EQ(built.entries[3].ledger, h.id_of("SGST"));
    EXPECT_EQ(built.entries[3].amount, -4500);

    // The lenient build keeps the zero round-off row; the IGST row does not apply.
    EXPECT_EQ(h.v->build_voucher(true).entries.size(), 5u);
}

// Runs the same broken screen through both builds: the strict one, used for saving, must throw
// with a message naming the field, and the lenient one must get through.
TEST(VoucherBuild, UnknownNamesStrictAndLenient)
{
    SalesCase h;
    struct Case {
        const char* id;
        // Applied to a freshly filled screen, so a case spoils just the one thing it is about.
        std::function<void(VoucherScreen&)> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"party", [](VoucherScreen& v) { v.party_text = "Nobody"; }, "Ledger not found: Nobody"},
        {"sales ledger", [](VoucherScreen& v) { v.sales_ledger_text = "Salez"; }, "Ledger not found: Salez"},
        {"item", [](VoucherScreen& v) { v.items[1].item = "Gizmo"; }, "Stock item not found: Gizmo"},
        {"row", [](VoucherScreen& v) { v.lines.push_back(row("Postage", "5.00")); }, "Ledger not found: Postage"},
        // A refused save names the empty field the invoice cannot do without.
        {"empty party", [](VoucherScreen& v) { v.party_text = " "; }, "Party A/c name is empty"},
        {"empty sales ledger", [](VoucherScreen& v) { v.sales_ledger_text.clear(); }, "Sales ledger is empty"},
        {"empty purchase ledger",
         [](VoucherScreen& v) {
             // Switching the base turns the filled sales screen into a purchase, which shows that
             // the message takes its wording from the voucher's kind.
             v.base = "Purchase";
             v.sales_ledger_text.clear();
         },
         "Purchase ledger is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new company and screen for each case; otherwise the first wrong name would still be
        // there and hide the later messages.
        SalesCase s;
        c.change(*s.v);
        try {
            s.v->build_voucher(false);
            // Reached when nothing was thrown. The try block is used in place of EXPECT_THROW
            // because the message text has to be compared as well.
            ADD_FAILURE() << "built";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // The build that threw must leave the screen usable, since the lenient build now reads the
        // very same texts.
        EXPECT_NO_THROW(s.v->build_voucher(true));
    }
    // Lenient: an unknown item's row is left out.
    h.v->items[1].item = "Gizmo";
    // This uses the untouched outer case, where one of the two items now has an unknown name. The
    // sales entry stays at index 1 and keeps the Widget line alone.
    const Voucher lenient = h.v->build_voucher(true);
    EXPECT_EQ(lenient.entries[1].inv.size(), 1u);
}

// Walks through the bodies that are not item invoices. Each screen is popped before the next type
// opens, and the strict build is used except where a missing employee is tried.
TEST(VoucherBuild, SingleEntryPayrollAndStockBodies)
{
    VoucherHost h;
    const int64_t ram = h.party("Ram Stores");
    const int64_t shyam = h.party("Shyam Stores");
    VoucherScreen* v = h.open("Receipt");
    ASSERT_NE(v, nullptr);
    // The blank third row must not become an entry: two filled rows give two credits, and the
    // account adds the third entry.
    v->lines = {row("Ram Stores", "300.00"), row("Shyam Stores", "200.00"), row("", "")};
    const Voucher receipt = v->build_voucher(false);
    ASSERT_EQ(receipt.entries.size(), 3u);
    EXPECT_EQ(receipt.entries[0].ledger, ram);
    EXPECT_EQ(receipt.entries[0].amount, -30000);
    EXPECT_EQ(receipt.entries[1].ledger, shyam);
    EXPECT_EQ(receipt.entries[1].amount, -20000);
    EXPECT_EQ(receipt.entries[2].ledger, h.app.books.ledger_by_name("Cash")->id);
    // The account entry comes last and takes the opposite side of the rows' total: 300.00 + 200.00
    // gives a debit of 50000.
    EXPECT_EQ(receipt.entries[2].amount, 50000);
    h.app.pop();

    // Payroll: a deduction is a credit; the account takes the net.
    h.exec("UPDATE meta SET v='1' WHERE k='f_payroll'");
    // The pay head type decides the side in the payroll build: this one is an earning and becomes
    // a debit, the next one is a deduction and becomes a credit.
    const int64_t basic = h.ledger("Basic Pay", "Indirect Expenses", [](Ledger& l) { l.payhead_type = "Earnings for Employees"; });
    const int64_t pf = h.ledger("PF Contribution", "Current Liabilities", [](Ledger& l) { l.payhead_type = "Employees' Statutory Deductions"; });
    // An employee is a cost centre with the employee flag set, which is why the pay entries below
    // carry cost centre allocations.
    h.exec("INSERT INTO cost_centres(name,employee) VALUES('Asha',1)");
    v = h.open("Payroll");
    ASSERT_NE(v, nullptr);
    // Amounts are typed texts, thousands separators included. They come out as 2000000 and
    // -180000.
    v->pay_lines = {PayLine{"Asha", "Basic Pay", "20,000.00"}, PayLine{"Asha", "PF Contribution", "1,800.00"}};
    const Voucher pay = v->build_voucher(false);
    ASSERT_EQ(pay.entries.size(), 3u);
    EXPECT_EQ(pay.entries[0].ledger, basic);
    EXPECT_EQ(pay.entries[0].amount, 2000000);
    ASSERT_EQ(pay.entries[0].cc_allocs.size(), 1u);
    EXPECT_EQ(pay.entries[1].ledger, pf);
    EXPECT_EQ(pay.entries[1].amount, -180000);
    // The allocation carries the sign of its entry, so a deduction is negative under the employee
    // too.
    EXPECT_EQ(pay.entries[1].cc_allocs[0].amount, -180000);
    // The net pay is 20,000.00 - 1,800.00 = 18,200.00, credited to the account.
    EXPECT_EQ(pay.entries[2].amount, -1820000);
    // A pay row without an employee is refused by the strict build. The lenient one keeps it:
    // three pay rows and the account make four entries.
    v->pay_lines.push_back(PayLine{"", "Basic Pay", "10.00"});
    EXPECT_THROW(v->build_voucher(false), std::runtime_error);
    EXPECT_EQ(v->build_voucher(true).entries.size(), 4u);  // kept without an employee
    h.app.pop();

    // Physical stock lines carry no amount; stock journal lines keep their sides.
    h.item("Widget");
    v = h.open("Physical Stock");
    // The row states an amount of 40.00 on purpose, to show that a count drops it and keeps the
    // quantity.
    v->items = {item_row("Widget", "4", "10.00", "40.00")};
    const Voucher count = v->build_voucher(false);
    ASSERT_EQ(count.inv.size(), 1u);
    EXPECT_EQ(count.inv[0].amount, 0);
    EXPECT_EQ(count.inv[0].qty, 4);
    h.app.pop();
    v = h.open("Stock Journal");
    // The last argument is the side of the row, and it comes back as the role of the built line.
    // The amount cells are empty, so 4 x 10.00 has to be worked out to give 4000.
    v->items = {item_row("Widget", "4", "10.00", "", 1), item_row("Widget", "4", "10.00", "", 2)};
    v->recompute();
    const Voucher moved = v->build_voucher(false);
    ASSERT_EQ(moved.inv.size(), 2u);
    EXPECT_EQ(moved.inv[0].role, 1);
    EXPECT_EQ(moved.inv[1].role, 2);
    EXPECT_EQ(moved.inv[1].amount, 4000);
}

// Follows one save from the key press to the stored voucher, and then checks the state in which
// the same screen offers the next voucher.
TEST(VoucherSave, CtrlASavesAtOnceAndTheNextVoucherFollows)
{
    SalesCase h;
    h.v->first_field();
    h.key(test::vk('A', true));
    // The screen is neither closed nor replaced by the save; it is cleared and used again, so the
    // pointer must still be the top one.
    EXPECT_EQ(h.top_voucher(), h.v);  // no question on top
    EXPECT_EQ(h.v->error_text, "");
    EXPECT_EQ(h.app.status_line.text, "Saved Sales No. 1");
    EXPECT_FALSE(h.app.status_line.error);
    EXPECT_EQ(h.saved_count(), 1);
    // The type is remembered in the books' meta table. The `.acc` key is for accounting vouchers;
    // stock vouchers use `.inv`, as the journal test below shows.
    EXPECT_EQ(h.app.books.meta_get("cfg.last_vtype.acc", ""), "Sales");

    // The query has no condition, which works because this is the one voucher in the books.
    const Voucher saved = load_voucher(h.app.books, h.app.books.db.scalar_int("SELECT id FROM vouchers"));
    ASSERT_EQ(saved.entries.size(), 4u);
    EXPECT_EQ(saved.entries[0].amount, 109000);

    // The next voucher: same type and date, empty rows, the sales ledger kept.
    EXPECT_FALSE(h.v->altering);
    // Clearing the screen must not count as an edit by the user, so the flag has to be down again
    // after the next voucher is set up.
    EXPECT_FALSE(h.v->changed);
    EXPECT_EQ(h.v->number_text, "2");
    EXPECT_EQ(h.v->date_text, "15-Apr-26");
    EXPECT_EQ(h.v->party_text, "");
    for (const ItemLine& i : h.v->items) EXPECT_EQ(i.item, "");
    EXPECT_EQ(h.v->sales_ledger_text, "Sales");
    EXPECT_EQ(h.v->focused_id, "date");
    // Rows the screen adds by itself may remain on an empty voucher, so the check is limited to
    // rows a user would have filled.
    for (const LedgerLine& l : h.v->lines) EXPECT_TRUE(l.auto_line || l.ledger.empty()) << l.ledger;
}

// Another copy of the program saved a Sales voucher under the number this screen shows
// while it was being typed: the save gives the next number instead of a second No. 1. A
// number the user typed is kept as typed.
TEST(VoucherSave, TheNumberShownIsGivenAgainWhenAnotherCopyTookIt)
{
    SalesCase h;
    // The number is on the screen before the other connection writes, which is the situation under
    // test.
    ASSERT_EQ(h.v->number_text, "1");
    {
        // A second connection to the same file stands for the other copy of the program. The block
        // ends its lifetime before the save, and this screen hears nothing of the insert.
        Db other;
        other.open(h.app.books.path);
        // A bare voucher row is enough here, since type and number are what make the shown number
        // taken.
        Stmt(other, "INSERT INTO vouchers(vtype,number,date) VALUES(?,'1',20260410)")
            .bind_int(h.app.books.vtype_by_name("Sales")->id)
            .run();
    }
    h.v->first_field();
    h.key(test::vk('A', true));
    EXPECT_EQ(h.app.status_line.text, "Saved Sales No. 2") << h.v->error_text;
    // The row counted here is the other copy's, so the save did not produce a second voucher
    // numbered 1.
    EXPECT_EQ(h.app.books.db.scalar_int("SELECT COUNT(*) FROM vouchers WHERE number='1'"), 1);

    // The save emptied the party and the items but kept the sales ledger, so these are the texts
    // that must be filled in again.
    h.v->party_text = "Vora Durod";
    h.v->items = {item_row("Widget", "1", "250.00")};
    // By now the numbers 1 and 2 are in use. A typed 7 leaves a gap and must still be stored
    // unchanged.
    h.v->number_text = "7";
    h.v->recompute();
    h.key(test::vk('A', true));
    EXPECT_EQ(h.app.status_line.text, "Saved Sales No. 7");
}

// The other way to save: Enter on the last field asks first, and nothing may be written until the
// answer is yes.
TEST(VoucherSave, EnterPastTheLastFieldAsksAccept)
{
    SalesCase h;
    h.v->first_field();
    // Jumps straight to the narration, the last field, so that one Enter runs past the end of the
    // voucher.
    h.v->focus("narr");
    h.keys("Thanks{ENTER}");
    EXPECT_EQ(h.top_title(), "Accept?");
    EXPECT_EQ(h.saved_count(), 0);
    // Answering no closes the question and returns to the same screen with the typed narration
    // intact, as the stored text at the end proves.
    h.keys("n");
    EXPECT_EQ(h.top_voucher(), h.v);
    EXPECT_EQ(h.saved_count(), 0);
    h.v->focus("narr");
    h.keys("{ENTER}y");
    EXPECT_EQ(h.saved_count(), 1);
    EXPECT_EQ(h.app.status_line.text, "Saved Sales No. 1");
    EXPECT_EQ(h.text("SELECT narration FROM vouchers"), "Thanks");
}

// Goes through three refusals in a row on one screen. Each message replaces the one before, and no
// refusal may store a voucher or clear a text.
TEST(VoucherSave, RefusalsStayOnTheMessageLine)
{
    SalesCase h;
    // A date after the period, written past the date cell.
    h.v->date_text = "1-4-27";
    // accept() is called directly here instead of through a key, so the test sets the state flags
    // itself.
    h.v->accepting = true;
    h.v->ctrl_a_down = true;
    h.v->accept();
    EXPECT_EQ(h.v->error_text,
              "Date 1-Apr-27 is outside the current period 1-Apr-26 to 31-Mar-27 (Alt+F2 to change the period)");
    // The books' own rules.
    h.v->date_text = "15-4-26";
    // The date is inside the period again, so the refusal that follows must come from the party.
    h.v->party_text = "";
    h.v->accept();
    EXPECT_EQ(h.v->error_text, "Party A/c name is empty");
    h.v->party_text = "Nobody";
    h.v->accept();
    EXPECT_EQ(h.v->error_text, "Ledger not found: Nobody");
    EXPECT_EQ(h.saved_count(), 0);
    EXPECT_EQ(h.v->party_text, "Nobody");  // the screen keeps its texts
}

// Covers what a save remembers outside the voucher: the last type used, kept apart for accounting
// and stock vouchers, and the company's current date.
TEST(VoucherSave, JournalTypeKeyAndLaterDate)
{
    VoucherHost h;
    h.ledger("Rent", "Indirect Expenses");
    VoucherScreen* v = h.open("Journal");
    ASSERT_NE(v, nullptr);
    // The journal credits Cash with 500.00, which takes it below zero, so the warning is tied to
    // the ledger and not to payment vouchers.
    v->lines = {row("Rent", "500.00", "Dr"), row("Cash", "500.00", "Cr")};
    v->date_text = "20-5-26";
    h.key(test::vk('A', true));
    EXPECT_EQ(h.app.status_line.text, "Saved Journal No. 1   -  WARNING: Cash is negative (500.00 Cr)");
    EXPECT_EQ(h.app.books.meta_get("cfg.last_vtype.acc", ""), "Journal");
    // The stock key must stay unset after a journal; it is filled by the stock journal at the end
    // of the test.
    EXPECT_EQ(h.app.books.meta_get("cfg.last_vtype.inv", ""), "");
    // A later date moves the company's current date.
    EXPECT_EQ(h.app.books.today, 20260520);
    // The date must change in memory and in the meta table alike, so that reopening the company
    // finds the same day.
    EXPECT_EQ(h.app.books.meta_get("today", ""), "20260520");
    EXPECT_EQ(v->date_text, "20-May-26");

    h.item("Widget");
    h.app.pop();
    v = h.open("Stock Journal");
    v->items = {item_row("Widget", "1", "10.00", "", 1), item_row("Widget", "1", "10.00", "", 2)};
    h.key(test::vk('A', true));
    EXPECT_EQ(h.app.status_line.text, "Saved Stock Journal No. 1");
    EXPECT_EQ(h.app.books.meta_get("cfg.last_vtype.inv", ""), "Stock Journal");
}

// The warning comes with a successful save and never blocks it: the status starts with "Saved" in
// all three cases.
TEST(VoucherSave, NegativeCashWarning)
{
    struct Case {
        const char* id;
        std::string type;
        // Hundredths, so 20000 is 200.00.
        int64_t cash_opening;
        std::string negcash;  // the F12 option; empty: not set
        std::string status;
        bool error;
    };
    // Each case pays 1,000.00. From 200.00 that leaves 800.00 Cr and warns; from 1,000.00 it
    // leaves exactly zero, which is not negative; from zero it would warn if the option were not
    // "No".
    const std::vector<Case> cases = {
        {"1 beyond the balance", "Payment", 20000, "", "Saved Payment No. 1   -  WARNING: Cash is negative (800.00 Cr)", true},
        {"2 within the balance", "Payment", 100000, "", "Saved Payment No. 1", false},
        {"3 option off", "Payment", 0, "No", "Saved Payment No. 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A fresh company per case keeps the voucher number at 1 and the cash balance free of
        // earlier payments.
        VoucherHost h;
        h.exec("UPDATE ledgers SET opening=" + std::to_string(c.cash_opening) + " WHERE name='Cash'");
        h.ledger("Rent", "Indirect Expenses");
        // The option belongs to one voucher type, so the type's name is part of the key. When it
        // is not set, the warning is on, as the first case shows.
        if (!c.negcash.empty()) h.app.books.meta_set("cfg.voucher." + c.type + ".negcash", c.negcash);
        VoucherScreen* v = h.open(c.type);
        v->lines = {row("Rent", "1,000.00")};
        h.key(test::vk('A', true));
        EXPECT_EQ(h.app.status_line.text, c.status);
        // The status line is marked as an error for the warning alone, although the voucher has
        // been stored.
        EXPECT_EQ(h.app.status_line.error, c.error);
        EXPECT_EQ(v->account_text, "Cash");  // carried to the next voucher
    }
}

// Saves a payment, reopens it by id and alters it. Unlike a new voucher, an altered one closes its
// screen after the save.
TEST(VoucherSave, AlterationReportsAndCloses)
{
    VoucherHost h;
    h.ledger("Rent", "Indirect Expenses");
    VoucherScreen* v = h.open("Payment");
    v->lines = {row("Rent", "2,000.00")};
    // An opening of 10,000.00 keeps Cash positive after either amount, so the warning stays out of
    // the status text.
    h.exec("UPDATE ledgers SET opening=1000000 WHERE name='Cash'");
    h.key(test::vk('A', true));
    const int64_t id = h.app.books.db.scalar_int("SELECT id FROM vouchers");
    h.app.pop();

    // Taken before the alteration screen is pushed, to prove afterwards that the save removed
    // exactly that screen.
    const size_t depth = h.app.screens.size();
    // An id opens that stored voucher for alteration; the type is left empty because the voucher
    // has its own.
    h.app.push(make_voucher_screen(h.app, "", id));
    v = h.top_voucher();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->altering);
    EXPECT_EQ(v->title(), "Voucher Alteration");
    EXPECT_EQ(voucher_on_screen(v)->id, id);
    EXPECT_EQ(v->account_text, "Cash");
    // The cash entry was loaded into the account field, so one row is left for the rent.
    ASSERT_EQ(v->lines.size(), 1u);
    EXPECT_EQ(v->lines[0].amount, "2,000.00");

    // The balance shown leaves this payment out and adds it back as it stands now.
    const int64_t cash = h.app.books.ledger_by_name("Cash")->id;
    v->lines[0].amount = "2,500.00";
    // The amount was set past its cell, so the preview that balance_text() reads has to be rebuilt
    // by hand.
    v->preview = v->build_voucher(true);
    // The stored 2,000.00 is left out first, giving the opening 10,000.00, and then the 2,500.00
    // on the screen is taken off: 7,500.00. Counting the stored payment as well would start from
    // 8,000.00. The escaped bytes are an arrow in UTF-8.
    EXPECT_EQ(v->balance_text(cash), "Cur Bal: 10,000.00 Dr  \xE2\x86\x92  7,500.00 Dr");

    v->narration_text = "corrected";
    h.key(test::vk('A', true));
    EXPECT_EQ(h.app.status_line.text, "Altered Payment No. 1");
    EXPECT_EQ(h.app.screens.size(), depth);
    EXPECT_EQ(load_voucher(h.app.books, id).entries[0].amount, 250000);
}

// Single entry shows one account and puts all rows on the other side, so it can hold a voucher
// only if its rows share a side. This checks that loading picks the mode from the stored entries.
TEST(VoucherLoad, SingleEntryOnlyWhenTheRowsKeepTheirSides)
{
    VoucherHost h;
    const int64_t rent = h.ledger("Rent", "Indirect Expenses");
    const int64_t bank = h.ledger("Bank", "Bank Accounts");
    const int64_t cash = h.app.books.ledger_by_name("Cash")->id;
    h.exec("UPDATE ledgers SET opening=1000000 WHERE name='Cash'");
    Books& b = h.app.books;

    // One debit against one credit to Cash fits single entry: Rent becomes the row and Cash the
    // account.
    Voucher plain = kit::voucher(b, "Payment", 20260410, {kit::line_of(rent, 100000), kit::line_of(cash, -100000)});
    const int64_t plain_id = save_voucher(b, plain);
    // Saved while the type was in double entry: two credits.
    Voucher mixed = kit::voucher(b, "Payment", 20260410,
                                 {kit::line_of(rent, 100000), kit::line_of(bank, -60000), kit::line_of(cash, -40000)});
    // Rent 1,000.00 is paid by 600.00 from Bank and 400.00 from Cash. With Cash as the account,
    // Bank would have to be a credit row beside a debit row.
    const int64_t mixed_id = save_voucher(b, mixed);

    h.app.push(make_voucher_screen(h.app, "", plain_id));
    VoucherScreen* v = h.top_voucher();
    EXPECT_EQ(v->mode, EntryMode::single_entry);
    EXPECT_EQ(v->account_text, "Cash");
    h.app.pop();

    h.app.push(make_voucher_screen(h.app, "", mixed_id));
    v = h.top_voucher();
    ASSERT_NE(v, nullptr);
    // Loaded as single entry, the Bank row would be saved back as a debit, so the screen has to
    // fall back to double entry.
    EXPECT_EQ(v->mode, EntryMode::double_entry);
    // Saving it again leaves every entry on its side.
    h.key(test::vk('A', true));
    // This was the second payment saved, and an alteration keeps its number.
    EXPECT_EQ(h.app.status_line.text, "Altered Payment No. 2");
    const Voucher again = load_voucher(b, mixed_id);
    ASSERT_EQ(again.entries.size(), 3u);
    EXPECT_EQ(again.entries[1].amount, -60000);
    EXPECT_EQ(again.entries[2].amount, -40000);
}

// The bill-wise allocations of the party must add up to the invoice total before a strict build
// lets them through.
TEST(VoucherSave, PartyAllocationsThatDoNotAddUpAreRefused)
{
    SalesCase h;
    // Allocates 1,000.00 against an invoice of 1,090.00, so 90.00 is left without a bill.
    h.v->party_bills = {BillAlloc{0, "Agst Ref", "OLD-7", 0, 100000}};
    // Marks the allocations as given for this invoice, beside the list itself.
    h.v->party_bills_set = true;

    // Lenient builds (previews, recomputation) leave them out.
    EXPECT_TRUE(h.v->build_voucher(true).entries[0].bills.empty());
    h.v->ctrl_a_down = true;
    h.v->accept();
    EXPECT_EQ(h.v->error_text, "Party bill-wise allocations (1,000.00) do not match the invoice total (1,090.00) - Alt+B");
    EXPECT_EQ(h.saved_count(), 0);
    // The refused allocations stay on the screen for the user to correct.
    EXPECT_EQ(h.v->party_bills.size(), 1u);

    // Allocations that add up go with the party.
    h.v->party_bills = {BillAlloc{0, "New Ref", "INV-1", 0, 100000}, BillAlloc{0, "New Ref", "INV-1A", 0, 9000}};
    // Cleared by hand so that the empty text checked below speaks for this save and not for the
    // refused one.
    h.v->error_text.clear();
    h.key(test::vk('A', true));
    EXPECT_EQ(h.v->error_text, "");
    EXPECT_EQ(h.saved_count(), 1);
    // 1,000.00 + 90.00 = 1,090.00, so the save goes through and both references are stored as
    // bills.
    EXPECT_EQ(h.app.books.db.scalar_int("SELECT COUNT(*) FROM bills WHERE name LIKE 'INV-1%'"), 2);
}

// On a purchase the party is credited and its allocations are negative inside. The message must
// still show them unsigned, like the total the user sees.
TEST(VoucherSave, PurchaseAllocationsAreShownAsTheInvoiceReads)
{
    VoucherHost h;
    h.ledger("Mehta Suppliers", "Sundry Creditors", [](Ledger& l) {
        l.billwise = true;
        l.state = "Rajasthan";
    });
    // A tax rate of zero keeps the invoice total at the item's own 1,090.00.
    h.item("Widget", 0);
    VoucherScreen* v = h.open("Purchase");
    v->party_text = "Mehta Suppliers";
    v->sales_ledger_text = "Purchase";
    v->items = {item_row("Widget", "1", "1,090.00")};
    v->recompute();
    // -100000 is a credit of 1,000.00, which the message must print without the sign.
    v->party_bills = {BillAlloc{0, "Agst Ref", "P1", 0, -100000}};
    v->party_bills_set = true;
    v->ctrl_a_down = true;
    v->accept();
    EXPECT_EQ(v->error_text, "Party bill-wise allocations (1,000.00) do not match the invoice total (1,090.00) - Alt+B");
}

}

namespace {

TEST(VoucherSave, PrintAfterSavingOpensThePrintForm)
{
    VoucherHost h;
    h.ledger("Rent", "Indirect Expenses");
    // The setting belongs to the voucher type and is switched on before the screen opens.
    h.exec("UPDATE vtypes SET print_after=1 WHERE name='Journal'");
    VoucherScreen* v = h.open("Journal");
    v->lines = {row("Rent", "10.00", "Dr"), row("Cash", "10.00", "Cr")};
    // Cash goes to 10.00 Cr in this journal, so the warning is turned off to leave a plain status
    // text.
    h.app.books.meta_set("cfg.voucher.Journal.negcash", "No");
    h.key(test::vk('A', true));
    EXPECT_EQ(h.app.status_line.text, "Saved Journal No. 1");
    // The form is about voucher 1, the one just saved, although the screen beneath has already
    // moved on.
    EXPECT_EQ(h.top_title(), "Print: Journal 1");
    h.keys("{ESC}");
    EXPECT_EQ(h.top_voucher(), v);  // back on the next voucher
    // The next voucher was prepared under the print form, so closing the form needs no further
    // step.
    EXPECT_EQ(v->number_text, "2");
}

}
