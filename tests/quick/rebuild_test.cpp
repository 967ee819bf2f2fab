// Whether a stored voucher reads as a Modern record that builds the same voucher again:
// true for everything the Modern savers post, false for Classic entries with more.
#include "core/voucher_io.h"
#include "quick/doc_save.h"
#include "quick/expenses.h"
#include "quick/extras.h"
#include "quick/ledgers.h"
#include "quick/money.h"
#include "quick/rebuild.h"
#include "tests/kit/vouchers.h"
#include "tests/quick/quick_entry.h"

namespace {

using quick::Kind;

// Saves one voucher of many kinds through the savers and asks rebuilds_same whether the stored
// voucher would come back identical from the record read out of it. The first test expects true,
// and also follows the separate payment vouchers that a document or an expense leaves behind. The
// second builds Sales vouchers by hand, bypassing the savers, and expects false as soon as a line
// is added that the record has no room for. Cases in a test share one company and run in list
// order, so later ones meet the vouchers of earlier ones.
class QuickRebuild : public QuickEntry {};

TEST_F(QuickRebuild, EverythingTheSaversPost)
{
    // Set before the cases run, because the serials case sells this item with a serial named for
    // each unit.
    quick::set_tracks_serials(b, m.widget, true);
    const int64_t fin = quick::finance_party(b, "City Finance");
    const int64_t staff = m.party("Ravi", "Sundry Creditors", false);
    quick::set_staff_account(b, staff, true);
    const int64_t supplier = m.party("Dell Store", "Sundry Creditors");

    // The save is held as a function so that nothing is posted until the loop reaches the case;
    // the lambdas capture the ledger ids above by reference and so must run inside this test.
    struct Case {
        const char* id;
        std::function<int64_t()> save;
    };
    const std::vector<Case> cases = {
        {"sale with discount and payments", [&] {
             // Mixes what could be lost in reading back: a fractional rate, two payment modes, a
             // discount on the bill (5000 paise, 50.00), a row with both a percentage and an
             // amount discount, and a free row with no rate.
             quick::Doc d = doc(Kind::Sale, m.p_one, m.widget, 2, 450.25, {{"Cash", 0, "", 10000}, {"Card", 0, "9", 500}});
             d.bill_discount = 5000;
             d.rows.push_back({.item = m.plain, .qty = 1, .rate = 10, .disc_pct = 5, .disc_amt = 0.3});
             d.rows.push_back({.item = m.plain, .qty = 2, .free = true});
             return quick::save_doc(b, d);
         }},
        {"serials", [&] {
             // A rate of 33.333... cannot be held in whole paise, though three units come to
             // 100.00, so the rate read back must still give the same amount. The batch text
             // carries one serial per unit.
             quick::Doc d = doc(Kind::Sale, m.p_one, m.widget, 3, 100.0 / 3);
             d.rows[0].batch = "S1, S2, S3";
             return quick::save_doc(b, d);
         }},
        {"walk-in", [&] {
             // Party 0 means that no party is chosen.
             quick::Doc d = doc(Kind::Sale, 0, m.widget, 1, 1000.4, {{"Cash", 0, "", 118000}});
             return quick::save_doc(b, d);
         }},
        {"purchase return", [&] {
             quick::Doc d = doc(Kind::PurchaseReturn, m.p_one, m.widget, 1, 80);
             d.place = "Gujarat";
             return quick::save_doc(b, d);
         }},
        {"finance", [&] {
             // The cash payment and the down payment are the same 10,000.00 and must agree; the
             // finance company is a party of its own beside the customer.
             quick::Doc d = sale(m.p_one, 50000, {{"Cash", 0, "", 1000000}});
             d.finance = true;
             d.finance_company = fin;
             d.down_payment = 1000000;
             return quick::save_doc(b, d);
         }},
        {"money against bills", [&] {
             // Only 20.00 is set against Sale-1, while the receipt is 950.00 with a further 50.00
             // discount, so the split between bill, discount and remainder has to survive. The
             // bill name relies on a sale having been saved earlier.
             quick::Money r{.party = m.p_one, .amount = 95000, .date = 20260411, .settlement = "invoice",
                            .bills = {{"Sale-1", 2000}}, .discount = 5000};
             return quick::save_money(b, r);
         }},
        {"money on account", [&] {
             quick::Money r{.kind = "out", .party = supplier, .amount = 700, .account = m.bank_a, .date = 20260411,
                            .settlement = "account"};
             return quick::save_money(b, r);
         }},
        {"money through staff", [&] {
             // The account that receives the money is the ledger marked as a staff account above,
             // not cash or a bank.
             quick::Money r{.party = m.p_one, .amount = 700, .account = staff, .date = 20260411};
             return quick::save_money(b, r);
         }},
        {"expense payment", [&] {
             // For an expense the party field holds the id of the expense head's ledger.
             quick::Money r{.kind = "expense", .party = quick::expense_head(b, "Rent"), .amount = 700,
                            .date = 20260411};
             return quick::save_money(b, r);
         }},
        {"expense with credit", [&] {
             quick::Expense e{.head = "Electricity", .amount = 100000, .gst_rate = 18, .paid_from = m.bank_a,
                              .date = 20260410};
             return quick::save_expense(b, e);
         }},
        {"asset from a supplier", [&] {
             quick::Expense e{.asset = true, .head = "Laptop", .supplier = supplier, .place = "Delhi",
                              .amount = 5000000, .gst_rate = 18, .paid_from = m.cash, .date = 20260410};
             return quick::save_expense(b, e);
         }},
        {"rent on credit", [&] {
             // Neither an account to pay from nor a tax rate is given, and the input credit is
             // switched off, unlike the two cases before it.
             quick::Expense e{.head = "Rent", .supplier = supplier, .amount = 1000000, .itc = false, .date = 20260410};
             return quick::save_expense(b, e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int64_t id = c.save();
        EXPECT_TRUE(quick::rebuilds_same(b, id));
        // A voucher without an expense mark, such as a sale, skips this; a payment id of 0 means
        // the expense has no separate payment voucher.
        if (const std::optional<quick::ExpenseMark> e = quick::expense_mark(b, id); e && e->payment) {
            EXPECT_TRUE(quick::rebuilds_same(b, e->payment));
        }
        // Payments taken with a document are vouchers of their own, so each must rebuild by
        // itself; the id is printed to tell which one failed.
        for (int64_t pay : quick::doc_pay_ids(b, id)) EXPECT_TRUE(quick::rebuilds_same(b, pay)) << pay;
    }
}

TEST_F(QuickRebuild, ClassicEntriesWithMoreOpenReadOnly)
{
    const int64_t freight = m.ledger("Freight", "Indirect Incomes");
    const int64_t centre = kit::cost_centre(m.co, "Shop");
    int number = 6;
    // Posts a hand-made sale of 1,000.00 that can carry a freight line, a cost centre split, or
    // neither. Numbers start at 7, since the counter is raised before use, and the bill reference
    // follows the number.
    auto classic = [&](bool with_freight, bool with_centre) {
        const std::string no = std::to_string(++number);
        Entry goods = kit::line_of(m.sales, -100000);
        goods.inv = {kit::stock(m.plain, 1, 1000, 100000)};
        if (with_centre) goods.cc_allocs = {{centre, -100000}};
        // The party owes goods plus freight, 100000 + 5000 = 105000 paise, so the debit equals the
        // credits and the voucher balances.
        const int64_t total = with_freight ? 105000 : 100000;
        std::vector<Entry> entries = {kit::line_of(m.p_one, total, {kit::bill("New Ref", "Sale-" + no, total)}), goods};
        if (with_freight) entries.push_back(kit::line_of(freight, -5000));
        Voucher v = kit::voucher(b, "Sales", 20260410, entries, m.p_one, no);
        // Index 1 is the goods line because the party line is put first; the order of entries
        // above must stay so.
        v.entries[1].inv[0].godown = b.godown_by_name("Main Location")->id;
        return save_voucher(b, v);
    };
    // The control case: with neither extra the same helper gives a voucher that rebuilds, so the
    // two failures below come from the freight line and the cost centre alone.
    EXPECT_TRUE(quick::rebuilds_same(b, classic(false, false))) << "the same lines as the Modern mode posts";
    EXPECT_FALSE(quick::rebuilds_same(b, classic(true, false)));
    EXPECT_FALSE(quick::rebuilds_same(b, classic(false, true)));
    // An id that no voucher has gives false instead of an error.
    EXPECT_FALSE(quick::rebuilds_same(b, 9999));
    // A balanced journal between a party and an income ledger, which has no goods line to read as
    // a document.
    Voucher j = kit::voucher(b, "Journal", 20260410, {kit::line_of(m.p_one, 100), kit::line_of(freight, -100)});
    EXPECT_FALSE(quick::rebuilds_same(b, save_voucher(b, j)));
}

}
