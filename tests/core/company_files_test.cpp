// The files a company creation leaves: books.db alone in its folder, in write-ahead-log
// mode, complete for any connection that opens it (the building connection writes
// without syncing and syncs the finished file once, so nothing may be left aside).
#include "core/company.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

TEST(CreateBooksFiles, OnlyBooksDbInWriteAheadLogMode)
{
    kit::TempDir dir;
    for (int i = 0; i < 3; ++i) {
        CompanyInfo info = kit::company_info("Firm " + std::to_string(i));
        const std::string path = create_books(dir.path(), info, 0);
        SCOPED_TRACE(path);

        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, std::set<std::string>{"books.db"});

        Db db;
        db.open(path);
        Stmt mode(db, "PRAGMA journal_mode");
        ASSERT_TRUE(mode.step());
        EXPECT_EQ(mode.column_text(0), "wal");
        Stmt sync(db, "PRAGMA synchronous");
        ASSERT_TRUE(sync.step());
        EXPECT_EQ(sync.column_int(0), 1); // NORMAL: the building connection's setting stays with it
        EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM ledgers"), 8);
        EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM meta WHERE k='name' AND v='Firm " + std::to_string(i) + "'"),
                  1);
        Stmt check(db, "PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.column_text(0), "ok");
    }
}
