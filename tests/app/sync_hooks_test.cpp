// The shell's sync hooks on a fixed clock: timer 2 after a run of keys in a
// linked company with changes waiting, pulled documents applied once no entry
// is open (and "sync_rev" moved on only when all applied), and the session
// copy left alone while a job holds the application lock.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

#include "app/key.h"
#include "core/capture.h"
#include "core/company.h"
#include "core/db.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/kit/app_kit.h"
#include "util/json.h"
#include "tests/kit/company.h"

namespace {

// A screen that may hold an unsaved entry and counts its reloads.
class EntryScreen : public Screen {
public:
    // Stands for an entry in progress: editing() hands it to the shell, and pulled documents are
    // held back while it is true.
    bool unsaved = false;
    int reloads = 0;
    std::string title() const override { return "Entry"; }
    void paint(Painter&, const Rect&) override {}
    bool key(const Key&) override { return true; }
    bool editing() const override { return unsaved; }
    void reload() override { ++reloads; }
};

// Runs the shell offscreen on a real books file, with one EntryScreen pushed. Tests set the app's
// link, account and pull state directly and then press a key, so no office is contacted.
class SyncHooks : public ::testing::Test {
protected:
    // Must stay declared before app, which is a reference into it.
    kit::OffscreenApp t;
    App& app = t.app();
    EntryScreen* screen = nullptr;
    // Milliseconds as the program sees them. Time stands still until a test adds to it, so timer
    // checks don't depend on the machine's speed.
    uint64_t now = 5000000;

    void SetUp() override
    {
        plat::set_tick_source([this] { return now; });
        app.settings.sounds = false;
        CompanyInfo info;
        info.name = "Shared Co";
        path = create_books(app.settings.data_dir, info, 0);
        app.books.open(path);
        app.company_open = true;
        auto s = std::make_unique<EntryScreen>();
        // Taken before the move below hands the screen to the app, which owns it from then on.
        screen = s.get();
        app.push(std::move(s));
        // Empties the queue of what opening caused, so a later drain() reports on the test's own
        // events.
        drain();
    }
    // The tick source captures this fixture and must not outlive it.
    void TearDown() override { plat::set_tick_source({}); }

    void link()
    {
        app.company.online.id = "c-1";
        app.account.signed_in = true;
        app.account.pending = false;
    }
    void key() { t.keys("a"); }
    // The window's events up to now; whether timer 2 fired among them.
    bool drain()
    {
        // Keeps reading after the timer is found, so no event is left over for the next call.
        bool fired = false;
        for (plat::Event e = app.window->poll_event(); e.kind != plat::Event::Kind::None; e = app.window->poll_event())
            fired = fired || (e.kind == plat::Event::Kind::Timer && e.timer == kTimerSyncOnce);
        return fired;
    }
    void changes_waiting()
    {
        docsync::queue_all(app.books.db);
        ASSERT_GT(docsync::pending_count(app.books.db), 0);
    }
    // Leaves the company as a finished download would: documents, their revision and the waiting
    // flag. The next key decides whether they are applied.
    void pull(std::vector<docsync::Doc> docs, int64_t rev)
    {
        app.company.pulled = std::move(docs);
        app.company.pulled_rev = rev;
        app.company.pulled_waiting = true;
    }
    static docsync::Doc meta_doc(const std::string& uid, const std::string& data)
    {
        docsync::Doc d;
        d.kind = "meta";
        d.uid = uid;
        d.data = json_read(data);
        return d;
    }

    std::string path;
};

TEST_F(SyncHooks, NoTimerUnlessLinkedSignedInAndLoaded)
{
    // Changes wait from the start, so each step below lacks just the one condition named in its
    // message.
    changes_waiting();
    key();
    EXPECT_FALSE(app.window->timer_active(kTimerSyncOnce)) << "not linked";
    link();
    app.account.pending = true;
    key();
    EXPECT_FALSE(app.window->timer_active(kTimerSyncOnce)) << "the online company list is still loading";
    app.account.pending = false;
    app.account.signed_in = false;
    key();
    EXPECT_FALSE(app.window->timer_active(kTimerSyncOnce)) << "signed out";
    app.account.signed_in = true;
    app.sync_running = true;
    key();
    EXPECT_FALSE(app.window->timer_active(kTimerSyncOnce)) << "a sync runs";
    app.sync_running = false;
    docsync::clear_outbox(app.books.db);
    key();
    EXPECT_FALSE(app.window->timer_active(kTimerSyncOnce)) << "nothing waits to be sent";
}

TEST_F(SyncHooks, EachKeyRestartsTheTimer)
{
    link();
    changes_waiting();
    key();
    ASSERT_TRUE(app.window->timer_active(kTimerSyncOnce));
    // Keys fall at 0 and 400 ms, checks at 400, 800 and 1000. A timer still counting from the
    // first key would have fired by the check at 800.
    now += 400;
    EXPECT_FALSE(drain());
    key();  // 400 ms after the first
    now += 400;
    EXPECT_FALSE(drain()) << "800 ms after the first key but 400 after the last";
    now += 200;
    EXPECT_TRUE(drain()) << "600 ms after the last key";
}

TEST_F(SyncHooks, PulledDocumentsWaitForTheOpenEntry)
{
    link();
    // A ledger that another program wrote: the masters in memory learn of it only on a reload.
    kit::raw_sql(path, "INSERT INTO ledgers(name, grp) SELECT 'Pulled Party', id FROM groups WHERE name='Sundry Debtors'");
    // Proves the masters in memory are still the old ones, so finding the ledger later can only
    // come from a reload.
    ASSERT_EQ(app.books.ledger_by_name("Pulled Party"), nullptr);
    pull({meta_doc("m1", R"({"f_note":"x"})")}, 41);
    screen->unsaved = true;
    key();
    EXPECT_TRUE(app.company.pulled_waiting);
    EXPECT_EQ(app.books.meta_get("f_note", ""), "");
    screen->unsaved = false;
    key();
    EXPECT_FALSE(app.company.pulled_waiting);
    EXPECT_TRUE(app.company.pulled.empty());
    EXPECT_EQ(app.books.meta_get("f_note", ""), "x");
    EXPECT_EQ(app.books.meta_get("sync_rev", ""), "41");
    EXPECT_NE(app.books.ledger_by_name("Pulled Party"), nullptr) << "the masters were read again";
    EXPECT_EQ(screen->reloads, 1);
}

TEST_F(SyncHooks, FailedDocumentsKeepTheRevisionAndAreShown)
{
    link();
    // Differs from both 47 and 50, so the check below tells an unmoved revision from one moved too
    // far.
    app.books.meta_set("sync_rev", "7");
    pull({meta_doc("m1", R"({"f_other":"y"})"), meta_doc("m2", "{}"), meta_doc("m3", "{}")}, 50);
    // Ledgers without a name or a group cannot be made.
    app.company.pulled[1].kind = "ledger";
    app.company.pulled[2].kind = "ledger";
    // The lowest failed revision decides: 48 - 1 = 47 is stored, not the pull's 50, so a pull of
    // everything above 47 brings both failed documents again.
    app.company.pulled[1].rev = 48;
    app.company.pulled[2].rev = 49;
    key();
    EXPECT_EQ(app.books.meta_get("f_other", ""), "y") << "the good document stays applied";
    EXPECT_EQ(app.books.meta_get("sync_rev", ""), "47") << "below the first document that failed, pulled again next time";
    EXPECT_TRUE(app.status_line.error);
    // The count covers both failures, but only the first one's reason is shown.
    EXPECT_EQ(app.status_line.text, "Sync: 2 change(s) from other users could not be applied - Ledger m2 has no name");
    EXPECT_FALSE(app.company.pulled_waiting);
}

TEST_F(SyncHooks, ABusyLockLeavesTheSessionCopies)
{
    app.account.server = "old";
    app.cloud.base_url = "https://new.example";
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    std::thread job([&] {
        // Holds the application lock until the thread ends. The wait below gives up only m, so the
        // test can go on while app.lock stays taken.
        std::unique_lock<std::shared_mutex> lock(app.lock);
        std::unique_lock<std::mutex> g(m);
        held = true;
        cv.notify_all();
        cv.wait(g, [&] { return release; });
    });
    {
        std::unique_lock<std::mutex> g(m);
        // Without this wait the snapshot could run before the job has the lock. The predicate also
        // covers a notification sent before the wait began.
        cv.wait(g, [&] { return held; });
    }
    // Has to return without waiting for the lock: this same thread sets release further down, so
    // blocking here would hang the test.
    app.snapshot_session();
    EXPECT_EQ(app.account.server, "old");
    {
        std::lock_guard<std::mutex> g(m);
        release = true;
    }
    cv.notify_all();
    // Once joined, the job has let go of the lock, so the second snapshot can copy the address.
    job.join();
    app.snapshot_session();
    EXPECT_EQ(app.account.server, "https://new.example");
}

}
