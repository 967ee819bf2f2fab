// Open bills with the set-off of money on account, advances, and the transaction list
// with statuses, the newest rows and given vouchers.
#include "core/bills.h"
#include "core/voucher.h"
#include "core/voucher_io.h"
#include "quick/foundations.h"
#include "quick/open_bills.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"
#include "tests/quick/quick_books.h"

#include <gtest/gtest.h>

namespace {

// Posts sales and receipts, then checks how open bills, advances and the transaction list present
// them. The helpers decide how money is tied: a sale normally raises a bill named "Sale-" plus its
// number, and a receipt without bills is money on account, which the reading side sets off against
// open bills. A positive open amount is owed by the party, a negative one is money held for it.
// The later tests compare the combined reads with one-party reads and with the core voucher list.
class QuickOpenBills : public QuickBooks {
protected:
    int64_t ram = kit::party(co, "Ram Stores");

    // The bill takes the whole amount, so it matches the party's line. The number must differ
    // between sales whose bills are to stay apart.
    int64_t sale(int64_t party, int64_t amount, const std::string& number, int32_t date = 20260410,
                 bool with_bill = true)
    {
        std::vector<BillAlloc> bills;
        if (with_bill) bills = {kit::bill("New Ref", "Sale-" + number, amount)};
        Voucher v = kit::voucher(b, "Sales", date, {kit::line_of(party, amount, bills), kit::line_of(sales, -amount)},
                                 party, number);
        return save_voucher(b, v);
    }
    // Bills passed in need negative amounts, like the party's line. With none, the whole receipt
    // stays on account.
    int64_t receipt(int64_t party, int64_t amount, std::vector<BillAlloc> bills = {}, int32_t date = 20260411)
    {
        Voucher v = kit::voucher(b, "Receipt", date, {kit::line_of(party, -amount, bills), kit::line_of(cash, amount)},
                                 party);
        return save_voucher(b, v);
    }
    // The pointer leads into the given list, so the list must outlive it. A null result means the
    // voucher is not listed, and some tests expect exactly that.
    const quick::Txn* txn_of(const std::vector<quick::Txn>& list, int64_t id)
    {
        for (const quick::Txn& t : list)
            if (t.voucher == id) return &t;
        return nullptr;
    }
};

TEST_F(QuickOpenBills, ReceiptOnAccountSettlesTheOldestBill)
{
    const int64_t s = sale(ram, 100000, "1");
    receipt(ram, 40000);
    const std::vector<quick::OpenBill> open = quick::open_bills(b, ram, 99991231);
    ASSERT_EQ(open.size(), 1u);
    // 100000 - 40000 = 60000: the receipt names no bill, yet the open amount is already reduced.
    // The row keeps the sale's own voucher and date.
    EXPECT_EQ(open[0], (quick::OpenBill{"Sale-1", s, 20260410, 60000}));
    const std::vector<quick::Txn> list = quick::txn_list(b, 20260401, 20270331, "Sales", 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].amount, 100000);
    EXPECT_EQ(list[0].pending, 60000);
    EXPECT_EQ(list[0].status, "Partial");
    // Equals what is still open on the sale, not the 40000 received.
    EXPECT_EQ(quick::doc_advance(b, s, 99991231), 60000);
    // This receipt names the bill. Together with the 40000 on account it reaches 100000, so the
    // status moves from "Partial" to "Paid".
    receipt(ram, 60000, {kit::bill("Agst Ref", "Sale-1", -60000)});
    EXPECT_EQ(quick::txn_list(b, 20260401, 20270331, "Sales", 0)[0].status, "Paid");
    EXPECT_EQ(quick::doc_advance(b, s, 99991231), 0);
}

TEST_F(QuickOpenBills, LargerReceiptLeavesUnapplied)
{
    sale(ram, 10000, "1");
    const int64_t r = receipt(ram, 25000);
    const std::vector<quick::OpenBill> open = quick::open_bills(b, ram, 99991231);
    ASSERT_EQ(open.size(), 1u);
    // 10000 - 25000 = -15000. The settled sale drops out, and the rest appears without a name
    // under the receipt's voucher and date.
    EXPECT_EQ(open[0], (quick::OpenBill{"", r, 20260411, -15000}));
}

TEST_F(QuickOpenBills, AdvancesStayLast)
{
    // Money under a name of its own is not set off by itself, unlike money on account: the sale
    // below stays open at the full 20000.
    receipt(ram, 5000, {kit::bill("New Ref", "Adv-1", -5000)}, 20260405);
    sale(ram, 20000, "1");
    const std::vector<quick::OpenBill> open = quick::open_bills(b, ram, 99991231);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].name, "Sale-1");
    EXPECT_EQ(open[0].amount, 20000);
    // The advance is five days older than the sale but still comes after it.
    EXPECT_EQ(open[1].name, "Adv-1");
    EXPECT_EQ(open[1].amount, -5000);
    for (bool receivable : {true, false})
        for (const quick::OpenBill& a : quick::open_advances(b, ram, receivable, 99991231))
            EXPECT_NE(a.name, "Adv-1");
    // One row comes back for this side and, by the loop above, it is not the named advance.
    EXPECT_EQ(quick::open_advances(b, ram, true, 99991231).size(), 1u);
}

TEST_F(QuickOpenBills, OpeningAndLedgersWithoutBills)
{
    const int64_t plain = co.ledger("Plain Debtor", "Sundry Debtors", 30000);
    Voucher v = kit::voucher(b, "Sales", 20260410, {kit::line_of(plain, 5000), kit::line_of(sales, -5000)}, plain, "9");
    save_voucher(b, v);
    const std::vector<quick::OpenBill> open = quick::open_bills(b, plain, 99991231);
    ASSERT_EQ(open.size(), 2u);
    // The ledger's opening is offered as a bill under this fixed name, ahead of the sale.
    EXPECT_EQ(open[0].name, "Opening Balance");
    // A sale stored without a bill is named by its voucher id, the form that save_money accepts
    // for settling it. The save has filled in v.id.
    EXPECT_EQ(open[1].name, "#v" + std::to_string(v.id));
    // An unknown ledger gives an empty list, not an error.
    EXPECT_TRUE(quick::open_bills(b, 99999, 99991231).empty());
}

TEST_F(QuickOpenBills, StatusesAndWhatIsListed)
{
    const int64_t paid = sale(ram, 1000, "1");
    receipt(ram, 1000, {kit::bill("Agst Ref", "Sale-1", -1000)});
    const int64_t unpaid = sale(ram, 3000, "2");
    // The party is the cash ledger itself, so nothing can be pending and the status is "Cash"
    // instead of "Paid".
    Voucher cs = kit::voucher(b, "Sales", 20260412, {kit::line_of(cash, 700), kit::line_of(sales, -700)}, cash, "3");
    save_voucher(b, cs);
    Voucher cancelled = kit::voucher(b, "Sales", 20260412, {kit::line_of(ram, 900, {kit::bill("New Ref", "Sale-4", 900)}),
                                                            kit::line_of(sales, -900)}, ram, "4");
    save_voucher(b, cancelled);
    // Sets the flag directly in the table and leaves the voucher's lines and bill in place, so the
    // flag alone has to keep it out of the list.
    co.exec("UPDATE vouchers SET cancelled=1 WHERE id=" + std::to_string(cancelled.id));
    Voucher quote = kit::voucher(b, "Quotation", 20260412, {}, ram, "Q1");
    // A quotation has stock rows but no ledger lines, so its listing cannot depend on entries.
    quote.inv = {kit::stock(co.item("Pen"), 1, 10, 1000)};
    save_voucher(b, quote);
    Voucher order = kit::voucher(b, "Sales Order", 20260412, {}, ram, "O1");
    // Built just like the quotation, but orders are left out of the list.
    order.inv = {kit::stock(co.item("Ink"), 1, 10, 1000)};
    save_voucher(b, order);

    const std::vector<quick::Txn> list = quick::txn_list(b, 20260401, 20270331, "", 0);
    EXPECT_EQ(txn_of(list, paid)->status, "Paid");
    EXPECT_EQ(txn_of(list, unpaid)->status, "Unpaid");
    EXPECT_EQ(txn_of(list, unpaid)->pending, 3000);
    EXPECT_EQ(txn_of(list, cs.id)->status, "Cash");
    EXPECT_EQ(txn_of(list, cs.id)->pending, 0);
    EXPECT_EQ(txn_of(list, cancelled.id), nullptr);
    EXPECT_EQ(txn_of(list, order.id), nullptr);
    // Stops the test here if the quotation is not listed, because the next line reads through the
    // pointer.
    ASSERT_NE(txn_of(list, quote.id), nullptr);
    // A quotation asks for no payment, so its status is empty.
    EXPECT_EQ(txn_of(list, quote.id)->status, "");
    // Newest first; on one date the higher id first.
    for (size_t i = 1; i < list.size(); ++i) {
        EXPECT_GE(list[i - 1].date, list[i].date);
        if (list[i - 1].date == list[i].date) {
            EXPECT_GT(list[i - 1].voucher, list[i].voucher);
        }
    }

    quick::TxnQuery newest;
    newest.from = 20260401;
    // The limit must pick the same top rows as the full list and still work out their statuses.
    newest.newest = 2;
    const std::vector<quick::Txn> two = quick::txn_list(b, newest);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].voucher, list[0].voucher);
    EXPECT_EQ(two[1].voucher, list[1].voucher);
    EXPECT_EQ(two[1].status, list[1].status);

    quick::TxnQuery given;
    given.from = 20260401;
    // Four ids give two rows: the order is not a listed type, and the repeated sale appears once.
    given.vouchers = {unpaid, order.id, paid, unpaid};
    const std::vector<quick::Txn> picked = quick::txn_list(b, given);
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].voucher, unpaid);
    EXPECT_EQ(picked[1].voucher, paid);
    EXPECT_EQ(picked[0].status, "Unpaid");
}

TEST_F(QuickOpenBills, ManyPartiesReadTogetherAgree)
{
    // Past the few-ledger threshold the sources are read for the whole books at once.
    std::vector<int64_t> parties;
    for (int i = 0; i < 30; ++i) {
        const int64_t p = kit::party(co, "Party " + std::to_string(i));
        parties.push_back(p);
        // Amounts and numbers differ per party, so figures handed to the wrong party would show.
        sale(p, 1000 * (i + 1), std::to_string(100 + i));
        // Every third party pays half its bill on account and every fifth has a named advance, so
        // some have both. Party 15 owes 16000, pays 8000 and holds an advance of 100.
        if (i % 3 == 0) receipt(p, 500 * (i + 1));
        if (i % 5 == 0) receipt(p, 100, {kit::bill("New Ref", "Adv-" + std::to_string(i), -100)});
    }
    const auto together = quick::open_bills_of(b, parties, 99991231);
    // The one-party read is the reference. at() throws for an absent key, so each party needs its
    // own entry in the result.
    for (int64_t p : parties) EXPECT_EQ(together.at(p), quick::open_bills(b, p, 99991231)) << p;
}

TEST_F(QuickOpenBills, RowsAgreeWithTheVoucherList)
{
    // Each listed row carries the voucher list's type, number, party and amount, with or
    // without a ledger: a party named only on a line, a voucher without a party, a quotation.
    const int64_t rent = co.ledger("Rent", "Indirect Expenses");
    const int64_t shyam = kit::party(co, "Shyam");
    sale(ram, 1000, "1");
    receipt(ram, 400);
    // No party is given for this voucher; Ram appears on a line alone and must still be found when
    // his ledger is asked for.
    Voucher j = kit::voucher(b, "Journal", 20260413, {kit::line_of(rent, 250), kit::line_of(ram, -250)});
    save_voucher(b, j);
    Voucher p = kit::voucher(b, "Payment", 20260414, {kit::line_of(rent, 300), kit::line_of(cash, -300)});
    save_voucher(b, p);
    Voucher quote = kit::voucher(b, "Quotation", 20260415, {}, shyam, "Q1");
    quote.inv = {kit::stock(co.item("Pen"), 2, 10, 2000)};
    save_voucher(b, quote);
    Voucher order = kit::voucher(b, "Sales Order", 20260415, {}, ram, "O1");
    order.inv = {kit::stock(co.item("Ink"), 1, 10, 1000)};
    save_voucher(b, order);

    // 0 asks for all ledgers, ram for a party, and rent for a ledger that is reached through its
    // lines and is never the party.
    for (int64_t ledger : {int64_t{0}, ram, rent}) {
        std::vector<VoucherRow> want;
        // The core list also returns inventory vouchers such as the order. Quotations count among
        // those too, so they are let back in by name.
        for (VoucherRow& r : list_vouchers(b, 20260401, 20270331, "", ledger, 0))
            if (!is_inventory_base(r.base) || r.base == "Quotation") want.push_back(r);
        const std::vector<quick::Txn> got = quick::txn_list(b, 20260401, 20270331, "", ledger);
        // Must stop on a mismatch, since the loop indexes both lists by the same count.
        ASSERT_EQ(got.size(), want.size()) << ledger;
        for (size_t i = 0; i < got.size(); ++i) {
            // The core list runs oldest first and this one newest first, so they are paired from
            // opposite ends: with five rows, got[0] meets want[4].
            const VoucherRow& r = want[want.size() - 1 - i];
            EXPECT_EQ(got[i].voucher, r.id);
            EXPECT_EQ(got[i].type_name, r.type_name);
            EXPECT_EQ(got[i].number, r.number);
            EXPECT_EQ(got[i].party, r.party_name);
            // A row's total may stand on the debit or the credit side, so the larger of the two is
            // the voucher's amount.
            EXPECT_EQ(got[i].amount, std::max(r.debit, r.credit)) << r.type_name;
        }
    }
}

}
