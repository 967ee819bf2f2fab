// Kinds, the fixed ledgers, the small readers, payment modes, expense GST and bill labels.
#include "core/voucher_io.h"
#include "quick/documents.h"
#include "quick/extras.h"
#include "quick/foundations.h"
#include "quick/ledgers.h"
#include "quick/modes.h"
#include "tests/kit/company.h"
#include "tests/kit/errors.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using kit::error_of;

// Pins down the exact strings, ids and amounts returned by the helpers beneath the quick
// documents: kind names, ledgers looked up or made by name, text readers, payment modes, expense
// GST and bill labels. Tests that need data open a kit::Company and pass its Books to the helpers,
// so ledgers made by one call are there for the next call in the same test. The order of calls
// matters there, since a first call may create what a second one must find. Refusals are compared
// by their full message, so rewording an error breaks these tests.
TEST(QuickKinds, TableOfKinds)
{
    struct Case {
        int kind;
        const char *vtype, *title, *key, *bill;
    };
    // Numbers 7 and -1 name no kind in the table, yet they must read exactly like 3: a value other
    // than 0, 1 or 2 falls through to the purchase return and does not fail.
    const Case cases[] = {
        {0, "Sales", "Sale Invoice", "sale", "Sale-5"},
        {1, "Purchase", "Purchase Bill", "purchase", "Pur-5"},
        {2, "Credit Note", "Sale Return", "salert", "SRet-5"},
        {3, "Debit Note", "Purchase Return", "purrt", "PRet-5"},
        {7, "Debit Note", "Purchase Return", "purrt", "PRet-5"},
        {-1, "Debit Note", "Purchase Return", "purrt", "PRet-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto k = static_cast<quick::Kind>(c.kind);
        EXPECT_EQ(quick::kind_vtype_name(k), c.vtype);
        EXPECT_EQ(quick::kind_title(k), c.title);
        EXPECT_EQ(quick::kind_key(k), c.key);
        EXPECT_EQ(quick::doc_bill_name(quick::Doc{.kind = k, .number = "5"}), c.bill);
    }
    EXPECT_EQ(quick::doc_bill_name(quick::Doc{.kind = quick::Kind::Purchase, .number = "INV/7"}), "Pur-INV/7");
}

TEST(QuickKinds, VoucherTypeAndNextNumber)
{
    kit::Company co;
    Books& b = co.books();
    EXPECT_EQ(quick::kind_vtype(b, quick::Kind::Sale), kit::vtype_id(b, "Sales"));
    EXPECT_EQ(quick::next_kind_number(b, quick::Kind::Sale), "1");
    // The type is renamed straight in the table after one successful lookup, so the error also
    // shows that an earlier answer is not reused. The type is found by its name, which makes a
    // rename break it.
    co.exec("UPDATE vtypes SET name='Sales Old' WHERE name='Sales'");
    EXPECT_EQ(error_of([&] { quick::kind_vtype(b, quick::Kind::Sale); }), "Voucher type Sales is missing");
}

TEST(QuickReaders, NumbersAndOrder)
{
    kit::Company co;
    Books& b = co.books();
    b.meta_set("x.a", "12.5");
    b.meta_set("x.b", "abc");
    // Reading skips the leading spaces and stops at the first character that cannot belong to the
    // number, giving 7.25. Text with no number at the front gives 0, the same as a missing key, so
    // callers cannot tell the two apart.
    b.meta_set("x.c", "  7.25kg");
    EXPECT_EQ(quick::meta_number(b, "x.missing"), 0);
    EXPECT_EQ(quick::meta_number(b, "x.a"), 12.5);
    EXPECT_EQ(quick::meta_number(b, "x.b"), 0);
    EXPECT_EQ(quick::meta_number(b, "x.c"), 7.25);
    // By plain character codes "B" comes before "a", so this holds only if case is ignored.
    EXPECT_TRUE(quick::name_less(std::string("apple"), std::string("Banana")));
    EXPECT_TRUE(quick::name_less(std::string("Ab"), std::string("abc")));
    // Names differing only in case count as equal, so neither is less than the other. Sorting
    // needs this strictness.
    EXPECT_FALSE(quick::name_less(std::string("abc"), std::string("ABC")));
    EXPECT_EQ(quick::number_text(18), "18");
    EXPECT_EQ(quick::number_text(12.5), "12.5");
    EXPECT_EQ(quick::fixed6_text(120.5), "120.500000");
}

// Google Test builds a new fixture for each test, so ledgers made in one do not reach the next.
// The company is declared before b because b refers into it and members are initialised in that
// order.
class QuickLedgers : public ::testing::Test {
protected:
    kit::Company co;
    Books& b = co.books();
};

TEST_F(QuickLedgers, FoundByNameWhateverTheGroup)
{
    // The ledger is put under a group other than the one walkin_ledger uses when it makes its own.
    // The name alone must decide, and the existing ledger must stay in its group.
    const int64_t walkin = co.ledger("Walk-in Customer", "Sundry Creditors");
    EXPECT_EQ(quick::walkin_ledger(b), walkin);
    EXPECT_TRUE(b.ledger_is_under(walkin, "Sundry Creditors"));
    const int64_t disc = co.ledger("Discount Allowed", "Direct Expenses");
    EXPECT_EQ(quick::discount_ledger(b, true), disc);
    // The find variant answers 0 when the ledger is absent, while discount_ledger creates it. Code
    // that merely reads should use the former.
    EXPECT_EQ(quick::find_discount_ledger(b, false), 0) << "looking up makes nothing";
    EXPECT_EQ(b.ledger_by_name("Discount Received"), nullptr);
}

TEST_F(QuickLedgers, MadeOnFirstUse)
{
    const int64_t walkin = quick::walkin_ledger(b);
    // What w points to is checked before the calls below add more ledgers, so the pointer is not
    // used after the ledger list has changed.
    const Ledger* w = b.ledger_by_id(walkin);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(b.ledger_is_under(walkin, "Sundry Debtors"));
    EXPECT_TRUE(w->billwise);
    EXPECT_EQ(w->reg_type, "Unregistered");
    EXPECT_EQ(w->state, b.info.state);
    EXPECT_TRUE(b.ledger_is_under(quick::discount_ledger(b, false), "Indirect Incomes"));
    EXPECT_TRUE(b.ledger_is_under(quick::exchange_ledger(b), "Purchase Accounts"));
    const int64_t rent = quick::expense_head(b, "  Rent ");
    EXPECT_EQ(b.ledger_name(rent), "Rent");
    // The name was stored trimmed as "Rent" and is matched without regard to case, so typing
    // "rent" gives the same head and no second one.
    EXPECT_EQ(quick::expense_head(b, "rent"), rent);
    EXPECT_EQ(error_of([&] { quick::expense_head(b, "  "); }), "Choose or type an expense category");
}

TEST_F(QuickLedgers, Assets)
{
    // Unlike the walk-in and discount ledgers, an asset must be in the right group: a name already
    // used by a debtor is refused rather than reused.
    co.ledger("Ravi", "Sundry Debtors");
    EXPECT_EQ(error_of([&] { quick::asset_ledger(b, " Ravi ", 10); }),
              "Ravi is not under Fixed Assets - type another name");
    EXPECT_EQ(error_of([&] { quick::asset_ledger(b, "", 10); }), "Type the asset (e.g. Computer, Furniture, Vehicle)");
    const int64_t pc = quick::asset_ledger(b, "Computer", 40);
    EXPECT_TRUE(b.ledger_by_id(pc)->dep_on);
    EXPECT_EQ(b.ledger_by_id(pc)->dep_rate, 40);
    const int64_t rows = co.scalar("SELECT COUNT(*) FROM history");
    // For an existing asset, rate 0 means no change of rate. The unchanged count of history rows
    // shows that the ledger was not saved again, while the 60 below does replace the 40.
    EXPECT_EQ(quick::asset_ledger(b, "computer", 0), pc);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM history"), rows) << "rate 0 writes nothing";
    quick::asset_ledger(b, "Computer", 60);
    EXPECT_EQ(b.ledger_by_id(pc)->dep_rate, 60);
    EXPECT_EQ(quick::asset_ledger_names(b), std::vector<std::string>({"Computer"}));
}

TEST_F(QuickLedgers, BanksAndFinance)
{
    // This must run before any bank is added, because the first one made below becomes the
    // default.
    EXPECT_EQ(error_of([&] { quick::default_bank(b); }),
              "No bank account yet - create one (Alt+C in the account list, or Cash & Bank > + Add Bank Account)");
    const int64_t sbi = quick::bank_ledger(b, 0, " SBI ", " 123 ", " SBIN0001 ", 50000);
    EXPECT_EQ(b.ledger_by_id(sbi)->bank_acno, "123");
    EXPECT_EQ(quick::default_bank(b), sbi);
    EXPECT_EQ(error_of([&] { quick::bank_ledger(b, 0, " ", "", "", 0); }), "Enter the bank account name");
    // An id of 0 makes a new account, as above; any other id must belong to an existing one, so an
    // unknown id is an error and creates nothing under the name X.
    EXPECT_EQ(error_of([&] { quick::bank_ledger(b, 99999, "X", "", "", 0); }), "Bank account not found");
    EXPECT_EQ(error_of([&] { quick::finance_party(b, " "); }), "Type the finance company (e.g. City Finance)");
    const int64_t fin = quick::finance_party(b, "City Finance");
    EXPECT_TRUE(quick::is_finance_party(b, fin));
    EXPECT_EQ(quick::finance_companies(b), std::vector<std::string>({"City Finance"}));
}

TEST_F(QuickLedgers, TradeLedgers)
{
    const quick::TradeLedgers t = quick::trade_ledger(b);
    EXPECT_EQ(t.sales, quick::ledger_id(b, "Sales"));
    EXPECT_EQ(t.purchase, quick::ledger_id(b, "Purchase"));
    // The two comparisons above would also pass if both sides were 0, so this makes sure that a
    // sales ledger was really found.
    EXPECT_NE(t.sales, 0);
}

TEST(QuickModes, PayModesAndStatuses)
{
    EXPECT_EQ(quick::pay_modes(false).size(), 5u);
    EXPECT_EQ(quick::pay_modes(true).back(), "Finance");
    // Comparing addresses shows that repeated calls return a reference to one list, not a fresh
    // copy.
    EXPECT_EQ(&quick::pay_modes(true), &quick::pay_modes(true)) << "built once";
    EXPECT_EQ(quick::job_statuses().size(), 6u);
    // Matching is exact, case included: "upi" is not a bank mode. Finance is a pay mode but does
    // not count as a bank one.
    const std::pair<const char*, bool> modes[] = {{"UPI", true},   {"UPI / Merchant QR", true}, {"Bank Transfer", true},
                                                  {"Cheque", true}, {"Card", true},             {"upi", false},
                                                  {"Cash", false},  {"Finance", false},         {"", false}};
    for (const auto& [mode, bank] : modes) EXPECT_EQ(quick::is_bank_mode(mode), bank) << mode;
    EXPECT_EQ(quick::split_list("a, b;;c\n"), std::vector<std::string>({"a", "b", "c"}));
}

TEST(QuickModes, ExpenseTax)
{
    kit::Company co;
    Books& b = co.books();
    // The spaces are deliberate: states must be compared trimmed and without regard to case, or
    // case 1.8 would come out as interstate.
    b.info.state = "  Rajasthan ";
    const int64_t delhi = co.ledger("Delhi Supplier", "Sundry Creditors");
    {
        Ledger l = *b.ledger_by_id(delhi);
        l.state = "Delhi";
        b.save_ledger(l);
    }
    struct Case {
        const char* id;
        int64_t amount;
        double rate;
        const char* place;
        int64_t supplier;
        int64_t cgst, igst, total;
        bool interstate;
    };
    // Within the state each half is rounded by itself; across states the whole tax is rounded
    // once. So 1010 at 5% has a tax of 50.5: halves of 25.25 become 25 each and the total is 1060,
    // while IGST becomes 51 and the total 1061. A blank place falls back to the supplier's state
    // (1.7), a given place overrides it (1.8), and rate 0 still reports interstate (1.6).
    const Case cases[] = {
        {"1.1", 1001, 5, "", 0, 25, 0, 1051, false},
        {"1.2", 10001, 18, "", 0, 900, 0, 11801, false},
        {"1.3", 10001, 18, "Delhi", 0, 0, 1800, 11801, true},
        {"1.4", 1010, 5, "", 0, 25, 0, 1060, false},
        {"1.5", 1010, 5, "Delhi", 0, 0, 51, 1061, true},
        {"1.6", 1010, 0, "Delhi", 0, 0, 0, 1010, true},
        {"1.7", 10000, 18, "", delhi, 0, 1800, 11800, true},
        {"1.8", 10000, 18, " rajasthan ", delhi, 900, 0, 11800, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        quick::Expense e;
        e.amount = c.amount;
        e.gst_rate = c.rate;
        e.place = c.place;
        e.supplier = c.supplier;
        const quick::ExpenseTax t = quick::expense_tax(b, e);
        EXPECT_EQ(t.taxable, c.amount);
        EXPECT_EQ(t.cgst, c.cgst);
        // SGST has no column of its own because it must equal CGST.
        EXPECT_EQ(t.sgst, c.cgst);
        EXPECT_EQ(t.igst, c.igst);
        EXPECT_EQ(t.total, c.total);
        EXPECT_EQ(t.interstate, c.interstate);
    }
}

TEST(QuickModes, BillLabels)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t ram = kit::party(co, "Ram Stores");
    const int64_t sales = quick::ledger_id(b, "Sales"), purchase = quick::ledger_id(b, "Purchase");
    // Amounts are positive for debit and negative for credit, and the lines of a voucher add up to
    // zero.
    Voucher sale = kit::voucher(b, "Sales", 20260410, {kit::line_of(ram, 1000), kit::line_of(sales, -1000)}, ram, "12");
    sale.ref_no = "PO-7";
    save_voucher(b, sale);
    Voucher exp = kit::voucher(b, "Purchase", 20260410, {kit::line_of(purchase, 500), kit::line_of(ram, -500)}, ram,
                               "Exp-3");
    save_voucher(b, exp);
    // The mark is kept against the voucher's id, so the voucher has to be saved first. It is what
    // turns a purchase's label into "Expense bill".
    quick::set_expense_mark(b, exp.id, quick::ExpenseMark{false, 18, true, 0, 500, ram});
    Voucher jv = kit::voucher(b, "Journal", 20260410, {kit::line_of(ram, 300), kit::line_of(sales, -300)}, 0, "4");
    save_voucher(b, jv);
    struct Case {
        quick::OpenBill bill;
        const char* label;
    };
    // A label normally comes from the voucher, with its reference in brackets if it has one.
    // "Opening Balance" keeps its own name even when a voucher id is attached, and a bill with
    // voucher 0 has nothing but its name to show. The "#v" bill takes the voucher's type and
    // number.
    const Case cases[] = {
        {{"Sale-12", sale.id, 0, 1000}, "Sale 12 (PO-7)"},
        {{"Pur-Exp-3", exp.id, 0, -500}, "Expense bill Exp-3"},
        {{"Opening Balance", sale.id, 0, 10}, "Opening Balance"},
        {{"B-1", 0, 0, 10}, "B-1"},
        {{"#v", jv.id, 0, 300}, "Journal 4"},
    };
    for (const Case& c : cases) EXPECT_EQ(quick::bill_label(b, c.bill), c.label);
}

}
