// Reading documents back: Classic cash bills, serial rows, free rows, the extras.
#include "core/voucher_io.h"
#include "quick/doc_save.h"
#include "quick/documents.h"
#include "quick/extras.h"
#include "tests/kit/errors.h"
#include "tests/kit/vouchers.h"
#include "tests/quick/quick_entry.h"

namespace {

using kit::error_of;
using quick::Kind;

// Stores vouchers and documents, then loads them back through `load_doc` to check that the entry
// form gets what was typed. One voucher is made by hand in the Classic form and the others go
// through `save_doc`. Links to payments are kept apart from the voucher, as ids in a meta key, and
// must survive entries that no longer lead anywhere.
class QuickDocuments : public QuickEntry {};

TEST_F(QuickDocuments, ClassicCashSaleLoadsAsWalkIn)
{
    // A Classic cash sale has the cash ledger itself as its party. Loading turns that into party
    // 0, a walk-in, and makes the 50000 debit a Cash payment, so the document reads as paid in
    // full.
    Entry goods = kit::line_of(m.sales, -50000);
    goods.inv = {kit::stock(m.plain, 2, 250, 50000)};
    Voucher v = kit::voucher(b, "Sales", 20260410, {kit::line_of(m.cash, 50000), goods}, m.cash, "9");
    const int64_t id = save_voucher(b, v);
    const quick::Doc d = quick::load_doc(b, id);
    EXPECT_EQ(d.party, 0);
    EXPECT_EQ(d.number, "9");
    ASSERT_EQ(d.payments.size(), 1u);
    EXPECT_EQ(d.payments[0].mode, "Cash");
    EXPECT_EQ(d.payments[0].account, m.cash);
    EXPECT_EQ(d.payments[0].amount, 50000);
    ASSERT_EQ(d.rows.size(), 1u);
    EXPECT_EQ(d.rows[0].qty, 2);
    EXPECT_EQ(error_of([&] { quick::load_doc(b, 999); }), "Voucher not found");
}

TEST_F(QuickDocuments, RowsReadBackAsTyped)
{
    quick::set_tracks_serials(b, m.widget, true);
    quick::Doc d = doc(Kind::Purchase, m.p_one, m.widget, 3, 100);
    d.rows[0].batch = "S1, S2, S3";
    // The same item appears twice with its own serials. Saving splits them into five single
    // pieces, and loading must gather these into the same two rows without mixing S3 and S4.
    d.rows.push_back({.item = m.widget, .qty = 2, .rate = 90, .batch = "S4, S5"});
    d.rows.push_back({.item = m.plain, .qty = 4, .rate = 50, .disc_pct = 10, .disc_amt = 12.5});
    d.rows.push_back({.item = m.plain, .qty = 1, .rate = 50, .free = true});
    d.bill_discount = 1000;
    d.note = "Note";
    d.ref = "PO-1";
    d.series = "P/";
    d.referred_by = "Asha";
    const int64_t id = quick::save_doc(b, d);
    const quick::Doc back = quick::load_doc(b, id);
    EXPECT_EQ(back.kind, Kind::Purchase);
    ASSERT_EQ(back.rows.size(), 4u);
    EXPECT_EQ(back.rows[0].qty, 3);
    EXPECT_EQ(back.rows[0].batch, "S1, S2, S3");
    EXPECT_EQ(back.rows[1].batch, "S4, S5");
    EXPECT_EQ(back.rows[2].disc_amt, 12.5);
    EXPECT_TRUE(back.rows[3].free);
    // A free row posts no value, so the typed rate of 50 is not kept and comes back as 0.
    EXPECT_EQ(back.rows[3].rate, 0);
    EXPECT_EQ(back.bill_discount, 1000);
    // The number is the series prefix followed by its own count, here the first in "P/".
    EXPECT_EQ(back.number, "P/1");
    EXPECT_EQ(back.series, "P/");
    EXPECT_EQ(back.referred_by, "Asha");
    EXPECT_EQ(back.ref, "PO-1");
    EXPECT_EQ(back.note, "Note");
}

TEST_F(QuickDocuments, PaymentIdsSkipWhatIsGone)
{
    quick::Doc d = sale(m.p_one, 100, {{"Cash", 0, "", 1000}});
    const int64_t id = quick::save_doc(b, d);
    const int64_t pay = quick::doc_pay_ids(b, id).at(0);
    // Of the four entries just the first is usable: "x" is not a number, 0 is no voucher, and 15
    // was never saved. Loading skips the bad ones instead of failing.
    b.meta_set("qpay." + std::to_string(id), std::to_string(pay) + ",x,0,15");
    EXPECT_EQ(quick::doc_pay_ids(b, id), std::vector<int64_t>{pay});
    EXPECT_FALSE(quick::voucher_exists(b, 0));
    EXPECT_FALSE(quick::voucher_exists(b, 15));
}

}
