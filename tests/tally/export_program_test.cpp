// Export to Tally on big books in the real program: the files are written on a worker
// behind the wait screen, so no tick of the window lasts half a second; the files are
// those the export writes in process on the same books; Esc on the wait stops the export
// and leaves no file in the exports folder, neither under its name nor a temporary one;
// what a killed export and a killed Tally import leave is gone after the next start.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/books.h"
#include "core/party_nets.h"
#include "reports/day_figures.h"
#include "tally/export.h"
#include "tests/app/big_books.h"
#include "tests/kit/modern_company.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;
using namespace bigbooks;

namespace {

// A company of tens of thousands of vouchers (sales to a few dozen parties and their
// receipts), written straight into the tables once per run of the tests, its kept figures
// then worked out as a copy that opened it last leaves them, so that only the export makes
// the program wait; each test has a copy.
class BigCompany {
public:
    static const BigCompany& get()
    {
        static const BigCompany made;
        return made;
    }
    std::string copy_into(const kit::ProgramFolder& program) const
    {
        const fs::path to = fs::path(program.data_dir()) / fs::path(m_path).parent_path().filename();
        fs::create_directories(to);
        fs::copy_file(m_path, to / "books.db");
        return (to / "books.db").string();
    }

private:
    BigCompany()
    {
        m_path = kit::create_modern_traders(m_program);
        Books b;
        b.open(m_path);
        for (int k = 0; k < kParties; ++k) kit::add_party(b, "Bulk " + std::to_string(k), "Sundry Debtors", false);
        const std::string cash = std::to_string(b.ledger_by_name("Cash")->id);
        const std::string sales = std::to_string(b.ledger_by_name("Sales")->id);
        const std::string sale = std::to_string(b.vtype_by_name("Sales")->id);
        const std::string receipt = std::to_string(b.vtype_by_name("Receipt")->id);
        sql_exec(b.db, "BEGIN; CREATE TEMP TABLE bulk(k INTEGER PRIMARY KEY, id INTEGER);"
                       "INSERT INTO bulk(k,id) SELECT CAST(substr(name,6) AS INTEGER), id FROM ledgers WHERE name LIKE "
                       "'Bulk %'; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
                           std::to_string(kVouchers) + ") INSERT INTO vouchers(vtype,number,date,party,narration) "
                           "SELECT CASE WHEN i % 3 = 0 THEN " + receipt + " ELSE " + sale + " END, 'B'||i, "
                           "CAST(strftime('%Y%m%d', '2026-04-01', '+'||(i * 7 % 110)||' days') AS INTEGER), "
                           "(SELECT id FROM bulk WHERE k = i % " + std::to_string(kParties) + "), 'Bulk & <'||i||'>' FROM n;"
                           "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 1, CASE WHEN vtype=" + receipt +
                           " THEN " + cash + " ELSE party END, 1000 + id % 977 FROM vouchers WHERE number LIKE 'B%';"
                           "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 2, CASE WHEN vtype=" + receipt +
                           " THEN party ELSE " + sales + " END, -(1000 + id % 977) FROM vouchers WHERE number "
                           "LIKE 'B%'; COMMIT");
        EXPECT_TRUE(refresh_party_nets(b.db));
        keep_day_figures(b);
        sql_exec(b.db, "PRAGMA wal_checkpoint(TRUNCATE)");
    }

    static constexpr int kVouchers = 20000;
    static constexpr int kParties = 40;
    kit::TempDir m_dir;
    kit::ProgramFolder m_program{m_dir.path()};
    std::string m_path;
};

std::string big_company(OpenProgram& o)
{
    o.program.write_settings("Mode=Classic\r\n");
    o.program.set_env("TAMSO_TEST_HOOKS", "1");
    return BigCompany::get().copy_into(o.program);
}

// The two files hold the same bytes (read a block at a time: they run to tens of MB).
bool same_bytes(const std::string& a, const std::string& b)
{
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y) return false;
    std::vector<char> p(1 << 20), q(1 << 20);
    for (;;) {
        x.read(p.data(), std::streamsize(p.size()));
        y.read(q.data(), std::streamsize(q.size()));
        if (x.gcount() != y.gcount() || !std::equal(p.begin(), p.begin() + x.gcount(), q.begin())) return false;
        if (x.gcount() == 0) return true;
    }
}

std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> out;
    if (fs::exists(folder))
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

const std::string kOpen = "test{WAIT}{ENTER}{WAIT}{WAIT}";
constexpr size_t kOpenKeys = 8; // the entries of kOpen: four letters and four named keys

// From the export's key on: the wait screen was on top right after it, and every tick was
// painted within half a second (scaled on a loaded machine) and took the window's thread
// under half a second of processor time.
void expect_waited_without_a_frozen_tick(const std::string& times)
{
    const size_t at = kOpenKeys;
    const std::vector<Painted> all = paints(times);
    const Painted* first = paint_of(all, at);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->top, "Please wait");
    expect_ticks_answer(all, first->from);
}

}

TEST(TallyExportProgram, BigBooksAreWrittenBehindTheWaitScreen)
{
    OpenProgram o;
    const std::string path = big_company(o);
    const kit::ProgramRun run = o.program.play_with_hooks(kOpen + "%ye{WAIT}{WAIT}^{F11}", 120000);
    ASSERT_TRUE(run.done) << run.progress;
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));
    expect_waited_without_a_frozen_tick(o.times);

    Books b;
    b.open(path);
    const std::string base = tally_file_base(b.info.name);
    const std::string exports = o.program.folder() + "/Exports";
    EXPECT_EQ(o.status(), "Saved " + base + "-Masters.xml and -Vouchers.xml in " + exports +
                              ". In Tally: Import > Masters, then Import > Transactions.");
    EXPECT_EQ(names_in(exports), (std::vector<std::string>{base + "-Masters.xml", base + "-Vouchers.xml"}));
    kit::TempDir in_process;
    ASSERT_TRUE(write_tally_files(b, b.info.name, in_process.path()));
    for (const std::string& name : {base + "-Masters.xml", base + "-Vouchers.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_GT(fs::file_size(exports + "/" + name), 1000u);
        EXPECT_TRUE(same_bytes(exports + "/" + name, in_process.file(name)));
    }
}

TEST(TallyExportProgram, EscOnTheWaitStopsItAndLeavesNoFile)
{
    OpenProgram o;
    big_company(o);
    const kit::ProgramRun run = o.program.play_with_hooks(kOpen + "%ye{ESC}{WAIT}{WAIT}^{F11}", 120000);
    ASSERT_TRUE(run.done) << run.progress;
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));
    expect_waited_without_a_frozen_tick(o.times);
    EXPECT_EQ(o.status(), "Stopped - no file was written");
    EXPECT_TRUE(names_in(o.program.folder() + "/Exports").empty());
}

namespace {

// The files of folder whose names hold `part`.
std::vector<std::string> holding(const std::string& folder, const std::string& part)
{
    std::vector<std::string> out;
    for (const std::string& name : names_in(folder))
        if (name.find(part) != std::string::npos) out.push_back(name);
    return out;
}

// Starts the program on script and kills it once a file holding `part` shows in folder;
// false when none showed.
bool killed_while_writing(const kit::ProgramFolder& program, const std::string& script, const std::string& folder,
                          const std::string& part)
{
    const pid_t pid = program.start(script);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kit::scaled_ms(60000));
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < end) {
        seen = !holding(folder, part).empty();
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kit::end_program(pid, SIGKILL);
    return seen;
}

}

TEST(TallyExportProgram, AStartAfterAKilledExportAndAKilledImportFindsNoTemporaryFile)
{
    OpenProgram o;
    const std::string path = big_company(o);
    const std::string exports = o.program.folder() + "/Exports";
    const std::string company = fs::path(path).parent_path().string();
    ASSERT_TRUE(killed_while_writing(o.program, kOpen + "%ye{WAIT}{WAIT}", exports, "-Vouchers.xml.part"));
    EXPECT_EQ(holding(exports, ".part").size(), 2u) << "the kill left both files half-written";

    kit::TempDir files;
    std::string base;
    {
        Books b;
        b.open(path);
        base = files.file(tally_file_base(b.info.name));
        ASSERT_TRUE(write_tally_files(b, b.info.name, files.path()));
    }
    ASSERT_TRUE(killed_while_writing(o.program,
                                     kOpen + "%o{DOWN}{ENTER}{WAIT}" + base + "-Masters.xml{ENTER}" + base +
                                         "-Vouchers.xml{ENTER}{WAIT}y{WAIT}{WAIT}",
                                     company, "tally-text.part"));
    EXPECT_FALSE(holding(company, "tally-text.part").empty()) << "the kill left the import's decoded copy";

    const kit::ProgramRun next = o.program.play_with_hooks("{WAIT}", 60000);
    ASSERT_TRUE(next.done) << next.progress;
    EXPECT_TRUE(holding(exports, ".part").empty());
    EXPECT_TRUE(holding(exports, ".tmp").empty());
    EXPECT_TRUE(holding(company, ".part").empty());
    EXPECT_TRUE(fs::exists(path));
}
