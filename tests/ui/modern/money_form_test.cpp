// The Modern money form in-process: the amount and the allocations following
// each other, the payment type and the mode, the save's checks and texts, and
// that a refused save, a second save, or Ctrl+S on a viewed entry writes nothing.
#include <gtest/gtest.h>

#include "core/voucher_io.h"
#include "quick/extras.h"
#include "quick/money.h"
#include "tests/kit/recording_screens.h"
#include "ui/modern/framework/shared.h"
#include "tests/ui/modern/entry_host.h"
#include "ui/modern/home/sections.h"
#include "ui/modern/lists/add_more.h"

namespace {

using mui::MoneyForm;

// Gives each test its own books with one party that owes two bills, 700 in all. Tests index
// bills[0] and bills[1] as Sale 1 and Sale 2, so the order of the two doc calls and their amounts
// are part of what the tests rely on.
struct MoneyCase : test::EntryHost {
    int64_t p_two = 0;
    // P Two owes Sale 1 of 300 and Sale 2 of 400.
    MoneyCase()
    {
        p_two = party("P Two");
        doc(p_two, 300, "1");
        doc(p_two, 400, "2");
    }
    // Reads what is allocated to the i-th bill from the field keyed "al_" plus the bill's name. An
    // index past the list throws from at() and fails the test instead of reading outside it.
    std::string al(MoneyForm* f, int i) { return f->form.value("al_" + f->bills.at(i).name); }
    // Counts by the base of the voucher type, not by its name. The -1 for a query that gives no
    // row can't be mistaken for a real count, not even for zero.
    int64_t count(const std::string& base)
    {
        Stmt st(books().db, "SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.base=?");
        st.bind_text(base);
        return st.step() ? st.column_int(0) : -1;
    }
};

// While nobody has typed an amount, the field holds the sum of the allocations, so both filling
// and clearing a bill must move it.
TEST(MoneyForm, TheAmountFollowsTheBillsUntilItIsTyped)
{
    MoneyCase h;
    MoneyForm* f = h.money("in", 0, h.p_two);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->bills.size(), 2u);
    EXPECT_EQ(f->form.focused_field()->key, "amount");
    EXPECT_EQ(f->form.value("ptype"), "Against invoices");
    struct Step {
        const char* id;
        char op; // f fill, t toggle
        int bill;
        const char* al0;
        const char* al1;
        const char* amount;
    };
    // The steps run in order on one form and each builds on the last: after 1.2 the amount is 300
    // + 400 = 700, 1.3 takes the 300 off again and leaves 400, and 1.4 puts it back. Reordering
    // them changes the expected values.
    const Step steps[] = {
        {"1.1", 'f', 0, "300", "", "300"},
        {"1.2", 'f', 1, "300", "400", "700"},
        {"1.3", 't', 0, "", "400", "400"},
        {"1.4", 't', 0, "300", "400", "700"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.id);
        const std::string name = f->bills[s.bill].name;
        if (s.op == 'f') f->fill_bill(name);
        else f->toggle_bill(name);
        EXPECT_EQ(h.al(f, 0), s.al0);
        EXPECT_EQ(h.al(f, 1), s.al1);
        EXPECT_EQ(f->form.value("amount"), s.amount);
    }
}

TEST(MoneyForm, ATypedAmountIsSharedOutAndNothingIsLeftForAThirdBill)
{
    MoneyCase h;
    h.doc(h.p_two, 100, "3");
    MoneyForm* f = h.money("in", 0, h.p_two);
    ASSERT_EQ(f->bills.size(), 3u);
    // Focus starts on the amount, so the keys land there and fix it at 500. The fills then share
    // it out: 300 to the first bill, the remaining 200 of the second bill's 400, and nothing to
    // the third, whose field stays blank and does not show a zero.
    h.type("500");
    for (int i = 0; i < 3; ++i) f->fill_bill(f->bills[i].name);
    EXPECT_EQ(h.al(f, 0), "300");
    EXPECT_EQ(h.al(f, 1), "200");
    EXPECT_EQ(h.al(f, 2), "");
    EXPECT_EQ(f->form.value("amount"), "500");
}

TEST(MoneyForm, EnterAndSpaceOnTheBillsAndTheTableFollowsTheFocus)
{
    MoneyCase h;
    // Four more bills of 100 make six, owing 300 + 400 + 400 = 1100, which is more rows than the
    // table shows at once.
    for (int i = 3; i <= 6; ++i) h.doc(h.p_two, 100, std::to_string(i));
    MoneyForm* f = h.money("in", 0, h.p_two);
    ASSERT_EQ(f->bills.size(), 6u);
    f->form.focus_key("al_" + f->bills[0].name);
    h.paint();
    for (int i = 0; i < 6; ++i) h.press(VK_RETURN); // each Enter fills its bill and goes to the next
    for (int i = 0; i < 6; ++i) EXPECT_NE(h.al(f, i), "") << i;
    EXPECT_EQ(f->form.value("amount"), "1100");
    EXPECT_EQ(f->bill_rows.first, 2); // four rows shown, the last two reached by Enter
    // Enter on the last bill has no next bill to go to, so it leaves the table for the mode.
    EXPECT_EQ(f->form.focused_field()->key, "mode");

    f->form.focus_key("al_" + f->bills[5].name);
    // A space on a filled bill clears it, and since the amount was never typed it drops with it,
    // from 1100 to 1000.
    h.type(" ");
    EXPECT_EQ(h.al(f, 5), "");
    EXPECT_EQ(f->form.value("amount"), "1000");
    h.press(VK_TAB, true); // Shift+Tab goes back a bill even above the window
    f->form.focus_key("al_" + f->bills[0].name);
    // The paint runs with the new focus before the first visible row is read.
    h.paint();
    EXPECT_EQ(f->bill_rows.first, 0);
}

// Twelve bills of one day come in the order of their numbers, after an older
// bill whose number sorts before them as text.
TEST(MoneyForm, BillsAreListedByDateAndNumber)
{
    // Uses the plain host because MoneyCase would add its own two sales to the party and upset the
    // expected list.
    test::EntryHost h;
    const int64_t party = h.party("P Two");
    for (int i = 1; i <= 12; ++i) h.doc(party, 100, std::to_string(i));
    // Saved last and numbered 13, so it can lead the list only if the date counts before both the
    // number and the order of entry.
    quick::Doc older;
    older.kind = quick::Kind::Sale;
    older.party = party;
    older.date = 20250420;
    older.number = "13";
    older.rows = {{.item = h.plain, .qty = 1, .rate = 100}};
    quick::save_doc(h.books(), older);
    MoneyForm* f = h.money("in", 0, party);
    std::vector<std::string> want = {"Sale 13"};
    for (int i = 1; i <= 12; ++i) want.push_back("Sale " + std::to_string(i));
    EXPECT_EQ(f->bill_labels, want);
    // Labels have a space and names a hyphen: substr(5) cuts "Sale 13" to "13", which gives the
    // name "Sale-13".
    for (size_t i = 0; i < f->bills.size(); ++i) EXPECT_EQ(f->bills[i].name, "Sale-" + want[i].substr(5)) << i;
}

// Runs of digits compare by value and letter case is ignored. In "INV/9/25" against "INV/10/24"
// the first differing number decides, 9 before 10, and the 25 and 24 no longer matter. Equal names
// must give false, as a sort's comparison requires. The last pair has more digits than a 64-bit
// integer can hold, so the comparison can't rest on converting them.
TEST(MoneyForm, NumberedNamesSortAsAReaderExpects)
{
    const struct {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"Sale 2", "Sale 10", true},   {"Sale 10", "Sale 2", false}, {"Sale 2", "Sale 2", false},
        {"Sale 02", "Sale 3", true},   {"sale 1", "Sale 2", true},   {"Sale 1", "Sale 1 (A)", true},
        {"INV/9/25", "INV/10/24", true}, {"Pur 5", "Sale 1", true},  {"", "A", true},
        {"Sale 9999999999999999999999", "Sale 10000000000000000000000", true},
    };
    for (const auto& c : cases) EXPECT_EQ(mui::natural_less(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(MoneyForm, ADiscountIsTakenOffTheAllocations)
{
    MoneyCase h;
    // Set before the form is opened, so that the form has the discount field from the start.
    h.books().meta_set("mcfg.payin.discount", "Yes");
    MoneyForm* f = h.money("in", 0, h.p_two);
    ASSERT_TRUE(f->disc_shown);
    f->form.find("disc")->value = "10";
    f->fill_bill(f->bills[0].name);
    EXPECT_EQ(f->form.value("amount"), "290");
    // The bill is settled in full by money plus discount: 290 + 10 = 300. total() counts in
    // hundredths, hence 30000.
    EXPECT_EQ(f->total(), 30000);
}

// The payment type is chosen anew at each pick: a party with no open bills gives an advance, and
// one with bills switches it back to settling invoices.
TEST(MoneyForm, PickingAPartyChoosesThePaymentType)
{
    MoneyCase h;
    h.party("P Three");
    MoneyForm* f = h.money("in");
    EXPECT_EQ(f->form.focused_field()->key, "party");
    h.type("P Three");
    h.press(VK_RETURN);
    EXPECT_TRUE(f->bills.empty());
    EXPECT_EQ(f->form.value("ptype"), "Advance");
    f->form.focus_key("party");
    h.type("P Two");
    h.press(VK_RETURN);
    EXPECT_EQ(f->bills.size(), 2u);
    EXPECT_EQ(f->form.value("ptype"), "Against invoices");
}

// An expense head can be free text, so "Rent" is accepted without being set up here first. With no
// bills to settle, the payment type is not drawn, while the note still is.
TEST(MoneyForm, AnExpensePaymentTakesAnyHeadAndShowsNoBills)
{
    MoneyCase h;
    MoneyForm* f = h.money("expense");
    EXPECT_EQ(f->title(), "Expense");
    EXPECT_EQ(f->section(), "payout");
    EXPECT_EQ(f->form.find("party")->kind, mui::FK::pick_or_text);
    h.type("Rent");
    h.press(VK_RETURN);
    EXPECT_EQ(f->form.value("party"), "Rent");
    EXPECT_FALSE(f->uses_bills());
    EXPECT_FALSE(f->form.find("ptype")->drawn);
    EXPECT_FALSE(f->form.find("by")->drawn);
    EXPECT_TRUE(f->form.find("note")->drawn);
}

TEST(MoneyForm, AnotherModeTakesAnAccountOfItsKind)
{
    MoneyCase h;
    MoneyForm* f = h.money("in");
    EXPECT_EQ(f->form.find("ledger")->id, h.cash);
    f->form.find("mode")->value = "Bank Transfer";
    // Writing the field's value directly sends no key event, so the test calls the handler itself.
    f->mode_changed();
    EXPECT_EQ(f->form.find("ledger")->id, h.bank_a);
    EXPECT_EQ(f->form.value("ledger"), "Bank A");
    f->form.find("mode")->value = "Through staff"; // no staff account: the field empties
    f->mode_changed();
    // Both the id and the text are checked, because an old id left behind an empty field would
    // still point at Bank A.
    EXPECT_EQ(f->form.find("ledger")->id, 0);
    EXPECT_EQ(f->form.value("ledger"), "");
}

TEST(MoneyForm, BillWiseOffSavesOnAccount)
{
    MoneyCase h;
    h.books().meta_set("mcfg.payin.billwise", "No");
    MoneyForm* f = h.money("in", 0, h.p_two);
    // The party's two bills are still loaded; the setting only stops the form from using them.
    EXPECT_TRUE(f->bills.size() == 2 && !f->uses_bills());
    h.type("100");
    h.ctrl('S');
    // Ids grow, so the highest one is the voucher just saved.
    const int64_t id = h.books().db.scalar_int("SELECT MAX(id) FROM vouchers");
    EXPECT_EQ(h.meta("qmoney." + std::to_string(id)), "in|account|0|Cash|");
    EXPECT_EQ(h.status(), "Payment-In of \xE2\x82\xB9 100.00 saved");
}

// Each case must be refused with its own message, keep the form open and leave the books as they
// were.
TEST(MoneyForm, RefusedSavesWriteNothing)
{
    MoneyCase h;
    const int64_t s12 = h.doc(h.p_one, 600, "12");
    (void)s12;
    int64_t staff = h.ledger("Ravi Staff", "Loans & Advances (Asset)");
    quick::set_staff_account(h.books(), staff, true);
    quick::Money r;
    r.kind = "in";
    r.party = h.party("P Four");
    r.amount = 50000;
    r.account = h.cash;
    r.date = 20250510;
    r.settlement = "account";
    // An existing receipt of 500.00 into cash, which case 2.3 opens and tries to change.
    const int64_t receipt = quick::save_money(h.books(), r);

    // fill opens a form and puts it in the state to be refused. A null toast stands for the
    // message about a date before the books begin.
    struct Case {
        const char* id;
        std::function<void(MoneyCase&)> fill;
        const char* toast;
    };
    const Case cases[] = {
        {"2.1",
         [](MoneyCase& c) {
             // The amount equals the allocation, so the only thing wrong is 700 against a bill
             // with 600 pending.
             MoneyForm* f = c.money("in", 0, c.p_one);
             f->form.find("al_" + f->bills.at(0).name)->value = "700";
             f->form.find("amount")->value = "700";
         },
         "Sale 12: only 600.00 is pending"},
        {"2.2",
         [](MoneyCase& c) {
             // Neither bill is over-allocated here; only their sum of 700 exceeds the amount of
             // 500.
             MoneyForm* f = c.money("in", 0, c.p_two);
             f->form.find("al_" + f->bills.at(0).name)->value = "300";
             f->form.find("al_" + f->bills.at(1).name)->value = "400";
             f->form.find("amount")->value = "500";
         },
         "The bills (700.00) are more than the amount (500.00)"},
        {"2.3",
         [receipt, staff](MoneyCase& c) {
             // A stored entry opens for viewing and "e" turns on editing. 1 March 2025 lies before
             // the books' start on 1 April 2025, so the change of mode and account must be dropped
             // along with the date.
             MoneyForm* f = c.money("in", receipt);
             c.type("e");
             EXPECT_FALSE(f->form.view_mode);
             f->form.find("mode")->value = "Through staff";
             f->form.find("ledger")->id = staff;
             f->form.find("ledger")->value = "Ravi Staff";
             f->form.find("date")->value = "1-3-2025";
         },
         nullptr},
        {"2.4",
         [](MoneyCase& c) {
             // The head does not exist yet and the amount is missing. The refusal has to come
             // before the head is created, or a failed save would leave a stray ledger behind.
             MoneyForm* f = c.money("expense");
             f->form.find("party")->value = "Brand New Head";
         },
         "Enter the amount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Taken before the form is opened, so a write made while opening or filling it would show
        // up too.
        const std::string before = h.dump();
        c.fill(h);
        auto* f = dynamic_cast<MoneyForm*>(h.app().top());
        ASSERT_NE(f, nullptr);
        h.ctrl('S');
        EXPECT_EQ(h.app().top(), f);
        if (c.toast) {
            EXPECT_EQ(f->form.toast, c.toast);
        } else {
            EXPECT_EQ(f->form.toast, "Date is before books beginning (1-Apr-25)");
        }
        EXPECT_EQ(h.dump(), before);
        EXPECT_EQ(h.books().ledger_by_name("Brand New Head"), nullptr);
        h.ctrl('Q');
    }
    EXPECT_EQ(quick::load_money(h.books(), receipt).account, h.cash);
}

TEST(MoneyForm, APaymentOutNamesTheAmountWithoutTheDiscount)
{
    MoneyCase h;
    h.books().meta_set("mcfg.payout.discount", "Yes");
    const int64_t s_one = h.party("S One", "Sundry Creditors");
    MoneyForm* f = h.money("out", 0, s_one);
    h.type("1500");
    f->form.find("disc")->value = "50";
    h.ctrl('S');
    // The discount of 50 is part of what is settled, 1,550.00 in all, but the message names only
    // the money paid.
    EXPECT_EQ(h.status(), "Payment-Out of \xE2\x82\xB9 1,500.00 saved");
    EXPECT_EQ(h.app().company.last_entry_date, 0);
}

TEST(MoneyForm, ASavedFormNeverPostsAgain)
{
    MoneyCase h;
    MoneyForm* f = h.money("in", 0, h.p_two);
    f->form.find("amount")->value = "100";
    // Called directly, with no key or paint until the test ends, because f is used again after the
    // first save has taken the form off the stack.
    f->save();
    EXPECT_TRUE(f->posted);
    const std::string before = h.dump();
    // Clears the first save's message, so that a message from the second would be seen.
    h.app().status("", false);
    f->save(); // the form is off the stack but not yet destroyed
    EXPECT_EQ(h.count("Receipt"), 1);
    EXPECT_EQ(h.dump(), before);
    EXPECT_EQ(h.status(), "");
}

TEST(MoneyForm, CtrlSOnAViewedEntryWritesNothing)
{
    MoneyCase h;
    quick::Money r;
    r.kind = "in";
    r.party = h.p_two;
    r.amount = 20000;
    r.date = 20250510;
    const int64_t id = quick::save_money(h.books(), r);
    MoneyForm* f = h.money("in", id);
    ASSERT_TRUE(f->form.view_mode);
    // Shows that it is view mode alone that stops the save here, not the read-only mark for
    // entries the form can't rebuild.
    EXPECT_FALSE(f->classic_only);
    const std::string before = h.dump();
    h.ctrl('S');
    h.ctrl('A');
    EXPECT_EQ(h.app().top(), f);
    EXPECT_EQ(h.dump(), before);
}

TEST(MoneyForm, AVoucherTheModelCannotRebuildStaysReadOnly)
{
    MoneyCase h;
    const int64_t freight = h.ledger("Freight In", "Indirect Incomes");
    Voucher v;
    v.vtype = h.books().vtype_by_name("Receipt")->id;
    v.date = 20250510;
    // The entries balance, -500.00 + 450.00 + 50.00 = 0, but the third ledger is neither the party
    // nor the cash account.
    v.entries = {{.ledger = h.p_two, .amount = -50000}, {.ledger = h.cash, .amount = 45000}, {.ledger = freight, .amount = 5000}};
    const int64_t id = save_voucher(h.books(), v);
    MoneyForm* f = h.money("in", id);
    ASSERT_TRUE(f->classic_only);
    // The key that starts editing on an ordinary entry must leave this one in view mode and say
    // why.
    h.type("e");
    EXPECT_TRUE(f->form.view_mode);
    EXPECT_EQ(h.status(), mui::kClassicOnly);
}

TEST(MoneyForm, TheReceiptMessage)
{
    MoneyCase h;
    MoneyForm* f = h.money("in", 0, h.p_two);
    f->fill_bill(f->bills[0].name);
    f->save();
    // Read straight after the save, before the next form is opened, while f can still be used.
    const int64_t id = f->voucher;
    MoneyForm* v = h.money("in", id);
    // The date is taken from the form, so the test does not fix its format. The number is 1
    // because this is the first receipt in new books.
    EXPECT_EQ(v->receipt_text(), "*Test Traders*\nPayment-In No. 1 dated " + v->form.value("date") +
                                     "\nAmount: \xE2\x82\xB9 300.00\nAgainst Sale 1: 300.00\n\nThank you!");
}

TEST(MoneyForm, TheOpenersReachTheFormsAndCheckTheRight)
{
    struct Case {
        const char* id;
        std::function<void(test::EntryHost&)> open;
        const char* title;
    };
    // Builds an opener that shows the Add More menu and runs the entry with the given label. A
    // label that isn't there runs nothing, and the title check then fails.
    auto menu = [](const char* label) {
        return [label](test::EntryHost& h) {
            mui::add_more_menu(h.app());
            auto* m = dynamic_cast<kit::RecordedMenu*>(h.app().top());
            ASSERT_NE(m, nullptr);
            for (const MenuEntry& e : m->entries())
                if (e.label == label) {
                    auto action = e.action;
                    action();
                }
        };
    };
    auto alt = [](int32_t vk) { return [vk](test::EntryHost& h) { h.press(vk, false, false, true); }; };
    const Case cases[] = {
        {"3.1 F6", [](test::EntryHost& h) { h.press(VK_F6); }, "Payment-In"},
        {"3.2 F5", [](test::EntryHost& h) { h.press(VK_F5); }, "Payment-Out"},
        {"3.3 Alt+I", alt('I'), "Payment-In"},
        {"3.4 Alt+O", alt('O'), "Payment-Out"},
        {"3.5 Alt+E", alt('E'), "Expense"},
        {"3.6 Add More Expense", menu("Expense"), "Expense - New"},
        {"3.7 Add More Asset Purchase", menu("Asset Purchase"), "Asset Purchase - New"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new host for each case, so the stack holds just the home section and the form that was
        // opened.
        test::EntryHost h;
        h.app().section = "home";
        h.push(mui::open_section(h.app(), "home"));
        c.open(h);
        h.paint();
        EXPECT_EQ(h.app().top()->title(), c.title);
        EXPECT_EQ(h.app().screens.size(), 2u); // no menu left under the form
        // Two form classes are accepted because the menu's "Expense - New" and the Alt+E "Expense"
        // are different screens.
        EXPECT_TRUE(dynamic_cast<mui::MoneyForm*>(h.app().top()) || dynamic_cast<mui::ExpenseForm*>(h.app().top()));
    }
    // A role without "expenses" is refused a new expense, however it is asked for.
    test::EntryHost h;
    h.app().company.login_role = "viewer";
    h.app().company.login_user = "Ravi";
    ASSERT_FALSE(h.app().can("expenses"));
    // No home section is pushed on this host, so an empty stack proves that neither opener put up
    // a form.
    mui::open_expense_form(h.app(), false, 0);
    mui::open_money_form(h.app(), "expense", 0, 0);
    EXPECT_TRUE(h.app().screens.empty());
    EXPECT_EQ(h.status(), "Your role cannot make this entry");
}

}
