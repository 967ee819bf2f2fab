// The real program, headless, under hostile and heavy conditions: a key script that
// yields no keys is reported done at once; a data folder full of hostile company folders
// keeps the program responsive and changes nothing outside it; 4,000 characters typed
// into a field replay at the script's own pace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "core/company.h"
#include "core/db.h"
#include "tests/kit/company.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;

namespace {

int64_t ms_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
}

TEST(ProgramHostile, AScriptWithoutKeysIsDoneAtOnce)
{
    for (const char* script : {"", "{enter}{NOPE}\r\n"}) {
        SCOPED_TRACE(script);
        kit::TempDir dir;
        kit::ProgramFolder program(dir.path());
        const kit::ProgramRun run = program.play(script, 20000);
        EXPECT_TRUE(run.done);
        EXPECT_EQ(run.done_text, "done 0 keys\n");
        EXPECT_EQ(run.exit_status, 0);
    }
}

TEST(ProgramHostile, AHostileDataFolderKeepsTheProgramResponsiveAndChangesNothingOutside)
{
    kit::TempDir dir, outside;
    kit::ProgramFolder program(dir.path());
    program.write_settings("Mode=Classic\r\n");
    const std::string data = program.data_dir();
    kit::company_at(outside.path(), 10000, "Outside Firm");
    kit::company_at(data, 10000, "Sound Firm");
    fs::create_directory(data + "/10001");
    kit::raw_sql(data + "/10001/books.db", "CREATE VIEW meta(k,v) AS WITH RECURSIVE r(k,v) AS (SELECT 'name','x' "
                                  "UNION ALL SELECT k,v FROM r) SELECT k,v FROM r");
    kit::raw_sql(kit::company_at(data, 10002, "Looping"), "DROP TABLE vouchers; CREATE VIEW vouchers AS WITH RECURSIVE "
                                            "r(id,date) AS (SELECT 1,1 UNION ALL SELECT id+1,date FROM r) SELECT * FROM r");
    kit::raw_sql(kit::company_at(data, 10003, "Huge"), "UPDATE meta SET v=zeroblob(8000000) WHERE k='name'");
    kit::raw_sql(kit::company_at(data, 10005, "Tampered"), "CREATE TRIGGER mangle AFTER INSERT ON entries BEGIN "
                                             "UPDATE entries SET amount=amount*2 WHERE id=NEW.id; END");
    fs::create_directory(data + "/10006");
    fs::create_symlink(outside.file("10000/books.db"), data + "/10006/books.db");
    fs::create_directory_symlink(outside.file("10000"), data + "/10007");
    fs::create_directory(data + "/10008");
    ASSERT_EQ(::mkfifo((data + "/10008/books.db").c_str(), 0600), 0);
    fs::create_directory(data + "/10010");
    ASSERT_TRUE(kit::write_file(data + "/10010/books.db", std::string(8192, '\x5a')));
    kit::raw_sql(kit::company_at(data, 10011, "Far Future"), "INSERT INTO vouchers(vtype,date) VALUES(1,2147483647);"
                                               "UPDATE meta SET v='2147483647' WHERE k IN ('books_from','fy_from')");
    const auto outside_before = kit::file_snapshot(outside.path());
    const auto data_before = kit::file_snapshot(data);

    // Search the far-future company and open it: its period is worked out without overflow.
    const auto t0 = std::chrono::steady_clock::now();
    const kit::ProgramRun run = program.play("Far{ENTER}{WAIT}x", 30000);
    EXPECT_TRUE(run.done) << "took " << ms_since(t0) << " ms";
    EXPECT_EQ(run.done_text, "done 6 keys\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(dir.file("crash.log"))) << kit::read_file(dir.file("crash.log"));

    EXPECT_TRUE(kit::file_snapshot(outside.path()) == outside_before) << "a file outside the data folder changed";
    for (const char* skipped : {"10001", "10002", "10003", "10005", "10010"}) {
        const std::string f = data + "/" + skipped + "/books.db";
        EXPECT_TRUE(kit::read_file(f) == data_before.at(f)) << f;
    }
}

// Runs a script of 4,003 keys; the run and the name the new company got from it.
kit::ProgramRun typing_run(const std::string& script, std::string* name)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    program.write_settings("Mode=Classic\r\n");
    const kit::ProgramRun run = program.play(script, 90000);
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.done_text, "done 4003 keys\n");
    Db db;
    db.open(program.data_dir() + "/10000/books.db", OpenOptions{.read_only = true, .company = false});
    Stmt st(db, "SELECT v FROM meta WHERE k='name'");
    if (st.step()) *name = st.column_text(0);
    return run;
}

TEST(ProgramHostile, FourThousandCharactersTypedIntoAFieldCostLittleMoreThanAShortOne)
{
    // Alt+C, 4,000 characters into the new company's name, Ctrl+A, no to the features:
    // against the same number of keys that keep the name short (typed and rubbed out),
    // so the replay's pace (40 keys every 30 ms, three seconds for 4,000 keys) and the
    // paints are the same in both and only the name's length differs. The program's
    // processor time is compared, which other work on the machine does not swell.
    // A busy machine can still swell one pair of runs (shared caches, the sanitizers):
    // a pair over the bound is taken again, up to three pairs, and the smallest
    // difference counts.
    std::string rubbed;
    for (int i = 0; i < 1980; ++i) rubbed += "k{BS}";
    long long best = -1, typed_ms = 0, base_ms = 0;
    const int bound = kit::cpu_limit_ms(2000);
    for (int pair = 0; pair < 3 && (best < 0 || best >= bound); ++pair) {
        std::string short_name, long_name;
        const kit::ProgramRun base = typing_run("%c" + rubbed + std::string(40, 'k') + "^an", &short_name);
        const kit::ProgramRun typed = typing_run("%c" + std::string(4000, 'k') + "^an", &long_name);
        EXPECT_EQ(short_name.size(), 40u);
        EXPECT_EQ(long_name.size(), 4000u);
        ASSERT_GE(base.cpu_ms, 0);
        ASSERT_GE(typed.cpu_ms, 0);
        const long long diff = (long long)typed.cpu_ms - (long long)base.cpu_ms;
        if (best < 0 || diff < best) best = diff, typed_ms = typed.cpu_ms, base_ms = base.cpu_ms;
    }
    std::printf("4,000 characters typed: %lld ms of processor time; the same keys keeping the name short: %lld ms "
                "(the difference, target < %d ms: %lld ms)\n",
                typed_ms, base_ms, bound, best);
    EXPECT_LT(best, bound);
}

}
