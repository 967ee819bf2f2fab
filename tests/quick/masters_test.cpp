// Parties, items and bank accounts through the Modern records, and the account pickers.
#include "core/bills.h"
#include "core/save_masters.h"
#include "core/stock.h"
#include "quick/extras.h"
#include "quick/masters.h"
#include "tests/kit/company.h"
#include "tests/kit/errors.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>

namespace {

using kit::error_of;

// Saves parties, items and bank accounts through the quick records and checks what reaches the
// core ledgers, opening rows and meta entries. A record saved without an id creates a master; the
// tests put the returned id back into the record so that the next save alters it. Much of the
// checking concerns details a quick record cannot show, such as split openings, which a load and
// save must leave alone. The helper here turns a ledger's opening bills into "name=amount"
// strings, so a whole list compares in one step.
std::vector<std::string> bill_names(Books& b, int64_t ledger)
{
    std::vector<std::string> out;
    for (const BillAlloc& a : opening_bills(b, ledger)) out.push_back(a.name + "=" + std::to_string(a.amount));
    return out;
}

// The reference b points into co, so co must stay declared before it.
class QuickMasters : public ::testing::Test {
protected:
    kit::Company co;
    Books& b = co.books();
};

TEST_F(QuickMasters, PartyRegistration)
{
    struct Case {
        const char *id, *gstin, *given, *stored;
    };
    // The GSTIN decides: with a number "Unregistered" turns into "Regular" and "Composition"
    // stays, without one the stored type is "Unregistered" whatever was given.
    const Case cases[] = {
        {"1.1", "27aapfu0939f1zv", "Unregistered", "Regular"},
        {"1.2", "27AAPFU0939F1ZV", "Composition", "Composition"},
        {"1.3", "", "Regular", "Unregistered"},
        {"1.4", "", "Composition", "Unregistered"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        quick::Party p;
        // Gives every case its own name; "Party 1" is looked up again after the loop.
        p.name = "Party " + std::to_string(++n);
        p.gstin = c.gstin;
        p.reg_type = c.given;
        const int64_t id = quick::save_party(b, p);
        EXPECT_EQ(b.ledger_by_id(id)->reg_type, c.stored);
        // No state was entered, so the company's own is stored.
        EXPECT_EQ(b.ledger_by_id(id)->state, b.info.state);
        EXPECT_TRUE(b.ledger_is_under(id, "Sundry Debtors"));
        EXPECT_TRUE(b.ledger_by_id(id)->billwise);
    }
    // The number was typed in small letters and is stored in capitals.
    EXPECT_EQ(b.ledger_by_name("Party 1")->gstin, "27AAPFU0939F1ZV");
    EXPECT_EQ(error_of([&] { quick::save_party(b, quick::Party{}); }), "Enter the party name");
    quick::Party gone;
    // An id that matches no ledger is refused; it does not fall back to creating a new party.
    gone.id = 99999;
    gone.name = "X";
    EXPECT_EQ(error_of([&] { quick::save_party(b, gone); }), "Party not found");
}

TEST_F(QuickMasters, PartyKeepsNamedOpeningBills)
{
    Ledger l;
    l.name = "Ravi";
    l.grp = b.group_by_name("Sundry Creditors")->id;
    l.billwise = true;
    l.opening = -30000;
    std::vector<BillAlloc> bills = {kit::bill("New Ref", "B-1", -10000), kit::bill("New Ref", "B-2", -20000)};
    // Saved through the core because a quick party has one opening figure and cannot name bills.
    // The two bills add up to the opening: -10000 - 20000 = -30000.
    const int64_t ravi = b.save_ledger(l, &bills);

    quick::Party p = quick::load_party(b, ravi);
    // Changing a field unrelated to the opening must leave the bills and the group untouched.
    p.phone = "9876543210";
    quick::save_party(b, p);
    EXPECT_EQ(bill_names(b, ravi), std::vector<std::string>({"B-1=-10000", "B-2=-20000"}));
    EXPECT_EQ(b.ledger_by_id(ravi)->phone, "9876543210");
    EXPECT_TRUE(b.ledger_is_under(ravi, "Sundry Creditors")) << "keeps its group";

    // Nothing says which of the two bills should take the extra -10000, so the save is refused and
    // the stored opening stays.
    p.opening = -40000;
    EXPECT_EQ(error_of([&] { quick::save_party(b, p); }),
              "This party's opening is split into bills - change it in Classic mode");
    EXPECT_EQ(b.ledger_by_id(ravi)->opening, -30000);
    EXPECT_EQ(bill_names(b, ravi), std::vector<std::string>({"B-1=-10000", "B-2=-20000"}));
}

TEST_F(QuickMasters, PartyOpeningBalanceBillFollowsTheOpening)
{
    quick::Party p;
    p.name = "Mohan";
    p.opening = 50000;
    // Keeps the id, so the saves below alter this party.
    p.id = quick::save_party(b, p);
    EXPECT_EQ(bill_names(b, p.id), std::vector<std::string>({"Opening Balance=50000"}));
    // With a single "Opening Balance" bill there is nothing to divide: the bill follows the
    // figure, and an opening of 0 removes it.
    p.opening = 70000;
    quick::save_party(b, p);
    EXPECT_EQ(bill_names(b, p.id), std::vector<std::string>({"Opening Balance=70000"}));
    p.opening = 0;
    quick::save_party(b, p);
    EXPECT_TRUE(bill_names(b, p.id).empty());
}

TEST_F(QuickMasters, PartyFlags)
{
    quick::Party p;
    p.name = "Staff One";
    p.employee = true;
    p.staff_account = true;
    p.id = quick::save_party(b, p);
    quick::Party back = quick::load_party(b, p.id);
    EXPECT_TRUE(back.employee);
    EXPECT_TRUE(back.staff_account);
    EXPECT_FALSE(back.finance);
    // No GSTIN was given, so the stored type differs from the "Regular" of an unfilled record
    // below.
    EXPECT_EQ(back.reg_type, "Unregistered");
    // Loading an unknown id gives a record with its defaults, not an error.
    EXPECT_EQ(quick::load_party(b, 99999).reg_type, "Regular");
    back.employee = false;
    quick::save_party(b, back);
    // Clearing the flag leaves an empty entry under the key. The "(none)" fallback tells that
    // apart from having no entry.
    EXPECT_EQ(b.meta_get("qemp." + std::to_string(p.id), "(none)"), "");
    EXPECT_EQ(quick::employee_ledgers(b), std::vector<int64_t>{});
    const std::vector<int64_t> pay = quick::payment_accounts(b);
    // The two flags are independent: no longer an employee, the party can still be paid through,
    // and comes last in the list.
    EXPECT_EQ(pay.back(), p.id);
}

TEST_F(QuickMasters, ItemKeepsSplitOpeningRows)
{
    quick::Item r;
    r.name = "Bolt";
    r.sale_price = 15;
    r.purchase_price = 10;
    r.id = quick::save_item(b, r);
    ::Item it = *b.item_by_id(r.id);
    std::vector<ItemOpening> rows(2);
    // Same godown but two rates, which a single quantity and rate cannot express.
    rows[0].godown = rows[1].godown = b.godown_by_name("Main Location")->id;
    rows[0].qty = 5, rows[0].rate = 10;
    rows[1].qty = 3, rows[1].rate = 12;
    ::save_item(b, it, &rows);

    quick::Item loaded = quick::load_item(b, r.id);
    EXPECT_EQ(loaded.opening_qty, 8);
    // The quantity is the sum 5 + 3, but the rate is the second row's 12, not the average 86 / 8 =
    // 10.75.
    EXPECT_EQ(loaded.opening_rate, 12);
    EXPECT_TRUE(quick::opening_read_only(b, r.id));
    loaded.sale_price = 16;
    quick::save_item(b, loaded);
    loaded.opening_qty = 9; // shown read-only: an edit cannot reach the rows
    quick::save_item(b, loaded);
    const std::vector<ItemOpening> after = item_openings(b, r.id);
    ASSERT_EQ(after.size(), 2u);
    // 5 x 10 + 3 x 12 = 86.00, held as 8600: both rows survived two saves, including one with an
    // edited quantity.
    EXPECT_EQ(after[0].amount + after[1].amount, 8600);
    // The sale price is kept as text with six decimals under the item's id, so it can change while
    // the opening is read-only.
    EXPECT_EQ(b.meta_get("qsp." + std::to_string(r.id), ""), "16.000000");
}

TEST_F(QuickMasters, ItemPlainOpeningRow)
{
    quick::Item r;
    r.name = "Nut";
    r.opening_qty = 4;
    r.opening_rate = 2.5;
    r.id = quick::save_item(b, r);
    std::vector<ItemOpening> rows = item_openings(b, r.id);
    ASSERT_EQ(rows.size(), 1u);
    // 4 x 2.5 = 10.00, stored as 1000.
    EXPECT_EQ(rows[0].amount, 1000);
    EXPECT_FALSE(quick::opening_read_only(b, r.id));
    // A price change leaves the row as it was stored.
    r.sale_price = 3;
    quick::save_item(b, r);
    EXPECT_EQ(item_openings(b, r.id), rows);
    // An edited quantity replaces it.
    r.opening_qty = 6;
    quick::save_item(b, r);
    rows = item_openings(b, r.id);
    ASSERT_EQ(rows.size(), 1u);
    // The rate is unchanged, so 6 x 2.5 = 15.00.
    EXPECT_EQ(rows[0].amount, 1500);
    // A quantity of 0 removes the row even though the record still carries a rate.
    r.opening_qty = 0;
    quick::save_item(b, r);
    EXPECT_TRUE(item_openings(b, r.id).empty());
}

TEST_F(QuickMasters, ItemInAnotherGodownOrBatchKeepsItsRow)
{
    const int64_t store = kit::godown(co, "Back Store");
    // Either difference is enough to protect the row: the first pass uses another godown without a
    // batch, the second the main godown with a batch.
    for (const char* batch : {"", "B1"}) {
        SCOPED_TRACE(batch);
        quick::Item r;
        r.name = std::string("Item ") + batch;
        r.id = quick::save_item(b, r);
        ::Item it = *b.item_by_id(r.id);
        std::vector<ItemOpening> rows(1);
        // Tests the first character, so the empty batch selects the back store.
        rows[0].godown = *batch ? b.godown_by_name("Main Location")->id : store;
        rows[0].batch = batch;
        rows[0].qty = 2, rows[0].rate = 10;
        ::save_item(b, it, &rows);
        quick::Item loaded = quick::load_item(b, r.id);
        loaded.opening_rate = 11;
        quick::save_item(b, loaded);
        ASSERT_EQ(item_openings(b, r.id).size(), 1u);
        // The edited rate of 11 was not written over the stored 10.
        EXPECT_EQ(item_openings(b, r.id)[0].rate, 10);
    }
}

TEST_F(QuickMasters, SerialItemSwitchesBatchesOn)
{
    // Switched off first, so the "1" read below can only come from saving the item.
    b.meta_set("f_batches", "0");
    quick::Item r;
    r.name = "Phone";
    r.serials = true;
    r.unit = "Pcs";
    r.id = quick::save_item(b, r);
    EXPECT_EQ(b.meta_get("f_batches", ""), "1");
    EXPECT_TRUE(b.item_by_id(r.id)->batches);
    EXPECT_TRUE(quick::tracks_serials(b, r.id));
    EXPECT_EQ(quick::load_item(b, r.id).unit, "Pcs");
    EXPECT_NE(b.unit_by_symbol("Pcs"), nullptr);
}

TEST_F(QuickMasters, ServiceItemKeepsRowsAndGetsNone)
{
    quick::Item r;
    r.name = "Repair";
    r.opening_qty = 2;
    r.opening_rate = 100;
    r.id = quick::save_item(b, r);
    // The item was saved as goods and owns a row of 2. Turning it into a service neither deletes
    // that row nor takes over the new quantity of 5.
    r.services = true;
    r.opening_qty = 5;
    quick::save_item(b, r);
    ASSERT_EQ(item_openings(b, r.id).size(), 1u);
    EXPECT_EQ(item_openings(b, r.id)[0].qty, 2);
}

TEST_F(QuickMasters, BankAccounts)
{
    quick::Bank k;
    k.name = "HDFC";
    k.account_no = "55";
    k.takes_upi = true;
    // The blanks around the address are trimmed before it is stored.
    k.upi = " shop@hdfc ";
    k.id = quick::save_bank(b, k);
    // The entry joins its fields with bars: the UPI flag, the address, and a last field that is
    // empty here.
    EXPECT_EQ(b.meta_get("qbank." + std::to_string(k.id), ""), "1|shop@hdfc|");
    const quick::Bank back = quick::load_bank(b, k.id);
    EXPECT_TRUE(back.takes_upi);
    EXPECT_EQ(back.upi, "shop@hdfc");
    const int64_t od = co.ledger("OD Account", "Bank OD A/c");
    // Carries the same kind of entry as the bank, yet upi_accounts leaves it out: the entry alone
    // does not qualify a ledger. It still appears among the cash and bank ledgers.
    b.meta_set("qbank." + std::to_string(od), "1|od@upi|");
    EXPECT_EQ(quick::upi_accounts(b), std::vector<int64_t>({k.id}));
    const std::vector<int64_t> cb = quick::cash_bank_ledgers(b);
    ASSERT_EQ(cb.size(), 3u);
    EXPECT_EQ(cb[0], b.ledger_by_name("Cash")->id);
    // For an unknown ledger the record comes back with id 0, which callers can test.
    EXPECT_EQ(quick::load_bank(b, 99999).id, 0);
}

TEST_F(QuickMasters, BatchExpiry)
{
    // Without an item, or with a batch name of blanks, the answer is 0.
    EXPECT_EQ(quick::batch_expiry(b, 0, "B1"), 0);
    EXPECT_EQ(quick::batch_expiry(b, 5, "  "), 0);
}

}
