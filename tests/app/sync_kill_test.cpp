// The real program, signed in to a linked company on the stand-in office, killed with
// SIGKILL at seeded random points of its sync (amid server errors and dropped connections)
// and started again, twenty times in four sequences of five from seeds of their own (run
// side by side); more changes are made between some runs. A clean run
// then leaves the outbox empty, the office holds each record once, a copy downloaded
// afresh equals the killed one record by record, and no voucher is there twice.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "cloud/office.h"
#include "cloud/sync.h"
#include "core/books.h"
#include "core/capture.h"
#include "core/company.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/online_stub.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::string pause(int ticks) { return kit::waits(ticks); }

// Changes made in the company file while the program is not running; they wait in the outbox.
class Changes {
public:
    explicit Changes(std::string path) : m_path(std::move(path)) {}

    void make(std::mt19937& rng, int ledgers, int vouchers, int altered, int deleted)
    {
        Books b;
        b.open(m_path);
        for (int i = 0; i < ledgers; ++i) {
            Ledger l;
            l.name = "Expense " + std::to_string(m_ledgers.size() + 1);
            l.grp = b.group_by_name(m_ledgers.size() % 2 ? "Indirect Expenses" : "Direct Expenses")->id;
            m_ledgers.push_back(b.save_ledger(l));
        }
        std::uniform_int_distribution<size_t> pick(0, m_ledgers.size() - 1);
        for (int i = 0; i < vouchers; ++i) {
            const int64_t dr = m_ledgers[pick(rng)];
            int64_t cr = m_ledgers[pick(rng)];
            while (cr == dr) cr = m_ledgers[pick(rng)];
            const int64_t amount = 100 * (1 + int64_t(rng() % 90000));
            Voucher v = kit::voucher(b, "Journal", 20260401 + int32_t(rng() % 28),
                                     {kit::line_of(dr, amount), kit::line_of(cr, -amount)});
            v.narration = "Entry " + std::to_string(++m_made);
            m_vouchers.push_back(save_voucher(b, v));
        }
        for (int i = 0; i < altered && !m_vouchers.empty(); ++i)
            sql_exec(b.db, "UPDATE vouchers SET narration=narration||' again' WHERE id=" +
                               std::to_string(m_vouchers[rng() % m_vouchers.size()]));
        for (int i = 0; i < deleted && !m_vouchers.empty(); ++i) {
            const size_t at = rng() % m_vouchers.size();
            delete_voucher(b, m_vouchers[at]);
            m_vouchers.erase(m_vouchers.begin() + at);
        }
        b.db.close();
    }
    size_t vouchers() const { return m_vouchers.size(); }

private:
    std::string m_path;
    std::vector<int64_t> m_ledgers, m_vouchers;
    int m_made = 0;
};

int64_t outbox(const std::string& db_path)
{
    kit::BooksReader r(db_path);
    return std::stoll(r.text("SELECT COUNT(*) FROM sync_outbox"));
}

// A switch a killed run left unused may still answer the test's own request with a failure.
void with_retries(const std::function<void()>& request)
{
    for (int attempt = 1;; ++attempt) try {
            request();
            return;
        } catch (const cloud::Error&) {
            if (attempt == 3) throw;
        }
}

// Every record the office holds, as each copy has it.
std::string record(Db& db, const std::string& kind, const std::string& uid)
{
    Json j;
    return docsync::record_json(db, kind, uid, j) ? json_dump(j) : "<missing>";
}

class SyncKilled : public testing::TestWithParam<unsigned> {};

TEST_P(SyncKilled, NothingIsLostOrDoubled)
{
    constexpr int kRounds = 5;
    kit::TempDir dir;
    kit::OnlineStub stub;
    stub.add_company("c1", 12, "Demo", "u-boss", "owner");
    kit::ConfigHome home(dir.file("cfg"));
    fs::create_directories(dir.file("A"));
    kit::ProgramFolder program(dir.file("A"));
    program.write_settings("Mode=Classic\r\nOnlineServer=" + stub.base_url() + "\r\nOnlineKey=" +
                           kit::OnlineStub::api_key + "\r\nOfficeUrl=" + stub.office_url() + "\r\nOfficeKey=" +
                           kit::OnlineStub::office_key + "\r\n");

    // Signed in, and the (still empty) online company downloaded as the local copy.
    const kit::ProgramRun first = program.play_with_hooks(
        "%ki" + pause(10) + "boss@example.com{ENTER}secret{ENTER}" + pause(60) + "demo{ENTER}" + pause(60) + "^{F11}",
        60000);
    ASSERT_TRUE(first.done) << first.done_text;
    ASSERT_EQ(kit::read_file(dir.file("A/test-status.txt")), "Company ready: Demo");
    const std::string a_path = program.data_dir() + "/12/books.db";

    // The test's own client, for another copy's changes and for the download at the end.
    cloud::Client client;
    stub.connect(client, 30000);
    cloud::sign_in(client, "boss@example.com", "secret");
    // Another copy of the company sends new ledgers now and then, which A applies amid the kills.
    CompanyInfo other_info;
    other_info.name = "Demo";
    const std::string other_path = create_books(dir.file("C"), other_info, 12);
    int others = 0;
    auto other_copy_sends = [&](int n) {
        Books c;
        c.open(other_path);
        for (int i = 0; i < n; ++i) {
            Ledger l;
            l.name = "Other " + std::to_string(++others);
            l.grp = c.group_by_name("Sundry Creditors")->id;
            c.save_ledger(l);
        }
        int64_t max_id = 0;
        const std::vector<docsync::Doc> docs = docsync::read_outbox(c.db, 1000, max_id);
        with_retries([&] { cloud::put_docs(client, "c1", docs, "edit"); });
        docsync::ack_outbox(c.db, max_id);
        c.db.close();
    };
    {
        Books c;
        c.open(other_path);
        docsync::clear_outbox(c.db);
    }

    std::mt19937 rng(GetParam());
    Changes changes(a_path);
    changes.make(rng, 50, 400, 0, 0);
    ASSERT_EQ(outbox(a_path), 450);

    // Each run opens the online row and presses the refresh key now and then, so a sync
    // that failed is tried again soon.
    std::string script = pause(5) + "demo{ENTER}" + pause(5);
    for (int i = 0; i < 60; ++i) script += "%{F5}" + pause(15);
    double first_ms = 2000, gap_ms = 300;  // what the runs so far showed
    int inside = 0, between_batches = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        if (round % 3 == 0) changes.make(rng, 2, 60, 15, 4);
        if (round % 3 == 1) other_copy_sends(15);
        switch (rng() % 5) {
        case 0: stub.fail(500, 1, "put_docs"); break;
        case 1: stub.hang_up(1, "put_docs"); break;
        case 2: stub.fail(500, 1, "pull"); break;
        case 3: stub.hang_up(1, "pull"); break;
        default: break;
        }
        const int64_t waiting = outbox(a_path);
        auto sync_calls = [&] { return stub.asked("put_docs") + stub.asked("pull"); };
        const int before = sync_calls();

        // The kill falls before the sync's first request or a random time after one of
        // its next few, so it lands in the start, a push, an acknowledgement, a pull or
        // an apply; while more than a batch waits, after the second push began, so
        // between batches.
        const int after = waiting > 200 ? 3 : int(rng() % 5);
        const double delay = std::uniform_real_distribution<double>(0, after == 0 ? first_ms : gap_ms)(rng);
        const auto start = Clock::now();
        const pid_t pid = program.start(script);
        auto last = start;
        for (int seen = 0; seen < after && Clock::now() - last < std::chrono::milliseconds(kit::scaled_ms(8000));) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            const int now_seen = sync_calls() - before;
            if (now_seen == seen) continue;
            const auto t = Clock::now();
            const double ms = std::chrono::duration<double, std::milli>(t - last).count() / (now_seen - seen);
            (seen == 0 ? first_ms : gap_ms) = ((seen == 0 ? first_ms : gap_ms) + ms) / 2;
            seen = now_seen;
            last = t;
        }
        std::this_thread::sleep_until(last + std::chrono::microseconds(int64_t(delay * 1000)));
        EXPECT_EQ(kit::end_program(pid, SIGKILL), 128 + SIGKILL) << "the program ended before the kill";
        const int64_t left = outbox(a_path);
        if (sync_calls() > before) ++inside;
        if (left > 0 && left < waiting) ++between_batches;
    }
    EXPECT_FALSE(fs::exists(dir.file("A/crash.log"))) << kit::read_file(dir.file("A/crash.log"));
    EXPECT_GE(inside, kRounds / 2) << "too few kills fell inside a sync";
    EXPECT_GE(between_batches, 1) << "no kill fell between the batches of a sync";

    // A clean run: the refresh key now and then, until everything went and came back. The
    // program is ended once it has; its script lasts as long as the wait, so that a slow
    // machine does not end it first (a tick of the replay is some 30 ms).
    const int wait_ms = kit::scaled_ms(40000);
    std::string clean = pause(5) + "demo{ENTER}";
    for (int i = 0; i < std::max(20, wait_ms / (40 * 30)); ++i) clean += pause(40) + "%{F5}";
    const pid_t pid = program.start(clean + pause(100));
    const auto until = Clock::now() + std::chrono::milliseconds(wait_ms);
    auto settled = [&] {
        kit::BooksReader r(a_path);
        return r.text("SELECT COUNT(*) FROM sync_outbox") == "0" &&
               r.meta("sync_rev") == std::to_string(stub.revision());
    };
    while (!settled() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kit::end_program(pid, SIGTERM);
    EXPECT_EQ(outbox(a_path), 0);
    EXPECT_FALSE(fs::exists(dir.file("A/crash.log")));

    // The office holds each record once.
    const std::vector<kit::StubDoc> held = stub.docs("c1");
    std::set<std::pair<std::string, std::string>> keys;
    for (const kit::StubDoc& d : held) EXPECT_TRUE(keys.insert({d.kind, d.uid}).second) << d.kind << " " << d.uid;

    // A second copy downloaded from the office, as the company list does it.
    std::vector<docsync::Doc> pulled;
    with_retries([&] {
        int64_t rev = 0;
        pulled = cloud::pull(client, "c1", 0, rev);
    });
    EXPECT_EQ(pulled.size(), held.size());
    CompanyInfo info;
    info.name = "Demo";
    const std::string b_path = create_books(dir.file("B"), info, 12);
    Books b;
    b.open(b_path);
    docsync::clear_outbox(b.db);
    const docsync::ApplyResult applied = docsync::apply_docs(b.db, pulled);
    EXPECT_TRUE(applied.problems.empty()) << applied.problems.front();

    Books a;
    a.open(a_path);
    for (const auto& [kind, uid] : keys) {
        SCOPED_TRACE(kind + " " + uid);
        EXPECT_EQ(record(b.db, kind, uid), record(a.db, kind, uid));
    }
    // No voucher twice, in either copy, and none lost; the other copy's ledgers in both.
    for (Db* db : {&a.db, &b.db}) {
        EXPECT_EQ(db->scalar_int("SELECT COUNT(*) FROM ledgers WHERE name LIKE 'Other %'"), others);
        EXPECT_EQ(db->scalar_int("SELECT COUNT(*) FROM vouchers"), int64_t(changes.vouchers()));
        EXPECT_EQ(db->scalar_int("SELECT COUNT(DISTINCT uid) FROM vouchers"), int64_t(changes.vouchers()));
        EXPECT_EQ(db->scalar_int("SELECT COUNT(*) FROM (SELECT narration FROM vouchers GROUP BY narration "
                                 "HAVING COUNT(*) > 1)"),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(FourSequences, SyncKilled, testing::Values(59u, 61u, 67u, 71u),
                         [](const testing::TestParamInfo<unsigned>& i) { return "Seed" + std::to_string(i.param); });

}
