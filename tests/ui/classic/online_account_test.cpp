// The online account over the stand-in office on 127.0.0.1: the sign-in and
// two-step forms, the session file, signing out, downloading an online
// company and opening it again still linked, creating and uploading a
// company online, and the online users screen; a pulled document that fails on every
// sync, set aside through the real sync cycle.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <thread>

#include "app/online.h"
#include "app/painter.h"
#include "app/shell_menus.h"
#include "cloud/office.h"
#include "core/capture.h"
#include "core/company.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/app/shell_kit.h"
#include "tests/kit/online_stub.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/menu_screen.h"
#include "ui/classic/tally/online_company.h"
#include "ui/classic/users/online_users.h"
#include "ui/classic/users/sign_in.h"

namespace fs = std::filesystem;

namespace {

struct EventTimes {
    std::chrono::steady_clock::duration longest{}, whole{};
};

std::ostream& operator<<(std::ostream& out, const EventTimes& t)
{
    using std::chrono::duration_cast, std::chrono::milliseconds;
    return out << duration_cast<milliseconds>(t.longest).count() << " ms of "
               << duration_cast<milliseconds>(t.whole).count() << " ms on one event";
}

struct OnlineHost : test::MenusHost {
    kit::OnlineStub stub;

    OnlineHost()
    {
        app.window = plat::Window::offscreen(1366, 768, 1.0);
        plat::set_tick_source(nullptr);  // real time: the jobs' posts are waited for
        setenv("TAMSO_KEY_FILE", dir.file("protect.key").c_str(), 1);
        app.account.path = dir.file("cfg/TamsoERPModern/session.dat");
        connect(app);
    }
    ~OnlineHost()
    {
        pump([this] { return app.jobs_running() == 0; });
        // What the last jobs posted runs too.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        pump([end] { return std::chrono::steady_clock::now() > end; });
        unsetenv("TAMSO_KEY_FILE");
    }

    void connect(App& a)
    {
        stub.connect(a.cloud);
        a.cloud.clock = [] { return plat::unix_time(); };
    }

    bool pump(const std::function<bool()>& until)
    {
        return shellkit::pump(app, until, std::chrono::seconds(10));
    }
    bool idle()
    {
        return pump([this] { return app.jobs_running() == 0 && !dynamic_cast<WaitScreenBase*>(app.top()); });
    }

    FormEditor* form() { return top_as<FormEditor>(); }

    // Runs `start`, then the window's events until no job runs and no wait shows: the longest
    // the window's thread spent on one event meanwhile, and the whole time.
    EventTimes time_events(const std::function<void()>& start)
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point begun = Clock::now();
        start();
        EventTimes t;
        Clock::time_point last = Clock::now();
        EXPECT_TRUE(shellkit::pump(
            app,
            [&] {
                const Clock::time_point now = Clock::now();
                t.longest = std::max(t.longest, now - last);
                last = now;
                return app.jobs_running() == 0 && !app.waiting();
            },
            std::chrono::milliseconds(kit::scaled_ms(60000))));
        t.whole = Clock::now() - begun;
        return t;
    }

    // Signs in through the forms; the Demo account asks for a code.
    void sign_in(const std::string& email, const std::string& code = "123 456")
    {
        app.push(make_sign_in(app));
        form()->value("email") = email;
        form()->value("pw") = "secret";
        form()->on_accept(*form());
        ASSERT_TRUE(idle());
        if (top_title() == "Two-step verification") {
            form()->value("code") = code;
            form()->on_accept(*form());
            ASSERT_TRUE(idle());
        }
    }
};

TEST(OnlineAccount, TwoStepSignInGreetsAndKeepsTheSession)
{
    OnlineHost h;
    h.stub.add_company("c1", 12, "Demo", "u-demo", "admin");
    h.app.push(make_sign_in(h.app));
    FormEditor* f = h.form();
    // Blank fields send nothing.
    EXPECT_THROW(
        {
            try {
                f->on_accept(*f);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Enter e-mail and password");
                throw;
            }
        },
        std::runtime_error);
    f->value("email") = " demo@example.com ";
    f->value("pw") = "wrong";
    f->on_accept(*f);
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(h.form()->error_text, "Wrong email or password");
    EXPECT_EQ(h.form()->value("pw"), "");  // never kept in the form

    h.form()->value("pw") = "secret";
    h.form()->on_accept(*h.form());
    ASSERT_TRUE(h.idle());
    ASSERT_EQ(h.top_title(), "Two-step verification");
    EXPECT_THROW(h.form()->on_accept(*h.form()), std::runtime_error);
    h.form()->value("code") = "111 111";
    h.form()->on_accept(*h.form());
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(h.form()->error_text, "Wrong or expired code - try the current one");
    h.form()->value("code") = "123 456";
    h.form()->on_accept(*h.form());
    ASSERT_TRUE(h.idle());

    EXPECT_EQ(h.app.status_line.text, "Signed in as Demo User");
    EXPECT_EQ(h.top_title(), "Select Company");
    EXPECT_TRUE(online_session(h.app));
    ASSERT_EQ(h.app.account.companies.size(), 1u);
    EXPECT_EQ(h.app.account.companies[0].name, "Demo");

    // The session file: private, protected, without the tokens.
    struct stat st {};
    ASSERT_EQ(stat(h.app.account.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string bytes = kit::read_file(h.app.account.path);
    EXPECT_EQ(bytes.find(h.app.cloud.refresh_token), std::string::npos);
    EXPECT_EQ(bytes.find(h.app.cloud.access_token), std::string::npos);
    EXPECT_EQ(bytes.find("demo@example.com"), std::string::npos);

    // Another start of the program: signed in again from the file, the same server only.
    {
        test::MenusHost other;
        other.app.account.path = h.app.account.path;
        h.connect(other.app);
        EXPECT_TRUE(load_session(other.app));
        EXPECT_EQ(other.app.cloud.refresh_token, h.app.cloud.refresh_token);
        EXPECT_TRUE(other.app.cloud.access_token.empty());
        EXPECT_TRUE(other.app.account.signed_in);
        ASSERT_EQ(other.app.account.companies.size(), 1u);
        EXPECT_EQ(other.app.account.companies[0].number, 12);
        EXPECT_EQ(other.app.account.companies[0].perms.count("manage_users"), 1u);
        // The refresh token buys a session there.
        EXPECT_NO_THROW(cloud::load_profile(other.app.cloud));
        EXPECT_EQ(other.app.cloud.full_name, "Demo User");
        // The refresh spent the saved token; the file already holds the new one, so a
        // program ended now starts signed in again.
        test::MenusHost third;
        third.app.account.path = h.app.account.path;
        h.connect(third.app);
        EXPECT_TRUE(load_session(third.app));
        EXPECT_EQ(third.app.cloud.refresh_token, other.app.cloud.refresh_token);
        EXPECT_NO_THROW(cloud::load_profile(third.app.cloud));
    }
    {
        test::MenusHost other;
        other.app.account.path = h.app.account.path;
        h.connect(other.app);
        other.app.cloud.base_url = "https://other.example";
        EXPECT_FALSE(load_session(other.app));
        EXPECT_TRUE(other.app.cloud.refresh_token.empty());
        EXPECT_FALSE(other.app.account.signed_in);
    }

    sign_out(h.app);
    EXPECT_FALSE(fs::exists(h.app.account.path));
    EXPECT_FALSE(h.app.account.signed_in);
    EXPECT_TRUE(h.app.cloud.refresh_token.empty());
    // The sign-in, the company list's fetch, the other two starts' profiles.
    EXPECT_EQ(h.stub.count("me"), 4);
}

TEST(OnlineAccount, WithoutAnAccountAddressTheMenuSaysSoAndSendsNothing)
{
    OnlineHost h;
    h.app.cloud.base_url.clear();
    company_menu(h.app);
    auto* menu = h.top_as<MenuScreen>();
    ASSERT_NE(menu, nullptr);
    bool found = false;
    for (const MenuItem& m : menu->shown)
        if (m.label == "Sign in (online account)" && m.action) {
            found = true;
            auto act = m.action;
            act();
        }
    ASSERT_TRUE(found);
    EXPECT_EQ(h.app.status_line.text,
              "No online account is set up for this program (OnlineServer= in TamsoERPModern.ini)");
    EXPECT_NE(h.top_title(), "Sign in");
    create_online_company(h.app, CompanyInfo{}, nullptr);
    EXPECT_TRUE(h.stub.seen().empty());
}

// Online ledgers "Party <n>" of uid "l-<n>", n from `from` on.
std::vector<kit::StubDoc> party_ledgers(int from, int n)
{
    std::vector<kit::StubDoc> docs;
    for (int i = from; i < from + n; ++i)
        docs.push_back({"ledger", "l-" + std::to_string(i), false,
                        R"({"name":"Party )" + std::to_string(i) + R"(","grp":"sys-g-sundry debtors"})"});
    return docs;
}

TEST(OnlineAccount, DownloadsAnOnlineCompanyAndOpensItLinkedAgain)
{
    OnlineHost h;
    h.stub.add_company("c1", 12, "Demo", "u-demo", "admin");
    h.sign_in("demo@example.com");
    ASSERT_EQ(h.app.account.companies.size(), 1u);
    const cloud::Company demo = h.app.account.companies[0];

    open_online(h.app, demo);
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(h.app.status_line.text, "Company ready: Demo");
    ASSERT_TRUE(h.app.company_open);
    EXPECT_EQ(h.app.company.online.id, "c1");
    EXPECT_EQ(h.app.books.meta_get("sync_company", ""), "c1");
    EXPECT_EQ(h.app.books.info.path, h.app.settings.data_dir + "/12/books.db");

    // Opened again from this PC: the same folder, still linked.
    h.app.close_company();
    open_online(h.app, demo);
    ASSERT_TRUE(h.app.company_open);
    EXPECT_EQ(h.app.company.online.id, "c1");
    EXPECT_EQ(h.app.books.meta_get("sync_company", ""), "c1");
    // A local login keeps the link.
    h.app.set_local_user("Asha", "accountant");
    EXPECT_EQ(h.app.company.online.id, "c1");

    // A folder of that number holding another company is not taken over.
    h.app.close_company();
    cloud::Company other = demo;
    other.id = "c-other";
    open_online(h.app, other);
    EXPECT_FALSE(h.app.company_open);
    EXPECT_EQ(h.app.status_line.text, "Data folder 12 holds a different company. Move it away and try again.");

    // A failed download leaves no folder behind.
    h.stub.add_company("c2", 13, "Second", "u-demo", "admin");
    cloud::Company second = demo;
    second.id = "c2";
    second.number = 13;
    second.name = "Second";
    h.stub.fail(500, 1, "pull");
    open_online(h.app, second);
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(h.app.status_line.text, "Server error");
    EXPECT_FALSE(fs::exists(h.app.settings.data_dir + "/13"));
}

// A large company is written into its books on the download's worker, behind the wait:
// the window's thread only opens it.
TEST(OnlineAccount, ALargeDownloadIsWrittenOffTheWindowsThread)
{
    constexpr int kLedgers = 6000;
    OnlineHost h;
    h.stub.add_company("c1", 12, "Demo", "u-demo", "admin");
    h.stub.load_docs("c1", party_ledgers(1, kLedgers));
    h.sign_in("demo@example.com");
    ASSERT_EQ(h.app.account.companies.size(), 1u);
    const EventTimes times = h.time_events([&] { open_online(h.app, h.app.account.companies[0]); });
    EXPECT_EQ(h.app.status_line.text, "Company ready: Demo");
    EXPECT_EQ(h.app.books.db.scalar_int("SELECT COUNT(*) FROM ledgers WHERE uid LIKE 'l-%'"), kLedgers);
    EXPECT_LT(times.longest, times.whole / 3) << times;
}

// A large local company moved online is queued for the upload on a worker, behind the wait.
TEST(OnlineAccount, ALargeCompanyMovedOnlineIsQueuedOffTheWindowsThread)
{
    constexpr int kVouchers = 100000;
    OnlineHost h;
    h.sign_in("boss@example.com");
    const std::string local = h.new_company("Local Co");
    {
        Books b;
        b.open(local);
        sql_exec(b.db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
                           std::to_string(kVouchers) + ") INSERT INTO vouchers(vtype,number,date,party) SELECT " +
                           std::to_string(b.vtype_by_name("Journal")->id) + ", 'J'||i, 20260401 + i % 28, NULL FROM n");
        b.db.close();
    }
    h.app.open_company(local);
    ASSERT_TRUE(h.idle());
    const EventTimes times = h.time_events([&] { upload_company(h.app); });
    EXPECT_EQ(h.app.status_line.text, "Uploading Local Co - it stays usable while it uploads");
    ASSERT_TRUE(h.app.company_open);
    EXPECT_EQ(h.app.books.meta_get("sync_company", ""), h.app.company.online.id);
    EXPECT_GE(docsync::pending_count(h.app.books.db), kVouchers);
    EXPECT_LT(times.longest, times.whole / 3) << times;
}

// A document the download cannot apply is said, and the stored revision stays below it so
// that the first sync pulls it again.
TEST(OnlineAccount, ADownloadedDocumentThatFailsIsPulledAgain)
{
    OnlineHost h;
    h.stub.add_company("c1", 12, "Demo", "u-demo", "admin");
    h.stub.load_docs("c1", {{"unit", "u-ok", false, R"({"symbol":"Crate"})"},
                            {"ledger", "m2", false, "{}"},
                            {"unit", "u-late", false, R"({"symbol":"Tin"})"}});
    h.sign_in("demo@example.com");
    ASSERT_EQ(h.app.account.companies.size(), 1u);
    open_online(h.app, h.app.account.companies[0]);
    ASSERT_TRUE(h.idle());
    ASSERT_TRUE(h.app.company_open);
    EXPECT_EQ(h.app.status_line.text, "Downloaded with 1 problem(s): Ledger m2 has no name");
    EXPECT_EQ(h.app.books.db.scalar_int("SELECT COUNT(*) FROM units WHERE symbol IN ('Crate','Tin')"), 2);
    int64_t failed_rev = 0;
    for (const kit::StubDoc& d : h.stub.docs("c1"))
        if (d.uid == "m2") failed_rev = d.rev;
    ASSERT_GT(failed_rev, 0);
    EXPECT_EQ(h.app.books.meta_get("sync_rev", ""), std::to_string(failed_rev - 1));
    EXPECT_EQ(h.app.books.db.scalar_int("SELECT COUNT(*) FROM history WHERE kind='Sync' AND info='Ledger m2 has no name'"),
              1);
}

// The company list rides along with about one sync in ten; when it fails, what the sync
// sent and pulled stands, the failure goes to history, and the next sync asks again.
TEST(OnlineAccount, SyncKeepsItsPullWhenTheCompanyListFails)
{
    OnlineHost h;
    h.stub.add_company("c1", 12, "Demo", "u-demo", "admin");
    h.sign_in("demo@example.com");
    ASSERT_EQ(h.app.account.companies.size(), 1u);
    open_online(h.app, h.app.account.companies[0]);
    ASSERT_TRUE(h.idle());
    ASSERT_TRUE(h.app.company_open);
    Ledger l;
    l.name = "Ravi Traders";
    l.grp = h.app.books.group_by_name("Sundry Debtors")->id;
    h.app.books.save_ledger(l);
    ASSERT_EQ(docsync::pending_count(h.app.books.db), 1);

    auto ms = [] {
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    };
    auto sync = [&h] {
        h.app.sync_now();
        return h.pump([&h] { return !h.app.sync_running && h.app.jobs_running() == 0; });
    };
    // Every request for the list, answered or failed.
    auto lists_asked = [&h] {
        int n = 0;
        for (const kit::SeenRequest& r : h.stub.seen()) n += r.body.find("\"my_companies\"") != std::string::npos;
        return n;
    };
    const int lists = lists_asked();
    plat::set_tick_source([ms] { return ms() / 10 * 10; });  // this sync refreshes the list
    h.stub.fail(500, 1, "my_companies");
    ASSERT_TRUE(sync());
    EXPECT_EQ(lists_asked(), lists + 1);
    EXPECT_EQ(docsync::pending_count(h.app.books.db), 0);
    EXPECT_EQ(h.app.books.meta_get("sync_rev", ""), std::to_string(h.stub.revision()));
    EXPECT_FALSE(h.app.company.pulled_waiting);
    EXPECT_EQ(h.app.books.db.scalar_int(
                  "SELECT COUNT(*) FROM history WHERE kind='Sync' AND action='Company list not refreshed' "
                  "AND info='Server error'"),
              1);

    plat::set_tick_source([ms] { return ms() / 10 * 10 + 1; });  // no sync of its own would
    ASSERT_TRUE(sync());
    EXPECT_EQ(lists_asked(), lists + 2);
    EXPECT_EQ(h.app.books.meta_get("sync_list_due", ""), "0");
    ASSERT_TRUE(sync());
    plat::set_tick_source(nullptr);
    EXPECT_EQ(lists_asked(), lists + 2);
}

TEST(OnlineAccount, CreatesAndUploadsCompaniesOnline)
{
    OnlineHost h;
    h.sign_in("boss@example.com");
    ASSERT_TRUE(online_session(h.app));

    CompanyInfo info;
    info.name = "Fresh Traders";
    create_online_company(h.app, info, nullptr);
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(h.app.status_line.text, "Company created online: Fresh Traders (No. 101)");
    ASSERT_TRUE(h.app.company_open);
    EXPECT_EQ(h.app.books.meta_get("sync_company", ""), "c101");
    EXPECT_GT(docsync::pending_count(h.app.books.db), 5);
    // The company list fetched when the sign-in ended is older than the new company.
    ASSERT_FALSE(h.app.account.companies.empty());
    EXPECT_EQ(h.app.account.companies.back().id, "c101");

    // Uploading: the next number's folder is in the way, so nothing moves and the company stays open.
    h.app.close_company();
    const std::string local = h.new_company("Local Co");
    h.app.open_company(local);
    ASSERT_TRUE(h.app.company_open);
    fs::create_directories(h.app.settings.data_dir + "/102");
    upload_company(h.app);
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(h.app.status_line.text,
              "Data folder 102 already exists; Local Co stays online as No. 102: open it from the online list");
    ASSERT_TRUE(h.app.company_open);
    EXPECT_EQ(h.app.books.info.path, local);
    EXPECT_TRUE(h.app.company.online.id.empty());

    // With the way clear it moves to the online number, linked and queued.
    upload_company(h.app);
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(h.app.status_line.text, "Uploading Local Co - it stays usable while it uploads");
    ASSERT_TRUE(h.app.company_open);
    EXPECT_EQ(h.app.books.info.path, h.app.settings.data_dir + "/103/books.db");
    EXPECT_EQ(h.app.books.meta_get("sync_company", ""), "c103");
    EXPECT_EQ(h.app.company.online.id, "c103");
    EXPECT_EQ(h.app.sync_mode, "import");
    EXPECT_FALSE(fs::exists(local));
    // Linked already: nothing more.
    upload_company(h.app);
    EXPECT_EQ(h.app.jobs_running(), 0);
}

TEST(OnlineAccount, UsersScreenListsMembersAndChangesThem)
{
    OnlineHost h;
    h.stub.add_company("c1", 12, "Demo", "u-boss", "admin");
    h.stub.add_member("c1", "u-demo", "accountant");
    h.sign_in("boss@example.com");
    open_online(h.app, h.app.account.companies[0]);
    ASSERT_TRUE(h.idle());
    ASSERT_TRUE(h.app.company_open);

    h.app.push(std::make_unique<UsersScreen>());
    auto* users = h.top_as<UsersScreen>();
    h.paint(*users);  // the first paint loads
    ASSERT_TRUE(h.idle());
    ASSERT_EQ(users->members.size(), 2u);
    EXPECT_EQ(users->user_cell(users->members[0]), "boss@example.com  (you)");
    EXPECT_EQ(users->user_cell(users->members[1]), "demo@example.com");
    {
        plat::Canvas c(1366, 690);
        Painter p(c, 1.0);
        users->paint(p, Rect{0, 0, 1366, 690});
        if (const char* d = std::getenv("TAMSO_SHOT_DIR")) c.save_png(std::string(d) + "/online-users.png");
    }
    h.key(test::vk(VK_UP));
    EXPECT_EQ(users->selected, 1);

    // Enter: the role menu; "Viewer (reports only)" sends the key "viewer".
    h.key(test::vk(VK_RETURN));
    ASSERT_EQ(h.top_title(), "Role for demo@example.com");
    auto* menu = h.top_as<MenuScreen>();
    for (const MenuItem& m : menu->shown)
        if (m.label == "Viewer (reports only)") {
            auto act = m.action;
            act();
            break;
        }
    ASSERT_TRUE(h.idle());
    ASSERT_EQ(users->members.size(), 2u);
    EXPECT_EQ(users->members[1].role, "viewer");

    // The access form offers no office administrator and starts on Data Entry.
    users->add_user_form({{"u-boss", "boss@example.com", "Office Boss", "admin"}});
    auto* f = h.form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->value("role"), "Data Entry");
    EXPECT_EQ(f->fields[0].kind, uint32_t(CELL_TEXT));
    f->value("role") = "viewer";
    EXPECT_THROW(f->on_accept(*f), std::runtime_error);
    f->value("email") = "nobody@example.com";
    f->value("role") = "Accountant";
    f->on_accept(*f);
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(h.form()->error_text, "No office login with that e-mail");
    h.app.pop();

    // Remove after the question.
    ASSERT_EQ(h.app.top(), users);
    users->choose_role(users->members[1]);
    menu = h.top_as<MenuScreen>();
    for (const MenuItem& m : menu->shown)
        if (m.label == "Remove from this company") {
            auto act = m.action;
            act();
            break;
        }
    EXPECT_EQ(h.top_title(), "Remove this user?");
    h.keys("y");
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(users->members.size(), 1u);
    EXPECT_EQ(users->selected, 0);
}

// One pulled document that cannot be applied, then 3,000 newer ones, through the sync
// cycle against the office: the first two syncs keep the stored revision below it (it is
// pulled again), the third sets it aside and moves past everything, later syncs pull only
// what is new, and history and the online users screen name it.
TEST(OnlineAccount, ADocumentThatFailsOnEverySyncIsSetAside)
{
    OnlineHost h;
    h.stub.add_company("c1", 12, "Demo", "u-boss", "admin");
    h.sign_in("boss@example.com");
    open_online(h.app, h.app.account.companies[0]);
    ASSERT_TRUE(h.idle());
    ASSERT_TRUE(h.app.company_open);
    Db& db = h.app.books.db;
    docsync::clear_outbox(db);

    h.stub.load_docs("c1", party_ledgers(1, 10));
    h.stub.load_docs("c1", {{"ledger", "l-bad", false, "{}"}});
    const int64_t bad_rev = h.stub.revision();
    h.stub.load_docs("c1", party_ledgers(11, 3000));
    const int64_t top = h.stub.revision();

    // The revision each pull of a sync starts from.
    auto pulls_since = [&h](size_t from_request) {
        std::vector<int64_t> out;
        const std::vector<kit::SeenRequest> seen = h.stub.seen();
        for (size_t i = from_request; i < seen.size(); ++i) {
            const Json body = json_read(seen[i].body);
            if (body.get("action").str() == "pull") out.push_back(std::stoll(body.get("since").str()));
        }
        return out;
    };
    auto sync = [&h] {
        h.app.sync_now();
        // Many changes are applied on a worker behind the wait screen: the sync ends with it.
        return shellkit::pump(h.app,
                              [&h] {
                                  return !h.app.sync_running && !h.app.company.pulled_waiting &&
                                         h.app.jobs_running() == 0 && !h.app.waiting();
                              },
                              std::chrono::milliseconds(kit::scaled_ms(30000)));
    };
    auto history = [&db](const std::string& action) {
        return db.scalar_int("SELECT COUNT(*) FROM history WHERE kind='Sync' AND action='" + action +
                             "' AND name='ledger l-bad' AND info='Ledger l-bad has no name'");
    };

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const size_t asked = h.stub.seen_count();
        ASSERT_TRUE(sync());
        EXPECT_EQ(pulls_since(asked).front(), round == 1 ? 0 : bad_rev - 1);
        EXPECT_EQ(h.app.books.meta_get("sync_rev", ""), std::to_string(bad_rev - 1)) << "pulled again next time";
        EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM ledgers WHERE uid LIKE 'l-%'"), 3010);
        if (round == 1) {
            EXPECT_EQ(h.app.status_line.text,
                      "Sync: 1 change(s) from other users could not be applied - Ledger l-bad has no name");
        }
    }
    EXPECT_EQ(history("Not applied"), 1) << "each failure is written once";
    EXPECT_EQ(history("Set aside"), 0);

    const size_t third = h.stub.seen_count();
    ASSERT_TRUE(sync());
    EXPECT_EQ(pulls_since(third).front(), bad_rev - 1);
    EXPECT_EQ(h.app.books.meta_get("sync_rev", ""), std::to_string(top));
    EXPECT_EQ(history("Set aside"), 1);
    EXPECT_EQ(h.app.status_line.text,
              "Sync: 1 change(s) from other users failed on every try and were set aside - Ledger l-bad has no name");

    // Later syncs pull from past it: only what is new.
    const size_t later = h.stub.seen_count();
    ASSERT_TRUE(sync());
    EXPECT_EQ(pulls_since(later), std::vector<int64_t>{top});
    h.stub.load_docs("c1", party_ledgers(3011, 5));
    ASSERT_TRUE(sync());
    EXPECT_EQ(pulls_since(later), (std::vector<int64_t>{top, top}));
    EXPECT_EQ(h.app.books.meta_get("sync_rev", ""), std::to_string(top + 5));
    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM ledgers WHERE uid LIKE 'l-%'"), 3015);
    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM ledgers WHERE uid='l-bad'"), 0);
    EXPECT_EQ(history("Not applied"), 1);
    EXPECT_EQ(history("Set aside"), 1);

    // The online users screen names it.
    h.app.push(std::make_unique<UsersScreen>());
    auto* users = h.top_as<UsersScreen>();
    h.paint(*users);
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(users->set_aside, std::vector<std::string>{"Ledger l-bad has no name"});
}

}
