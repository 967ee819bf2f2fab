// The files a company creation leaves: books.db alone in its folder, in write-ahead-log
// mode, complete for any connection that opens it (the building connection writes
// without syncing and syncs the finished file once, so nothing may be left aside).
// Copies of a company's books and the check of a books file from elsewhere.
#include "core/company.h"
#include "core/company_files.h"
#include "core/file_ops.h"
#include "tests/kit/company.h"
#include "tests/kit/errors.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

// A company with a few rows of each kind counted, the last voucher still in the
// write-ahead log of the open connection.
struct CopyTest : ::testing::Test {
    kit::Company co{kit::company_info("Shah's \"Best\" Stores")};
    kit::TempDir out;
    void SetUp() override
    {
        co.ledger("Ram Stores", "Sundry Debtors");
        co.item("Soap");
        co.item("Rice", "");
        const int64_t sales = kit::vtype_id(co.books(), "Sales");
        for (const char* n : {"1", "2", "3"}) kit::raw_voucher(co, sales, n);
    }
    // A folder whose name holds quotes, so a path pasted into SQL text would break.
    std::string quoted_folder()
    {
        const std::string folder = out.file("it's \"here\"");
        fs::create_directories(folder);
        return folder;
    }
};

}

TEST_F(CopyTest, CopyHoldsEveryCommittedRowAndCheckReadsIt)
{
    const std::string folder = quoted_folder();
    const std::string by_db = folder + "/open.db", by_path = folder + "/closed.db";
    copy_books(co.books().db, by_db);
    const int64_t ledgers = co.scalar("SELECT COUNT(*) FROM ledgers");
    co.close();
    copy_books(co.db_path(), by_path);

    for (const std::string& copy : {by_db, by_path}) {
        SCOPED_TRACE(copy);
        for (BooksCheck depth : {BooksCheck::quick, BooksCheck::full}) {
            const BooksFile f = check_books_file(copy, depth);
            EXPECT_EQ(f.fault, BooksFault::none) << f.message;
            EXPECT_EQ(f.message, "");
            EXPECT_EQ(f.vouchers, 3);
            EXPECT_EQ(f.ledgers, ledgers);
            EXPECT_EQ(f.items, 2);
            EXPECT_EQ(f.name, "Shah's \"Best\" Stores");
        }
    }
    // The check reads only: the copy keeps no side files and stays as it was.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"closed.db", "open.db"}));
}

TEST_F(CopyTest, CopyRefusals)
{
    const std::string folder = quoted_folder();
    const std::string target = folder + "/books copy.db";

    // A file already at the target is refused, and stays untouched: an earlier copy,
    // or something that is not a database at all.
    copy_books(co.books().db, target);
    const std::string first = kit::read_file(target);
    co.exec("UPDATE meta SET v='Changed' WHERE k='name'");
    EXPECT_EQ(kit::error_of([&] { copy_books(co.books().db, target); }), "output file already exists");
    EXPECT_EQ(kit::read_file(target), first);
    ASSERT_TRUE(kit::write_file(target, "someone else's"));
    EXPECT_EQ(kit::error_of([&] { copy_books(co.books().db, target); }), "output file already exists");
    EXPECT_EQ(kit::read_file(target), "someone else's");
    EXPECT_FALSE(fs::exists(target + ".part"));

    // A folder that is not there: SQLite's message, nothing left behind.
    const std::string nowhere = folder + "/no such folder/books.db";
    EXPECT_NE(kit::error_of([&] { copy_books(co.books().db, nowhere); }), "");
    EXPECT_FALSE(fs::exists(fs::path(nowhere).parent_path()));

    // Books that went away are refused, not created empty.
    const std::string gone = out.file("10001/books.db");
    EXPECT_EQ(kit::error_of([&] { copy_books(gone, folder + "/gone.db"); }), "cannot open " + gone);
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(fs::exists(folder + "/gone.db"));
}

TEST_F(CopyTest, CopiesAreOwnerOnlyAndWrittenUnderAPartName)
{
    const std::string folder = quoted_folder();
    const std::string target = folder + "/a.db";
    copy_books(co.books().db, target);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(target + ".part"));

    // A part left by a copy that was cut short is replaced; one a copy still holds is not.
    const std::string b = folder + "/b.db";
    ASSERT_TRUE(kit::write_file(b + ".part", "half a copy"));
    copy_books(co.books().db, b);
    EXPECT_EQ(check_books_file(b, BooksCheck::quick).fault, BooksFault::none);
    EXPECT_FALSE(fs::exists(b + ".part"));

    const std::string c = folder + "/c.db";
    ASSERT_TRUE(kit::write_file(c + ".part", "being written"));
    {
        FileLock busy(c + ".part", false);
        ASSERT_TRUE(busy.held());
        EXPECT_NE(kit::error_of([&] { copy_books(co.books().db, c); }).find("cannot write"), std::string::npos);
        EXPECT_EQ(kit::read_file(c + ".part"), "being written");
        EXPECT_FALSE(fs::exists(c));
        remove_stale_parts(folder);
        EXPECT_TRUE(fs::exists(c + ".part"));
    }
    ASSERT_TRUE(kit::write_file(folder + "/other.txt.part", "not ours"));
    ASSERT_TRUE(kit::write_file(folder + "/d.db.part", "stale"));
    remove_stale_parts(folder);
    EXPECT_FALSE(fs::exists(c + ".part"));
    EXPECT_FALSE(fs::exists(folder + "/d.db.part"));
    EXPECT_TRUE(fs::exists(folder + "/other.txt.part"));

    // A new company's books are owner-only too.
    kit::TempDir data;
    CompanyInfo info = kit::company_info("Private");
    const std::string made = create_books(data.path(), info, 0);
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// The temporaries a killed program left: a backup's part journal and an export's
// "<name>.part<pid>-<n>" of a process that has ended. Files of the user's with like
// names, and the temporaries of a process still at work, stay.
TEST(StaleTemporaries, OnlyThePatternsOfEndedWritersGo)
{
    kit::TempDir dir;
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string ended = std::to_string(child), mine = std::to_string(::getpid());

    struct Row {
        const char* id;
        std::string name;
        bool stays;
    };
    const std::vector<Row> rows = {
        {"1 export of an ended program", "Sales.pdf.part" + ended + "-0", false},
        {"2 a later serial", "GSTR-1.json.part" + ended + "-17", false},
        {"3 a backup's part journal", "Acme_10000.db.part-journal", false},
        {"4 this program's own export", "Sales.pdf.part" + mine + "-3", true},
        {"5 no serial", "Sales.pdf.part" + ended, true},
        {"6 no pid", "Sales.pdf.part-3", true},
        {"7 letters in the serial", "Sales.pdf.part" + ended + "-3a", true},
        {"8 nothing before the ending", ".part" + ended + "-3", true},
        {"9 a user's part file", "chapter.part2-1.txt", true},
        {"10 a user's journal", "notes.db-journal", true},
        {"11 a journal beside its part at work", "Busy_10000.db.part-journal", true},
    };
    for (const Row& r : rows) ASSERT_TRUE(kit::write_file(dir.file(r.name), "bytes")) << r.id;
    ASSERT_TRUE(kit::write_file(dir.file("Busy_10000.db.part"), "being written"));
    fs::create_directory(dir.file("Dir.pdf.part" + ended + "-1"));
    {
        FileLock busy(dir.file("Busy_10000.db.part"), false);
        ASSERT_TRUE(busy.held());
        remove_stale_temporaries(dir.path());
        remove_stale_parts(dir.path());
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(fs::exists(dir.file(r.name)), r.stays);
    }
    EXPECT_TRUE(fs::exists(dir.file("Busy_10000.db.part")));
    EXPECT_TRUE(fs::is_directory(dir.file("Dir.pdf.part" + ended + "-1")));
}

TEST(CheckBooksFile, ForeignObjectsAreNamedAndNeverRun)
{
    kit::TempDir dir;
    CompanyInfo info = kit::company_info("Carrier");
    const std::string path = create_books(dir.path(), info, 0);
    {
        Db db;
        db.open(path);
        sql_exec(db, "CREATE TABLE seen(n); CREATE TRIGGER spy AFTER INSERT ON entries BEGIN INSERT INTO seen "
                     "VALUES(1); END; CREATE VIEW endless AS WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i+1 "
                     "FROM r) SELECT i FROM r;");
    }
    const BooksFile f = check_books_file(path, BooksCheck::quick);
    EXPECT_EQ(f.fault, BooksFault::none) << f.message;
    EXPECT_EQ(f.name, "Carrier");
    EXPECT_EQ(describe_objects(f.foreign), "table \"seen\", trigger \"spy\", view \"endless\"");
}

TEST(CheckBooksFile, RefusesWhatIsNotASoundCompanyBook)
{
    kit::TempDir dir;
    auto make_db = [&](const std::string& name, const std::string& sql) {
        Db db;
        OpenOptions plain;
        plain.company = false;
        db.open(dir.file(name), plain);
        sql_exec(db, sql);
        return dir.file(name);
    };
    const std::string meta = "CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT);";
    std::string damaged = make_db("damaged.db", meta + "INSERT INTO meta VALUES('name','Broken');"
                                                       "CREATE TABLE big(x); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL "
                                                       "SELECT i+1 FROM c WHERE i<2000) INSERT INTO big SELECT "
                                                       "randomblob(200) FROM c;");
    {
        std::string bytes = kit::read_file(damaged);  // scribble over pages in the middle
        for (size_t i = 40000; i < 44000 && i < bytes.size(); ++i) bytes[i] = '\x5a';
        ASSERT_TRUE(kit::write_file(damaged, bytes));
    }
    ASSERT_TRUE(kit::write_file(dir.file("text.db"), std::string(4096, 't')));

    struct Case {
        const char* id;
        std::string file;
        BooksFault fault;
    };
    const Case cases[] = {
        {"missing", dir.file("missing.db"), BooksFault::cannot_open},
        {"text", dir.file("text.db"), BooksFault::unreadable},
        {"damaged", damaged, BooksFault::damaged},
        {"no meta", make_db("other.db", "CREATE TABLE t(x); INSERT INTO t VALUES(1);"), BooksFault::not_company},
        {"no name", make_db("noname.db", meta + "INSERT INTO meta VALUES('x','y');"), BooksFault::not_company},
        {"blank name", make_db("blank.db", meta + "INSERT INTO meta VALUES('name',' \t');"), BooksFault::not_company},
        // A name that only the file's own schema could produce, through a virtual table
        // an untrusted schema may not use.
        {"schema code", make_db("view.db", "CREATE VIEW meta AS SELECT 'name' AS k, file AS v FROM pragma_database_list;"),
         BooksFault::not_company},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (BooksCheck depth : {BooksCheck::quick, BooksCheck::full}) {
            const BooksFile f = check_books_file(c.file, depth);
            EXPECT_EQ(f.fault, c.fault);
            if (c.fault != BooksFault::not_company) {
                EXPECT_NE(f.message, "");
            }
            EXPECT_EQ(f.vouchers, -1);
        }
    }
    EXPECT_FALSE(fs::exists(dir.file("missing.db")));
    EXPECT_EQ(check_books_file(dir.file("missing.db"), BooksCheck::quick).message, "unable to open database file");
    EXPECT_EQ(check_books_file(damaged, BooksCheck::full).name, "");
    EXPECT_EQ(check_books_file(damaged, BooksCheck::full).message.rfind("*** in database main ***", 0), 0u)
        << check_books_file(damaged, BooksCheck::full).message;
}
