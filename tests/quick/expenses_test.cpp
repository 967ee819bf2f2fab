// Expenses and asset purchases: the voucher by GST and payer, the supplier's payment, and
// alterations and deletions that go whole or not at all.
#include "core/voucher_io.h"
#include "quick/expenses.h"
#include "quick/extras.h"
#include "quick/ledgers.h"
#include "quick/money.h"
#include "tests/kit/errors.h"
#include "tests/quick/quick_entry.h"

namespace {

using kit::error_of;

// Saves expenses and asset purchases and checks the vouchers they leave, the mark stored beside
// them and what loading returns. An expense paid directly is one voucher; one with a supplier and
// an account to pay from makes a second voucher for the payment, whose id the mark holds. Altering
// or deleting must treat the pair as one, so the later tests force a refusal or a database error
// midway and look for leftovers.
class QuickExpenses : public QuickEntry {
protected:
    // The amount is in paise before GST, so 100000 at 18% costs 118000 either way; `itc` changes
    // only where the tax is posted.
    quick::Expense electricity(bool itc)
    {
        return {.head = "Electricity", .amount = 100000, .gst_rate = 18, .itc = itc, .paid_from = m.bank_a,
                .date = 20260410};
    }
};

TEST_F(QuickExpenses, ElectricityWithAndWithoutInputCredit)
{
    quick::Expense e = electricity(true);
    const int64_t id = quick::save_expense(b, e);
    const int64_t head = quick::ledger_id(b, "Electricity");
    EXPECT_EQ(base_of(id), "Purchase");
    // With input credit the 18000 goes to the CGST and SGST ledgers and the head bears just
    // 100000. Without it, below, the voucher is a Payment and the tax becomes part of the cost:
    // the head bears 118000.
    EXPECT_EQ(lines(id), (std::vector<std::pair<int64_t, int64_t>>{
                             {m.bank_a, -118000}, {head, 100000}, {m.cgst, 9000}, {m.sgst, 9000}}));
    // Fields in order include asset 0, rate 18, input credit 1, payment voucher 0 and the amount
    // before GST. No supplier means no separate payment, hence the 0.
    EXPECT_EQ(b.meta_get("qexp." + std::to_string(id), ""), "0|18|1|0|100000|0");
    EXPECT_TRUE(b.ledger_by_id(head)->gst_applicable);

    quick::Expense plain = electricity(false);
    const int64_t pid = quick::save_expense(b, plain);
    EXPECT_EQ(base_of(pid), "Payment");
    EXPECT_EQ(lines(pid), (std::vector<std::pair<int64_t, int64_t>>{{m.bank_a, -118000}, {head, 118000}}));

    const quick::Expense back = quick::load_expense(b, id);
    EXPECT_EQ(back.head, "Electricity");
    EXPECT_EQ(back.paid_from, m.bank_a);
    EXPECT_EQ(back.amount, 100000);
    EXPECT_TRUE(back.itc);
}

TEST_F(QuickExpenses, SupplierPaidAtOnce)
{
    const int64_t supplier = m.party("Dell Store", "Sundry Creditors");
    quick::Expense e{.asset = true, .head = "Laptop", .supplier = supplier, .bill_no = "D-9", .amount = 5000000,
                     .gst_rate = 18, .paid_from = m.cash, .date = 20260410};
    // Saving fills in `e.number`, which the checks below use to build the expected narration and
    // reference.
    const int64_t id = quick::save_expense(b, e);
    const quick::Expense back = quick::load_expense(b, id);
    EXPECT_TRUE(back.asset);
    // The supplier's payment is the voucher that credits cash, yet the loaded expense must still
    // show the account it was paid from.
    EXPECT_EQ(back.paid_from, m.cash);
    const std::optional<quick::ExpenseMark> mark = quick::expense_mark(b, id);
    ASSERT_TRUE(mark && mark->payment != 0);
    const Voucher pay = load_voucher(b, mark->payment);
    EXPECT_EQ(pay.narration, "Asset " + e.number + " (bill D-9)");
    EXPECT_EQ(lines(pay), (std::vector<std::pair<int64_t, int64_t>>{{supplier, 5900000}, {m.cash, -5900000}}));
    // Both vouchers carry the same reference, so the payment settles this very bill and the
    // supplier's account closes at 0.
    EXPECT_EQ(pay.entries[0].bills.at(0).name, "Asset-" + e.number);
    EXPECT_EQ(load_voucher(b, id).entries[0].bills.at(0).name, "Asset-" + e.number);

    // A role that may not delete cannot alter it: the old payment would stay and be paid twice.
    refuse({"delete_vouchers"});
    e.amount = 6000000;
    refused_unchanged([&] { quick::save_expense(b, e); }, "Your role cannot do this (delete_vouchers)");
    EXPECT_EQ(error_of([&] { quick::delete_expense(b, id); }), "Your role cannot do this (delete_vouchers)");

    // Clearing the check lifts the refusal, and the same alteration now goes through.
    b.perm_check = nullptr;
    quick::save_expense(b, e);
    // Still one expense and one payment: the old payment was replaced, not joined by a third
    // voucher.
    EXPECT_EQ(m.co.scalar("SELECT COUNT(*) FROM vouchers"), 2);
}

TEST_F(QuickExpenses, DeletingTakesBothOrNeither)
{
    const int64_t supplier = m.party("Power Co", "Sundry Creditors");
    quick::Expense e = electricity(true);
    e.supplier = supplier;
    const int64_t id = quick::save_expense(b, e);
    const int64_t payment = quick::expense_mark(b, id)->payment;
    ASSERT_TRUE(quick::voucher_exists(b, payment));

    // The expense itself cannot go: the payment stays too.
    sql_exec(b.db, "CREATE TEMP TRIGGER keep BEFORE DELETE ON vouchers WHEN old.id=" + std::to_string(id) +
                       " BEGIN SELECT RAISE(ABORT, 'kept'); END");
    EXPECT_NE(error_of([&] { quick::delete_expense(b, id); }), "");
    EXPECT_TRUE(quick::voucher_exists(b, payment));
    // The mark must come back as well, or the voucher would remain without being known as an
    // expense.
    EXPECT_TRUE(quick::is_expense(b, id));
    // Dropping the trigger lets the same call succeed, which proves that it alone was the
    // obstacle.
    sql_exec(b.db, "DROP TRIGGER keep");

    quick::delete_expense(b, id);
    EXPECT_FALSE(quick::voucher_exists(b, payment));
    EXPECT_FALSE(quick::voucher_exists(b, id));
    EXPECT_FALSE(quick::is_expense(b, id));
}

TEST_F(QuickExpenses, RefusedAndDefaults)
{
    struct Case {
        const char* id;
        std::function<void(quick::Expense&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"amount", [](quick::Expense& e) { e.amount = 0; }, "Enter the amount"},
        {"date", [](quick::Expense& e) { e.date = 0; }, "Enter the date"},
        {"rate", [](quick::Expense& e) { e.gst_rate = 101; }, "GST rate is not right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        quick::Expense e = electricity(true);
        c.change(e);
        EXPECT_EQ(error_of([&] { quick::save_expense(b, e); }), c.message);
    }
    quick::Expense cash{.head = "Petrol", .amount = 50000, .date = 20260410};
    quick::save_expense(b, cash);
    // No account was given, so saving picks the cash ledger and writes it back into the caller's
    // expense.
    EXPECT_EQ(cash.paid_from, m.cash);

    // Petrol was just saved, but the Electricity saves above were refused and nothing here touches
    // Rent or Salary. The list must therefore offer heads beyond those saved in this test.
    const std::vector<std::string> heads = quick::expense_heads(b);
    for (const char* h : {"Electricity", "Petrol", "Rent", "Salary"})
        EXPECT_NE(std::find(heads.begin(), heads.end(), h), heads.end()) << h;
    EXPECT_TRUE(std::is_sorted(heads.begin(), heads.end()));
}

}
