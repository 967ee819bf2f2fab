// Money entries: settlements against bills, discounts, bills named for old vouchers,
// reading back without writing, and refused saves that leave the books as they were.
#include "core/voucher_io.h"
#include "quick/doc_save.h"
#include "quick/extras.h"
#include "quick/ledgers.h"
#include "quick/money.h"
#include "tests/kit/errors.h"
#include "tests/kit/vouchers.h"
#include "tests/quick/quick_entry.h"

namespace {

using kit::error_of;

// Saves quick money records and checks the ledger lines and bill allocations they turn into, then
// what is read back. Sales made through the helper are numbered in call order, which is why tests
// can name the bills "Sale-1" and "Sale-2". The helper takes rupees, while money records and
// voucher lines hold hundredths; a receipt credits the party and debits the account. Saving also
// fills in the record's number and id, so reusing a saved record alters that entry. Where a save
// is refused, dumps taken before and after must match.
class QuickMoney : public QuickEntry {
protected:
    int64_t sold(double rupees)
    {
        quick::Doc d = sale(m.p_one, rupees);
        return quick::save_doc(b, d);
    }
};

TEST_F(QuickMoney, AgainstBillsWithTheRestAsAdvance)
{
    sold(600);
    sold(300);
    struct Case {
        const char* settlement;
        BillAlloc rest;
    };
    // Both cases leave 100000 - 60000 - 30000 = 10000 over and differ in where it goes: a named
    // advance or the party's account. The second pass names the same bills although the first has
    // settled them, so the split does not depend on what is still open.
    for (const Case& c : {Case{"invoice", {.kind = "Advance", .name = "Adv-", .amount = -10000}},
                          Case{"account", {.kind = "On Account", .name = "", .amount = -10000}}}) {
        SCOPED_TRACE(c.settlement);
        quick::Money r{.party = m.p_one, .amount = 100000, .date = 20260411, .settlement = c.settlement,
                       .bills = {{"Sale-1", 60000}, {"Sale-2", 30000}}};
        const int64_t id = quick::save_money(b, r);
        const Voucher v = load_voucher(b, id);
        EXPECT_EQ(lines(v), (std::vector<std::pair<int64_t, int64_t>>{{m.p_one, -100000}, {m.cash, 100000}}));
        BillAlloc rest = c.rest;
        // The advance is named after the receipt's number, which is known once the save has filled
        // it in.
        if (rest.kind == "Advance") rest.name += r.number;
        std::vector<BillAlloc> bills = v.entries[0].bills;
        // Ids are given out when the rows are stored, so they are cleared before comparing with
        // hand-made rows.
        for (BillAlloc& a : bills) a.id = 0;
        EXPECT_EQ(bills, (std::vector<BillAlloc>{{.kind = "Agst Ref", .name = "Sale-1", .amount = -60000},
                                                 {.kind = "Agst Ref", .name = "Sale-2", .amount = -30000}, rest}));
    }
    // 60000 against a bill out of 50000 received would leave a negative rest, so the entry is
    // refused.
    quick::Money over{.party = m.p_one, .amount = 50000, .date = 20260411, .settlement = "invoice",
                      .bills = {{"Sale-1", 60000}}};
    EXPECT_EQ(error_of([&] { quick::save_money(b, over); }), "More is set against the bills than the amount");
}

TEST_F(QuickMoney, DiscountReadsBack)
{
    sold(1000);
    // 95000 received plus 5000 discount clears the bill of 100000, so the party is credited with
    // the full sum.
    quick::Money r{.party = m.p_one, .amount = 95000, .date = 20260411, .settlement = "invoice",
                   .bills = {{"Sale-1", 100000}}, .discount = 5000};
    const int64_t id = quick::save_money(b, r);
    // Looked up after the save, because a save with a discount is what brings this ledger into
    // being.
    const int64_t disc = quick::find_discount_ledger(b, true);
    EXPECT_EQ(lines(id), (std::vector<std::pair<int64_t, int64_t>>{{m.p_one, -100000}, {m.cash, 95000}, {disc, 5000}}));
    const quick::Money back = quick::load_money(b, id);
    // The amount read back is the money received, not the 100000 on the party's line.
    EXPECT_EQ(back.amount, 95000);
    EXPECT_EQ(back.discount, 5000);
    EXPECT_EQ(back.account, m.cash);
    EXPECT_EQ(back.kind, "in");
}

TEST_F(QuickMoney, OldVoucherGetsABillOfItsOwn)
{
    // The last argument keeps the party from being bill-wise, so its sale is stored without a
    // bill.
    const int64_t plain_party = m.party("P Two", "Sundry Debtors", false);
    Voucher s = kit::voucher(b, "Sales", 20260410, {kit::line_of(plain_party, 100000), kit::line_of(m.sales, -100000)},
                             plain_party, "15");
    const int64_t sid = save_voucher(b, s);

    // A refused save leaves the party and the old voucher as they were.
    quick::Money early{.party = plain_party, .amount = 100000, .date = 20250101, .settlement = "invoice",
                       .bills = {{"#v" + std::to_string(sid), 100000}}};
    const std::string before = m.dump();
    EXPECT_NE(error_of([&] { quick::save_money(b, early); }), "");
    EXPECT_EQ(m.dump(), before);
    // Settling the old voucher needs a bill-wise party; that switch must be undone together with
    // the refused save.
    EXPECT_FALSE(b.ledger_by_id(plain_party)->billwise);

    quick::Money r = early;
    // The same record with a date inside the books goes through.
    r.date = 20260411;
    const int64_t id = quick::save_money(b, r);
    EXPECT_TRUE(b.ledger_by_id(plain_party)->billwise);
    // The old voucher gets a new bill made from its number 15, and the receipt refers to that name
    // instead of the "#v" form.
    EXPECT_EQ(load_voucher(b, sid).entries[0].bills.at(0).name, "Sale-15");
    EXPECT_EQ(load_voucher(b, sid).entries[0].bills.at(0).kind, "New Ref");
    EXPECT_EQ(load_voucher(b, id).entries[0].bills.at(0).name, "Sale-15");
}

TEST_F(QuickMoney, ReadingWritesNothing)
{
    // Saved through the core alone, so reading it as money has to work from the voucher's lines.
    Voucher v = kit::voucher(b, "Receipt", 20260410, {kit::line_of(m.p_one, -5000), kit::line_of(m.cash, 5000)});
    const int64_t classic = save_voucher(b, v);
    quick::Money r{.party = m.p_one, .amount = 5000, .date = 20260410, .mode = "Cash"};
    const int64_t modern = quick::save_money(b, r);
    // With this right refused, a read that tried to create a ledger would be stopped.
    refuse({"manage_masters"});
    const std::string before = m.dump();
    for (int64_t id : {classic, modern}) {
        const quick::Money back = quick::load_money(b, id);
        EXPECT_EQ(back.party, m.p_one);
        EXPECT_EQ(back.account, m.cash);
        EXPECT_EQ(quick::money_mode_label(b, id), "Cash");
    }
    // Finding is not creating: with no discount posted yet the answer is 0.
    EXPECT_EQ(quick::find_discount_ledger(b, true), 0);
    EXPECT_EQ(m.dump(), before);
}

TEST_F(QuickMoney, StaffAccountMakesAJournal)
{
    const int64_t staff = m.party("Ravi", "Sundry Creditors", false);
    quick::set_staff_account(b, staff, true);
    quick::Money r{.party = m.p_one, .amount = 5000, .date = 20260410};
    const int64_t id = quick::save_money(b, r);
    EXPECT_EQ(base_of(id), "Receipt");

    // Altered onto the staff account with a date before the books: refused, the receipt stays.
    quick::Money moved = r;
    // The record carries the receipt's id, so this is an alteration. The staff account calls for a
    // Journal in place of the Receipt, and a refused replacement must not have removed the receipt
    // already.
    moved.account = staff;
    moved.date = 20250101;
    const std::string before = m.dump();
    EXPECT_NE(error_of([&] { quick::save_money(b, moved); }), "");
    EXPECT_EQ(m.dump(), before);

    moved.date = 20260410;
    const int64_t journal = quick::save_money(b, moved);
    // No receipt is left beside the journal, otherwise the money would count twice.
    EXPECT_EQ(m.co.scalar("SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.base='Receipt'"), 0);
    // The id returned by the save is used here, since the entry has changed its voucher type.
    EXPECT_EQ(base_of(journal), "Journal");
    EXPECT_EQ(load_voucher(b, journal).narration, "Payment-In from P One through Ravi");
    EXPECT_EQ(quick::money_mode_label(b, journal), "Through Ravi");
}

TEST_F(QuickMoney, RefusedEntries)
{
    struct Case {
        const char* id;
        quick::Money money;
        const char* message;
    };
    // Each row spoils one thing and keeps the rest valid, so the message comes from the intended
    // check. In "negative", -5 + 10 gives a positive total, so the amount has to be tested by
    // itself. In "itself", no account is given and cash stands in, which makes it equal to the
    // party.
    const Case cases[] = {
        {"amount", {.party = m.p_one, .date = 20260410}, "Enter the amount"},
        {"negative", {.party = m.p_one, .amount = -5, .date = 20260410, .discount = 10}, "The amount cannot be negative"},
        {"party", {.amount = 5, .date = 20260410}, "Choose the party"},
        {"head", {.kind = "expense", .amount = 5, .date = 20260410}, "Choose an expense category"},
        {"date", {.party = m.p_one, .amount = 5}, "Enter the date"},
        {"itself", {.party = m.cash, .amount = 5, .date = 20260410}, "The party cannot pay itself - choose another account"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // save_money writes into the record it is given, and the cases are const, hence the copy.
        quick::Money money = c.money;
        EXPECT_EQ(error_of([&] { quick::save_money(b, money); }), c.message);
    }
    refuse({"expenses"});
    // The expense head is still found with the right refused; it is the save that must fail.
    quick::Money rent{.kind = "expense", .party = quick::expense_head(b, "Rent"), .amount = 5, .date = 20260410};
    EXPECT_EQ(error_of([&] { quick::save_money(b, rent); }), "Your role cannot do this (expenses)");
}

TEST_F(QuickMoney, OpeningBalanceGetsItsBill)
{
    Ledger l;
    l.name = "P Three";
    l.grp = b.group_by_name("Sundry Debtors")->id;
    // The opening is stored without any bill to settle against, so the save below has to supply
    // one.
    l.opening = 50000;
    const int64_t p3 = b.save_ledger(l);
    quick::Money r{.party = p3, .amount = 20000, .date = 20260411, .settlement = "invoice",
                   .bills = {{"Opening Balance", 20000}}};
    const int64_t id = quick::save_money(b, r);
    // An opening bill has no voucher. It is made for the full 50000, not the 20000 received, so
    // the remainder stays open.
    EXPECT_EQ(m.co.scalar("SELECT COUNT(*) FROM bills WHERE ledger=" + std::to_string(p3) +
                          " AND voucher IS NULL AND name='Opening Balance' AND amount=50000"),
              1);
    EXPECT_EQ(load_voucher(b, id).entries[0].bills.at(0).name, "Opening Balance");
    EXPECT_EQ(quick::settlement_notes(b, id), std::vector<std::string>{"Against Opening Balance: 200.00"});
}

}
