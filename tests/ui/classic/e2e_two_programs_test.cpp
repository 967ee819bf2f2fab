// Two real programs, each in a folder of its own with its own settings and session, on
// one stand-in online office: both sign in with the two-step code, A's 450 changes go up
// in batches of 200, 200 and 50, B downloads the company and holds the same records as A
// (ids aside); then a refused push and an expired session show their texts in A.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>
#include <map>
#include <set>

#include "cloud/sync.h"
#include "core/books.h"
#include "core/capture.h"
#include "core/voucher_io.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/online_stub.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"
#include "util/json.h"

namespace fs = std::filesystem;

namespace {

// Ticks of the replay timer (30 ms each), time for a background step on the loopback office.
std::string pause(int ticks = 100) { return kit::waits(ticks); }

// Alt+K, "Sign in (online account)", the e-mail and password, then the code typed with a blank.
const std::string sign_in =
    "%ki" + pause(10) + "demo@example.com{ENTER}secret{ENTER}" + pause(30) + "123 456{ENTER}" + pause(30);
// From the company list after a start that is signed in, once the list is fresh: the online row of Demo.
const std::string open_demo = pause(30) + "demo{ENTER}" + pause(10);

// One program with its own folder and its own user settings folder (APPDATA, which holds
// session.dat and the key that protects it), with the test hooks on; two can run at once.
struct Copy {
    Copy(const std::string& root, const std::string& name, const kit::OnlineStub& stub)
        : folder(made(root + "/" + name)), program(folder)
    {
        program.set_env("APPDATA", root + "/" + name + "-cfg");
        program.set_env("TAMSO_KEY_FILE", "");
        program.set_env("TAMSO_TEST_HOOKS", "1");
        program.write_settings("Mode=Classic\r\nOnlineServer=" + stub.base_url() + "\r\nOnlineKey=" +
                               kit::OnlineStub::api_key + "\r\nOfficeUrl=" + stub.office_url() +
                               "\r\nOfficeKey=" + kit::OnlineStub::office_key + "\r\n");
    }
    kit::ProgramRun play(const std::string& script) const { return program.play(script, 30000); }
    // Played on a thread of its own; get() waits for it.
    std::future<kit::ProgramRun> start(const std::string& script) const
    {
        return std::async(std::launch::async, [this, script] { return play(script); });
    }
    std::string status() const { return kit::read_file(folder + "/test-status.txt"); }
    std::string books() const { return program.data_dir() + "/12/books.db"; }

    static std::string made(const std::string& path)
    {
        fs::create_directories(path);
        return path;
    }

    std::string folder;
    kit::ProgramFolder program;
};

// The documents in each put_docs request the office saw, in order.
std::vector<size_t> put_batches(const kit::OnlineStub& stub)
{
    std::vector<size_t> out;
    for (const kit::SeenRequest& r : stub.seen()) {
        if (r.body.find("\"put_docs\"") == std::string::npos) continue;
        const Json q = json_read(r.body);
        if (q.get("action").str() == "put_docs") out.push_back(q.get("p_docs").items.size());
    }
    return out;
}

// Every synced record of a copy as its document data, by kind and uid: what another copy
// of the company must hold, with the local ids translated to uids.
std::map<std::pair<std::string, std::string>, std::string> records(const std::string& path)
{
    Books b;
    b.open(path);
    std::map<std::pair<std::string, std::string>, std::string> out;
    for (const docsync::Kind& k : docsync::kinds) {
        std::vector<std::string> uids;
        {
            Stmt s(b.db, "SELECT uid FROM " + std::string(k.table) + " WHERE uid IS NOT NULL");
            while (s.step()) uids.push_back(s.column_text(0));
        }
        for (const std::string& uid : uids) {
            Json data;
            EXPECT_TRUE(docsync::record_json(b.db, std::string(k.kind), uid, data)) << k.kind << " " << uid;
            out[{std::string(k.kind), uid}] = json_dump(data);
        }
    }
    return out;
}

// Saves through the books' own savers, as the entry screens do; the capture triggers
// queue each record once.
void make_changes(const std::string& path, int ledgers, int vouchers, const std::string& prefix)
{
    Books b;
    b.open(path);
    // Ids, not pointers: every save reloads the masters.
    ASSERT_TRUE(b.group_by_name("Sundry Debtors") && b.ledger_by_name("Cash"));
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    const int64_t cash = b.ledger_by_name("Cash")->id;
    // One transaction for all: each save is a savepoint in it, queued as it would be alone.
    Tx tx(b.db);
    std::vector<int64_t> ids;
    for (int i = 0; i < ledgers; ++i) {
        Ledger l;
        l.name = prefix + " Party " + std::to_string(i);
        l.grp = debtors;
        ids.push_back(b.save_ledger(l));
    }
    for (int i = 0; i < vouchers; ++i) {
        const int64_t party = ids[size_t(i) % ids.size()];
        const int64_t amount = 10000 + 100 * i;
        Voucher v = kit::voucher(b, "Receipt", 20260410 + i % 20,
                                 {kit::line_of(cash, amount), kit::line_of(party, -amount)});
        save_voucher(b, v);
    }
    tx.commit();
}

// Two copies of the program on one online company, A's folder "a" and B's "b": both sign in
// with the code at once, and A downloads the (still empty) company.
class ProgramTwoCopies : public testing::Test {
protected:
    ProgramTwoCopies() { stub.add_company("c1", 12, "Demo", "u-demo", "admin"); }
    void SetUp() override
    {
        {
            auto in_b = b.start(sign_in + "^{F11}");
            ASSERT_TRUE(a.play(sign_in + "demo{ENTER}" + pause(30) + "^{F11}").done);
            ASSERT_TRUE(in_b.get().done);
        }
        EXPECT_EQ(b.status(), "Signed in as Demo User");
        EXPECT_EQ(a.status(), "Company ready: Demo");
        ASSERT_TRUE(fs::exists(a.books()));
    }

    kit::TempDir dir;
    kit::OnlineStub stub;
    const Copy a{dir.path(), "a", stub}, b{dir.path(), "b", stub};
};

TEST_F(ProgramTwoCopies, ChangesOfOneReachTheOtherThroughTheOffice)
{
    EXPECT_EQ(kit::BooksReader(a.books()).meta("sync_company"), "c1");

    // 150 parties and 300 receipts, made while A is closed; its next start sends them.
    make_changes(a.books(), 150, 300, "A");
    {
        Books books;
        books.open(a.books());
        ASSERT_EQ(docsync::pending_count(books.db), 450);
    }
    ASSERT_TRUE(a.play(open_demo + pause(80)).done);
    EXPECT_EQ(put_batches(stub), (std::vector<size_t>{200, 200, 50}));
    EXPECT_EQ(kit::BooksReader(a.books()).text("SELECT COUNT(*) FROM sync_outbox"), "0");
    EXPECT_EQ(stub.docs("c1").size(), 450u);
    const auto in_a = records(a.books());

    // B, signed in from its own session, downloads the company A filled.
    // The download runs behind the wait screen, which holds the script's pause until it ends;
    // the pause then gives the opened company's first sync its time.
    ASSERT_TRUE(b.play(open_demo + pause(100) + "^{F11}").done);
    EXPECT_EQ(b.status(), "Company ready: Demo");
    {
        kit::BooksReader rb(b.books());
        EXPECT_EQ(rb.meta("sync_company"), "c1");
        EXPECT_EQ(rb.text("SELECT COUNT(*) FROM vouchers"), "300");
        EXPECT_EQ(rb.text("SELECT COUNT(*) FROM (SELECT uid FROM vouchers GROUP BY uid HAVING COUNT(*) > 1)"), "0");
        EXPECT_EQ(rb.text("SELECT COUNT(*) FROM ledgers WHERE name LIKE 'A Party %'"), "150");
    }
    const auto in_b = records(b.books());
    EXPECT_EQ(in_a.size(), in_b.size());
    for (const auto& [key, data] : in_a) {
        auto it = in_b.find(key);
        ASSERT_NE(it, in_b.end()) << key.first << " " << key.second;
        EXPECT_EQ(it->second, data) << key.first << " " << key.second;
    }
}

// A copy signed in with the company downloaded: its push is refused for lack of permission
// while the other copy downloads the company, and the changes made there are kept aside;
// then its access token expires and the next change stays queued.
TEST_F(ProgramTwoCopies, RefusedPushAndExpiredSessionKeepTheChanges)
{
    // A's next push is refused while B downloads the company, and the changes made in A
    // are kept aside.
    make_changes(a.books(), 3, 0, "Refused");
    stub.refuse(403, "No permission to change this company", 1, "put_docs");
    {
        auto refused = a.start(open_demo + pause(30) + "^{F11}");
        ASSERT_TRUE(b.play(open_demo + pause(30) + "^{F11}").done);
        ASSERT_TRUE(refused.get().done);
    }
    EXPECT_EQ(a.status(),
              "Not saved online: No permission to change this company. Your copy was refreshed from the server; "
              "3 change(s) made here were kept aside, not sent.");
    EXPECT_EQ(kit::BooksReader(a.books()).text("SELECT COUNT(*) FROM sync_refused"), "3");
    EXPECT_EQ(stub.docs("c1").size(), 0u);
    EXPECT_EQ(b.status(), "Company ready: Demo");
    EXPECT_EQ(kit::BooksReader(b.books()).meta("sync_company"), "c1");

    // The access token expires once A has listed its companies, and its refresh fails: the
    // sync names the expired session, the change stays queued and the session is kept.
    make_changes(a.books(), 1, 0, "Late");
    const int listed = stub.count("my_companies");
    auto late = a.start(open_demo + pause(30) + "^{F11}");
    const auto listed_by = std::chrono::steady_clock::now() + std::chrono::milliseconds(kit::scaled_ms(10000));
    while (stub.count("my_companies") == listed && std::chrono::steady_clock::now() < listed_by)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stub.expire_access();
    stub.fail(500, 20, "/auth/v1/token");
    ASSERT_TRUE(late.get().done);
    EXPECT_EQ(a.status(), "Session expired - please sign in again (Alt+K > Sign out, then sign in)");
    EXPECT_EQ(kit::BooksReader(a.books()).text("SELECT COUNT(*) FROM sync_outbox"), "1");
    EXPECT_EQ(stub.docs("c1").size(), 0u);
    EXPECT_TRUE(fs::exists(dir.path() + "/a-cfg/TamsoERPModern/session.dat"));
}

}
