// The Modern expense form and the expense or asset ledger form in-process: the
// GST card, the paid-from list, what a stored payment opens in, Ctrl+S on a
// viewed expense, and the head form's checks and the ledger it makes.
#include <gtest/gtest.h>

#include "core/voucher_io.h"
#include "quick/expenses.h"
#include "tests/ui/modern/entry_host.h"
#include "ui/modern/entry/head_form.h"

namespace {

using mui::ExpenseForm;
using mui::HeadForm;

// On 100 rupees at 18 % the tax is 18.00. With the claim on, the card names it as input credit;
// with the claim off, the whole 118.00 is shown as cost. At 0 % the claim has nothing to act on,
// so its field is not drawn although its value is still Yes.
TEST(ExpenseForm, TheGstCardFollowsTheRateAndTheClaim)
{
    test::EntryHost h;
    ExpenseForm* f = h.expense(false);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "Expense - New");
    EXPECT_EQ(f->form.focused_field()->key, "head");
    struct Case {
        const char* id;
        const char* rate;
        const char* itc;
        bool itc_drawn;
        const char* total;
        const char* right;
    };
    const Case cases[] = {
        {"1.1", "0", "Yes", false, "Total \xE2\x82\xB9 100.00", "No GST"},
        {"1.2", "18", "Yes", true, "Total \xE2\x82\xB9 118.00", "ITC claimed \xE2\x82\xB9 18.00"},
        {"1.3", "18", "No", true, "Total \xE2\x82\xB9 118.00", "No ITC: cost \xE2\x82\xB9 118.00"},
    };
    // Set once, as the cases change only the rate and the claim.
    f->form.find("amount")->value = "100";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        f->form.find("rate")->value = c.rate;
        f->form.find("itc")->value = c.itc;
        // The paint has to come between the new values and the checks of drawn, or the flags would
        // still be those of the case before.
        h.paint();
        EXPECT_EQ(f->form.find("itc")->drawn, c.itc_drawn);
        EXPECT_FALSE(f->form.find("dep")->drawn);
        const ExpenseForm::Summary s = f->summary();
        EXPECT_EQ(s.total, c.total);
        EXPECT_EQ(s.right, c.right);
    }
}

// The amount with its GST past the limit: refused at the amount, and at a rate
// that would take it there; the card never shows a figure that wrapped round.
TEST(ExpenseForm, AnAmountWhoseGstTakesItPastTheLimitIsRefused)
{
    const std::string past = "The total with GST cannot exceed 1,00,00,00,00,00,000.00";
    test::EntryHost h;
    ExpenseForm* f = h.expense(false);
    f->form.find("rate")->value = "18";
    f->form.focus_key("amount");
    // 9,00,000 crore with 18 % makes 10.62 lakh crore, over the limit of 10 lakh crore, though the
    // amount alone is under it. The refused amount is emptied.
    h.type("9000000000000");
    h.press(VK_TAB);
    EXPECT_EQ(f->form.toast, past);
    EXPECT_EQ(f->form.value("amount"), "");

    f->form.focus_key("amount");
    // 8 lakh crore with 18 % is 9.44 lakh crore and passes; the same amount at 28 % would be 10.24
    // lakh crore, so below it is the rate that is refused and emptied, and the total falls back to
    // the bare amount.
    h.type("8000000000000");
    h.press(VK_TAB);
    EXPECT_EQ(f->form.toast, "");
    EXPECT_EQ(f->summary().total, "Total \xE2\x82\xB9 94,40,00,00,00,000.00");
    f->form.focus_key("rate");
    h.type("28");
    h.press(VK_RETURN);
    EXPECT_EQ(f->form.toast, past);
    EXPECT_EQ(f->form.value("rate"), "");
    EXPECT_EQ(f->summary().total, "Total \xE2\x82\xB9 80,00,00,00,00,000.00");

    // Typed past the limit and not yet committed: the card names the limit.
    f->form.focus_key("amount");
    // Twenty nines do not fit in 64 bits either. No Tab follows, so the summary has to cope with
    // the raw text on its own.
    h.type("99999999999999999999");
    EXPECT_EQ(f->summary().first, "The amount cannot exceed 1,00,00,00,00,00,000.00");
    EXPECT_EQ(f->summary().total, "");
}

TEST(ExpenseForm, APickedSupplierPutsOnCreditFirst)
{
    test::EntryHost h;
    ExpenseForm* f = h.expense(false);
    mui::Field* paid = f->form.find("paid");
    EXPECT_EQ(paid->value, "Cash");
    EXPECT_EQ(paid->choices().front().text, "Cash");
    f->form.find("supplier")->value = "P One";
    // A supplier is a name and a ledger id together, so both are set here by hand, as no list is
    // used to pick one.
    f->form.find("supplier")->id = h.p_one;
    // The choices are asked for again after the supplier is set; the credit row appears only then.
    // Its id is 0 because it stands for no ledger.
    const mui::ChoiceList rows = paid->choices();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "On credit (pay later)");
    EXPECT_EQ(rows[0].id, 0);
    EXPECT_EQ(rows[1].side, "Cash");
    EXPECT_EQ(rows[2].side, "Bank");
}

TEST(ExpenseForm, AClassicPaymentToAnExpenseOpensInTheMoneyFormReadOnly)
{
    test::EntryHost h;
    const int64_t rent = h.ledger("Rent", "Indirect Expenses");
    Voucher v;
    v.vtype = h.books().vtype_by_name("Payment")->id;
    v.date = 20250510;
    // Amounts are in paise, debit positive and credit negative: 500 rupees to Rent out of Cash,
    // adding up to zero.
    v.entries = {{.ledger = rent, .amount = 50000}, {.ledger = h.cash, .amount = -50000}};
    const int64_t id = save_voucher(h.books(), v);
    // Opened directly and not through h.expense(), whose cast to ExpenseForm would give null for
    // the money form expected here.
    mui::open_expense_form(h.app(), false, id);
    auto* f = dynamic_cast<mui::MoneyForm*>(h.app().top());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "Expense");
    EXPECT_TRUE(f->form.view_mode);
    EXPECT_EQ(f->form.value("party"), "Rent");
}

TEST(ExpenseForm, CtrlSOnAViewedExpenseWritesNothing)
{
    test::EntryHost h;
    const int64_t s_one = h.party("S One", "Sundry Creditors");
    quick::Expense e;
    e.head = "Electricity";
    e.supplier = s_one;
    e.amount = 100000;
    e.gst_rate = 18;
    e.paid_from = h.bank_a;
    e.date = 20250510;
    const int64_t id = quick::save_expense(h.books(), e);
    ExpenseForm* f = h.expense(false, id);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->form.view_mode);
    EXPECT_FALSE(f->classic_only);
    EXPECT_EQ(f->title(), "Expense");
    EXPECT_EQ(f->form.value("paid"), "Bank A");
    // The dump is the text of the whole database, so a change to any stored row by either key
    // would show up in the comparison.
    const std::string before = h.dump();
    h.ctrl('S');
    h.ctrl('A');
    EXPECT_EQ(h.app().top(), f);
    EXPECT_EQ(h.dump(), before);
}

TEST(HeadForm, ChecksTheNameAndMakesTheLedger)
{
    test::EntryHost h;
    h.ledger("Rent", "Indirect Expenses");
    struct Case {
        const char* id;
        bool asset;
        const char* name;
        const char* dep;
        const char* toast; // null: saved
    };
    // Case 2.2 types the name in small letters to show that the match with Rent ignores case. Case
    // 2.4 puts a depreciation rate into a field that is not drawn for an expense, and the ledger
    // must still come out with rate 0.
    const Case cases[] = {
        {"2.1", false, "   ", "", "Enter the name"},
        {"2.2", false, "rent", "", "rent is already there - pick it from the list"},
        {"2.3", true, "Furniture", "15", nullptr},
        {"2.4", false, "Tea", "15", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // -1 is no ledger id, so it shows whether the callback ran at all.
        int64_t made = -1;
        mui::open_head_form(h.app(), c.asset, c.name, [&made](int64_t id) { made = id; });
        auto* f = dynamic_cast<HeadForm*>(h.app().top());
        ASSERT_NE(f, nullptr);
        h.paint();
        EXPECT_EQ(f->form.find("dep")->drawn, c.asset);
        f->form.find("dep")->value = c.dep;
        const std::string before = h.dump();
        h.ctrl('S');
        if (c.toast) {
            EXPECT_EQ(f->form.toast, c.toast);
            EXPECT_EQ(h.dump(), before);
            EXPECT_EQ(made, -1);
            // The refused form is still open, so it is left by keys before the next case opens its
            // own.
            h.ctrl('Q');
            h.press(VK_ESCAPE);
            continue;
        }
        // From here on the form is not touched, only the status line and the books, as a completed
        // save may have closed it.
        EXPECT_EQ(h.status(), std::string("Ledger created: ") + c.name);
        const Ledger* l = h.books().ledger_by_name(c.name);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(made, l->id);
        EXPECT_TRUE(h.books().ledger_is_under(l->id, c.asset ? "Fixed Assets" : "Indirect Expenses"));
        EXPECT_TRUE(l->gst_applicable);
        EXPECT_EQ(l->dep_on, c.asset);
        EXPECT_EQ(l->dep_rate, c.asset ? 15.0 : 0.0);
        EXPECT_EQ(l->dep_method, "WDV");
    }
}

TEST(HeadForm, AMissingGroupIsNamed)
{
    test::EntryHost h;
    mui::open_head_form(h.app(), false, "Freight", nullptr);
    auto* f = dynamic_cast<HeadForm*>(h.app().top());
    f->form.find("grp")->value = "Nowhere Expenses";
    f->form.find("gst")->value = "No";
    // The first save is refused over the group and the same form is then saved again with a group
    // that exists, so a refusal must leave the form usable and its other values in place.
    f->save();
    EXPECT_EQ(f->form.toast, "Group Nowhere Expenses is missing");
    f->form.find("grp")->value = "Direct Expenses";
    f->save();
    const Ledger* l = h.books().ledger_by_name("Freight");
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(h.books().ledger_is_under(l->id, "Direct Expenses"));
    EXPECT_FALSE(l->gst_applicable);
}

}

// A rate typed that the list does not hold is refused with a word when the field
// is left, and the rate stays; one it holds, typed with its sign, is taken.
TEST(ExpenseForm, ARateTypedThatTheListLacksIsRefusedWithAWord)
{
    const struct {
        const char* typed;
        const char* shown;
        const char* toast;
    } cases[] = {
        {"7", "0", "No GST rate of 7 % - the rate stays 0 %"},
        {"abc", "0", "No GST rate of abc - the rate stays 0 %"},
        {"12%", "12", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case gets a new host, so the rate starts at 0 and no toast is left from the case
        // before.
        test::EntryHost h;
        ExpenseForm* f = h.expense(false);
        f->form.find("amount")->value = "100";
        f->form.focus_key("rate");
        h.paint();
        h.type(c.typed);
        h.press(VK_TAB);
        EXPECT_EQ(f->form.value("rate"), c.shown);
        EXPECT_EQ(f->form.toast, c.toast);
    }
}
