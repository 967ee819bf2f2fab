// A document's voucher and totals: the lines posted, discounts, round-off and serials.
#include "quick/doc_voucher.h"
#include "quick/doc_save.h"
#include "quick/ledgers.h"
#include "quick/extras.h"
#include "quick/masters.h"
#include "quick/modes.h"
#include "tests/kit/errors.h"
#include "tests/quick/quick_entry.h"
#include "util/money.h"

#include <limits>

namespace {

using kit::error_of;
using quick::Kind;

// Builds vouchers and totals from small documents and checks the exact paise posted. Rates and row
// discounts are typed in rupees, while posted amounts, bill discounts and payments are in paise; a
// debit is positive and a credit negative. `doc_totals` computes the figures alone,
// `build_doc_voucher` also returns the voucher's lines, and `save_doc` stores the result, so
// several tests send one document through more than one of them. The last tests cover the amount
// limit and purchases from Composition parties.
class QuickDocVoucher : public QuickEntry {};

TEST_F(QuickDocVoucher, GoldenLines)
{
    // Widget carries 18% GST, so 3 x 100.00 gives 30000 taxable and 2700 for each of CGST and
    // SGST. The customer is debited 35400 and the four lines sum to zero.
    quick::DocTotals t;
    const Voucher v = quick::build_doc_voucher(b, doc(Kind::Sale, m.p_one, m.widget, 3, 100), t, false);
    EXPECT_EQ(lines(v), (std::vector<std::pair<int64_t, int64_t>>{
                            {m.p_one, 35400}, {m.sales, -30000}, {m.cgst, -2700}, {m.sgst, -2700}}));
    EXPECT_EQ(t.bill, 35400);
    EXPECT_EQ(t.round_off, 0);
    EXPECT_EQ(t.taxable, 30000);
    ASSERT_EQ(v.entries[0].bills.size(), 1u);
    // The reference is the document's kind and number joined by a dash. This voucher is only
    // built, not saved, so nothing follows the dash yet.
    EXPECT_EQ(v.entries[0].bills[0], (BillAlloc{.kind = "New Ref", .name = "Sale-", .amount = 35400}));

    // A purchase return posts with the signs of a sale.
    const Voucher r = quick::build_doc_voucher(b, doc(Kind::PurchaseReturn, m.p_one, m.widget, 3, 100), t, false);
    EXPECT_EQ(lines(r)[0], std::make_pair(m.p_one, int64_t{35400}));
    EXPECT_EQ(lines(r)[1], std::make_pair(m.purchase, int64_t{-30000}));
}

TEST_F(QuickDocVoucher, RoundOffToTheRupee)
{
    // `line` is the amount expected on the round-off ledger and `bill` the rounded total.
    // `DocTotals::round_off` has the opposite sign to the ledger line, because it is what was
    // added to the bill.
    struct Case {
        double rate;
        int64_t line, bill;
    };
    // 1180.40 drops 40 paise: the customer owes 118000, sales are credited 118040, and a debit of
    // 40 closes the gap. Exactly half a rupee goes up, so 118050 becomes 118100 with a credit of
    // 50.
    for (const Case& c : {Case{1180.40, 40, 118000}, Case{1180.50, -50, 118100}, Case{1180.00, 0, 118000}}) {
        SCOPED_TRACE(c.rate);
        quick::DocTotals t;
        const Voucher v = quick::build_doc_voucher(b, doc(Kind::Sale, m.p_one, m.plain, 1, c.rate), t, false);
        EXPECT_EQ(t.bill, c.bill);
        EXPECT_EQ(t.round_off, -c.line);
        if (c.line != 0) {
            EXPECT_EQ(lines(v).back(), std::make_pair(m.round_off, c.line));
        } else {
            // A bill already in whole rupees gets no zero-value round-off line, leaving just the
            // customer and sales.
            EXPECT_EQ(v.entries.size(), 2u);
        }
    }
}

TEST_F(QuickDocVoucher, BillDiscountLowersTheTax)
{
    quick::Doc d = doc(Kind::Sale, m.p_one, m.widget, 1, 1000);
    // The bill discount includes tax. At 18%, 11800 splits into 10000 of value and 1800 of GST, so
    // tax is charged on 90000 (8100 per head) and the bill falls from 118000 to 106200.
    d.bill_discount = 11800;
    quick::DocTotals dry = quick::doc_totals(b, d);
    // Working out totals must not write to the books, so the discount ledger is still missing
    // here. It exists after the build below, whose last argument is true.
    EXPECT_EQ(quick::find_discount_ledger(b, true), 0) << "the totals make nothing";
    EXPECT_EQ(dry.bill, 106200);
    EXPECT_EQ(dry.cgst, 8100);

    quick::DocTotals t;
    const Voucher v = quick::build_doc_voucher(b, d, t, true);
    const int64_t disc = quick::find_discount_ledger(b, true);
    // Sales stay at the full 100000 and the discount's taxable part is debited on its own ledger:
    // 106200 + 10000 = 100000 + 8100 + 8100.
    EXPECT_EQ(lines(v), (std::vector<std::pair<int64_t, int64_t>>{
                            {m.p_one, 106200}, {m.sales, -100000}, {disc, 10000}, {m.cgst, -8100}, {m.sgst, -8100}}));
    EXPECT_EQ(t.discount_share, 10000);
    EXPECT_EQ(t.bill, 106200);

    // 118000 is the whole bill with its tax (100000 + 18000), so a discount that would leave
    // nothing to pay is refused too.
    d.bill_discount = 118000;
    EXPECT_EQ(error_of([&] { quick::doc_totals(b, d); }), "The bill discount is more than the bill");
}

TEST_F(QuickDocVoucher, SerialNumbersOnePiecePerLine)
{
    quick::set_tracks_serials(b, m.widget, true);
    // The rate is a third of 100, so the row is worth 10000 paise, which does not divide evenly by
    // three. Two pieces take 3333 and the last takes the remaining 3334, keeping the row's value
    // exact.
    quick::Doc d = doc(Kind::Sale, m.p_one, m.widget, 3, 100.0 / 3);
    // Commas and semicolons both separate serials, and the spaces around them are dropped: the
    // third line's batch reads "S3".
    d.rows[0].batch = "S1, S2; S3";
    quick::DocTotals t;
    const Voucher v = quick::build_doc_voucher(b, d, t, false);
    // Entry 0 is the customer; the stock lines hang on the sales entry after it.
    const std::vector<InvLine>& inv = v.entries[1].inv;
    ASSERT_EQ(inv.size(), 3u);
    EXPECT_EQ(inv[0].amount, 3333);
    EXPECT_EQ(inv[1].amount, 3333);
    EXPECT_EQ(inv[2].amount, 3334);
    EXPECT_EQ(inv[2].batch, "S3");

    // Each piece needs its own serial, so the count must equal the quantity. The totals check this
    // as well, before anything is built.
    d.rows[0].batch = "S1, S2";
    EXPECT_EQ(error_of([&] { quick::doc_totals(b, d); }), "Widget: 2 serial numbers for a quantity of 3");
}

TEST_F(QuickDocVoucher, RefusedRows)
{
    struct Case {
        const char* id;
        std::function<void(quick::Doc&)> change;
        const char* message;
    };
    // An item of 999 names a record that does not exist and is an error, while 0 marks a blank row
    // that is passed over; with no other row left, the document itself is refused. The discount of
    // 101 is in rupees, against a row worth 100.
    const Case cases[] = {
        {"no item", [](quick::Doc& d) { d.rows[0].item = 999; }, "Item not found"},
        {"zero qty", [](quick::Doc& d) { d.rows[0].qty = 0; }, "Quantity of Widget must be more than 0"},
        {"discount", [](quick::Doc& d) { d.rows[0].disc_amt = 101; }, "The discount on Widget is more than its value"},
        {"empty", [](quick::Doc& d) { d.rows[0].item = 0; }, "Add at least one item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A fresh document for each case keeps one change from leaking into the next, so the
        // message can come only from the change under test.
        quick::Doc d = doc(Kind::Sale, m.p_one, m.widget, 1, 100);
        c.change(d);
        quick::DocTotals t;
        EXPECT_EQ(error_of([&] { quick::build_doc_voucher(b, d, t, false); }), c.message);
    }
}

TEST_F(QuickDocVoucher, TotalsFollowTheRows)
{
    quick::Doc d = doc(Kind::Sale, m.p_one, m.widget, 2, 100, {{"Cash", 0, "", 5000}});
    // A blank row in front must keep its place in the results with zeros. Callers can then match
    // `row_amounts` and `row_taxes` to the rows by index.
    d.rows.insert(d.rows.begin(), quick::Line{});
    const quick::DocTotals t = quick::doc_totals(b, d);
    EXPECT_EQ(t.row_amounts, (std::vector<int64_t>{0, 20000}));
    EXPECT_EQ(t.row_taxes, (std::vector<int64_t>{0, 3600}));
    EXPECT_EQ(t.paid, 5000);
    EXPECT_EQ(t.balance, 23600 - 5000);
    // With no rows the totals still compute instead of refusing: the bill is 0, so a payment of
    // 700 leaves a balance of -700.
    EXPECT_EQ(quick::doc_totals(b, quick::Doc{.payments = {{"Cash", 0, "", 700}}}).balance, -700);

    // Before any row the supply's kind already follows the party and the place of supply.
    Ledger far;
    far.name = "Surat Mills";
    far.grp = b.group_by_name("Sundry Creditors")->id;
    far.state = "Gujarat";
    const int64_t gujarat = b.save_ledger(far);
    // The party's state decides while no place of supply is given.
    EXPECT_TRUE(quick::doc_totals(b, quick::Doc{.kind = Kind::Purchase, .party = gujarat}).interstate);
    EXPECT_FALSE(quick::doc_totals(b, quick::Doc{.kind = Kind::Purchase, .party = m.p_one}).interstate);
    // A place of supply outranks the party: the same party that was local in the check above
    // becomes interstate with Kerala.
    EXPECT_TRUE(quick::doc_totals(b, quick::Doc{.kind = Kind::Purchase, .party = m.p_one, .place = "Kerala"}).interstate);
    EXPECT_FALSE(quick::doc_totals(b, quick::Doc{.kind = Kind::Sale}).interstate); // walk-in

    // Rows at different rates: each row carries the tax of its own rate, not a share by amount.
    quick::Doc mixed = doc(Kind::Sale, m.p_one, m.widget, 1, 100);
    // Plain carries no tax, so the whole 1800 belongs to the widget row. Sharing it by amount
    // would give 450 and 1350 instead.
    mixed.rows.push_back(quick::Line{.item = m.plain, .qty = 1, .rate = 300});
    const quick::DocTotals mt = quick::doc_totals(b, mixed);
    EXPECT_EQ(mt.row_amounts, (std::vector<int64_t>{10000, 30000}));
    EXPECT_EQ(mt.row_taxes, (std::vector<int64_t>{1800, 0}));
}

TEST_F(QuickDocVoucher, RowTaxIsTheTaxPostedForIt)
{
    // 5 x 199.99 at 18% beside 1 x 1,250.00: CGST and SGST are 202.50 each, of which the
    // first row's halves are 90.00 each; its tax reads 180.00 (not 179.99) and the rows
    // add up to the taxes.
    quick::Doc d = doc(Kind::Sale, m.p_one, m.widget, 5, 199.99);
    d.rows.push_back(quick::Line{.item = m.widget, .qty = 1, .rate = 1250});
    const quick::DocTotals t = quick::doc_totals(b, d);
    // 99995 at 9% is 8999.55, which rounds to 9000 per head, while 18% taken in one step would be
    // 17999.1 and read 17999. Rounding by head is what makes the row agree with the posted CGST
    // and SGST.
    EXPECT_EQ(t.row_amounts, (std::vector<int64_t>{99995, 125000}));
    EXPECT_EQ(t.cgst, 20250);
    EXPECT_EQ(t.sgst, 20250);
    EXPECT_EQ(t.row_taxes, (std::vector<int64_t>{18000, 22500}));
    // Both sides come to 265495, so rows shown with their tax add up to the bill without a stray
    // paisa.
    EXPECT_EQ(t.row_amounts[0] + t.row_taxes[0] + t.row_amounts[1] + t.row_taxes[1], t.taxable + t.cgst + t.sgst);
}

TEST_F(QuickDocVoucher, TheCessStaysOnTheRowsThatBearIt)
{
    quick::Item drink;
    drink.name = "Cool Drink";
    drink.gst_rate = 28;
    drink.cess_rate = 12;
    const int64_t cool = quick::save_item(b, drink);
    // A bill discount lowers every head; the cess still falls on the cess row alone.
    for (const int64_t discount : {int64_t{0}, int64_t{50000}}) {
        SCOPED_TRACE(discount);
        quick::Doc d = doc(Kind::Sale, m.p_one, m.widget, 2, 700);
        d.rows.push_back(quick::Line{.item = cool, .qty = 1, .rate = 1890});
        d.rows.push_back(quick::Line{.item = m.plain, .qty = 1, .rate = 500});
        d.bill_discount = discount;
        const quick::DocTotals t = quick::doc_totals(b, d);
        ASSERT_EQ(t.row_cess.size(), 3u);
        EXPECT_EQ(t.row_cess[0], 0);
        // The cess row takes the document's whole cess, with nothing spread to the other rows by
        // value.
        EXPECT_EQ(t.row_cess[1], t.cess);
        EXPECT_EQ(t.row_cess[2], 0);
        EXPECT_EQ(t.row_taxes[2], 0);
        EXPECT_EQ(t.row_taxes[0] + t.row_taxes[1] + t.row_taxes[2], t.cgst + t.sgst + t.cess);
        if (discount == 0) {
            // 2 x 700 at 18% is 25200. The drink's 189000 bears 52920 of GST at 28% and 22680 of
            // cess at 12%, and `row_taxes` counts the cess with the GST.
            EXPECT_EQ(t.row_taxes, (std::vector<int64_t>{25200, 52920 + 22680, 0}));
        }
    }
}

// A row's value at the edges of the amount limit (Rs. 1,00,00,00,00,00,000.00 = 10^15 paise),
// discounts of either sign included.
TEST(QuickRowAmount, TheLimitHoldsAtItsEdges)
{
    struct Case {
        const char* id;
        quick::Line row;
        bool within;
        int64_t paise;
    };
    // The limit itself is allowed and one paisa more is not. A negative discount raises the value:
    // 9500000000000 at -5% becomes 9975000000000 rupees and fits, but at -10% it becomes
    // 10450000000000 and does not. A free row is worth 0 whatever its quantity and rate. NaN and
    // infinity must be refused before any conversion, since turning such a double into an integer
    // is undefined in C++.
    const Case cases[] = {
        {"just under", {.qty = 1, .rate = 9999999999999.99}, true, 999999999999999},
        {"at", {.qty = 1, .rate = 10000000000000}, true, amount_limit},
        {"at, by quantity", {.qty = 4, .rate = 2500000000000}, true, amount_limit},
        {"past", {.qty = 1, .rate = 10000000000000.01}, false, 0},
        {"past, by quantity", {.qty = 2, .rate = 5000000000000.01}, false, 0},
        {"nine digits each", {.qty = 999999999, .rate = 999999999}, false, 0},
        {"at after a discount", {.qty = 2, .rate = 10000000000000, .disc_pct = 50}, true, amount_limit},
        {"negative discount %, within", {.qty = 1, .rate = 9500000000000, .disc_pct = -5}, true, 997500000000000},
        {"negative discount %, past", {.qty = 1, .rate = 9500000000000, .disc_pct = -10}, false, 0},
        {"negative discount in rupees, at", {.qty = 1, .rate = 9999999999999, .disc_amt = -1}, true, amount_limit},
        {"negative discount in rupees, past", {.qty = 1, .rate = 10000000000000, .disc_amt = -0.01}, false, 0},
        {"discount past the value", {.qty = 1, .rate = 100, .disc_amt = 100000000000000}, false, 0},
        {"free, any quantity", {.qty = 999999999, .rate = 999999999, .free = true}, true, 0},
        {"not a number", {.qty = 1, .rate = std::numeric_limits<double>::quiet_NaN()}, false, 0},
        {"endless", {.qty = std::numeric_limits<double>::infinity(), .rate = 1}, false, 0},
    };
    for (const Case& c : cases) {
        // Starting from 0 lets the second check show that a refused row leaves no partial or
        // wrapped figure behind.
        int64_t got = 0;
        EXPECT_EQ(quick::row_amount(c.row, got), c.within) << c.id;
        EXPECT_EQ(got, c.paise) << c.id;
    }
}

TEST_F(QuickDocVoucher, ARowPastTheLimitIsRefusedAndNoFigureWrapsRound)
{
    const std::string past = "Amount of Widget cannot exceed 1,00,00,00,00,00,000.00";
    // The product is about 10^18 rupees, or 10^20 paise, well beyond what an int64_t holds (about
    // 9.2 x 10^18). The refusal must come before the value is converted.
    quick::Doc d = doc(Kind::Sale, m.p_one, m.widget, 999999999, 999999999);
    quick::DocTotals t;
    EXPECT_EQ(error_of([&] { quick::build_doc_voucher(b, d, t, false); }), past);
    // This check returns the message as text where the build throws it, and an empty string means
    // the row is fine. Both must word it alike.
    EXPECT_EQ(quick::row_limit_refusal(b, d, 0), past);
    refused_unchanged([&] { quick::save_doc(b, d); }, past);

    // Within the limit before tax, past it with the 18 % GST the row carries.
    d.rows[0] = {.item = m.widget, .qty = 1, .rate = 9000000000000};
    // 9000000000000 with 18% is 10620000000000 rupees, past the limit; 8000000000000 below gives
    // 9440000000000 and passes.
    EXPECT_EQ(quick::row_limit_refusal(b, d, 0), past);
    d.rows[0].rate = 8000000000000;
    EXPECT_EQ(quick::row_limit_refusal(b, d, 0), "");
    // The other rows and the bill discount are not this row's: each row is judged alone.
    d.rows.push_back({.item = m.plain, .qty = 1, .rate = 10000000000000});
    d.bill_discount = 100;
    EXPECT_EQ(quick::row_limit_refusal(b, d, 0), "");
    // Plain has no tax, so a row exactly at the limit passes.
    EXPECT_EQ(quick::row_limit_refusal(b, d, 1), "");
    // There are two rows, so index 2 is past the end; that gives no refusal and must not read
    // outside the vector.
    EXPECT_EQ(quick::row_limit_refusal(b, d, 2), "");
    // One percent added lifts the row from the limit to 10100000000000 rupees.
    d.rows[1].disc_pct = -1;
    EXPECT_EQ(quick::row_limit_refusal(b, d, 1), "Amount of Plain cannot exceed 1,00,00,00,00,00,000.00");

    // Many rows at the limit: the bill passes it, every figure stays positive, the save refuses.
    quick::Doc many = doc(Kind::Sale, m.p_one, m.widget, 1, 8000000000000);
    // Eight copies of a row that passes alone, each 944000000000000 paise with tax. Their sum,
    // 7552000000000000, is over the limit but far inside an int64_t, so the totals report it and
    // leave the refusal to the save.
    many.rows.resize(8, many.rows[0]);
    many.payments = {{"Cash", 0, "", amount_limit}};
    const quick::DocTotals mt = quick::doc_totals(b, many);
    EXPECT_EQ(mt.taxable, 8 * 800000000000000LL);
    EXPECT_EQ(mt.bill, 8 * 944000000000000LL);
    EXPECT_EQ(mt.balance, mt.bill - amount_limit);
    for (int64_t tax : mt.row_taxes) EXPECT_EQ(tax, 144000000000000LL);
    // Only the tail of the message is matched, so the test does not fix which figure the save
    // names first.
    EXPECT_NE(error_of([&] { quick::save_doc(b, many); }).find("cannot exceed 1,00,00,00,00,00,000.00"), std::string::npos);
}

}

namespace {

// A composition dealer's bill carries no tax: a purchase from a party registered as
// Composition on its date gets no tax rows, from the document form and the expense form
// alike; a sale to the same party is taxed.
TEST_F(QuickDocVoucher, ACompositionSuppliersBillCarriesNoTax)
{
    Ledger dealer;
    dealer.name = "Small Dealer";
    dealer.grp = b.group_by_name("Sundry Creditors")->id;
    // Sharing the company's state makes this an ordinary local supply, so the missing tax can come
    // only from the registration type.
    dealer.state = b.info.state;
    dealer.reg_type = "Composition";
    const int64_t small = b.save_ledger(dealer);
    quick::DocTotals t;
    const Voucher v = quick::build_doc_voucher(b, doc(Kind::Purchase, small, m.widget, 3, 100), t, false);
    // Two lines and no tax rows: the supplier is owed 30000, exactly the value of the goods.
    EXPECT_EQ(lines(v), (std::vector<std::pair<int64_t, int64_t>>{{small, -30000}, {m.purchase, 30000}}));
    EXPECT_EQ(t.cgst + t.sgst + t.igst, 0);
    (void)quick::build_doc_voucher(b, doc(Kind::Sale, small, m.widget, 3, 100), t, false);
    // `t` is reused from the purchase, so this also shows that a build replaces the earlier
    // figures.
    EXPECT_EQ(t.cgst, 2700);

    // A rate of 18 and input credit are both asked for, yet the supplier's registration overrides
    // them and the total stays at the typed amount.
    const quick::ExpenseTax tax =
        quick::expense_tax(b, quick::Expense{.head = "Rent", .supplier = small, .amount = 250000, .gst_rate = 18,
                                             .itc = true, .date = 20260410});
    EXPECT_EQ(tax.cgst + tax.sgst + tax.igst, 0);
    EXPECT_EQ(tax.total, 250000);
}

}
