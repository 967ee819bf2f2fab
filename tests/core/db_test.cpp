// Db, Stmt and Tx against real SQLite files: pragmas, error texts, the statement cache
// and nested savepoints.
#include "core/db.h"
#include "core/kept_figures.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/errors.h"
#include "tests/kit/program.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using kit::error_of;

std::string text_of(Db& db, const char* sql)
{
    Stmt s(db, sql);
    return s.step() ? s.column_text(0) : "(no row)";
}

struct DbTest : ::testing::Test {
    kit::TempDir dir;
    Db db;
    void SetUp() override
    {
        db.open(dir.file("books.db"));
        sql_exec(db.handle(), "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT UNIQUE COLLATE NOCASE, v INTEGER)");
    }
    int64_t count() { return db.scalar_int("SELECT COUNT(*) FROM t"); }
    void insert(const char* name) { Stmt(db, "INSERT INTO t(name) VALUES(?)").bind_text(name).run(); }
};

}

TEST_F(DbTest, OpenSetsPragmasAndCreatesFile)
{
    EXPECT_TRUE(std::filesystem::exists(dir.file("books.db")));
    EXPECT_EQ(text_of(db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(db.scalar_int("PRAGMA foreign_keys"), 1);
    EXPECT_EQ(db.scalar_int("PRAGMA synchronous"), 1);  // NORMAL
    EXPECT_EQ(db.scalar_int("PRAGMA cache_size"), -8192);
    EXPECT_EQ(db.scalar_int("PRAGMA temp_store"), 2);  // MEMORY
    EXPECT_EQ(db.scalar_int("PRAGMA mmap_size"), 0);  // not mapped: the cache bounds the memory
    // Reopening an open Db passes through closed and keeps the data.
    insert("a");
    db.open(dir.file("books.db"));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(text_of(db, "PRAGMA journal_mode"), "wal");
}

TEST_F(DbTest, ErrorTexts)
{
    std::string missing = dir.file("no/such/folder/books.db");
    Db other;
    EXPECT_EQ(error_of([&] { other.open(missing); }), "cannot open " + missing);
    EXPECT_FALSE(other.is_open());

    ASSERT_TRUE(kit::write_file(dir.file("junk.db"), std::string(4096, 'x')));
    EXPECT_EQ(error_of([&] { other.open(dir.file("junk.db")); }), "file is not a database");
    EXPECT_FALSE(other.is_open());

    EXPECT_EQ(error_of([&] { Stmt s(db, "SELECT * FROM nope"); }), "prepare: no such table: nope :: SELECT * FROM nope");
    insert("Cash");
    EXPECT_EQ(error_of([&] { insert("CASH"); }), "step: UNIQUE constraint failed: t.name");
    EXPECT_EQ(error_of([&] { sql_exec(db.handle(), "INSERT INTO t(name) VALUES('x'); DROP TABLE nope"); }),
              "no such table: nope");
    EXPECT_EQ(count(), 2) << "statements before the failing one stay run";
    EXPECT_EQ(error_of([&] { sql_exec(nullptr, "SELECT 1"); }), "sql error");
    EXPECT_EQ(error_of([&] { fail_unless(false, "Name cannot be blank"); }), "Name cannot be blank");
    EXPECT_EQ(error_of([&] { fail_unless(true, "x"); }), "");
    // A text holding two statements would silently drop the second.
    EXPECT_EQ(error_of([&] { Stmt s(db, "DELETE FROM t; DELETE FROM t"); }),
              "prepare: more than one statement :: DELETE FROM t; DELETE FROM t");
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(error_of([&] { Stmt s(db, "SELECT 1;  "); }), "");
}

TEST_F(DbTest, ScalarIntAndColumns)
{
    EXPECT_EQ(db.scalar_int("SELECT COALESCE(MAX(id),0) FROM t"), 0);
    EXPECT_EQ(db.scalar_int("SELECT id FROM t WHERE id=?", 5, true), 0) << "no row gives 0";
    insert("a");
    insert("b");
    EXPECT_EQ(db.scalar_int("SELECT id FROM t WHERE name=?", 0, false), 0) << "unbound parameter is NULL";
    EXPECT_EQ(db.scalar_int("SELECT id*10 FROM t WHERE id=?", 2), 20);
    EXPECT_EQ(db.scalar_int("SELECT 9000000000000000000"), 9000000000000000000LL);

    Stmt s(db, "SELECT name, v, 2.5, NULL FROM t WHERE id=1");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.column_text(0), "a");
    EXPECT_EQ(s.column_text(1), "") << "NULL reads as empty text";
    EXPECT_TRUE(s.column_null(1));
    EXPECT_EQ(s.column_int(1), 0);
    EXPECT_DOUBLE_EQ(s.column_double(2), 2.5);
    EXPECT_FALSE(s.step());
}

TEST_F(DbTest, BindsFillParametersInOrder)
{
    // An empty view (null data) binds an empty text, not NULL; texts may hold any byte.
    std::string odd("a\0b'; DROP TABLE t;--", 21);
    Stmt ins(db, "INSERT INTO t(name, v) VALUES(?, ?)");
    ins.bind_text(std::string_view{}).bind_int(-7);
    EXPECT_EQ(ins.n, 2);
    ins.run();
    EXPECT_EQ(ins.n, 0) << "run leaves no bindings";
    ins.bind_text(odd).bind_null().run();
    ins.bind_text("d").bind_double(1.5).run();  // REAL into INTEGER affinity stays 1.5

    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM t WHERE name='' AND v=-7"), 1);
    Stmt q(db, "SELECT name, length(CAST(name AS BLOB)) FROM t WHERE id=2");
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.column_text(0), odd);
    EXPECT_EQ(q.column_int(1), 21);
    EXPECT_EQ(db.scalar_int("SELECT v*2 FROM t WHERE name='d'"), 3);

    Stmt bad(db, "SELECT ?");
    bad.bind_int(1);
    EXPECT_NE(error_of([&] { bad.bind_int(2); }).find("bind: "), std::string::npos);
}

TEST_F(DbTest, StatementCacheReusesAndKeepsFourIdle)
{
    const char* q = "SELECT name FROM t WHERE id=?";
    sqlite3_stmt* first;
    {
        Stmt s(db, q);
        first = s.get();
        EXPECT_EQ(db.idle_count(q), 0u);
    }
    EXPECT_EQ(db.idle_count(q), 1u);
    {
        Stmt s(db, q);
        EXPECT_EQ(s.get(), first) << "the idle statement is lent again";
        EXPECT_EQ(db.idle_count(q), 0u);
        s.bind_int(1);
        // A returned statement comes back reset with no bindings.
    }
    {
        Stmt s(db, q);
        EXPECT_FALSE(s.step()) << "bindings were cleared";
    }

    // Five lent at once; released, four stay idle and the fifth is finalised.
    {
        std::vector<std::unique_ptr<Stmt>> lent;
        for (int i = 0; i < 5; ++i) lent.push_back(std::make_unique<Stmt>(db, q));
        EXPECT_EQ(db.idle_count(q), 0u);
    }
    EXPECT_EQ(db.idle_count(q), 4u);

    // The key is the exact text: case and blanks count.
    { Stmt s(db, "select name FROM t WHERE id=?"); }
    EXPECT_EQ(db.idle_count("select name FROM t WHERE id=?"), 1u);
    EXPECT_EQ(db.idle_count(q), 4u);

    // Bound values do not make new texts: a thousand ids, one list.
    for (int i = 0; i < 1000; ++i) {
        Stmt s(db, q);
        s.bind_int(i);
        s.step();
    }
    EXPECT_EQ(db.idle_count(q), 4u);

    // A statement still lent when the connection closes is finalised on release, never
    // cached into the next connection.
    auto held = std::make_unique<Stmt>(db, q);
    db.close();
    EXPECT_EQ(db.idle_count(q), 0u);
    db.open(dir.file("books.db"));
    held.reset();
    EXPECT_EQ(db.idle_count(q), 0u);
    insert("after");
    EXPECT_EQ(text_of(db, "SELECT name FROM t"), "after");
}

TEST_F(DbTest, StmtRunReadyForNextRow)
{
    Stmt ins(db, "INSERT INTO t(name, v) VALUES(?, ?)");
    int64_t changes = db.total_changes();
    for (int i = 0; i < 3; ++i) ins.bind_text(std::to_string(i)).bind_int(i).run();
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(db.last_insert_id(), 3);
    EXPECT_EQ(db.total_changes() - changes, 3);
    EXPECT_EQ(db.scalar_int("SELECT SUM(v) FROM t"), 3);
    // A failed run leaves the statement usable after reset.
    EXPECT_THROW(ins.bind_text("1").bind_int(9).run(), std::runtime_error);
    ins.reset();
    ins.bind_text("x").bind_int(1).run();
    EXPECT_EQ(count(), 4);
}

TEST_F(DbTest, ChangesCountTheLastStatementOnly)
{
    for (const char* name : {"a", "b", "c"}) insert(name);
    Stmt up(db, "UPDATE t SET v=? WHERE name<>?");
    up.bind_int(1).bind_text("a").run();
    EXPECT_EQ(db.changes(), 2);
    up.bind_int(2).bind_text("a").run();
    EXPECT_EQ(db.changes(), 2) << "rows matched count, changed values or not";
    Stmt(db, "DELETE FROM t WHERE name='zz'").run();
    EXPECT_EQ(db.changes(), 0);
    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM t"), 3);
    EXPECT_EQ(db.changes(), 0) << "a query changes nothing";
    Db closed;
    EXPECT_EQ(closed.changes(), 0);
}

TEST_F(DbTest, OpenOptions)
{
    insert("a");
    struct Case {
        const char* id;
        OpenOptions options;
        std::string file;
        std::string refusal;  // what try_open answers
        std::string journal;  // the connection's journal mode when open
    };
    const std::string missing = dir.file("missing.db");
    const Case cases[] = {
        {"no create", {.create = false}, missing, "unable to open database file", ""},
        {"read-only", {.read_only = true}, missing, "unable to open database file", ""},
        {"plain", {.company = false}, dir.file("plain.db"), "", "delete"},
        {"read-only company file", {.read_only = true, .company = false}, dir.file("books.db"), "", "wal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Db other;
        EXPECT_EQ(other.try_open(c.file, c.options), c.refusal);
        EXPECT_EQ(other.is_open(), c.refusal.empty());
        if (other.is_open()) {
            EXPECT_EQ(text_of(other, "PRAGMA journal_mode"), c.journal);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(missing));

    Db reader;
    reader.open(dir.file("books.db"), {.read_only = true, .company = false});
    EXPECT_EQ(reader.scalar_int("SELECT COUNT(*) FROM t"), 1);
    EXPECT_EQ(error_of([&] { Stmt(reader, "DELETE FROM t").run(); }), "step: attempt to write a readonly database");
    EXPECT_EQ(error_of([&] { reader.open(missing, {.create = false}); }), "cannot open " + missing);
    EXPECT_FALSE(reader.is_open());
}

TEST_F(DbTest, BoundsOnWorkValueSizeAndLinks)
{
    std::filesystem::create_symlink(dir.file("books.db"), dir.file("link.db"));
    Db linked;
    EXPECT_EQ(linked.try_open(dir.file("link.db"), {.company = false, .no_follow = true}),
              "unable to open database file");
    EXPECT_EQ(linked.try_open(dir.file("link.db"), {.company = false}), "");

    // An endless query ends soon after the connection's time is up, and so does a later one.
    Db bounded;
    bounded.open(dir.file("books.db"), {.read_only = true, .company = false, .work_ms = 100});
    const char* endless = "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM r) SELECT count(*) FROM r";
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of([&] { bounded.scalar_int(endless); }), "step: interrupted");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kit::scaled_ms(2000)));
    EXPECT_EQ(error_of([&] { bounded.scalar_int(endless); }), "step: interrupted");

    // A value bigger than the bound is refused before it is made or read.
    sql_exec(db, "INSERT INTO t(name,v) VALUES('big', zeroblob(3000000))");
    Db small;
    small.open(dir.file("books.db"), {.read_only = true, .company = false, .max_value_bytes = 1 << 20});
    EXPECT_EQ(error_of([&] { Stmt s(small, "SELECT v FROM t WHERE name='big'"); s.step(); }),
              "step: string or blob too big");
    EXPECT_EQ(error_of([&] { small.scalar_int("SELECT length(zeroblob(2000000))"); }), "step: string or blob too big");
    EXPECT_EQ(small.scalar_int("SELECT COUNT(*) FROM t"), 1);
    small.limit_values(0);
    EXPECT_EQ(small.scalar_int("SELECT length(v) FROM t WHERE name='big'"), 3000000);
}

TEST_F(DbTest, SavepointsNest)
{
    struct Case {
        const char* id;
        bool inner_commit, outer_commit;
        int64_t rows;
    };
    const Case cases[] = {
        {"both commit", true, true, 2},
        {"inner commit, outer rollback", true, false, 0},
        {"inner rollback, outer commit", false, true, 1},
        {"both roll back", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        sql_exec(db.handle(), "DELETE FROM t");
        {
            Tx outer(db);
            insert("outer");
            {
                Tx inner(db);
                insert("inner");
                if (c.inner_commit) inner.commit();
            }
            if (c.outer_commit) outer.commit();
        }
        EXPECT_EQ(count(), c.rows);
        EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM t WHERE name='inner'"), c.inner_commit && c.outer_commit);
        // No transaction is left open: a fresh connection sees the same rows.
        Db other;
        other.open(dir.file("books.db"));
        EXPECT_EQ(other.scalar_int("SELECT COUNT(*) FROM t"), c.rows);
    }
}

// Two connections on one file, as two copies of the program on one company: the second
// save begins while the first is still writing, reads, then writes. It waits for the first
// to commit and then sees its row; it is not refused because the first committed after
// it began (which a save that began as a reader would be, at once).
TEST_F(DbTest, ASaveWaitsForAnotherConnectionsSaveAndSeesIt)
{
    Db other;
    other.open(dir.file("books.db"));
    auto first = std::make_unique<Tx>(db);
    insert("first");
    int64_t seen = -1;
    std::string refused;
    std::thread second([&] {
        try {
            Tx tx(other);
            seen = other.scalar_int("SELECT COUNT(*) FROM t");
            Stmt(other, "INSERT INTO t(name) VALUES('second')").run();
            tx.commit();
        } catch (const std::exception& e) {
            refused = e.what();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(kit::scaled_ms(150)));
    first->commit();
    first.reset();
    second.join();
    EXPECT_EQ(refused, "");
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(count(), 2);
}

// A lock kept past the wait refuses the change with the connection's sentence, never with
// SQLite's words; the refused change leaves nothing behind. A read-only connection's guard
// begins a plain transaction.
TEST_F(DbTest, ALockKeptPastTheWaitRefusesInASentence)
{
    Db holder;
    holder.open(dir.file("books.db"));
    sql_exec(holder, "BEGIN IMMEDIATE");
    db.wait_for_locks(false);
    EXPECT_EQ(error_of([&] { Tx tx(db); }), kBusyWords);
    {
        RefusalWords words(db, "press Ctrl+S again");
        EXPECT_EQ(error_of([&] { Tx tx(db); }), "press Ctrl+S again");
        EXPECT_EQ(error_of([&] { insert("a"); }), "press Ctrl+S again");
        EXPECT_EQ(error_of([&] { sql_exec(db, "DELETE FROM t"); }), "press Ctrl+S again");
        EXPECT_THROW(insert("a"), DbBusy);
    }
    EXPECT_EQ(db.refusal(), kBusyWords);
    EXPECT_EQ(error_of([&] { sql_exec(db.handle(), "DELETE FROM t"); }), kBusyWords);
    EXPECT_FALSE(db.in_transaction());
    sql_exec(holder, "ROLLBACK");
    EXPECT_EQ(count(), 0);

    Db reader;
    reader.open(dir.file("books.db"), {.read_only = true, .company = false});
    EXPECT_TRUE(reader.read_only());
    EXPECT_FALSE(db.read_only());
    Tx tx(reader);
    EXPECT_TRUE(reader.in_transaction());
    EXPECT_EQ(reader.scalar_int("SELECT COUNT(*) FROM t"), 0);
    tx.commit();
    EXPECT_FALSE(reader.in_transaction());
}

// What the user is shown for a database failure: SQLite's words become the program's,
// with or without the prefix and the statement; other texts stay as they are.
TEST(DbFailureWords, SqlitesWordsBecomeSentences)
{
    const struct {
        const char* failure;
        const char* shown;
    } cases[] = {
        {"step: database is locked", kBusyWords},
        {"database is locked", kBusyWords},
        {"step: database or disk is full", "The disk is full: free some space and try again"},
        {"step: UNIQUE constraint failed: ledgers.name",
         "That name or number is already in the books (another copy of the program may have just saved it)"},
        {"FOREIGN KEY constraint failed", "A record this refers to is missing, or it is still in use"},
        {"prepare: no such table: nope :: SELECT * FROM nope",
         "The company file lacks \"nope\" (it is damaged, or not a company file of this program)"},
        {"step: attempt to write a readonly database", "The company file cannot be written here (it is read-only)"},
        {"step: cannot rollback - no transaction is active",
         "The company file could not be read or written as this program expects"},
        {"Name cannot be blank", "Name cannot be blank"},
        {"cannot open /x/books.db", "cannot open /x/books.db"},
    };
    for (const auto& c : cases) EXPECT_EQ(db_failure_words(c.failure), c.shown) << c.failure;
}

TEST_F(DbTest, TxRollsBackDuringErrorAndNeverThrows)
{
    insert("kept");
    try {
        Tx tx(db);
        insert("a");
        {
            Tx inner(db);
            insert("b");
            inner.commit();
        }
        insert("KEPT");  // duplicate: throws while both guards are live
        tx.commit();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "step: UNIQUE constraint failed: t.name");
    }
    EXPECT_EQ(count(), 1);

    // The transaction ended under the guard (committed here) leaves it nothing to roll back,
    // and an inner guard whose savepoint is gone swallows its failing rollback.
    EXPECT_NO_THROW({
        Tx tx(db);
        insert("c");
        sql_exec(db.handle(), "COMMIT");
    });
    EXPECT_NO_THROW({
        Tx tx(db);
        {
            Tx inner(db);
            sql_exec(db.handle(), "RELEASE tx");
        }
        tx.commit();
    });
    EXPECT_NO_THROW({
        Tx tx(db);
        db.close();
    });
    db.open(dir.file("books.db"));
    EXPECT_EQ(count(), 2);

    // A failed commit leaves the guard open so that it rolls back.
    sql_exec(db.handle(), "CREATE TABLE p(id INTEGER PRIMARY KEY);"
                          "CREATE TABLE c(p INTEGER REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)");
    {
        Tx tx(db);
        sql_exec(db.handle(), "INSERT INTO c VALUES(42)");
        EXPECT_EQ(error_of([&] { tx.commit(); }), "FOREIGN KEY constraint failed");
        EXPECT_FALSE(tx.done());
    }
    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM c"), 0);
}

TEST_F(DbTest, LogIsCopiedBackAtIdleNotAtCommit)
{
    // Far more pages than SQLite's own checkpoint every thousand: no commit copies them.
    for (int i = 0; i < 1500; ++i) {
        Tx tx(db);
        Stmt(db, "INSERT INTO t(name,v) VALUES(?,zeroblob(3000))").bind_text("row " + std::to_string(i)).run();
        tx.commit();
    }
    EXPECT_GE(db.wal_pages(), 1500);
    EXPECT_TRUE(db.wal_pending());
    {
        Tx open(db);
        EXPECT_FALSE(db.checkpoint()) << "never inside a savepoint";
    }
    EXPECT_TRUE(db.checkpoint());
    EXPECT_FALSE(db.wal_pending());
    // The next log is already started, with one page, so the next commit appends to it.
    EXPECT_EQ(db.wal_pages(), 1);
    EXPECT_EQ(db.scalar_int("PRAGMA user_version"), 0);
    EXPECT_FALSE(db.checkpoint()) << "nothing left to copy";
    EXPECT_EQ(count(), 1500);
    insert("after");
    EXPECT_EQ(db.wal_pages(), 1 + 2) << "appended to the started log";
    EXPECT_TRUE(db.wal_pending());

    // A log grown past the limit in one commit is copied at once.
    Stmt(db, "INSERT INTO t(name,v) VALUES('big',zeroblob(?))").bind_int(int64_t(Db::wal_limit_pages) * 4096 + 1).run();
    EXPECT_FALSE(db.wal_pending());
    insert("later");
    EXPECT_TRUE(db.wal_pending());
    EXPECT_LT(db.wal_pages(), 100) << "the next commit started a new log";
}

TEST_F(DbTest, CrashBeforeCopyLosesNothingCommitted)
{
    const std::string path = dir.file("crash.db");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Commits, then dies without closing or copying the log back.
        Db d;
        d.open(path);
        sql_exec(d.handle(), "CREATE TABLE saved(n INTEGER)");
        for (int i = 0; i < 300; ++i) Stmt(d, "INSERT INTO saved(n) VALUES(?)").bind_int(i).run();
        _exit(d.wal_pages() > 0 && std::filesystem::exists(path + "-wal") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child did not leave its log uncopied";
    Db d;
    d.open(path);
    EXPECT_EQ(d.scalar_int("SELECT COUNT(*) FROM saved"), 300);
    EXPECT_EQ(d.scalar_int("SELECT SUM(n) FROM saved"), 299 * 300 / 2);
}

TEST_F(DbTest, BlobsRoundTrip)
{
    const std::string bytes("a\0b\xff", 4);
    Stmt(db, "CREATE TABLE b(x BLOB)").run();
    Stmt(db, "INSERT INTO b VALUES(?),(?)").bind_blob(bytes.data(), bytes.size()).bind_blob(nullptr, 0).run();
    Stmt s(db, "SELECT x, typeof(x) FROM b ORDER BY rowid");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.column_blob(0), bytes);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.column_blob(0), "");
    EXPECT_EQ(s.column_text(1), "blob");
}

TEST_F(DbTest, KeptFiguresAreWrittenAtOnceOrNotAtAll)
{
    Stmt(db, "CREATE TABLE kept(k INTEGER PRIMARY KEY)").run();
    auto kept = [&] { return db.scalar_int("SELECT COUNT(*) FROM kept"); };
    const int64_t before = db.total_changes();
    {
        KeptTx tx(db, true);
        EXPECT_TRUE(tx.write([&] { Stmt(db, "INSERT INTO kept VALUES(1),(2)").run(); }));
        EXPECT_FALSE(db.in_transaction());
    }
    {
        KeptTx tx(db, true);
        EXPECT_FALSE(tx.write([&] {
            Stmt(db, "INSERT INTO kept VALUES(3)").run();
            throw std::runtime_error("disk full");
        }));
        EXPECT_FALSE(db.in_transaction());
    }
    {
        KeptTx tx(db, false);
        EXPECT_FALSE(tx.write([&] { Stmt(db, "INSERT INTO kept VALUES(4)").run(); }));
    }
    // Written outside the count of changes; the rows that count still do.
    EXPECT_EQ(db.total_changes(), before);
    EXPECT_EQ(kept(), 2);
    insert("counted");
    EXPECT_EQ(db.total_changes(), before + 1);

    // Inside a transaction already open it neither begins, writes nor ends one.
    {
        Tx outer(db);
        {
            KeptTx tx(db, true);
            EXPECT_FALSE(tx.can_write());
        }
        EXPECT_TRUE(db.in_transaction());
        outer.commit();
    }

    Db other;
    other.open(dir.file("books.db"));
    const auto at_once = [](auto&& run) {
        const auto started = std::chrono::steady_clock::now();
        run();
        return std::chrono::steady_clock::now() - started < std::chrono::milliseconds(500);
    };
    // Another connection holds the write lock: nothing written, no wait.
    sql_exec(other, "BEGIN IMMEDIATE");
    EXPECT_TRUE(at_once([&] {
        KeptTx tx(db, true);
        EXPECT_EQ(kept(), 2);
        EXPECT_FALSE(tx.write([&] { Stmt(db, "INSERT INTO kept VALUES(5)").run(); }));
    }));
    EXPECT_FALSE(db.in_transaction());
    sql_exec(other, "COMMIT");
    // Another connection committed since the snapshot: nothing written over its change.
    {
        KeptTx tx(db, true);
        EXPECT_EQ(kept(), 2);
        Stmt(other, "INSERT INTO kept VALUES(6)").run();
        EXPECT_TRUE(at_once([&] { EXPECT_FALSE(tx.write([&] { Stmt(db, "INSERT INTO kept VALUES(7)").run(); })); }));
    }
    EXPECT_EQ(kept(), 3);
    // The usual wait for another's lock is back afterwards.
    sql_exec(other, "BEGIN IMMEDIATE");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sql_exec(other, "COMMIT");
    });
    EXPECT_NO_THROW(insert("waited"));
    release.join();

    OpenOptions read_only;
    read_only.read_only = true;
    Db reader;
    reader.open(dir.file("books.db"), read_only);
    KeptTx tx(reader, true);
    EXPECT_FALSE(tx.write([&] { Stmt(reader, "INSERT INTO kept VALUES(8)").run(); }));
    EXPECT_EQ(reader.scalar_int("SELECT COUNT(*) FROM kept"), 3);
}
