// A backup killed at random points: each backup runs in a child process that is killed
// with SIGKILL somewhere between its start and a little past its usual end. Whatever the
// point, every file under a backup name is a whole company (the restore list would offer
// it), and the parts left by killed copies go with the next backup.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "app/app.h"
#include "app/backup.h"
#include "app/restore.h"
#include "core/company.h"
#include "core/company_files.h"
#include "platform/clock.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kNow = 1775000000;

// Starts a backup in a child process; the child ends with 0 when it finished.
pid_t start_backup(const std::vector<CompanyInfo>& companies, const std::map<std::string, std::string>& values,
                   int64_t now)
{
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    plat::set_time_source([now] { return now; });
    int code = 1;
    try {
        App app;
        perform_backup(app, companies, values);
        code = 0;
    } catch (...) {
    }
    ::_exit(code);
}

int wait_child(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> files_ending(const std::string& folder, const std::string& ending)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            out.push_back(e.path().string());
    }
    return out;
}

}

TEST(BackupKilled, NeverLeavesAFileUnderABackupNameThatIsNotAWholeCompany)
{
    kit::TempDir dir;
    const std::string data = dir.file("Data"), dst = dir.file("Backups");
    CompanyInfo info = kit::company_info("Killed Stores");
    const std::string path = create_books(data, info, 0);
    {
        // Enough books that a copy takes a while.
        Db db;
        db.open(path);
        sql_exec(db, "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<4000) "
                     "INSERT INTO vouchers(vtype,number,date,narration) SELECT (SELECT id FROM vtypes WHERE "
                     "name='Journal'),i,20260410,hex(randomblob(60)) FROM c");
    }
    const std::vector<CompanyInfo> companies = list_companies(data);
    ASSERT_EQ(companies.size(), 1u);
    const std::map<std::string, std::string> values = {{"co", company_label(companies[0])}, {"dst", dst}};

    // One backup left to finish tells how long a backup takes here.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(wait_child(start_backup(companies, values, kNow)), 0);
    const auto whole = std::chrono::steady_clock::now() - t0;
    const int64_t whole_us = std::chrono::duration_cast<std::chrono::microseconds>(whole).count();

    std::mt19937 rng(36);
    std::uniform_int_distribution<int64_t> when(0, whole_us * 6 / 5);
    int cut_short = 0;
    std::set<std::string> checked;  // whole files stay whole: each is checked once
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        const pid_t pid = start_backup(companies, values, kNow + i);
        std::this_thread::sleep_for(std::chrono::microseconds(when(rng)));
        ::kill(pid, SIGKILL);
        wait_child(pid);
        cut_short += files_ending(dst, ".db.part").empty() ? 0 : 1;

        // Every file the restore list would offer is a whole company.
        for (const std::string& f : backup_files(dst)) {
            if (!checked.insert(f).second) continue;
            const BooksFile b = check_books_file(f, BooksCheck::quick);
            EXPECT_EQ(b.fault, BooksFault::none) << f << ": " << b.message;
            EXPECT_EQ(b.vouchers, 4000) << f;
            EXPECT_EQ(b.name, "Killed Stores") << f;
        }
    }
    EXPECT_GT(cut_short, 0) << "no kill landed inside a copy (a backup took " << whole_us << " us)";

    // The next backup clears the parts the killed ones left.
    ASSERT_EQ(wait_child(start_backup(companies, values, kNow + 100)), 0);
    EXPECT_TRUE(files_ending(dst, ".part").empty());
    for (const std::string& f : backup_files(dst)) {
        EXPECT_EQ(check_books_file(f, BooksCheck::quick).fault, BooksFault::none) << f;
        EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
}
