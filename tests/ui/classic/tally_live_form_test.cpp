// The live import from a running Tally through its form, against a stub Tally answering
// from a source company: the company row, the chain of requests month by month, the
// summary; a Tally that hangs up in the third month, one that answers a web page, and an
// address typed with its scheme in capitals.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/jobs.h"
#include "core/books.h"
#include "core/voucher_io.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tally/export.h"
#include "tally/live.h"
#include "tests/kit/company.h"
#include "tests/kit/stub_tally.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/menu_screen.h"
#include "util/utf16.h"
#include "ui/classic/tally/tally_screens.h"

namespace {

struct LiveHost : test::MenusHost {
    kit::Company source{kit::company_info("Demo")};
    std::unique_ptr<kit::StubTally> tally;

    LiveHost()
    {
        app.window = plat::Window::offscreen(1366, 768, 1.0);
        plat::set_tick_source(nullptr);
        Books& b = source.books();
        const int64_t rent = source.ledger("Rent", "Indirect Expenses");
        // One balanced payment of 10.00 (1000 paise) in each of April, May and June 2026, so the
        // number of vouchers that arrive tells how many months were imported.
        for (int32_t date : {20260405, 20260510, 20260620}) {
            Voucher v = kit::voucher(b, "Payment", date,
                                     {kit::line_of(rent, 1000), kit::line_of(b.ledger_by_name("Cash")->id, -1000)});
            save_voucher(b, v);
        }
        // The callbacks hold a plain pointer to the books of source, which is declared before
        // tally and so is destroyed after it.
        Books* src = &b;
        tally = std::make_unique<kit::StubTally>(kit::StubTallyBooks{
            "<ENVELOPE><COMPANY NAME=\"Demo\"><STARTINGFROM>20260401</STARTINGFROM><BOOKSFROM>20260401</BOOKSFROM>"
            "</COMPANY></ENVELOPE>",
            [src] { return tally_masters_xml(*src, "Demo"); },
            [src](int32_t from, int32_t to) { return tally_vouchers_xml(*src, "Demo", from, to); }});
    }
    // The destructor body runs before the members go, so jobs still at work can finish while the
    // stub is there to answer.
    ~LiveHost() { pump([this] { return app.jobs_running() == 0 && top_title() != "Please wait"; }); }

    // Gives false after 20 seconds without the condition. It is tested before each event, so no
    // further event is handled once it holds.
    bool pump(const std::function<bool()>& until)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!until()) {
            if (std::chrono::steady_clock::now() > end) return false;
            plat::Event e = app.window->poll_event();
            if (e.kind == plat::Event::Kind::Wake && e.data) {
                // The event carries the task as a raw pointer; the unique_ptr takes it over and
                // frees it after the run, even if run throws.
                std::unique_ptr<PostedTask> task(static_cast<PostedTask*>(e.data));
                task->run(app);
            } else if (e.kind == plat::Event::Kind::Timer) {
                app.timer(e.timer);
            } else if (e.kind == plat::Event::Kind::None) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return true;
    }

    // The form accepted with the address and end date; waits for the company list.
    FormEditor* ask(bool new_company, const std::string& url, const std::string& to)
    {
        app.push(make_tally_live(app, new_company));
        auto* f = top_as<FormEditor>();
        f->values["url"] = url;
        f->values["to"] = to;
        f->accept();
        // The job count alone is not enough: the wait screen has to be gone too before a test
        // looks at what is on top.
        pump([this] { return app.jobs_running() == 0 && top_title() != "Please wait"; });
        return f;
    }
    // A failed import counts as finished as well, since its summary has the same start;
    // status_line.error tells the two apart.
    bool finished() { return app.jobs_running() == 0 && app.status_line.text.starts_with("Imported from Tally: "); }
};

TEST(TallyLiveForm, ANewCompanyFromTally)
{
    LiveHost h;
    FormEditor* f = h.ask(true, "127.0.0.1:" + std::to_string(h.tally->port()), "30-6-26");
    (void)f;
    auto* menu = h.top_as<MenuScreen>();
    ASSERT_NE(menu, nullptr) << h.top_title();
    EXPECT_EQ(menu->title(), "Companies open in Tally");
    ASSERT_EQ(menu->shown.size(), 1u);
    EXPECT_EQ(menu->shown[0].label, "Demo   (books from 1-Apr-26)");
    h.keys("{ENTER}");
    ASSERT_TRUE(h.pump([&] { return h.finished(); })) << h.app.status_line.text;
    EXPECT_TRUE(h.app.company_open);
    EXPECT_EQ(h.app.books.info.name, "Demo");
    EXPECT_EQ(h.app.status_line.text.find("Imported from Tally: Groups "), 0u);
    EXPECT_FALSE(h.app.status_line.error) << h.app.status_line.text;
    EXPECT_EQ(h.app.books.db.scalar_int("SELECT COUNT(*) FROM vouchers"), 3);
    const std::vector<std::string> seen = h.tally->requests();
    // Two requests come before the vouchers, then one for each month from 1 April to 30 June: 2 +
    // 3 = 5, with April at index 2 and June at index 4.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[2], u16_to_utf8(tally_day_book_request("Demo", 20260401, 20260430)));
    EXPECT_EQ(seen[4], u16_to_utf8(tally_day_book_request("Demo", 20260601, 20260630)));
    ASSERT_TRUE(h.app.books.perm_check);
    EXPECT_FALSE(h.app.books.importing);
}

TEST(TallyLiveForm, IntoTheOpenCompanyWithTheSchemeInCapitals)
{
    LiveHost h;
    h.open_new_company("Target");
    h.ask(false, "HTTP://127.0.0.1:" + std::to_string(h.tally->port()), "30-6-26");
    ASSERT_NE(h.top_as<MenuScreen>(), nullptr) << h.top_title();
    h.keys("{ENTER}");
    // With a company already open the import asks first; for a new company it starts straight from
    // the menu.
    EXPECT_EQ(h.top_title(), "Import Demo into Target?");
    h.keys("y");
    ASSERT_TRUE(h.pump([&] { return h.finished(); })) << h.app.status_line.text;
    EXPECT_EQ(h.app.books.info.name, "Target");
    EXPECT_EQ(h.app.books.db.scalar_int("SELECT COUNT(*) FROM vouchers"), 3);
}

TEST(TallyLiveForm, TallyHangsUpInTheThirdMonth)
{
    LiveHost h;
    // fail_at counts from 1, so request 5 is index 4 of requests(), the one for June. April and
    // May are in by then, which leaves 2 vouchers.
    h.tally->fail_at(5, kit::StubTally::Fault::HangUp);
    h.ask(true, "127.0.0.1:" + std::to_string(h.tally->port()), "30-6-26");
    h.keys("{ENTER}");
    ASSERT_TRUE(h.pump([&] { return h.finished(); })) << h.app.status_line.text;
    EXPECT_TRUE(h.app.status_line.error);
    EXPECT_NE(h.app.status_line.text.find("  - first issue: Tally is not answering at "), std::string::npos)
        << h.app.status_line.text;
    EXPECT_EQ(h.app.books.db.scalar_int("SELECT COUNT(*) FROM vouchers"), 2);
    ASSERT_TRUE(h.app.books.perm_check);
}

TEST(TallyLiveForm, AWebPageIsTheFormsError)
{
    LiveHost h;
    // The first request is the one the form makes, so the error shows on the form and the company
    // menu does not open.
    h.tally->fail_at(1, kit::StubTally::Fault::Html);
    FormEditor* f = h.ask(true, "127.0.0.1:" + std::to_string(h.tally->port()), "30-6-26");
    EXPECT_EQ(h.app.top(), f);
    EXPECT_EQ(f->error_text, kNotTallyXml);
}

}
