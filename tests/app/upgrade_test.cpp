// The data upgrade of a company of an older data structure (tests/data/old_company.sql,
// data version 3): the question, the progress labels, the kept copy, the indexes and
// the data version after finishing, refusing and stopping.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <sstream>

#include "app/confirm_box.h"
#include "app/jobs.h"
#include "app/upgrade.h"
#include "core/db.h"
#include "core/schema.h"
#include "tests/kit/app_kit.h"

namespace fs = std::filesystem;

namespace {

// Writes the old company into data/<number>/books.db with the sqlite3 library alone.
std::string old_company(const std::string& data_dir, int number)
{
    // The folder has to exist first: SQLite creates a missing database file but not the
    // directories above it.
    fs::path folder = fs::path(data_dir) / std::to_string(number);
    fs::create_directories(folder);
    std::string path = (folder / "books.db").string();
    sqlite3* h = nullptr;
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns a string.
    EXPECT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
    std::string sql = kit::read_file(std::string(TAMSO_TEST_DATA) + "/old_company.sql");
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    // Closed before the path is handed back, so the fixture's Books does not share the file with
    // this connection.
    sqlite3_close(h);
    return path;
}

// The names of the indexes of the current data version.
std::vector<std::string> index_names()
{
    std::vector<std::string> out;
    for (const std::string& sql : index_statements()) {
        // ANALYZE stands in the same list but creates no index, so it has no name to collect.
        if (sql == "ANALYZE") continue;
        std::istringstream words(sql);
        std::string w;
        // Each read overwrites w, leaving the sixth word. This relies on the exact form of the
        // statement: with CREATE UNIQUE INDEX the sixth word would be EXISTS.
        for (int i = 0; i < 6; ++i) words >> w;  // CREATE INDEX IF NOT EXISTS <name>
        out.push_back(w);
    }
    return out;
}

// Counts only indexes whose names the current version lists, so others in the file, such as those
// SQLite makes for UNIQUE constraints, do not change the result.
int indexes_present(Db& db)
{
    int n = 0;
    for (const std::string& name : index_names()) {
        Stmt st(db, "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name=?");
        st.bind_text(name);
        st.step();
        n += static_cast<int>(st.column_int(0));
    }
    return n;
}

// Each test gets a fresh version 3 company, opened in an offscreen program with the company select
// screen at the bottom of the stack. That screen is why a stack size of 1 later means that no
// question or progress screen is left.
class Upgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        app->settings.sounds = false;
        path = old_company(app->settings.data_dir, 10001);
        app->books.open(path);
        app->company_open = true;
        app->push(app->ui->make_company_select(app.app()));
    }

    // The copy lies beside books.db in the company's own folder.
    std::string copy_path() const { return (fs::path(path).parent_path() / kUpgradeCopyName).string(); }
    // Null whenever the top screen is of another kind, so it serves both to reach the progress
    // screen and to ask whether it is on top.
    ProgressScreenBase* progress() { return dynamic_cast<ProgressScreenBase*>(app->top()); }
    // Runs the step job's timer until its progress screen has left the stack.
    void run_job()
    {
        // The limit of 1000 ticks turns a job that never ends into a failed check instead of a
        // hanging test. A failing job leaves the loop too, once its screen is gone.
        for (int tick = 0; tick < 1000 && progress(); ++tick) app->step_tick();
        EXPECT_EQ(progress(), nullptr);
    }
    int64_t scalar(const std::string& sql) { return app->books.db.scalar_int(sql); }

    kit::OffscreenApp app;
    std::string path;
};

TEST_F(Upgrade, QuestionYesBuildsIndexesKeepsCopyAndRecordsVersion)
{
    ASSERT_EQ(app->books.data_version(), 3);
    EXPECT_EQ(indexes_present(app->books.db), 0);
    // A voucher still in the write-ahead log reaches the kept copy too.
    sql_exec(app->books.db, "INSERT INTO vouchers(vtype,number,date) VALUES(1,'2',20250404)");

    app->offer_upgrade();
    auto* box = dynamic_cast<ConfirmBox*>(app->top());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), "This company is in the older data structure (3 vouchers): big books open slowly. "
                            "Upgrade now? A copy of the old file is kept");
    app.keys("{ENTER}");
    ASSERT_NE(progress(), nullptr);
    EXPECT_EQ(progress()->title(), "Upgrading the company data");
    run_job();

    // The version is kept as text in the company's own meta table, hence the comparison with a
    // string.
    EXPECT_EQ(app->books.meta_get("cfg.data_ver", ""), "4");
    EXPECT_EQ(indexes_present(app->books.db), 14);
    EXPECT_EQ(app->status_line.text, "Company data upgraded");
    EXPECT_FALSE(app->status_line.error);
    EXPECT_EQ(app->screens.size(), 1u);

    // Readable by its owner only, and written under a temporary name that is gone.
    EXPECT_EQ(fs::status(copy_path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(copy_path() + ".part"));
    Db copy;
    copy.open(copy_path());
    // Three vouchers show that the late insert reached the copy. No indexes and version 3 show
    // that the copy was taken before the first change to the company.
    EXPECT_EQ(copy.scalar_int("SELECT COUNT(*) FROM vouchers"), 3);
    EXPECT_EQ(indexes_present(copy), 0);
    EXPECT_EQ(data_version(copy), 3);
}

TEST_F(Upgrade, ProgressLabels)
{
    UpgradeJob job;
    job.statements = index_statements();
    // Fourteen indexes and ANALYZE; the copy goes before them as a step of its own, which makes
    // the total of 16 below.
    ASSERT_EQ(job.statements.size(), 15u);
    std::vector<std::string> labels;
    App::StepState state;
    // upgrade_step does one step per call and returns whether more remain, so the sixteenth call
    // must return false. The assertion at the end of the loop stops the test if it does not.
    for (int call = 1;; ++call) {
        SCOPED_TRACE(call);
        bool more = upgrade_step(app.app(), job, state);
        labels.push_back(state.text);
        EXPECT_EQ(state.total, 16);
        EXPECT_EQ(state.done, call);
        if (!more) break;
        ASSERT_LT(call, 16);
    }
    std::vector<std::string> expected = {"Old file copied (books-before-upgrade.db)"};
    for (int i = 1; i <= 14; ++i) expected.push_back("Index " + std::to_string(i) + " of 14");
    expected.push_back("Refreshing statistics");
    EXPECT_EQ(labels, expected);
    EXPECT_TRUE(fs::exists(copy_path()));
    // SQLite creates sqlite_stat1 when ANALYZE runs, so the table proves that the last step did
    // its work.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='sqlite_stat1'"), 1);
    // The steps alone do not record the version; finishing does.
    EXPECT_EQ(app->books.data_version(), 3);
    upgrade_finished(app.app());
    EXPECT_EQ(app->books.data_version(), 4);
}

TEST_F(Upgrade, RefusingKeepsTheVersion)
{
    app->offer_upgrade();
    app.keys("n");
    EXPECT_EQ(app->status_line.text, "Not upgraded - the company works as before (slower with many vouchers)");
    EXPECT_FALSE(app->status_line.error);
    EXPECT_EQ(app->books.data_version(), 3);
    EXPECT_EQ(indexes_present(app->books.db), 0);
    // The copy is made by the job's first step, so refusing leaves no file behind.
    EXPECT_FALSE(fs::exists(copy_path()));
}

TEST_F(Upgrade, StoppedAfterFiveIndexesFinishesLater)
{
    UpgradeJob job;
    job.statements = index_statements();
    App::StepState state;
    // Six calls are the copy and five indexes, which is why the label reads 5 and not 6.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(upgrade_step(app.app(), job, state));
    EXPECT_EQ(state.text, "Index 5 of 14");
    upgrade_stopped(app.app());
    EXPECT_EQ(app->status_line.text, "Not upgraded - it will be asked again next time");
    EXPECT_TRUE(app->status_line.error);
    EXPECT_EQ(app->books.data_version(), 3);
    // Stopping does not take back what was built: the five indexes stay while the version remains
    // 3, and that version is what brings the question back.
    EXPECT_EQ(indexes_present(app->books.db), 5);

    // The second run starts again from the copy, with the first run's copy already in place. The
    // five indexes present do no harm, as the statements say IF NOT EXISTS.
    app->offer_upgrade();
    app.keys("y");
    run_job();
    EXPECT_EQ(app->books.data_version(), 4);
    EXPECT_EQ(indexes_present(app->books.db), 14);
}

TEST_F(Upgrade, EscOnTheProgressScreenStopsIt)
{
    app->offer_upgrade();
    app.keys("y");
    ASSERT_NE(progress(), nullptr);
    // Esc does not end the job by itself; it puts a question on top, and only the yes below stops
    // the upgrade.
    app.keys("{ESC}");
    EXPECT_EQ(app->top()->title(), "Stop the upgrade? It will be asked again next time");
    app.keys("y");
    EXPECT_EQ(progress(), nullptr);
    EXPECT_EQ(app->status_line.text, "Not upgraded - it will be asked again next time");
    EXPECT_TRUE(app->status_line.error);
    EXPECT_EQ(app->books.data_version(), 3);
}

TEST_F(Upgrade, FailedCopyStopsAndKeepsTheVersion)
{
    // A folder in the copy's place can be neither removed nor written over.
    fs::create_directories(fs::path(copy_path()) / "in-the-way");
    app->offer_upgrade();
    app.keys("{ENTER}");
    run_job();
    EXPECT_TRUE(app->status_line.error);
    EXPECT_NE(app->status_line.text.find("Cannot copy"), std::string::npos) << app->status_line.text;
    EXPECT_EQ(app->books.data_version(), 3);
    // No index may be built once the copy has failed, or the company would be changed with no old
    // file to go back to.
    EXPECT_EQ(indexes_present(app->books.db), 0);
}

TEST_F(Upgrade, CountWithIndianGrouping)
{
    // Indian grouping takes three digits from the right and then pairs, so 123456 becomes
    // 1,23,456. The count of 1,002 below looks the same in either grouping, so this number is the
    // one that tells them apart.
    EXPECT_NE(upgrade_question(123456).find("(1,23,456 vouchers)"), std::string::npos);
    // Adds 1000 vouchers to the two of the old company, giving 1002.
    sql_exec(app->books.db, "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<1000)"
                            " INSERT INTO vouchers(vtype,number,date) SELECT 1,i,20250405 FROM c;");
    app->offer_upgrade();
    EXPECT_NE(app->top()->title().find("(1,002 vouchers)"), std::string::npos) << app->top()->title();
}

TEST_F(Upgrade, FailedCountRaisesBeforeAsking)
{
    // With foreign keys on, SQLite first deletes the table's rows when dropping it, which could
    // touch or be refused by tables that refer to them.
    sql_exec(app->books.db, "PRAGMA foreign_keys=OFF; DROP TABLE vouchers;");
    EXPECT_THROW(app->offer_upgrade(), std::runtime_error);
    // The count is taken before the question is put up, so the exception leaves only the company
    // select screen.
    EXPECT_EQ(app->screens.size(), 1u);
}

}
