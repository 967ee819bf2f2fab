// Saving, altering and deleting documents with their payments, and series numbers.
#include "core/db.h"
#include "core/voucher_delete.h"
#include "quick/doc_save.h"
#include "quick/doc_voucher.h"
#include "quick/extras.h"
#include "quick/ledgers.h"
#include "quick/money.h"
#include "tests/kit/errors.h"
#include "tests/kit/vouchers.h"
#include "tests/quick/quick_entry.h"

namespace {

using kit::error_of;
using quick::Kind;

// Adds nothing to QuickEntry but a suite name of its own; the books b and the ready-made masters m
// come from the base.
class QuickDocSave : public QuickEntry {};

TEST_F(QuickDocSave, SaleWithACashLine)
{
    // The rate is in rupees and the payment in paise: a bill of 1,000.00 with 400.00 paid in cash,
    // leaving 600.00 pending on the party.
    quick::Doc d = sale(m.p_one, 1000, {{"Cash", 0, "", 40000}});
    const int64_t id = quick::save_doc(b, d);
    // save_doc writes the new id and number back into the document. AlteringKeepsThePaymentNumbers
    // relies on this when it saves the same document again.
    EXPECT_EQ(d.id, id);
    EXPECT_EQ(d.number, "1");
    const Voucher v = load_voucher(b, id);
    // The expected allocation borrows the stored row's own id, so the comparison is really about
    // kind, name and amount.
    EXPECT_EQ(v.entries[0].bills, (std::vector<BillAlloc>{{v.entries[0].bills[0].id, "New Ref", "Sale-1", 0, 100000}}));

    const std::vector<int64_t> pays = quick::doc_pay_ids(b, id);
    ASSERT_EQ(pays.size(), 1u);
    // The link from a document to its payment vouchers is kept in meta under the document's id;
    // here it holds the one receipt.
    EXPECT_EQ(b.meta_get("qpay." + std::to_string(id), ""), std::to_string(pays[0]));
    EXPECT_EQ(base_of(pays[0]), "Receipt");
    const Voucher r = load_voucher(b, pays[0]);
    // The party is credited and cash debited with 400.00, and the receipt is set against the bill
    // name the sale created, Sale-1.
    EXPECT_EQ(lines(r), (std::vector<std::pair<int64_t, int64_t>>{{m.p_one, -40000}, {m.cash, 40000}}));
    ASSERT_EQ(r.entries[0].bills.size(), 1u);
    EXPECT_EQ(r.entries[0].bills[0].kind, "Agst Ref");
    EXPECT_EQ(r.entries[0].bills[0].name, "Sale-1");
    EXPECT_EQ(r.narration, "Against Sale Invoice No. 1 - Cash");
    EXPECT_EQ(quick::settlement_notes(b, id), std::vector<std::string>{"Paid with it: Cash 400.00 (No. 1)"});
    EXPECT_EQ(quick::settlement_notes(b, pays[0]), std::vector<std::string>{"Against Sale 1: 400.00"});

    const quick::Doc back = quick::load_doc(b, id);
    EXPECT_EQ(back.party, m.p_one);
    ASSERT_EQ(back.payments.size(), 1u);
    EXPECT_EQ(back.payments[0].mode, "Cash");
    EXPECT_EQ(back.payments[0].amount, 40000);
}

TEST_F(QuickDocSave, WalkInIsPaidInFull)
{
    // Party 0 means a walk-in customer. Nobody is there to owe the remaining 400.00, so a part
    // payment is refused, while the same thing is accepted for a named party.
    quick::Doc d = sale(0, 1000, {{"Cash", 0, "", 60000}});
    refused_unchanged([&] { quick::save_doc(b, d); },
                      "A walk-in bill is paid in full: the payments come to 600.00 of 1,000.00 (or choose the party "
                      "and leave the rest pending)");
    // Paying more than the bill is refused even with a named party.
    quick::Doc over = sale(m.p_one, 1000, {{"Cash", 0, "", 120000}});
    EXPECT_EQ(error_of([&] { quick::save_doc(b, over); }), "The payments (1,200.00) are more than the bill (1,000.00)");
}

TEST_F(QuickDocSave, UpiWithoutABankSavesNothing)
{
    // The bank is removed directly in the database. The UPI line names no account itself, and with
    // no bank left there is nowhere to post it.
    m.co.exec("DELETE FROM ledgers WHERE id=" + std::to_string(m.bank_a));
    quick::Doc d = sale(m.p_one, 1000, {{"UPI / Merchant QR", 0, "4711", 50000}});
    refused_unchanged([&] { quick::save_doc(b, d); },
                      "No bank account yet - create one (Alt+C in the account list, or Cash & Bank > + Add Bank "
                      "Account)");
}

TEST_F(QuickDocSave, WalkInGstFollowsItsTotalsWhateverTheWalkInState)
{
    Ledger w;
    w.name = "Walk-in Customer";
    w.grp = b.group_by_name("Sundry Debtors")->id;
    // The walk-in ledger is created beforehand with another state, which would suggest IGST. The
    // sale must still post CGST and SGST: 18% of 1,000.00 is 180.00, split into 90.00 each, for a
    // bill of 1,180.00.
    w.state = "Maharashtra";
    w.billwise = true;
    b.save_ledger(w);
    quick::Doc d = doc(Kind::Sale, 0, m.widget, 1, 1000, {{"Cash", 0, "", 118000}});
    const quick::DocTotals t = quick::doc_totals(b, d);
    EXPECT_EQ(t.cgst, 9000);
    EXPECT_EQ(t.igst, 0);
    const int64_t id = quick::save_doc(b, d);
    EXPECT_EQ(lines(id), (std::vector<std::pair<int64_t, int64_t>>{
                             {w.id, 118000}, {m.sales, -100000}, {m.cgst, -9000}, {m.sgst, -9000}}));
    // The entry is posted to the walk-in ledger, but loading turns it back into party 0, so the
    // document remains a walk-in when it is opened again.
    EXPECT_EQ(quick::load_doc(b, id).party, 0);
}

TEST_F(QuickDocSave, SeriesNumbers)
{
    const int64_t st = kit::vtype_id(b, "Sales");
    // Only a prefix followed by digits to the very end counts. INV-7 and INV-12 do, so the next is
    // 13; INV-12A and INV-007x do not. The blank before the asked prefix is trimmed.
    for (const char* n : {"INV-7", "INV-12", "INV-12A", "INV-007x", "AB7", "A_3x"}) kit::raw_voucher(m.co, st, n);
    EXPECT_EQ(quick::next_series_number(b, Kind::Sale, " INV-"), "INV-13");
    // The underscore and the percent sign must be taken literally. As an SQL wildcard, "A_" would
    // also match AB7 and give 8 instead of 1.
    EXPECT_EQ(quick::next_series_number(b, Kind::Sale, "A_"), "A_1");
    EXPECT_EQ(quick::next_series_number(b, Kind::Sale, "A%"), "A%1");
    // Numbers are looked up within the document's own kind, so the sales numbers do not move the
    // purchase series.
    EXPECT_EQ(quick::next_series_number(b, Kind::Purchase, "INV-"), "INV-1");
    // This number has far more digits than int64_t can hold, so the next one is expected to carry
    // through all the nines and grow by a digit.
    kit::raw_voucher(m.co, st, "INV-99999999999999999999999");
    EXPECT_EQ(quick::next_series_number(b, Kind::Sale, "INV-"), "INV-100000000000000000000000");
    EXPECT_EQ(quick::next_series_number(b, Kind::Sale, "DEFAULT"), quick::next_kind_number(b, Kind::Sale));

    quick::Doc d = sale(m.p_one, 100);
    d.series = "B2B";
    quick::save_doc(b, d);
    EXPECT_EQ(d.number, "B2B1");
    quick::Doc again = sale(m.p_one, 100);
    again.series = "B2B";
    quick::save_doc(b, again);
    EXPECT_EQ(again.number, "B2B2");
    // The series used last is remembered for the kind of document, not for one voucher.
    EXPECT_EQ(b.meta_get("qseries.sale", ""), "B2B");
}

TEST_F(QuickDocSave, FinanceSale)
{
    // The bill is 50,000.00 with 10,000.00 down. The remaining 40,000.00 moves from the customer
    // to the finance company by a journal, listed first, and the down payment is an ordinary cash
    // receipt.
    const int64_t fin = quick::finance_party(b, "City Finance");
    quick::Doc d = sale(m.p_one, 50000, {{"Cash", 0, "", 1000000}});
    d.finance = true;
    d.finance_company = fin;
    d.down_payment = 1000000;
    d.finance_ref = "DO-5";
    const int64_t id = quick::save_doc(b, d);
    const std::vector<int64_t> pays = quick::doc_pay_ids(b, id);
    ASSERT_EQ(pays.size(), 2u);
    EXPECT_EQ(base_of(pays[0]), "Journal");
    EXPECT_EQ(lines(pays[0]), (std::vector<std::pair<int64_t, int64_t>>{{m.p_one, -4000000}, {fin, 4000000}}));
    EXPECT_EQ(base_of(pays[1]), "Receipt");
    EXPECT_EQ(lines(pays[1]), (std::vector<std::pair<int64_t, int64_t>>{{m.p_one, -1000000}, {m.cash, 1000000}}));
    // On loading, the journal becomes the finance fields again and is not shown as a payment line,
    // so only the cash remains in payments.
    const quick::Doc back = quick::load_doc(b, id);
    EXPECT_TRUE(back.finance);
    EXPECT_EQ(back.finance_ref, "DO-5");
    ASSERT_EQ(back.payments.size(), 1u);
    EXPECT_EQ(back.payments[0].mode, "Cash");

    d = sale(m.p_one, 50000);
    d.finance = true;
    d.finance_company = fin;
    // The down payment equals the 50,000.00 bill, which leaves nothing for the finance company to
    // pay.
    d.down_payment = 5000000;
    EXPECT_EQ(error_of([&] { quick::save_doc(b, d); }), "The down payment is the whole bill - no finance left");
}

TEST_F(QuickDocSave, AlteringKeepsThePaymentNumbers)
{
    quick::Doc d = sale(m.p_one, 1000, {{"Cash", 0, "", 40000}});
    const int64_t id = quick::save_doc(b, d);
    const int64_t receipt = quick::doc_pay_ids(b, id).at(0);
    EXPECT_EQ(number_of(receipt), "1");

    // d still carries the id from the first save, so this save alters the voucher. The receipt is
    // rewritten in place: same id and number, new amount.
    d.rows[0].rate = 1200;
    d.payments = {{"Cash", 0, "", 50000}};
    quick::save_doc(b, d);
    EXPECT_EQ(quick::doc_pay_ids(b, id), std::vector<int64_t>{receipt});
    EXPECT_EQ(number_of(receipt), "1");
    EXPECT_EQ(lines(receipt), (std::vector<std::pair<int64_t, int64_t>>{{m.p_one, -50000}, {m.cash, 50000}}));

    // Payments are matched to the existing vouchers in order: the cash line keeps the first
    // receipt, and only the added UPI line takes a new number. Naming no account, it goes to
    // bank_a.
    d.payments = {{"Cash", 0, "", 50000}, {"UPI / Merchant QR", 0, "77", 20000}};
    quick::save_doc(b, d);
    const std::vector<int64_t> two = quick::doc_pay_ids(b, id);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], receipt);
    EXPECT_EQ(number_of(two[1]), "2");
    EXPECT_EQ(lines(two[1]), (std::vector<std::pair<int64_t, int64_t>>{{m.p_one, -20000}, {m.bank_a, 20000}}));

    // Without payment lines the vouchers made for them have no reason to exist, so both are
    // deleted and the link list is empty.
    d.payments = {};
    quick::save_doc(b, d);
    EXPECT_TRUE(quick::doc_pay_ids(b, id).empty());
    EXPECT_FALSE(quick::voucher_exists(b, receipt));
    EXPECT_FALSE(quick::voucher_exists(b, two[1]));
}

TEST_F(QuickDocSave, RightsOfTheRole)
{
    refuse({"sales"});
    quick::Doc d = sale(m.p_one, 100);
    EXPECT_EQ(error_of([&] { quick::save_doc(b, d); }), "Your role cannot do this (sales)");
    // The purchase goes through while sales are refused, so the right is checked by the kind of
    // document.
    quick::Doc p = doc(Kind::Purchase, m.p_one, m.plain, 1, 100);
    EXPECT_EQ(error_of([&] { quick::save_doc(b, p); }), "");

    // A document's payment lines are receipts and payments: they need the
    // payments right as the money form does, and nothing is saved without it.
    refuse({"payments"});
    // Counted before and after the refusal: the sale itself is permitted, so a save that stopped
    // only at the receipt would leave it behind without its payment.
    Stmt count_before(b.db, "SELECT count(*) FROM vouchers");
    count_before.step();
    const int64_t vouchers = count_before.column_int(0);
    quick::Doc paid = sale(m.p_one, 100, {{"Cash", 0, "", 10000}});
    EXPECT_EQ(error_of([&] { quick::save_doc(b, paid); }), "Your role cannot do this (payments)");
    Stmt count_after(b.db, "SELECT count(*) FROM vouchers");
    count_after.step();
    EXPECT_EQ(count_after.column_int(0), vouchers);
    // This succeeds, which also shows that refuse replaces the earlier list instead of adding to
    // it: sales are allowed again.
    quick::Doc unpaid = sale(m.p_one, 100);
    EXPECT_EQ(error_of([&] { quick::save_doc(b, unpaid); }), "");
    quick::Money money{.party = m.p_one, .amount = 100, .date = 20260410};
    EXPECT_EQ(error_of([&] { quick::save_money(b, money); }), "Your role cannot do this (payments)");
}

TEST_F(QuickDocSave, DeletingLeavesLaterPaymentsOnAccount)
{
    quick::Doc d = sale(m.p_one, 1000, {{"Cash", 0, "", 10000}});
    const int64_t id = quick::save_doc(b, d);
    const int64_t own = quick::doc_pay_ids(b, id).at(0);
    // The receipt saved with the document is not mentioned in the question, since it is deleted
    // along with it.
    EXPECT_EQ(quick::delete_doc_question(b, id), "Delete this Sale Invoice No. 1?");
    std::vector<int64_t> later;
    for (int64_t amount : {20000, 30000}) {
        // Separate receipts are tied to the sale by its bill name. They are numbered 2 and 3,
        // because the document's own receipt took 1.
        quick::Money r{.party = m.p_one, .amount = amount, .date = 20260412, .bill = "Sale-1"};
        later.push_back(quick::save_money(b, r));
    }
    const std::vector<quick::DocPayment> listed = quick::doc_payments(b, id);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].amount, 30000);
    EXPECT_EQ(listed[1].how, "Cash");
    EXPECT_EQ(quick::delete_doc_question(b, id),
              "Delete this Sale Invoice No. 1? Receipt No. 2 and No. 3 settle this bill: they stay as advances of "
              "the party");

    quick::delete_doc(b, id);
    EXPECT_FALSE(quick::voucher_exists(b, id));
    EXPECT_FALSE(quick::voucher_exists(b, own));
    // Later receipts survive the deletion, but their bill is gone: each allocation becomes On
    // Account with an empty name, so the money stays with the party as an advance.
    for (int64_t r : later) {
        const Voucher v = load_voucher(b, r);
        ASSERT_EQ(v.entries[0].bills.size(), 1u);
        EXPECT_EQ(v.entries[0].bills[0].kind, "On Account");
        EXPECT_EQ(v.entries[0].bills[0].name, "");
    }
}

TEST_F(QuickDocSave, ANewVoucherDoesNotInheritADeletedOnesExtras)
{
    const int64_t fin = quick::finance_party(b, "City Finance");
    quick::Doc d = sale(m.p_one, 50000, {{"Cash", 0, "", 1000000}});
    d.finance = true;
    d.finance_company = fin;
    d.down_payment = 1000000;
    d.salesman = fin;
    d.series = "F";
    const int64_t id = quick::save_doc(b, d);
    quick::delete_doc(b, id);
    // The table must be empty here, or the next voucher would not be given the deleted one's id.
    EXPECT_EQ(m.co.scalar("SELECT COUNT(*) FROM vouchers"), 0);

    // Built with the kit and saved by save_voucher, not save_doc, so any finance, salesman or
    // series found on it afterwards could only be left over from the deleted sale under the same
    // id.
    Entry goods = kit::line_of(m.sales, -100000);
    goods.inv = {kit::stock(m.plain, 1, 1000, 100000)};
    Voucher v = kit::voucher(b, "Sales", 20260410, {kit::line_of(m.p_one, 100000), goods}, m.p_one, "3");
    ASSERT_EQ(save_voucher(b, v), id) << "the books give the id again";
    const quick::Doc back = quick::load_doc(b, id);
    EXPECT_FALSE(back.finance);
    EXPECT_EQ(back.salesman, 0);
    EXPECT_EQ(back.series, "");
    // Looks for leftover extras whose value is not empty. The qseries keys are excluded because
    // they remember the last series of a kind and rightly outlive a single document.
    EXPECT_EQ(m.co.scalar("SELECT COUNT(*) FROM meta WHERE k LIKE 'q%' AND v<>'' AND k NOT LIKE 'qfin.%' "
                          "AND k NOT LIKE 'qseries.%'"),
              0);
}

}
