// Ledger balances (posting condition, yearly restart of income and expense) and the bill,
// open-item, order and voucher-list queries over saved vouchers.
#include "core/balances.h"
#include "core/bills.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>

namespace {

// Vouchers are saved into a new company and the core queries are then asked for ledger totals,
// pending bills, open items, pending orders and voucher rows. Each fixture holds the company, a
// reference to its books and the ids of a few ledgers, and its helpers build and save one voucher
// per call. Positive amounts are debits and negative ones credits, and dates are whole numbers in
// year-month-day order. Several tests set the books' today first, because post-dated vouchers
// count only once it reaches their date. The order tests build on the bill fixture and add stock
// lines linked by order and tracking numbers.
CompanyInfo older_company() {
    CompanyInfo info = kit::company_info("Old Traders");
    // Starting in April 2024 puts two whole financial years before 2026-27, so entries of an
    // earlier year lie inside the books and can show what is carried forward.
    info.books_from = 20240401;
    info.fy_from = 20240401;
    return info;
}

// Members are initialised in the order they are declared: the company first, then the reference to
// its books, then the ids looked up through them. Moving a line up can make it read something not
// built yet.
class Balances : public ::testing::Test {
protected:
    kit::Company co{older_company()};
    Books& b = co.books();
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t sales = b.ledger_by_name("Sales")->id;
    int64_t rent = co.ledger("Rent", "Indirect Expenses");
    int64_t bank = co.ledger("HDFC Bank", "Bank Accounts", 1000000);

    // Debits the ledger and credits cash by the same amount, so the voucher balances. A negative
    // amount swaps the sides. The returned id is what the cancelling test passes on.
    int64_t pay(int64_t ledger, int64_t amount, int32_t date, const std::string& type = "Journal") {
        Voucher v = kit::voucher(b, type, date, {kit::line_of(ledger, amount), kit::line_of(cash, -amount)});
        return save_voucher(b, v);
    }
};

// The vouchers use amounts of different sizes, 100, 1000, 20000, 300000 and 4000000, so a wrong
// total shows at once which voucher was wrongly counted or left out.
TEST_F(Balances, PostingCondition) {
    // Must be set before the filter is built, since the date is written into the SQL text itself.
    b.today = 20260415;
    EXPECT_EQ(posting_filter(b, "v"),
              "v.posting=1 AND v.optional=0 AND v.cancelled=0 AND (v.postdated=0 OR v.date<=20260415)");
    pay(rent, 100, 20260410);
    Voucher later = kit::voucher(b, "Journal", 20260420, {kit::line_of(rent, 1000), kit::line_of(cash, -1000)});
    // The flag matters as well as the date: the filter lets a later date through when postdated is
    // 0.
    later.postdated = true;
    save_voucher(b, later);
    Voucher optional = kit::voucher(b, "Journal", 20260410, {kit::line_of(rent, 20000), kit::line_of(cash, -20000)});
    optional.optional = true;
    save_voucher(b, optional);
    const int64_t cancelled = pay(rent, 300000, 20260410);
    cancel_voucher(b, cancelled);
    // This voucher is not optional, cancelled or post-dated, so of the filter's conditions only
    // the posting one can keep its 4000000 out.
    pay(rent, 4000000, 20260410, "Memorandum");

    EXPECT_EQ(ledger_totals(b, rent, 20260401, 20260430).debit, 100);
    // Moving today to the voucher's own date is enough, because the comparison is <=. The total
    // becomes 100 + 1000 = 1100 with no voucher saved again.
    b.today = 20260420;
    EXPECT_EQ(ledger_totals(b, rent, 20260401, 20260430).debit, 1100);
    EXPECT_EQ(all_ledger_totals(b, 20260401, 20260430)[rent].debit, 1100);
}

TEST_F(Balances, IncomeAndExpenseRestartEachYear) {
    b.today = 20270331;
    pay(rent, 100000, 20250310); // 2024-25
    pay(rent, 50000, 20260410);
    pay(rent, 30000, 20260505);
    // Cash is credited here too, so before April 2026 it has paid 100000 + 70000, which is the
    // opening of -170000 expected below. The bank's opening becomes 1000000 + 70000 = 1070000.
    pay(bank, 70000, 20250310);
    co.exec("UPDATE ledgers SET opening=-900000 WHERE id=" + std::to_string(sales));

    // The three figures are opening, debit and credit. The 100000 of March 2025 belongs to an
    // earlier year, so an expense ledger opens at 0 here.
    EXPECT_EQ(ledger_totals(b, rent, 20260401, 20260430), (LedgerTotals{0, 50000, 0}));
    // Within one year the earlier entries do carry over: April's 50000 is the opening for May.
    EXPECT_EQ(ledger_totals(b, rent, 20260501, 20260531), (LedgerTotals{50000, 30000, 0}));
    EXPECT_EQ(ledger_totals(b, rent, 20250301, 20250331), (LedgerTotals{0, 100000, 0}));
    // The bank carries its master opening and every earlier entry.
    EXPECT_EQ(ledger_totals(b, bank, 20260401, 20260430), (LedgerTotals{1070000, 0, 0}));
    // Cash: every credit of the period apart from the debits.
    EXPECT_EQ(ledger_totals(b, cash, 20260401, 20260531), (LedgerTotals{-170000, 0, 80000}));
    // A sales ledger's master opening counts in the year the books began only.
    EXPECT_EQ(ledger_totals(b, sales, 20240601, 20240630).opening, -900000);
    // One day into the second year the credit opening of 900000 has dropped out, although nothing
    // was ever posted to the ledger.
    EXPECT_EQ(ledger_totals(b, sales, 20250401, 20250430).opening, 0);
    // 10 March 2026 lies before April, so its year began on 1 April 2025. The next line checks the
    // edge, where 1 April is the start of its own year.
    EXPECT_EQ(fy_start(b, 20260310), 20250401);
    EXPECT_EQ(fy_start(b, 20260401), 20260401);

    // The grouped query agrees with the one-ledger query for every ledger, used or not.
    for (auto [from, to] : {std::pair{20260401, 20260430}, {20260501, 20260531}, {20240601, 20250331}}) {
        const auto all = all_ledger_totals(b, from, to);
        // Equal sizes mean that ledgers without entries in the period have a row too, so callers
        // can look up an id without treating unused ledgers apart.
        EXPECT_EQ(all.size(), b.ledgers.size());
        for (const Ledger& l : b.ledgers) {
            SCOPED_TRACE(l.name + " " + std::to_string(from));
            // Stops the test here when an id is absent, since at() on the next line would throw
            // instead of naming the ledger.
            ASSERT_TRUE(all.count(l.id));
            EXPECT_EQ(all.at(l.id), ledger_totals(b, l.id, from, to));
        }
    }
}

TEST_F(Balances, DebitAndCreditApartAndGroups) {
    b.today = 20260430;
    pay(rent, 50000, 20260410);
    // The negative amount turns the rent line into a credit. The expected result keeps 50000 and
    // 20000 on their own sides rather than netting them to 30000.
    pay(rent, -20000, 20260411);
    EXPECT_EQ(ledger_totals(b, rent, 20260401, 20260430), (LedgerTotals{0, 50000, 20000}));

    // A group below Indirect Expenses, so the totals of the parent have to reach a ledger two
    // levels down.
    const int64_t admin = co.group("Admin Costs", "Indirect Expenses");
    const int64_t phone = co.ledger("Phone", "Admin Costs");
    pay(phone, 7000, 20260412);
    const auto all = all_ledger_totals(b, 20260401, 20260430);
    // Rent gives 50000 debit and 20000 credit, and Phone adds 7000 debit through its subgroup,
    // which makes 57000 and 20000.
    EXPECT_EQ(group_totals(b, b.group_by_name("Indirect Expenses")->id, all), (LedgerTotals{0, 57000, 20000}));
    EXPECT_EQ(group_totals(b, admin, all), (LedgerTotals{0, 7000, 0}));
    // A group with no ledgers under it adds nothing and comes back as all zeros, not as an error.
    EXPECT_EQ(group_totals(b, co.group("Empty", "Indirect Expenses"), all), (LedgerTotals{}));
}

class Bills : public ::testing::Test {
protected:
    kit::Company co;
    Books& b = co.books();
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t sales = b.ledger_by_name("Sales")->id;
    int64_t ram = kit::party(co, "Ram Stores", 15);

    // Debits the party and credits sales. The voucher is returned after saving because the tests
    // need the id and number that saving put into it.
    Voucher sale(int64_t party, int64_t amount, int32_t date, std::vector<BillAlloc> bills = {}) {
        Voucher v = kit::voucher(b, "Sales", date, {kit::line_of(party, amount, bills), kit::line_of(sales, -amount)},
                                 party);
        save_voucher(b, v);
        return v;
    }
    // The mirror of a sale: cash is debited and the party credited, so bill allocations passed
    // here are negative like the party line.
    Voucher receipt(int64_t party, int64_t amount, int32_t date, std::vector<BillAlloc> bills = {}) {
        Voucher v = kit::voucher(b, "Receipt", date, {kit::line_of(cash, amount), kit::line_of(party, -amount, bills)},
                                 party);
        save_voucher(b, v);
        return v;
    }
};

TEST_F(Bills, NewRefSettledByAgstRef) {
    b.today = 20260430;
    sale(ram, 100000, 20260405, {kit::bill("New Ref", "INV-1", 100000, 20260420)});
    // Allocations with the same name are added up with their signs: 100000 - 40000 leaves 60000
    // open.
    receipt(ram, 40000, 20260410, {kit::bill("Agst Ref", "INV-1", -40000)});
    std::vector<PendingBill> bills = pending_bills(b, ram, 20260430);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].name, "INV-1");
    EXPECT_EQ(bills[0].amount, 60000);
    // Date and due date come from the New Ref allocation, not from the later receipt that settled
    // part of it.
    EXPECT_EQ(bills[0].date, 20260405);
    EXPECT_EQ(bills[0].due, 20260420);
    // As at a date before the receipt the whole bill is open.
    EXPECT_EQ(pending_bills(b, ram, 20260406)[0].amount, 100000);
    // The second receipt brings the sum to exactly 0, and a bill at 0 leaves the list instead of
    // staying as an empty row.
    receipt(ram, 60000, 20260411, {kit::bill("Agst Ref", "INV-1", -60000)});
    EXPECT_TRUE(pending_bills(b, ram, 20260430).empty());
}

TEST_F(Bills, OnAccountLumpAndOpenItems) {
    b.today = 20260430;
    sale(ram, 80000, 20260401, {kit::bill("New Ref", "INV-9", 80000)});
    // No allocation is given for this receipt or the next, so neither amount is tied to INV-9.
    receipt(ram, 20000, 20260405);
    receipt(ram, 30000, 20260406);
    std::vector<PendingBill> bills = pending_bills(b, ram, 20260430);
    ASSERT_EQ(bills.size(), 2u);
    // Both unallocated receipts come back as one row with an empty name, -20000 - 30000 = -50000,
    // after the named bill.
    EXPECT_EQ(bills[1].name, "");
    EXPECT_EQ(bills[1].amount, -50000);
    // Where pending_bills shows the bill and the lump side by side, open_items sets one against
    // the other: 80000 - 50000 = 30000 left on INV-9.
    std::vector<PendingBill> open = open_items(b, ram, 20260430);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].name, "INV-9");
    EXPECT_EQ(open[0].amount, 30000);

    // An opening bill counts at any date and gives its line voucher 0.
    co.exec("INSERT INTO bills(ledger,kind,name,date,due,amount) VALUES(" + std::to_string(ram) +
            ",'New Ref','OB-1',20250301,0,12300)");
    // The date lies before every voucher, so INV-9 and the lump vanish and the opening bill alone
    // is left, even though its own date is later than the one asked for.
    bills = pending_bills(b, ram, 20200101);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].name, "OB-1");
    EXPECT_EQ(bills[0].voucher, 0);
    EXPECT_EQ(opening_bills(b, ram).size(), 1u);
    // Every ledger at once.
    EXPECT_EQ(pending_bills(b, 0, 20260430).size(), 3u);
}

TEST_F(Bills, NotYetPostedBillsAreNotOutstanding) {
    b.today = 20260410;
    // The sale names no bill. One still turns up at the end of the test, so saving gives the party
    // line a bill by itself.
    Voucher later = kit::voucher(b, "Sales", 20260420, {kit::line_of(ram, 100), kit::line_of(sales, -100)}, ram);
    later.postdated = true;
    save_voucher(b, later);
    Voucher optional = kit::voucher(b, "Sales", 20260405, {kit::line_of(ram, 200), kit::line_of(sales, -200)}, ram);
    optional.optional = true;
    save_voucher(b, optional);
    Voucher gone = sale(ram, 300, 20260405);
    cancel_voucher(b, gone.id);
    EXPECT_TRUE(pending_bills(b, ram, 20260430).empty());
    // The as-at date is 30 April in both queries, so it is today, not the date asked for, that
    // decides when the post-dated bill becomes outstanding.
    b.today = 20260420;
    EXPECT_EQ(pending_bills(b, ram, 20260430).size(), 1u);
}

TEST(OpenItems, FirstInFirstOutOffsetting) {
    struct Row {
        const char* id;
        std::vector<int64_t> added;
        std::vector<std::pair<int, int64_t>> expected; // position added, amount left
    };
    // Row 3 adds 1000, 2000 and -2500: the last item uses up the first 1000 and 1500 of the
    // second, leaving 500 at position 1. In row 2 the newcomer is larger, so its own rest of -5000
    // stays. Items of one sign queue up untouched, an exact match empties the queue and zero
    // amounts never enter it.
    const Row rows[] = {
        {"1", {10000, -3000}, {{0, 7000}}},
        {"2", {10000, -15000}, {{1, -5000}}},
        {"3", {1000, 2000, -2500}, {{1, 500}}},
        {"4", {-2000, -3000}, {{0, -2000}, {1, -3000}}},
        {"5", {1000, 2000, -3000}, {}},
        {"6", {0, 500, 0}, {{1, 500}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        std::vector<PendingBill> queue;
        for (size_t i = 0; i < r.added.size(); ++i)
            offset_item(queue, PendingBill{1, "item " + std::to_string(i), 0, 0, r.added[i], static_cast<int64_t>(i)});
        // Has to stop the test on a mismatch, because the loop below uses the queue's size to
        // index the expected list.
        ASSERT_EQ(queue.size(), r.expected.size());
        for (size_t i = 0; i < queue.size(); ++i) {
            EXPECT_EQ(queue[i].voucher, r.expected[i].first);
            EXPECT_EQ(queue[i].amount, r.expected[i].second);
        }
    }
}

TEST_F(Bills, OpenItemsOfALedgerNotKeptBillWise) {
    b.today = 20260430;
    // The opening balance of 500000 has no voucher behind it, yet it must take part in the
    // offsetting as the oldest item.
    const int64_t shah = co.ledger("Shah Traders", "Sundry Debtors", 500000);
    // Due dates follow from this number of days: an item of 5 April falls due on 15 April.
    co.exec("UPDATE ledgers SET credit_days=10 WHERE id=" + std::to_string(shah));
    const Voucher first = sale(shah, 100000, 20260405);
    const Voucher second = sale(shah, 200000, 20260410);
    std::vector<PendingBill> open = open_items(b, shah, 20260430);
    ASSERT_EQ(open.size(), 3u);
    EXPECT_EQ(open[0], (PendingBill{shah, "Opening Balance", 20260401, 20260411, 500000, 0}));
    // Without bill names an item is called by its voucher type and number, and it carries the
    // voucher's id; the opening balance carries 0.
    EXPECT_EQ(open[1], (PendingBill{shah, "Sales " + first.number, 20260405, 20260415, 100000, first.id}));
    EXPECT_EQ(open[2].name, "Sales " + second.number);
    // Oldest first, 600000 covers the opening 500000 and the first sale of 100000, so the second
    // sale stays open in full.
    receipt(shah, 600000, 20260420);
    open = open_items(b, shah, 20260430);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].voucher, second.id);
    EXPECT_EQ(open[0].amount, 200000);

    // A bill-wise ledger without any bill row yet falls back to its vouchers.
    const int64_t new_party = kit::party(co, "New Party");
    // Without this switch saving would write a bill row for the party, and the fall-back to
    // vouchers would not be reached. It is turned off again right after the one save.
    b.importing = true; // no automatic bill
    const Voucher imported = sale(new_party, 4500, 20260412);
    b.importing = false;
    open = open_items(b, new_party, 20260430);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].voucher, imported.id);
    // An unknown ledger id gives an empty list and does not throw.
    EXPECT_TRUE(open_items(b, 987654, 20260430).empty());
}

class Orders : public Bills {
protected:
    int64_t widget = co.item("Widget");
    int64_t gadget = co.item("Gadget");
    int64_t shah = kit::party(co, "Shah Traders");

    // Puts the stock lines on the voucher itself, with no ledger entries. Invoices differ: their
    // lines hang on the sales entry.
    Voucher own_lines(const std::string& type, int64_t party, std::vector<InvLine> lines, int32_t date = 20260405) {
        Voucher v = kit::voucher(b, type, date, {}, party);
        v.inv = std::move(lines);
        save_voucher(b, v);
        return v;
    }
    // The rate is 100 and amounts are in hundredths, so quantity times 10000 gives the line
    // amount: 4 pieces make 40000. The cast drops fractions, which matters for the quantity just
    // under 6 used below.
    InvLine linked(int64_t item, double qty, const std::string& order_no, const std::string& tracking_no = "") {
        InvLine l = kit::stock(item, qty, 100, static_cast<int64_t>(qty * 10000));
        l.order_no = order_no;
        l.tracking_no = tracking_no;
        return l;
    }
    Voucher invoice(int64_t party, std::vector<InvLine> lines) {
        int64_t total = 0;
        // Adding up the lines' own amounts keeps the party and sales entries equal even where a
        // line amount was cut to a whole number.
        for (const InvLine& l : lines) total += l.amount;
        Voucher v = kit::voucher(b, "Sales", 20260410, {kit::line_of(party, total), kit::line_of(sales, -total)}, party);
        v.entries[1].inv = std::move(lines);
        save_voucher(b, v);
        return v;
    }
};

TEST_F(Orders, OrderLinesPendingUntilDeliveredOrInvoiced) {
    const Voucher order = own_lines("Sales Order", ram, {kit::stock(widget, 10, 100, 100000)});
    const Voucher note = own_lines("Delivery Note", ram, {linked(widget, 4, order.number)}, 20260406);
    // This line names both the order and the note. The 4 pieces already counted through the note
    // must not count again, so done stays 4 and does not become 8.
    invoice(ram, {linked(widget, 4, order.number, note.number)});
    std::vector<OrderRow> rows = pending_orders(b, "Sales Order", ram, 30000101);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].number, order.number);
    EXPECT_EQ(rows[0].voucher, order.id);
    EXPECT_DOUBLE_EQ(rows[0].qty, 10);
    EXPECT_DOUBLE_EQ(rows[0].done, 4);
    EXPECT_EQ(rows[0].base, "Sales Order");
    // As at a day before the note nothing was delivered.
    EXPECT_DOUBLE_EQ(pending_orders(b, "Sales Order", 0, 20260405)[0].done, 0);
    // The note is still to be invoiced? No: the invoice carried its tracking number.
    EXPECT_TRUE(pending_tracking(b, "Delivery Note", ram, 30000101).empty());

    // Brings the delivered quantity to 10 - 1e-10. The order must still count as complete, so the
    // comparison needs a small tolerance for rounding in quantities.
    invoice(ram, {linked(widget, 6 - 1e-10, order.number)});
    EXPECT_TRUE(pending_orders(b, "Sales Order", ram, 30000101).empty());
}

TEST_F(Orders, PurchaseOrderReceivedThroughANote) {
    const int64_t mill = kit::party(co, "Mill Supplies", 0, "Sundry Creditors");
    const Voucher order = own_lines("Purchase Order", mill, {kit::stock(widget, 10, 100, 100000)});
    own_lines("Receipt Note", mill, {linked(widget, 4, order.number)}, 20260406);
    std::vector<OrderRow> rows = pending_orders(b, "Purchase Order", mill, 30000101);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].qty - rows[0].done, 6);
    // Party 0 asks for all parties, so the purchase order is kept out by its base type and not by
    // its party.
    EXPECT_TRUE(pending_orders(b, "Sales Order", 0, 30000101).empty());
    ASSERT_EQ(pending_tracking(b, "Receipt Note", mill, 30000101).size(), 1u);
}

TEST_F(Orders, NoteLinesPendingUntilInvoiced) {
    const Voucher note = own_lines("Delivery Note", ram, {kit::stock(widget, 5, 100, 50000), kit::stock(gadget, 1, 9, 900)});
    // The line has a tracking number and no order number, and it bills 3 of the 5 widgets. The
    // note's widget line therefore stays pending with 3 done, and the gadget line with 0.
    invoice(ram, {linked(widget, 3, "", note.number)});
    std::vector<OrderRow> rows = pending_tracking(b, "Delivery Note", 0, 30000101);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, note.number);
    EXPECT_DOUBLE_EQ(rows[0].done, 3);
    EXPECT_EQ(rows[1].item, gadget);
    EXPECT_DOUBLE_EQ(rows[1].done, 0);
}

TEST_F(Orders, DeliveriesAreSharedOverLinesAndStayWithTheirOrder) {
    // Two lines of one item in one order: a delivery of 4 settles the first line only.
    const Voucher order = own_lines("Sales Order", ram, {kit::stock(widget, 10, 100, 100000), kit::stock(widget, 5, 100, 50000)});
    own_lines("Delivery Note", ram, {linked(widget, 4, order.number)});
    std::vector<OrderRow> rows = pending_orders(b, "Sales Order", ram, 30000101);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0].qty - rows[0].done, 6);
    // The second line keeps its full 5. Adding the delivery to every matching line would have left
    // 1 here.
    EXPECT_DOUBLE_EQ(rows[1].qty - rows[1].done, 5);

    // Another party's delivery against the same number is not this order's.
    own_lines("Delivery Note", shah, {linked(widget, 10, order.number)});
    rows = pending_orders(b, "Sales Order", ram, 30000101);
    ASSERT_EQ(rows.size(), 2u);
    // Still 4: had the other party's 10 been counted, the first line would be complete and gone
    // from the list.
    EXPECT_DOUBLE_EQ(rows[0].done, 4);

    // An order without a number is fulfilled by nothing, not by every unlinked sale.
    kit::numbered_type(co, "Plain Orders", "Sales Order", "", 0, "", 1, "None");
    own_lines("Plain Orders", shah, {kit::stock(gadget, 2, 100, 20000)});
    invoice(shah, {kit::stock(gadget, 2, 100, 20000)});
    // The order was saved under a type called Plain Orders but is found as a Sales Order, because
    // the query goes by the base type.
    rows = pending_orders(b, "Sales Order", shah, 30000101);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].number, "");
    EXPECT_DOUBLE_EQ(rows[0].done, 0);
}

TEST_F(Orders, VoucherList) {
    const Voucher s = sale(ram, 100000, 20260405);
    const Voucher r = receipt(ram, 100000, 20260406);
    // Orders and notes have no ledger entries, so their figures in the list come from the stock
    // lines: 20000 as debit for the purchase order, 10000 as credit for the delivery note.
    const Voucher po = own_lines("Purchase Order", shah, {kit::stock(widget, 2, 100, 20000)}, 20260407);
    const Voucher dn = own_lines("Delivery Note", ram, {kit::stock(widget, 1, 100, 10000)}, 20260408);
    const Voucher journal = [&] {
        // No party is given, so the list has to name the voucher after a ledger in its entries,
        // here Cash.
        Voucher v = kit::voucher(b, "Journal", 20260409, {kit::line_of(cash, 500), kit::line_of(shah, -500)});
        save_voucher(b, v);
        return v;
    }();
    // A cancelled voucher stays in the list with its full amount and a mark after the party's
    // name, unlike in totals and bills, which drop it.
    cancel_voucher(b, s.id);

    std::vector<VoucherRow> rows = list_vouchers(b, 20260401, 20260430, "", 0, 0);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].party_name, "Ram Stores (cancelled)");
    EXPECT_TRUE(rows[0].cancelled);
    EXPECT_EQ(rows[0].debit, 100000);
    EXPECT_EQ(rows[1].credit, 100000);
    EXPECT_EQ(rows[1].type_name, "Receipt");
    EXPECT_EQ(rows[2].debit, 20000);
    EXPECT_EQ(rows[3].credit, 10000);
    EXPECT_EQ(rows[4].party_name, "Cash");
    EXPECT_EQ(rows[4].debit, 500);

    // A ledger matches as party or in any entry.
    rows = list_vouchers(b, 20260401, 20260430, "", shah, 0);
    // Shah is the party of the purchase order, which has no entries, and is only an entry line in
    // the journal, so both ways of matching are needed to get two rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, po.id);
    EXPECT_EQ(rows[1].id, journal.id);
    EXPECT_EQ(list_vouchers(b, 20260401, 20260430, "Receipt", 0, 0).size(), 1u);
    EXPECT_EQ(list_vouchers(b, 20260401, 20260430, "", 0, dn.vtype).size(), 1u);
    // From and to are the same day, which shows that both ends of the period are included.
    EXPECT_EQ(list_vouchers(b, 20260406, 20260406, "", 0, 0)[0].id, r.id);
}

} // namespace
