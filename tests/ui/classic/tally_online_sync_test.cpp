// A company linked to an online company, after an import from Tally: the XML files
// through the import form and the live import from a stub Tally both end with a sync
// that pushes the imported documents in the "import" mode, as the stand-in office saw it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "app/jobs.h"
#include "app/online.h"
#include "core/books.h"
#include "core/voucher_io.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tally/export.h"
#include "tests/app/shell_kit.h"
#include "tests/kit/company.h"
#include "tests/kit/online_stub.h"
#include "tests/kit/stub_tally.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/menu_screen.h"
#include "ui/classic/tally/online_company.h"
#include "ui/classic/tally/tally_screens.h"
#include "ui/classic/users/sign_in.h"

namespace {

// Plays three parties in one process: the app, a stub Tally serving a small source company, and a
// stub office that records each request and the documents it holds. open_linked() signs in and
// opens the online company; a test then notes how many requests the office has seen, imports, and
// pumps until a push arrives. push_modes() reads the mode out of the recorded request bodies, and
// voucher_docs() counts what the office ended up with. Jobs finish through events posted to the
// app, so each step needs idle() or pump() before its result is checked.
struct SyncHost : test::MenusHost {
    kit::OnlineStub stub;
    kit::Company source{kit::company_info("Demo")};
    std::unique_ptr<kit::StubTally> tally;

    SyncHost()
    {
        app.window = plat::Window::offscreen(1366, 768, 1.0);
        plat::set_tick_source(nullptr); // real time: the jobs' posts are waited for
        // The environment belongs to the whole process, so the destructor unsets both variables
        // again; otherwise later tests in the same run would inherit them.
        setenv("TAMSO_KEY_FILE", dir.file("protect.key").c_str(), 1);
        setenv("QV_PICK_FILE", "", 1);
        app.account.path = dir.file("cfg/TamsoERPModern/session.dat");
        stub.connect(app.cloud);
        app.cloud.clock = [] { return plat::unix_time(); };

        Books& b = source.books();
        const int64_t rent = source.ledger("Rent", "Indirect Expenses");
        // Two vouchers, one in April and one in May 2026; both the local count and the office's
        // count must come to 2 after an import.
        for (int32_t date : {20260405, 20260510}) {
            Voucher v = kit::voucher(b, "Payment", date,
                                     {kit::line_of(rent, 1000), kit::line_of(b.ledger_by_name("Cash")->id, -1000)});
            save_voucher(b, v);
        }
        Books* src = &b;
        tally = std::make_unique<kit::StubTally>(kit::StubTallyBooks{
            "<ENVELOPE><COMPANY NAME=\"Demo\"><STARTINGFROM>20260401</STARTINGFROM></COMPANY></ENVELOPE>",
            [src] { return tally_masters_xml(*src, "Demo"); },
            [src](int32_t from, int32_t to) { return tally_vouchers_xml(*src, "Demo", from, to); }});
    }
    // The jobs are drained here, in the body, because stub, source and tally are destroyed right
    // after it and a running job may still be talking to them.
    ~SyncHost()
    {
        idle();
        // What the last jobs posted runs too.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        // The condition is the deadline itself, so events are handled for the full 100 ms, whether
        // or not any come.
        pump([end] { return std::chrono::steady_clock::now() > end; });
        unsetenv("QV_PICK_FILE");
        unsetenv("TAMSO_KEY_FILE");
    }

    bool pump(const std::function<bool()>& until)
    {
        return shellkit::pump(app, until, std::chrono::seconds(20));
    }
    bool idle()
    {
        // The wait screen is recognised by its type, so its title does not matter. Both conditions
        // are needed: a job can be over while its screen is still on top.
        return pump([this] { return app.jobs_running() == 0 && !dynamic_cast<WaitScreenBase*>(app.top()); });
    }

    // Signed in as the office administrator, the online company "Demo Online" open and linked.
    void open_linked()
    {
        stub.add_company("c1", 12, "Demo Online", "u-boss", "admin");
        app.push(make_sign_in(app));
        auto* f = top_as<FormEditor>();
        f->value("email") = "boss@example.com";
        f->value("pw") = "secret";
        // Runs the accept action directly; the sign-in goes on as a job, so the list of companies
        // is looked at only after idle().
        f->on_accept(*f);
        ASSERT_TRUE(idle());
        ASSERT_EQ(app.account.companies.size(), 1u);
        open_online(app, app.account.companies[0]);
        ASSERT_TRUE(idle());
        ASSERT_TRUE(app.company_open);
        ASSERT_EQ(app.company.online.id, "c1");
    }

    // The modes of the put_docs requests the office received from the request `from` on.
    std::vector<std::string> push_modes(size_t from) const
    {
        std::vector<std::string> modes;
        // A copy of the list, so its size and the body references stay valid while the office goes
        // on receiving requests.
        const auto seen = stub.seen();
        for (size_t i = from; i < seen.size(); ++i) {
            const std::string& body = seen[i].body;
            if (body.find("\"action\":\"put_docs\"") == std::string::npos) continue;
            const size_t at = body.find("\"p_mode\":\"");
            // The search text is 10 characters long, so the mode starts at at + 10 and runs to the
            // next quote: with at = 0, "p_mode":"import" has its closing quote at 16, and 16 - 0 -
            // 10 = 6 characters give import. A push without a mode is listed as "?" so that it
            // still counts.
            modes.push_back(at == std::string::npos ? "?" : body.substr(at + 10, body.find('"', at + 10) - at - 10));
        }
        return modes;
    }
    // The vouchers the office holds.
    size_t voucher_docs() const
    {
        size_t n = 0;
        // Deleted documents stay in the office's list with a flag, and masters are listed beside
        // vouchers, so both are skipped.
        for (const kit::StubDoc& d : stub.docs("c1"))
            if (d.kind == "voucher" && !d.deleted) ++n;
        return n;
    }
};

TEST(TallyOnlineSync, TheXmlImportSyncsInImportMode)
{
    SyncHost h;
    h.open_linked();
    kit::TempDir files;
    write_tally_files(h.source.books(), "Demo", files.path());
    // Taken after the company is linked, so pushes made while opening it are not mistaken for
    // those of the import.
    const size_t before = h.stub.seen().size();
    EXPECT_EQ(h.voucher_docs(), 0u);

    h.app.push(make_import(h.app));
    auto* f = h.top_as<FormEditor>();
    ASSERT_NE(f, nullptr);
    f->values["masters"] = files.file("Demo-Masters.xml");
    f->values["vouchers"] = files.file("Demo-Vouchers.xml");
    f->first_field();
    f->accept();
    h.keys("y");
    ASSERT_TRUE(h.idle());
    // idle() can hold before the sync has pushed anything, so this waits for a first push and then
    // for the jobs to end; only then are the office's documents complete enough to count.
    ASSERT_TRUE(h.pump([&] { return !h.push_modes(before).empty() && h.app.jobs_running() == 0; }))
        << h.app.status_line.text;
    const std::vector<std::string> modes = h.push_modes(before);
    EXPECT_EQ(modes.front(), "import") << h.app.status_line.text;
    EXPECT_EQ(h.app.books.db.scalar_int("SELECT COUNT(*) FROM vouchers"), 2);
    EXPECT_EQ(h.voucher_docs(), 2u);
}

TEST(TallyOnlineSync, TheLiveImportSyncsInImportMode)
{
    SyncHost h;
    h.open_linked();
    const size_t before = h.stub.seen().size();

    h.app.push(make_tally_live(h.app, false));
    auto* f = h.top_as<FormEditor>();
    f->values["url"] = h.tally->url();
    // The end date takes in both source months, April and May.
    f->values["to"] = "31-5-26";
    f->accept();
    ASSERT_TRUE(h.idle());
    ASSERT_NE(h.top_as<MenuScreen>(), nullptr) << h.top_title();
    h.keys("{ENTER}");
    EXPECT_EQ(h.top_title(), "Import Demo into Demo Online?");
    h.keys("y");
    ASSERT_TRUE(h.pump([&] { return h.app.status_line.text.starts_with("Imported from Tally: "); }))
        << h.app.status_line.text;
    // Looked at before the wait for the push, while the status line still shows the import's own
    // summary.
    EXPECT_FALSE(h.app.status_line.error) << h.app.status_line.text;
    ASSERT_TRUE(h.pump([&] { return !h.push_modes(before).empty() && h.app.jobs_running() == 0; }));
    EXPECT_EQ(h.push_modes(before).front(), "import");
    EXPECT_EQ(h.app.books.db.scalar_int("SELECT COUNT(*) FROM vouchers"), 2);
    EXPECT_EQ(h.voucher_docs(), 2u);
}

}
