// The Modern cash and bank, fixed assets and service job screens in process:
// cards, rows and clicks of Cash & Bank, the register and purchases of Fixed
// Assets, the jobs list's filters, search and figures, the job form's save,
// history, message and party creation, and the reload and shortcut actions
// of the list screens.
#include <gtest/gtest.h>

#include "core/db.h"
#include "core/voucher_io.h"
#include "quick/expenses.h"
#include "quick/extras.h"
#include "quick/jobs.h"
#include "quick/masters.h"
#include "tests/kit/vouchers.h"
#include "util/money.h"
#include "tests/ui/modern/modern_host.h"
#include "ui/modern/cash/assets.h"
#include "ui/modern/cash/cash_bank.h"
#include "ui/modern/entry/journal_form.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/home/home.h"
#include "ui/modern/home/sections.h"
#include "ui/modern/lists/txn_list.h"
#include "ui/modern/reports/mreport.h"
#include "ui/modern/service/job_form.h"
#include "ui/modern/service/service_list.h"

namespace {

// A company in memory with a Modern host, and helpers that add ledgers and vouchers, open a
// section and click by label. The tests drive real screens through it and then read the screens'
// fields directly.
struct Shop {
    // Must stay ahead of `b`, which is bound to the books inside this host; members are
    // initialised in the order they are declared.
    test::ModernHost host;
    ::Books& b = host.app().books;
    int64_t cash = 0;

    Shop() { cash = b.ledger_by_name("Cash")->id; }
    // The opening is in hundredths, a debit when positive. The group must exist, since the lookup
    // is dereferenced.
    int64_t ledger(const std::string& name, const std::string& group, int64_t opening = 0)
    {
        Ledger l;
        l.name = name;
        l.grp = b.group_by_name(group)->id;
        l.opening = opening;
        return b.save_ledger(l);
    }
    int64_t save(const std::string& type, int32_t date, std::vector<Entry> entries)
    {
        Voucher v = kit::voucher(b, type, date, std::move(entries));
        return save_voucher(b, v);
    }
    App& app() { return host.app(); }
    // Gives null when the section opens another type of screen, so callers check the result before
    // using it.
    template <class S>
    S* open(const char* section)
    {
        app().section = section;
        return dynamic_cast<S*>(host.push(mui::open_section(app(), section)));
    }
    // Clicks the middle of nothing fixed: the point comes from the label on the top screen, and
    // false means no such label is there. The paint afterwards lets the screen load what the click
    // asked for.
    bool click(const std::string& label)
    {
        int x = 0, y = 0;
        if (!app().top()->labelled_point(label, x, y)) return false;
        app().top()->click(x, y);
        host.paint();
        return true;
    }
};

// Checks the cards, the selection and the running balance of the rows, with one bank receipt and
// one payment out of an empty account.
TEST(CashBank, CardsRowsAndBalances)
{
    Shop t;
    const int64_t bank = t.ledger("Bank A", "Bank Accounts", 100000);
    const int64_t sales = t.ledger("Counter Sales", "Sales Accounts");
    const int64_t od = t.ledger("OD Account", "Bank Accounts");
    const int64_t rent = t.ledger("Rent", "Indirect Expenses");
    t.save("Receipt", 20250605, {kit::line_of(bank, 50000), kit::line_of(sales, -50000)});
    t.save("Payment", 20250606, {kit::line_of(rent, 2500), kit::line_of(od, -2500)});
    // Taken after the sample vouchers, so a difference later could only come from opening the
    // screen.
    const int64_t writes = t.b.db.total_changes();
    auto* cb = t.open<mui::CashBank>("cashbank");
    ASSERT_NE(cb, nullptr);
    ASSERT_TRUE(cb->loaded);
    EXPECT_EQ(t.b.db.total_changes(), writes); // the screen writes nothing
    // Cash, Bank A and OD Account. The cash card comes first and is the one selected at the start.
    ASSERT_EQ(cb->cards.size(), 3u);
    EXPECT_EQ(cb->cards[0].group, 0);
    EXPECT_EQ(cb->selected, t.cash);
    // The payment of 25.00 from an account with no opening leaves -2500.
    EXPECT_EQ(mui::money(cb->cards[2].balance, true), "- ₹ 25.00");

    // A click on the selected cash card opens nothing; another card moves the selection.
    const size_t depth = t.app().screens.size();
    ASSERT_TRUE(t.click("Cash"));
    EXPECT_EQ(t.app().screens.size(), depth);
    ASSERT_TRUE(t.click("Bank A"));
    EXPECT_EQ(cb->selected, bank);
    EXPECT_EQ(t.app().screens.size(), depth);
    // The other voucher does not touch Bank A, so its list has the receipt alone.
    ASSERT_EQ(cb->rows.size(), 1u);
    const mui::CashBank::Row& r = cb->rows[0];
    EXPECT_EQ(r.type, "Payment-In");
    // The party shown is the ledger on the other side of the voucher.
    EXPECT_EQ(r.party, "Counter Sales");
    EXPECT_EQ(r.amount, 50000);
    // The opening 1,000.00 plus the 500.00 received gives 1,500.00 Dr.
    EXPECT_EQ(fmt_amount(r.balance) + (r.balance < 0 ? " Cr" : " Dr"), "1,500.00 Dr");

    t.click("OD Account");
    EXPECT_EQ(cb->rows.at(0).type, "Payment-Out");
    EXPECT_EQ(cb->rows.at(0).balance, -2500);
}

// Checks the grid of cards with more banks than fit in a row, and what a second click on a
// selected card does.
TEST(CashBank, GroupsRowsAndTheUntouchedBankAccountStays)
{
    Shop t;
    // A ledger named "Bank Account" with nothing in it is the user's: it stays.
    const int64_t plain = t.ledger("Bank Account", "Bank Accounts");
    for (int i = 1; i <= 4; ++i) t.ledger("Bank " + std::to_string(i), "Bank Accounts");
    const int64_t staff = t.ledger("Shop Boy", "Loans & Advances (Asset)");
    quick::set_staff_account(t.b, staff, true);
    auto* cb = t.open<mui::CashBank>("cashbank");
    ASSERT_NE(cb, nullptr);
    EXPECT_NE(t.b.ledger_by_id(plain), nullptr);
    // Cash, five banks and one staff account.
    ASSERT_EQ(cb->cards.size(), 7u);
    EXPECT_EQ(cb->cards.back().group, 2);
    // Five bank cards: the fifth starts a second row, the staff heading two rows lower.
    int x1 = 0, y1 = 0, x5 = 0, y5 = 0, xs = 0, ys = 0;
    ASSERT_TRUE(t.app().top()->labelled_point("Bank 1", x1, y1));
    ASSERT_TRUE(t.app().top()->labelled_point("Bank Account", x5, y5));
    ASSERT_TRUE(t.app().top()->labelled_point("Shop Boy", xs, ys));
    // Either card may be the first of the five, so the smaller height is taken as the first row.
    const int first = std::min(y1, y5);
    // 98 is the step from one row of cards to the next.
    EXPECT_EQ(std::max(y1, y5) - first, 98);
    // The staff card lies below two rows of banks and a heading: 2 x 98 + 22 = 218 lower than the
    // first bank card.
    EXPECT_EQ(ys - first, 2 * 98 + 22);
    EXPECT_EQ(cb->rows.size(), 0u);

    // A second click on a selected bank or staff card opens its form.
    struct C {
        const char* card;
        const char* form;
    };
    // The first click moves the selection and leaves the list on top; the second opens the form
    // that belongs to that kind of account.
    for (const C& c : std::vector<C>{{"Bank 2", "Bank Account"}, {"Shop Boy", "Edit Party"}}) {
        SCOPED_TRACE(c.card);
        ASSERT_TRUE(t.click(c.card));
        EXPECT_EQ(t.app().top(), cb);
        ASSERT_TRUE(t.click(c.card));
        EXPECT_EQ(t.app().top()->title(), c.form);
        t.app().pop();
        t.host.paint();
    }
}

// Checks that a bank added from the screen becomes the selected card with its rows loaded.
TEST(CashBank, AddBankAccountSelectsIt)
{
    Shop t;
    auto* cb = t.open<mui::CashBank>("cashbank");
    ASSERT_NE(cb, nullptr);
    ASSERT_TRUE(t.click("+ Add Bank Account"));
    EXPECT_EQ(t.app().top()->title(), "Add Bank Account");
    // What the bank form hands back after its save.
    const int64_t id = t.ledger("New Bank", "Bank Accounts");
    // The form is not filled in; its callback is called directly with a ledger saved by the test.
    cb->bank_added(id);
    // The form is still on top after the callback and has to be closed before the list can paint.
    t.app().pop();
    t.host.paint();
    EXPECT_EQ(cb->selected, id);
    // The selection alone is not enough: the rows must have been read for the new ledger too.
    EXPECT_EQ(cb->rows_ledger, id);
    ASSERT_EQ(cb->cards.size(), 2u);
    EXPECT_EQ(cb->cards[1].ledger, id);
}

// Goes from an empty register to an asset with an opening balance and then to purchases, telling
// apart what belongs on the register and what in the period's list.
TEST(Assets, EmptyRegisterAndAPurchase)
{
    Shop t;
    auto* as = t.open<mui::Assets>("assets");
    ASSERT_NE(as, nullptr);
    EXPECT_TRUE(as->loaded);
    EXPECT_TRUE(as->register_rows.empty());
    EXPECT_TRUE(as->purchases.empty());

    quick::AssetRow r;
    r.dep_rate = 15;
    r.dep_method = "WDV";
    // A whole rate prints without decimals, a broken one with two, and a rate of zero gives a dash
    // whatever the method is.
    EXPECT_EQ(mui::depreciation_text(r), "15% WDV");
    r.dep_rate = 12.5;
    EXPECT_EQ(mui::depreciation_text(r), "12.50% WDV");
    r.dep_rate = 0;
    EXPECT_EQ(mui::depreciation_text(r), "-");

    // An asset bought before the period: on the register, no purchase in the period.
    const int64_t van = t.ledger("Van", "Fixed Assets", 5000000);
    as->form.find("period")->value = "This Month";
    as->reload();
    t.host.paint();
    // The van has an opening balance and no voucher, so it is on the register but is not a
    // purchase.
    ASSERT_EQ(as->register_rows.size(), 1u);
    EXPECT_TRUE(as->purchases.empty());
    ASSERT_TRUE(t.click("Van"));
    auto* rep = dynamic_cast<mui::MReport*>(t.app().top());
    ASSERT_NE(rep, nullptr);
    (void)van;
    t.app().pop();

    // Purchases of the period: the assets bought, newest first; an expense and a voucher
    // that is no expense are not among them.
    auto spend = [&](bool asset, const std::string& head, int32_t date) {
        // The amount of 1,000.00 is the same for all, so the rows are told apart by voucher id and
        // date.
        quick::Expense e{.asset = asset, .head = head, .amount = 100000, .paid_from = t.cash, .date = date};
        if (asset) e.dep_rate = 15;
        return quick::save_expense(t.b, e);
    };
    // The ids are kept to check the order later. The expense between the two purchases must not
    // appear.
    const int64_t desk = spend(true, "Desk", 20250602);
    spend(false, "Electricity", 20250603);
    const int64_t laptop = spend(true, "Laptop", 20250605);
    t.save("Journal", 20250604, {kit::line_of(t.cash, 500), kit::line_of(t.ledger("Rent", "Indirect Expenses"), -500)});
    as->reload();
    t.host.paint();
    ASSERT_EQ(as->purchases.size(), 2u);
    // The laptop of 5 June stands before the desk of 2 June, although it was saved later.
    EXPECT_EQ(as->purchases[0].voucher, laptop);
    EXPECT_EQ(as->purchases[1].voucher, desk);
    // rfind with position 0 tests that the text starts with "Laptop", leaving the rest of it open.
    EXPECT_EQ(as->purchases[0].party.rfind("Laptop", 0), 0u) << as->purchases[0].party;
}

// Checks which jobs the status filter loads, how the figures are summed, what the search matches,
// and when the list reads the books again.
TEST(ServiceList, FiltersSearchAndFigures)
{
    Shop t;
    App& app = t.app();
    struct J {
        const char* customer;
        const char* status;
        int64_t charges;
    };
    // The first five jobs cover the statuses the figures treat differently; they become J-1 to
    // J-5.
    const std::vector<J> list = {{"Asha", "Open", 0},     {"Bala", "Waiting for Parts", 0}, {"Chitra", "Delivered", 35000},
                                 {"Dev", "Cancelled", 900}, {"Esha", "Done", 10000}};
    for (const J& j : list) {
        quick::Job job;
        job.date = 20250601;
        job.customer = j.customer;
        job.product = "Phone";
        job.status = j.status;
        job.charges = j.charges;
        quick::save_job(t.b, job, "");
    }
    // Five more jobs bring the numbers up to J-10. Their status is not set, and they are counted
    // as open below.
    for (int i = 0; i < 5; ++i) {
        quick::Job job;
        job.date = 20250602;
        job.customer = "Filler";
        job.phone = "98765" + std::to_string(43210 + i);
        job.product = "Fan";
        quick::save_job(t.b, job, "");
    }
    auto* sl = t.open<mui::ServiceList>("service");
    ASSERT_NE(sl, nullptr);
    EXPECT_EQ(sl->jobs.size(), 7u); // "Pending": open, in progress and waiting only
    sl->form.find("status")->value = "All";
    sl->reload();
    t.host.paint();
    EXPECT_EQ(sl->jobs.size(), 10u);
    // Open is Asha and the five fillers, working is Bala, done is Chitra and Esha. The charges are
    // 350.00 + 100.00 = 450.00; the 9.00 of the cancelled job is left out.
    const mui::JobFigures f = mui::job_figures(sl->jobs);
    EXPECT_EQ(f.open, 6);
    EXPECT_EQ(f.working, 1);
    EXPECT_EQ(f.done, 2);
    EXPECT_EQ(f.charges, 45000);

    struct Q {
        const char* q;
        size_t found;
    };
    // "j-1" finds J-1 and J-10 in either case, "3214" is the end of the last filler's phone, and
    // the spaces around CHITRA are ignored.
    for (const Q& q : std::vector<Q>{{"j-1", 2}, {"3214", 1}, {"  CHITRA ", 1}, {"", 10}, {"zzz", 0}}) {
        SCOPED_TRACE(q.q);
        sl->form.find("q")->value = q.q;
        // shown() narrows the jobs already loaded, so a new search needs no reload.
        EXPECT_EQ(sl->shown().size(), q.found);
    }
    sl->form.find("q")->value = "";
    // Alt+F5 reads again here, without the "Refreshed" message.
    quick::Job late;
    late.date = 20250603;
    late.customer = "Late";
    late.product = "Fan";
    quick::save_job(t.b, late, "");
    t.host.paint();
    // Painting alone does not pick up a job saved behind the screen's back; the list stays at ten
    // until the key below.
    EXPECT_EQ(sl->jobs.size(), 10u);
    t.host.press(VK_F5, false, false, true);
    EXPECT_EQ(sl->jobs.size(), 11u);
    EXPECT_NE(app.status_line.text, "Refreshed");
    t.host.press('N', false, false, true);
    auto* jf = dynamic_cast<mui::JobForm*>(app.top());
    ASSERT_NE(jf, nullptr);
    EXPECT_EQ(jf->title(), "Service Job - New");
}

// Follows one job from a refused save to its first entry in the history and then to an alteration
// that changes several fields at once.
TEST(JobForm, SaveHistoryAndMessage)
{
    Shop t;
    App& app = t.app();
    auto* sl = t.open<mui::ServiceList>("service");
    ASSERT_NE(sl, nullptr);
    // Id 0 starts a new job; the later push with 1 opens the saved one, and the form then starts
    // on the status instead of the kind.
    app.push(std::make_unique<mui::JobForm>(app, 0));
    auto* jf = dynamic_cast<mui::JobForm*>(app.top());
    EXPECT_EQ(jf->form.focused, jf->form.index_of("kind"));
    EXPECT_EQ(jf->form.value("status"), "Open");
    jf->form.find("party")->value = "Walk-in Ravi";
    jf->save();
    // A customer alone is not enough. The refusal is a toast on the form, which stays open for
    // correction.
    EXPECT_EQ(jf->form.toast, "Enter the product or the problem");
    jf->form.find("product")->value = "Mixer";
    t.host.press('S', false, true);
    EXPECT_EQ(app.status_line.text, "Service job J-1 saved - Open");
    EXPECT_EQ(app.top(), sl);
    const std::vector<quick::JobLogLine> log = quick::job_log(t.b, 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Job opened: Repair");

    app.push(std::make_unique<mui::JobForm>(app, 1));
    jf = dynamic_cast<mui::JobForm*>(app.top());
    EXPECT_EQ(jf->title(), "Service Job J-1");
    EXPECT_EQ(jf->form.focused, jf->form.index_of("status"));
    // Serial and charges are left out of the message while they are empty.
    EXPECT_EQ(jf->message(), "*Test Traders*\nService job J-1\nMixer\nStatus: Open\nThank you!");
    jf->form.find("status")->value = "Done";
    jf->form.find("assigned")->value = "Mohan";
    jf->form.find("charges")->value = "350";
    jf->form.find("serial")->value = "SN9";
    // The message follows the values on the form, so it shows the new status and charges before
    // they are saved.
    EXPECT_EQ(jf->message(), "*Test Traders*\nService job J-1\nMixer (SN9)\nStatus: Done\nCharges: ₹ 350.00\nThank you!");
    jf->save();
    EXPECT_EQ(app.status_line.text, "Service job J-1 saved - Done");
    const quick::Job job = quick::load_job(t.b, 1);
    // Moving the job to "Done" stamps it with the books' current date.
    EXPECT_EQ(job.done, t.b.today);
    const std::vector<quick::JobLogLine> log2 = quick::job_log(t.b, 1);
    ASSERT_EQ(log2.size(), 2u);
    // All changes of one save share a single history line; the check covers its start and leaves
    // the rest open.
    EXPECT_EQ(log2[1].text.rfind("Status: Open -> Done. Given to Mohan", 0), 0u) << log2[1].text;
}

// A clerk needs the delete permission on top of the service one. Without it the question is not
// even asked.
TEST(JobForm, DeleteNeedsServiceAndDeleteRights)
{
    Shop t;
    App& app = t.app();
    quick::Job job;
    job.date = 20250601;
    job.customer = "Asha";
    job.product = "Fan";
    quick::save_job(t.b, job, "");
    // The login is set after the job is stored and before the form opens, so the restricted role
    // applies to the form alone.
    app.company.login_user = "Clerk";
    app.company.login_role = "clerk";
    app.company.online.perms = {"service"};
    app.push(std::make_unique<mui::JobForm>(app, 1));
    auto* jf = dynamic_cast<mui::JobForm*>(app.top());
    jf->ask_delete();
    EXPECT_EQ(app.status_line.text, "Your role cannot delete entries");
    EXPECT_EQ(app.top(), jf);
    // The permission is added while the form is open and must count at the next attempt.
    app.company.online.perms.insert("delete_vouchers");
    jf->ask_delete();
    EXPECT_EQ(app.top()->title(), "Delete this service job?");
    // Answering no returns to the form; the job is removed by the second attempt.
    t.host.type("n");
    EXPECT_EQ(app.top(), jf);
    jf->ask_delete();
    t.host.type("y");
    EXPECT_EQ(app.status_line.text, "Deleted");
    EXPECT_EQ(t.b.db.scalar_int("SELECT COUNT(*) FROM svc_jobs"), 0);
}

TEST(JobForm, APartyMadeHereFillsAndFocusesThePhone)
{
    Shop t;
    App& app = t.app();
    Ledger l;
    l.name = "Meera";
    l.grp = t.b.group_by_name("Sundry Debtors")->id;
    l.phone = "9812345678";
    const int64_t id = t.b.save_ledger(l);
    app.push(std::make_unique<mui::JobForm>(app, 0));
    auto* jf = dynamic_cast<mui::JobForm*>(app.top());
    // Called directly in place of the party form's own save, with a ledger that has a phone.
    jf->party_created(id);
    EXPECT_EQ(jf->form.value("party"), "Meera");
    // The id must be set along with the name, so that the job is tied to the ledger and not just
    // to a text.
    EXPECT_EQ(jf->form.find("party")->id, id);
    EXPECT_EQ(jf->form.value("phone"), "9812345678");
    EXPECT_EQ(jf->form.focused, jf->form.index_of("phone"));
    // Filling the fields counts as a change to the form, even though the user typed nothing in it.
    EXPECT_TRUE(jf->unsaved);
}

// What each list screen's reload clears, and Home's figures leading to their sections.
TEST(ListActions, ReloadsAndHomeShortcuts)
{
    Shop t;
    App& app = t.app();
    struct R {
        const char* section;
        // Takes the common screen type and casts it to the section's own one, so each row must
        // pair a section with the screen it opens.
        std::function<bool(mui::MScreen*)> loaded;
    };
    const std::vector<R> rows = {
        {"home", [](mui::MScreen* s) { return static_cast<mui::Home*>(s)->loaded; }},
        {"sale", [](mui::MScreen* s) { return static_cast<mui::TxnList*>(s)->loaded; }},
        {"cashbank", [](mui::MScreen* s) { return static_cast<mui::CashBank*>(s)->loaded; }},
        {"assets", [](mui::MScreen* s) { return static_cast<mui::Assets*>(s)->loaded; }},
        {"service", [](mui::MScreen* s) { return static_cast<mui::ServiceList*>(s)->loaded; }},
    };
    for (const R& r : rows) {
        SCOPED_TRACE(r.section);
        auto* s = t.open<mui::MScreen>(r.section);
        ASSERT_NE(s, nullptr);
        // The first paint has loaded the data by the time open() returns.
        EXPECT_TRUE(r.loaded(s));
        s->reload();
        // reload() only drops the loaded state; the reading happens at the next paint.
        EXPECT_FALSE(r.loaded(s));
        t.host.paint();
        EXPECT_TRUE(r.loaded(s));
        app.pop();
    }

    struct S {
        const char* figure;
        const char* section;
    };
    for (const S& s : std::vector<S>{{"You'll Receive", "parties"}, {"You'll Pay", "parties"},
                                     {"Sale (this month)", "sale"},  {"Stock value", "items"},
                                     {"Cash in hand", "cashbank"},  {"Bank balance", "cashbank"}}) {
        SCOPED_TRACE(s.figure);
        // Home is opened anew for each figure, since the click leads away from it and the stack is
        // emptied afterwards.
        t.open<mui::Home>("home");
        ASSERT_TRUE(t.click(s.figure));
        // Following a figure must also switch the current section, not just open a screen.
        EXPECT_EQ(app.section, s.section);
        while (!app.screens.empty()) app.pop();
    }
}

}
