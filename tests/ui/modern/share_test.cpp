// WhatsApp sharing: the exact messages, the phone and link rules, what a share
// does when the link opens or not, and the paste watch on a fixed clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/company.h"
#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "quick/doc_save.h"
#include "quick/documents.h"
#include "quick/money.h"
#include "tests/app/shell_kit.h"
#include "tests/kit/app_kit.h"
#include "tests/kit/program.h"
#include "tests/kit/recording_desktop.h"
#include "tests/kit/recording_screens.h"
#include "ui/modern/share/share.h"

namespace {

// Follows a share from its text to the desktop: messages built from saved vouchers and balances,
// links built from phone numbers, and the paste once a WhatsApp window has stayed in front.
// ShareHost supplies the App, its books and a desktop that records what it is given. Watch adds a
// settable clock, so the timer's handler can be called at chosen moments after the share that arms
// it. SlowDesktop holds back one answer to show that the window keeps working meanwhile. Payments
// and balances are in paise while rates are in rupees: 35400 prints as 354.00.
constexpr const char* kRupee = "\xE2\x82\xB9";

// An App over a new company of the given name (books from 1-Apr-25, Rajasthan)
// with the GST ledgers and the item Widget in Nos at 18%.
struct ShareHost {
    // Built in this order, so the App exists before the recording desktop and outlives it.
    kit::OffscreenApp t;
    kit::RecordingDesktop desk;
    int64_t widget = 0;

    explicit ShareHost(const std::string& name)
    {
        App& a = t.app();
        a.settings.classic = false;
        CompanyInfo info;
        info.name = name;
        // Dates are plain integers, year then month then day, so 20250401 is 1-Apr-25.
        info.books_from = 20250401;
        info.fy_from = 20250401;
        a.books.open(create_books(a.settings.data_dir, info, 0));
        a.company_open = true;
        // A fixed day keeps the tests off the machine's date. The period set below starts a year
        // after the books do, so a voucher of 5-Mar-26 is within the books but before the period.
        a.books.today = 20260605;
        a.from = 20260401;
        a.to = 20270331;
        a.books.ensure_tax_ledgers();
        Item it;
        it.name = "Widget";
        it.gst_rate = 18;
        // If the unit is not found the item is saved without one, and the "3 Nos" in the expected
        // messages would then fail.
        if (const Unit* u = a.books.unit_by_symbol("Nos"))
            it.unit = u->id;
        widget = save_item(a.books, it);
    }
    App& app() { return t.app(); }
    Books& books() { return t.app().books; }
    // A reference to the recorder's own list, so requests made after the call show up in it too.
    std::vector<std::string>& asked() { return kit::recording(app())->asked; }

    // Saves a new ledger and returns its id. The group must already exist in the books, because
    // its id is read straight from the lookup.
    int64_t party(const std::string& name, const std::string& phone, const std::string& group = "Sundry Debtors")
    {
        Ledger l;
        l.name = name;
        l.grp = books().group_by_name(group)->id;
        l.state = "Rajasthan";
        l.reg_type = "Unregistered";
        l.billwise = true;
        l.phone = phone;
        return books().save_ledger(l);
    }
};

TEST(ShareMessages, WalkInCashSale)
{
    ShareHost h("Demo Traders");
    quick::Doc d;
    d.kind = quick::Kind::Sale;
    d.date = 20260605;
    d.rows = {{.item = h.widget, .qty = 3, .rate = 100}};
    // 3 x 100 = 300.00, and 18% of that is 54.00, which makes 354.00 or 35400 paise. The payment
    // covers it in full and no party is set, so the message has no "To", "Received" or "Pending"
    // line.
    d.payments = {{"Cash", 0, "", 35400}};
    const int64_t id = quick::save_doc(h.books(), d);
    EXPECT_EQ(mui::invoice_message(h.app(), id),
              std::string("*Demo Traders*\nSale Invoice No. 1 dated 5-Jun-26\n\n- Widget  3 Nos x 100.00\n\n") +
                  "Taxable: " + kRupee + " 300.00\nGST: " + kRupee + " 54.00\n*Total: " + kRupee +
                  " 354.00*\n\nThank you!");
}

TEST(ShareMessages, PartySaleWithPaymentsAndThePhoneLine)
{
    ShareHost h("Demo Traders");
    // Set on the open books in memory; it is what adds the closing line with the company's name
    // and number.
    h.books().info.phone = "98290 11111";
    const int64_t ravi = h.party("Ravi", "");
    quick::Doc d;
    d.kind = quick::Kind::Sale;
    d.party = ravi;
    d.date = 20260605;
    d.rows = {{.item = h.widget, .qty = 3, .rate = 100}};
    // 10000 paise pays 100.00 of 354.00 and leaves 254.00. This is Ravi's only bill, so the
    // pending on the invoice and the pending on all bills are the same figure.
    d.payments = {{"Cash", 0, "", 10000}};
    const int64_t id = quick::save_doc(h.books(), d);
    const std::string r = kRupee;
    EXPECT_EQ(mui::invoice_message(h.app(), id),
              "*Demo Traders*\nSale Invoice No. 1 dated 5-Jun-26\nTo: Ravi\n\n- Widget  3 Nos x 100.00\n\n"
              "Taxable: " + r + " 300.00\nGST: " + r + " 54.00\n*Total: " + r + " 354.00*\n"
              "Received: " + r + " 100.00\nPending on this invoice: " + r + " 254.00\n"
              "Total pending (all bills): " + r + " 254.00\n\nThank you!\nDemo Traders - 98290 11111");
}

TEST(ShareMessages, ReminderAndStatementByBalance)
{
    ShareHost h("Sita Stores");
    const std::string r = kRupee;
    struct Case {
        int64_t balance;
        std::string reminder, statement;
    };
    // The sign tells who owes: 150000 is 1,500.00 due from the party, -25000 is 250.00 the company
    // owes. The minus is not printed; the reminder changes its wording, and the statement says
    // "due" for the positive balance alone.
    const Case cases[] = {
        {150000, "Dear Ravi,\nYour balance due to *Sita Stores* is *" + r + " 1,500.00*. Kindly pay at the earliest.\nThank you!",
         "Dear Ravi,\nYour account statement from *Sita Stores* is attached.\nBalance: " + r + " 1,500.00 due\nThank you!"},
        {0, "Dear Ravi,\nYour account with Sita Stores is settled.\nThank you!",
         "Dear Ravi,\nYour account statement from *Sita Stores* is attached.\nBalance: " + r + " 0.00\nThank you!"},
        {-25000, "Dear Ravi,\nOur balance payable to you is " + r + " 250.00.\nThank you!",
         "Dear Ravi,\nYour account statement from *Sita Stores* is attached.\nBalance: " + r + " 250.00\nThank you!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mui::reminder_message(h.app(), "Ravi", c.balance), c.reminder);
        EXPECT_EQ(mui::statement_message(h.app(), "Ravi", c.balance), c.statement);
    }
}

TEST(ShareMessages, ReceiptOfTheListSharedWithItsPdf)
{
    ShareHost h("Sita Stores");
    const int64_t ravi = h.party("Ravi", "090000 00001");
    quick::Money m;
    m.kind = "in";
    m.party = ravi;
    m.account = h.books().ledger_by_name("Cash")->id;
    m.amount = 200000;
    m.date = 20260305;
    m.number = "7";
    const int64_t id = quick::save_money(h.books(), m);
    // The row carries just the voucher's id and amount, so the number 7 and the date in the
    // message have to come from the saved voucher.
    quick::Txn row;
    row.voucher = id;
    row.amount = 200000;
    mui::share_voucher(h.app(), row);
    EXPECT_EQ(mui::voucher_message(h.app(), row),
              std::string("*Sita Stores*\nReceipt No. 7 dated 5-Mar-26\nAmount: ") + kRupee + " 2,000.00\nThank you!");
    // The PDF is asked for by voucher id, and the same id names the file that reaches the
    // clipboard below.
    EXPECT_EQ(h.asked().back(), "voucher_pdf " + std::to_string(id));
    // Asserted before links[0] is read, so a share that opened nothing ends the test here instead
    // of indexing an empty list.
    ASSERT_EQ(h.desk.links.size(), 1u);
    // Everything but letters, digits and a few plain marks is percent-encoded byte by byte: "*" is
    // %2A, a line break %0A, and the rupee sign its three UTF-8 bytes.
    EXPECT_EQ(h.desk.links[0],
              "https://wa.me/919000000001?text=%2ASita%20Stores%2A%0AReceipt%20No.%207%20dated%205-Mar-26%0A"
              "Amount%3A%20%E2%82%B9%202%2C000.00%0AThank%20you%21");
    EXPECT_EQ(h.desk.files, std::vector<std::string>{h.app().exports_dir + "/Voucher-" + std::to_string(id) + ".pdf"});
}

TEST(ShareLinks, PhoneDigits)
{
    struct Case {
        const char* phone;
        const char* digits;
    };
    // Spaces and signs are dropped first. Ten digits get 91 in front; eleven that start with 0
    // lose the 0 and then get 91, so 09000000001 becomes 919000000001. Other lengths stay as they
    // are, such as 12345 or the eleven digits starting with 1, and a text without digits gives an
    // empty string.
    const Case cases[] = {{"090000 00001", "919000000001"}, {"+91 90000-00001", "919000000001"},
                          {"12345", "12345"},               {"9000000001", "919000000001"},
                          {"19000000001", "19000000001"},   {"", ""},
                          {"abc", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(mui::whatsapp_digits(c.phone), c.digits) << c.phone;
}

TEST(ShareLinks, DesktopApplicationOrWeb)
{
    // The "&" in the text must become %26, or it would end the text parameter early. The
    // application's link takes the phone as a parameter and the web link takes it in the path;
    // without a phone both leave it out, and the user picks the contact.
    EXPECT_EQ(mui::whatsapp_link("919000000001", "a & b\n", true), "whatsapp://send?phone=919000000001&text=a%20%26%20b%0A");
    EXPECT_EQ(mui::whatsapp_link("", "hi", true), "whatsapp://send?text=hi");
    EXPECT_EQ(mui::whatsapp_link("919000000001", "hi", false), "https://wa.me/919000000001?text=hi");
    EXPECT_EQ(mui::whatsapp_link("", "hi", false), "https://wa.me/?text=hi");
}

TEST(ShareWhatsApp, WhatTheLauncherGetsAndWhatTheStatusSays)
{
    ShareHost h("Sita Stores");
    App& app = h.app();
    // No file is given, so nothing is put on the clipboard for pasting and the status names only
    // the number.
    mui::share_whatsapp(app, "+91 90000-00001", "hi", "");
    EXPECT_EQ(h.desk.links.back(), "https://wa.me/919000000001?text=hi");
    EXPECT_EQ(app.status_line.text, "WhatsApp opened for +919000000001");
    EXPECT_FALSE(app.status_line.error);

    // From here the desktop reports the application, and the links change from wa.me to the
    // whatsapp: scheme.
    h.desk.whatsapp_app = true;
    mui::share_whatsapp(app, "", "hi", "");
    EXPECT_EQ(h.desk.links.back(), "whatsapp://send?text=hi");
    EXPECT_EQ(app.status_line.text, "WhatsApp opened - choose the contact");
    EXPECT_FALSE(app.window->timer_active(kTimerWhatsApp));

    // A file that the clipboard takes arms the paste.
    mui::share_whatsapp(app, "12345", "hi", "/tmp/x.pdf");
    EXPECT_EQ(h.desk.links.back(), "whatsapp://send?phone=12345&text=hi");
    EXPECT_EQ(app.status_line.text,
              "WhatsApp opening - the PDF is pasted into the chat by itself (or press Ctrl+V); then press Enter to send");
    EXPECT_TRUE(app.window->timer_active(kTimerWhatsApp));
    EXPECT_GT(app.whatsapp_until, 0u);
    // Disarmed by hand, because the next case checks that no timer runs and would otherwise find
    // this one.
    app.kill_timer(kTimerWhatsApp);
    app.whatsapp_until = 0;

    // The clipboard refusing the file: WhatsApp still opens, nothing is armed.
    h.desk.takes_files = false;
    mui::share_whatsapp(app, "12345", "hi", "/tmp/x.pdf");
    EXPECT_EQ(app.status_line.text, "WhatsApp opened for +12345");
    EXPECT_FALSE(app.window->timer_active(kTimerWhatsApp));

    // A launch that fails: the message goes to the clipboard in place of the file.
    h.desk.takes_files = true;
    h.desk.links_open = false;
    mui::share_whatsapp(app, "12345", "the message", "/tmp/x.pdf");
    EXPECT_EQ(app.status_line.text, "Could not open WhatsApp - the message is copied, paste it in WhatsApp");
    EXPECT_TRUE(app.status_line.error);
    // The whole list is compared, so this also shows that the shares that opened copied no text.
    EXPECT_EQ(h.desk.texts, std::vector<std::string>{"the message"});
    EXPECT_FALSE(app.window->timer_active(kTimerWhatsApp));
}

TEST(ShareWhatsApp, WindowTitles)
{
    struct Case {
        const char* title;
        bool whatsapp;
    };
    // A title counts when it starts with "WhatsApp", or with a number in brackets and then
    // "WhatsApp", and the name is followed by the end or by " - ". Hence "WhatsAppNotes" fails, as
    // do an empty or non-numeric bracket, lower case, and the name further along in the title.
    const Case cases[] = {
        {"WhatsApp", true},
        {"WhatsApp - Mozilla Firefox", true},
        {"(3) WhatsApp - Google Chrome", true},
        {"(12) WhatsApp", true},
        {"Re: WhatsApp export - Mail", false},
        {"notes on WhatsApp", false},
        {"WhatsAppNotes", false},
        {"whatsapp", false},
        {"(x) WhatsApp", false},
        {"() WhatsApp", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_whatsapp_title(c.title), c.whatsapp) << c.title;
}

// The watch on a fixed clock: each tick is a call of the timer's handler at a moment.
struct Watch {
    ShareHost h{"Sita Stores"};
    uint64_t now = 1000000;
    // The source holds a pointer to this object, so a Watch must stay where it was built until its
    // destructor takes the source away.
    Watch() { plat::set_tick_source([this] { return now; }); }
    // Runs before the members are destroyed, so the clock is not left reading a dead `now`.
    ~Watch() { plat::set_tick_source({}); }
    void tick_at(uint64_t since_share_ms)
    {
        // The share is made while the clock still stands at 1000000, so the argument is the time
        // since the share.
        now = 1000000 + since_share_ms;
        // Called directly, so the result does not depend on a real timer firing.
        h.app().whatsapp_watch();
    }
};

TEST(ShareWhatsApp, PasteOnceAfterTwoAndAHalfSecondsInFront)
{
    Watch w;
    App& app = w.h.app();
    mui::share_whatsapp(app, "12345", "hi", "/tmp/x.pdf");
    ASSERT_TRUE(app.window->timer_active(kTimerWhatsApp));

    w.h.desk.title = "WhatsApp - Mozilla Firefox";
    w.tick_at(400);   // first seen
    w.tick_at(2400);  // in front 2 s
    w.h.desk.title = "notes on WhatsApp - xterm";
    w.tick_at(2800);  // away: the wait starts again
    w.h.desk.title = "(3) WhatsApp - Mozilla Firefox";
    // Had the wait not started again, this tick would be 2,800 ms after the first sighting and
    // would paste. Counting from here, 5600 is 2,400 ms and 5700 is 2,500 ms.
    w.tick_at(3200);  // seen again
    w.tick_at(5600);  // 2,400 ms: not yet
    EXPECT_EQ(w.h.desk.pastes, 0);
    EXPECT_TRUE(app.window->timer_active(kTimerWhatsApp));
    w.tick_at(5700);  // 2,500 ms
    EXPECT_EQ(w.h.desk.pastes, 1);
    EXPECT_FALSE(app.window->timer_active(kTimerWhatsApp));
    EXPECT_EQ(app.whatsapp_until, 0u);
    // A late tick after the paste: the watch is over, so the count must stay at one.
    w.tick_at(6100);
    EXPECT_EQ(w.h.desk.pastes, 1);
}

TEST(ShareWhatsApp, TheTitleIsReadAgainJustBeforeThePaste)
{
    Watch w;
    App& app = w.h.app();
    mui::share_whatsapp(app, "12345", "hi", "/tmp/x.pdf");
    w.h.desk.title = "WhatsApp";
    w.tick_at(400);
    // The tick at 3000 is 2,600 ms after the first sighting, so the wait is met. The title is then
    // read twice within that tick, and the second reading withholds the paste but leaves the watch
    // running.
    w.h.desk.titles = {"WhatsApp", "Re: WhatsApp export - Mail"};  // switched away during the tick
    w.tick_at(3000);
    EXPECT_EQ(w.h.desk.pastes, 0);
    EXPECT_TRUE(app.window->timer_active(kTimerWhatsApp));
}

TEST(ShareWhatsApp, NothingAfterTheDeadline)
{
    Watch w;
    App& app = w.h.app();
    mui::share_whatsapp(app, "12345", "hi", "/tmp/x.pdf");
    w.h.desk.title = "Terminal";
    for (uint64_t t = 400; t <= 19600; t += 400)
        w.tick_at(t);
    w.h.desk.title = "WhatsApp";
    // First sighting, 19,800 ms after the share: still within the time allowed, but too late to
    // gather 2,500 ms in front.
    w.tick_at(19800);
    EXPECT_TRUE(app.window->timer_active(kTimerWhatsApp));
    w.tick_at(20400);  // past the deadline: the watch stops without a paste
    EXPECT_FALSE(app.window->timer_active(kTimerWhatsApp));
    // By now the window has been in front for 3,200 ms, which would be enough if the watch had not
    // already stopped.
    w.tick_at(23000);
    EXPECT_EQ(w.h.desk.pastes, 0);
    EXPECT_EQ(app.whatsapp_until, 0u);
}

// A desktop slow to say whether WhatsApp's application is there: asked on the
// first share of a run, it answers only when the test lets it (or after a while).
struct SlowDesktop final : kit::RecordingDesktop {
    // Atomic because the asking thread and the test's thread both use them.
    std::atomic<bool> asked{false}, release{false}, answered{false};
    std::atomic<std::thread::id> asker{};
    bool has_scheme_handler(const std::string& scheme) override
    {
        // Stored before `asked` is raised, so a test that has seen `asked` can read the thread's
        // id.
        asker = std::this_thread::get_id();
        asked = true;
        // An upper limit, so a test that fails before releasing does not hang.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kit::scaled_ms(5000));
        while (!release && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        answered = true;
        return scheme == "whatsapp";
    }
    // Answers from what is already known and does not wait: false means not yet known, and `has`
    // is then left alone.
    bool known_scheme_handler(const std::string& scheme, bool& has) override
    {
        if (!answered) return false;
        has = scheme == "whatsapp";
        return true;
    }
};

// Runs the window's posted tasks until `until` holds; false after the limit.
bool pump(App& app, const std::function<bool()>& until)
{
    return shellkit::pump(app, until, std::chrono::milliseconds(kit::scaled_ms(5000)));
}

TEST(ShareWhatsApp, TheFirstShareAsksTheDesktopWithoutHoldingTheWindow)
{
    ShareHost h("Sita Stores");
    // Built after the host's own desktop and takes its place, so the links and files below land in
    // `slow`.
    SlowDesktop slow;
    App& app = h.app();
    // However the test ends, the asking worker is done before the desktop goes.
    struct Settle {
        App& app;
        SlowDesktop& desk;
        ~Settle()
        {
            // Released first, or the wait for the job would last until the desktop's own limit.
            desk.release = true;
            app.wait_for_jobs();
        }
    } settle{app, slow};
    shellkit::Probe* screen = shellkit::push_probe(app, "Day Book");
    screen->take_keys = true;

    const auto t0 = std::chrono::steady_clock::now();
    mui::share_whatsapp(app, "12345", "hi", "/tmp/x.pdf");
    // Until the worker has reached the question, the checks below would prove nothing.
    ASSERT_TRUE(pump(app, [&] { return slow.asked.load(); }));
    // The desktop is being asked, on a thread of its own, and the window goes on.
    EXPECT_NE(slow.asker.load(), std::this_thread::get_id());
    EXPECT_FALSE(slow.answered);
    EXPECT_TRUE(slow.links.empty());
    const int paints = screen->paints;
    for (int i = 0; i < 3; ++i) {
        // Each round sends one key and paints once, which is why three keys and at least three
        // more paints are expected.
        Key k;
        k.ch = u'x';
        app.dispatch_key(k);
        h.t.paint();
    }
    EXPECT_EQ(screen->keys.size(), 3u);
    EXPECT_GE(screen->paints, paints + 3);
    EXPECT_FALSE(slow.answered);
    // The limit is under the 5,000 ms the desktop would hold out, so a window that waited for the
    // answer could not pass.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kit::scaled_ms(4000)));

    // The answer arrives: the share goes on as it always did.
    slow.release = true;
    // The rest of the share comes back to the window as a posted task, so the window's queue has
    // to be run for it.
    ASSERT_TRUE(pump(app, [&] { return !slow.links.empty(); }));
    EXPECT_EQ(slow.links, std::vector<std::string>{"whatsapp://send?phone=12345&text=hi"});
    EXPECT_EQ(slow.files, std::vector<std::string>{"/tmp/x.pdf"});
    EXPECT_EQ(app.status_line.text,
              "WhatsApp opening - the PDF is pasted into the chat by itself (or press Ctrl+V); then press Enter to send");
    EXPECT_TRUE(app.window->timer_active(kTimerWhatsApp));
    app.kill_timer(kTimerWhatsApp);
    app.whatsapp_until = 0;

    // Once answered, a share asks no more and opens at once.
    slow.asked = false;
    // No pumping this time: the link is checked straight after the call, which holds only if the
    // share did not go through a worker.
    mui::share_whatsapp(app, "", "again", "");
    EXPECT_FALSE(slow.asked);
    EXPECT_EQ(slow.links.back(), "whatsapp://send?text=again");
    EXPECT_EQ(app.status_line.text, "WhatsApp opened - choose the contact");
}

}
