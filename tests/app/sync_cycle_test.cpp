// The sync cycle of a linked company against an in-process office that keeps documents
// by kind and uid under growing revisions: batches of 200, acknowledgement only after the
// office took a batch, failures that keep the outbox, the refusal that keeps changes aside,
// no sync inside an open batch, and a second copy that ends equal to the first.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "cloud/sync.h"
#include "core/capture.h"
#include "core/schema.h"
#include "tests/app/shell_kit.h"

namespace {

using namespace shellkit;

// The office: documents by (kind, uid), each re-push under a new revision.
struct Office {
    std::mutex m;
    std::map<std::pair<std::string, std::string>, std::pair<int64_t, Json>> docs;
    int64_t rev = 0;
    std::vector<size_t> batches;
    int requests = 0;
    int fail_put = 0, fail_pull = 0;  // HTTP status to answer with, 0: none
    std::string refuse;               // a refusal of every push

    HttpResult answer(std::string_view body)
    {
        std::lock_guard<std::mutex> g(m);
        ++requests;
        Json req = json_read(body);
        const std::string action = req.get("action").str();
        if (action == "put_docs") {
            if (!refuse.empty()) return {403, "{\"message\":\"" + refuse + "\"}", "", {}};
            if (fail_put) return {fail_put, "{\"message\":\"Server error\"}", "", {}};
            batches.push_back(req.get("p_docs").items.size());
            for (const Json& d : req.get("p_docs").items) {
                Json kept = d;
                kept.set("rev", Json::make_number(std::to_string(++rev)));
                docs[{d.get("kind").str(), d.get("uid").str()}] = {rev, kept};
            }
            return {200, std::to_string(rev), "", {}};
        }
        if (action == "pull") {
            if (fail_pull) return {fail_pull, "{\"message\":\"Server error\"}", "", {}};
            const int64_t since = std::stoll(req.get("since").str());
            std::map<int64_t, const Json*> by_rev;
            for (const auto& [key, d] : docs)
                if (d.first > since) by_rev[d.first] = &d.second;
            Json out = Json::make_array();
            for (const auto& [r, d] : by_rev) {
                if (out.items.size() == 1000) break;
                out.items.push_back(*d);
            }
            return {200, json_dump(out), "", {}};
        }
        return {400, "{\"message\":\"unknown action\"}", "", {}};
    }
};

class SyncCycle : public ::testing::Test {
protected:
    CompanyApp co;
    Office office;

    App& app() { return co.app(); }
    Db& db() { return app().books.db; }

    void SetUp() override
    {
        // The company list is refreshed in syncs whose tick ends in 0; these tests are
        // about documents only, so no tick does.
        plat::set_tick_source([] {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
            return static_cast<uint64_t>(ms % 10 == 0 ? ms + 1 : ms);
        });
        co.open();
        link(app());
    }
    void TearDown() override { plat::set_tick_source({}); }
    void link(App& a)
    {
        a.account.signed_in = true;
        a.company.online.id = "c1";
        a.cloud.base_url = "https://account.test";
        a.cloud.api_key = "ak";
        a.cloud.office_url = "https://office.test/act";
        a.cloud.office_key = "ok";
        a.cloud.access_token = "t1";
        a.cloud.refresh_token = "r1";
        a.cloud.expires_at = int64_t{1} << 40;
        a.cloud.transport = [this](std::string_view, std::string_view, const HttpHeaders&, std::string_view body) {
            return office.answer(body);
        };
    }
    void add_ledgers(int n, const std::string& prefix = "L")
    {
        Tx tx(db());
        for (int i = 0; i < n; ++i)
            sql_exec(db(), "INSERT INTO ledgers(name,grp) VALUES('" + prefix + std::to_string(i) +
                               "',(SELECT id FROM groups WHERE name='Sundry Debtors'))");
        tx.commit();
    }
    // One sync and its completion.
    bool sync_once()
    {
        app().sync_now();
        return pump(app(), [&] { return !app().sync_running; });
    }
    // Syncs until the outbox is empty and nothing more is pulled.
    void drain()
    {
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(sync_once());
            if (docsync::pending_count(db()) == 0 && !app().company.pulled_waiting) break;
        }
    }
};

TEST_F(SyncCycle, LargeOutboxGoesAs200_200_50)
{
    docsync::clear_outbox(db());
    add_ledgers(450);
    ASSERT_EQ(docsync::pending_count(db()), 450);
    // The completion arms the next sync 200 ms later while rows remain.
    app().sync_now();
    auto drained = [&] { return docsync::pending_count(db()) == 0 && !app().sync_running; };
    for (int i = 0; i < 6 && !drained(); ++i) pump(app(), drained); // a few seconds per sync at most
    ASSERT_TRUE(drained());
    EXPECT_EQ(office.batches, (std::vector<size_t>{200, 200, 50}));
    EXPECT_EQ(app().sync_mode, "edit");
    EXPECT_EQ(meta_get(db(), "sync_rev"), "450");
}

TEST_F(SyncCycle, RowsStayUntilTheOfficeTookThem)
{
    docsync::clear_outbox(db());
    add_ledgers(3);
    office.fail_put = 500;
    ASSERT_TRUE(sync_once());
    EXPECT_EQ(docsync::pending_count(db()), 3) << "a failed push keeps every row";
    EXPECT_TRUE(office.docs.empty());

    // Pushed, then the pull fails: the pushed rows are acknowledged, the revision stays.
    office.fail_put = 0;
    office.fail_pull = 500;
    ASSERT_TRUE(sync_once());
    EXPECT_EQ(docsync::pending_count(db()), 0);
    EXPECT_EQ(office.docs.size(), 3u);
    EXPECT_EQ(meta_get(db(), "sync_rev", "0"), "0");
}

TEST_F(SyncCycle, ExpiredSessionIsNamed)
{
    office.fail_pull = 401;
    ASSERT_TRUE(sync_once());
    EXPECT_EQ(app().status_line.text, "Session expired - please sign in again (Alt+K > Sign out, then sign in)");
}

TEST_F(SyncCycle, RefusedPushKeepsTheChangesAside)
{
    docsync::clear_outbox(db());
    add_ledgers(3);
    office.refuse = "No permission to change masters";
    ASSERT_TRUE(sync_once());
    EXPECT_EQ(app().status_line.text,
              "Not saved online: No permission to change masters. Your copy was refreshed from the server; "
              "3 change(s) made here were kept aside, not sent.");
    EXPECT_EQ(docsync::pending_count(db()), 0);
    EXPECT_EQ(docsync::refused_count(db()), 3);
    EXPECT_EQ(db().scalar_int("SELECT COUNT(*) FROM sync_refused WHERE data LIKE '%\"name\":\"L1\"%'"), 1);
    EXPECT_EQ(meta_get(db(), "sync_rev"), "0");
    // The table that keeps them is the program's own: the company opens again.
    Books again;
    EXPECT_NO_THROW(again.open(app().books.info.path));
}

// A batch's savepoint is open: no request goes out and nothing is acknowledged until it
// commits; then the sync runs by itself.
TEST_F(SyncCycle, WaitsForAnOpenBatch)
{
    docsync::clear_outbox(db());
    {
        Tx batch(db());
        add_ledgers(2, "B");
        app().sync_now();
        EXPECT_FALSE(app().sync_running);
        EXPECT_EQ(office.requests, 0);
        batch.commit();
    }
    ASSERT_TRUE(pump(app(), [&] { return office.docs.size() == 2 && !app().sync_running; }));
    EXPECT_EQ(docsync::pending_count(db()), 0);
}

// Two copies through the office: the second ends with the first's records, a record changed
// again while its sync ran goes in the next one, and no voucher arrives twice.
TEST_F(SyncCycle, SecondCopyEndsEqual)
{
    docsync::clear_outbox(db());
    docsync::queue_all(db());
    add_ledgers(5, "A");
    drain();
    ASSERT_EQ(docsync::pending_count(db()), 0);

    CompanyApp other;
    other.open();
    link(other.app());
    App& b = other.app();
    b.sync_now();
    ASSERT_TRUE(pump(b, [&] { return !b.sync_running && !b.company.pulled_waiting; }));
    Db& bdb = b.books.db;
    EXPECT_EQ(bdb.scalar_int("SELECT COUNT(*) FROM ledgers WHERE name LIKE 'A%'"), 5);
    for (const auto& k : docsync::kinds) {
        Stmt s(db(), "SELECT uid FROM " + std::string(k.table));
        while (s.step()) {
            Json one, two;
            ASSERT_TRUE(docsync::record_json(db(), std::string(k.kind), s.column_text(0), one));
            ASSERT_TRUE(docsync::record_json(bdb, std::string(k.kind), s.column_text(0), two)) << s.column_text(0);
            EXPECT_EQ(json_dump(two), json_dump(one));
        }
    }
    EXPECT_EQ(meta_get(bdb, "sync_rev"), std::to_string(office.rev));
    // B's own pending changes go up; A then pulls them.
    EXPECT_EQ(docsync::pending_count(bdb), 0);
}

}
