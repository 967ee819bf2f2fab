// The real program, signed in to a linked company on the stand-in office, pulls tens of
// thousands of changes another copy made: they are applied on a worker in short pieces
// behind the wait screen, so the window answers all along (every tick painted within half
// a second, scaled for the build and the load), and every voucher and ledger lands once.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "cloud/office.h"
#include "cloud/sync.h"
#include "core/books.h"
#include "core/capture.h"
#include "core/company.h"
#include "core/voucher_io.h"
#include "tests/app/big_books.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/online_stub.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kVouchers = 20000;
constexpr int kLedgers = 40;

// Another copy's ledgers and one voucher as documents, the voucher's copied kVouchers
// times over under uids, numbers and narrations of their own.
std::vector<kit::StubDoc> other_copys_changes(const std::string& folder)
{
    CompanyInfo info;
    info.name = "Demo";
    const std::string path = create_books(folder, info, 12);
    Books c;
    c.open(path);
    docsync::clear_outbox(c.db);
    std::vector<int64_t> ledgers;
    for (int i = 0; i < kLedgers; ++i) {
        Ledger l;
        l.name = "Other " + std::to_string(i);
        l.grp = c.group_by_name("Sundry Creditors")->id;
        ledgers.push_back(c.save_ledger(l));
    }
    Voucher v = kit::voucher(c, "Journal", 20260402, {kit::line_of(ledgers[0], 5000), kit::line_of(ledgers[1], -5000)});
    save_voucher(c, v);
    int64_t max_id = 0;
    const std::vector<docsync::Doc> docs = docsync::read_outbox(c.db, 1000, max_id);
    std::vector<kit::StubDoc> out;
    for (const docsync::Doc& d : docs) {
        if (d.kind != "voucher") {
            out.push_back({d.kind, d.uid, d.deleted, json_dump(d.data), 0});
            continue;
        }
        for (int i = 0; i < kVouchers; ++i) {
            Json data = d.data;
            data.set("number", Json::make_string("P" + std::to_string(i)));
            data.set("narration", Json::make_string("Pulled " + std::to_string(i)));
            out.push_back({"voucher", "v-pulled-" + std::to_string(i), false, json_dump(data), 0});
        }
    }
    return out;
}

}

TEST(SyncPullWait, ALargePullLeavesTheWindowFree)
{
    kit::TempDir dir;
    kit::OnlineStub stub;
    stub.add_company("c1", 12, "Demo", "u-boss", "owner");
    kit::ConfigHome home(dir.file("cfg"));
    fs::create_directories(dir.file("A"));
    kit::ProgramFolder program(dir.file("A"));
    program.write_settings("Mode=Classic\r\nOnlineServer=" + stub.base_url() + "\r\nOnlineKey=" +
                           kit::OnlineStub::api_key + "\r\nOfficeUrl=" + stub.office_url() + "\r\nOfficeKey=" +
                           kit::OnlineStub::office_key + "\r\n");
    const kit::ProgramRun first = program.play_with_hooks("%ki" + kit::waits(10) + "boss@example.com{ENTER}secret{ENTER}" +
                                                              kit::waits(60) + "demo{ENTER}" + kit::waits(60) + "^{F11}",
                                                          60000);
    ASSERT_TRUE(first.done) << first.done_text;
    ASSERT_EQ(kit::read_file(dir.file("A/test-status.txt")), "Company ready: Demo");
    const std::string a_path = program.data_dir() + "/12/books.db";

    stub.load_docs("c1", other_copys_changes(dir.file("C")));
    const int64_t top_rev = stub.revision();

    // The company opened, then the refresh key now and then; the program is ended once
    // everything came in. Each tick of the script that a paint follows is timed.
    const std::string times = dir.file("key-times.txt");
    program.set_env("TAMSO_KEY_TIMES", times);
    const int wait_ms = kit::scaled_ms(60000);
    std::string script = kit::waits(5) + "demo{ENTER}" + kit::waits(10);
    for (int i = 0; i < std::max(20, wait_ms / (40 * 30)); ++i) script += "%{F5}" + kit::waits(40);
    const pid_t pid = program.start(script);
    const auto until = Clock::now() + std::chrono::milliseconds(wait_ms);
    bool settled = false;
    while (!settled && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        kit::BooksReader r(a_path);
        settled = std::atoll(r.meta("sync_rev").c_str()) >= top_rev;
    }
    // A moment for the end of the wait to be painted.
    std::this_thread::sleep_for(std::chrono::milliseconds(kit::scaled_ms(500)));
    kit::end_program(pid, SIGTERM);
    ASSERT_TRUE(settled) << "the pull did not come in: " << program.progress();
    const std::vector<bigbooks::Painted> all = bigbooks::paints(times);
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(bigbooks::expect_ticks_answer(all, 0)) << "no wait screen";
    EXPECT_FALSE(fs::exists(dir.file("A/crash.log"))) << kit::read_file(dir.file("A/crash.log"));

    // Every change once, and nothing pulled queued to go back.
    Books a;
    a.open(a_path);
    EXPECT_EQ(a.db.scalar_int("SELECT COUNT(*) FROM vouchers"), kVouchers);
    EXPECT_EQ(a.db.scalar_int("SELECT COUNT(DISTINCT uid) FROM vouchers WHERE uid LIKE 'v-pulled-%'"), kVouchers);
    EXPECT_EQ(a.db.scalar_int("SELECT COUNT(DISTINCT narration) FROM vouchers"), kVouchers);
    EXPECT_EQ(a.db.scalar_int("SELECT COUNT(*) FROM entries"), 2 * kVouchers);
    EXPECT_EQ(a.db.scalar_int("SELECT COUNT(*) FROM ledgers WHERE name LIKE 'Other %'"), kLedgers);
    EXPECT_EQ(docsync::pending_count(a.db), 0);
    EXPECT_EQ(a.db.scalar_int("SELECT applying FROM sync_ctl"), 0);
}
