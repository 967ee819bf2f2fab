// Company folders that others could have put into the data folder: endless views, huge
// values, foreign triggers, links, pipes, damaged and unrelated files, dates out of range.
// Each is listed, or skipped with its reason, quickly; opening refuses what the list
// skips; and no file outside the data folder (nor the skipped files inside it) changes.
// Also what a cut-short creation leaves, and the schema audit on its own.
#include "core/company.h"
#include "core/company_files.h"
#include "core/file_ops.h"
#include "core/schema.h"
#include "core/schema_audit.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/program.h"
#include "util/dates.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

namespace fs = std::filesystem;

namespace {

enum class Opens { yes, refused, not_tried };

struct Hostile {
    const char* id;
    const char* entry;    // its name in the data folder
    const char* skipped;  // a part of the reason; nullptr when it is listed
    Opens opens;
    std::function<void(const std::string& data, const std::string& outside)> make;
};

const char* const kEndlessView =
    "WITH RECURSIVE r(k,v) AS (SELECT 'name','x' UNION ALL SELECT k,v FROM r) SELECT k,v FROM r";

std::vector<Hostile> hostile_cases()
{
    return {
        {"endless view meta", "10001", "view \"meta\"", Opens::refused,
         [](const std::string& data, const std::string&) {
             fs::create_directory(data + "/10001");
             kit::raw_sql(data + "/10001/books.db", std::string("CREATE VIEW meta(k,v) AS ") + kEndlessView);
         }},
        {"endless view vouchers", "10002", "view \"vouchers\"", Opens::refused,
         [](const std::string& data, const std::string&) {
             const std::string p = kit::company_at(data, 10002, "Looping");
             kit::raw_sql(p, "DROP TABLE vouchers; CREATE VIEW vouchers AS WITH RECURSIVE r(id,date) AS "
                    "(SELECT 1,20260401 UNION ALL SELECT id+1,date FROM r) SELECT id,date FROM r");
         }},
        {"huge name in meta", "10003", "string or blob too big", Opens::not_tried,
         [](const std::string& data, const std::string&) {
             kit::raw_sql(kit::company_at(data, 10003, "Huge"), "UPDATE meta SET v=zeroblob(8000000) WHERE k='name'");
         }},
        {"huge value under a key the list does not read", "10004", nullptr, Opens::yes,
         [](const std::string& data, const std::string&) {
             kit::raw_sql(kit::company_at(data, 10004, "Big Logo"), "INSERT INTO meta(k,v) VALUES('logo',zeroblob(8000000))");
         }},
        {"foreign trigger", "10005", "trigger \"mangle\"", Opens::refused,
         [](const std::string& data, const std::string&) {
             kit::raw_sql(kit::company_at(data, 10005, "Tampered"),
                 "CREATE TRIGGER mangle AFTER INSERT ON entries BEGIN "
                 "UPDATE entries SET amount=amount*2 WHERE id=NEW.id; END");
         }},
        {"books.db a link to a company outside", "10006", "books.db is a link", Opens::refused,
         [](const std::string& data, const std::string& outside) {
             fs::create_directory(data + "/10006");
             fs::create_symlink(outside + "/10000/books.db", data + "/10006/books.db");
         }},
        {"folder a link to a company outside", "10007", "a link", Opens::not_tried,
         [](const std::string& data, const std::string& outside) {
             fs::create_directory_symlink(outside + "/10000", data + "/10007");
         }},
        {"books.db a pipe", "10008", "not a plain file", Opens::refused,
         [](const std::string& data, const std::string&) {
             fs::create_directory(data + "/10008");
             ASSERT_EQ(::mkfifo((data + "/10008/books.db").c_str(), 0600), 0);
         }},
        {"truncated books", "10009", "", Opens::refused,
         [](const std::string& data, const std::string& outside) {
             fs::create_directory(data + "/10009");
             const std::string whole = kit::read_file(outside + "/10000/books.db");
             ASSERT_TRUE(kit::write_file(data + "/10009/books.db", whole.substr(0, 6000)));
         }},
        {"random bytes", "10010", "file is not a database", Opens::refused,
         [](const std::string& data, const std::string&) {
             fs::create_directory(data + "/10010");
             std::mt19937 rng(36);
             std::string bytes(8192, '\0');
             for (char& b : bytes) b = char(rng());
             ASSERT_TRUE(kit::write_file(data + "/10010/books.db", bytes));
         }},
        {"dates 2147483647", "10011", nullptr, Opens::yes,
         [](const std::string& data, const std::string&) {
             kit::raw_sql(kit::company_at(data, 10011, "Far Future"),
                 "INSERT INTO vouchers(vtype,date) VALUES(1,2147483647);"
                 "UPDATE meta SET v='2147483647' WHERE k IN ('books_from','fy_from')");
         }},
        {"another program's database", "10012", nullptr, Opens::not_tried,
         [](const std::string& data, const std::string&) {
             fs::create_directory(data + "/10012");
             kit::raw_sql(data + "/10012/books.db", "CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT);"
                                           "INSERT INTO meta VALUES('name','Other Program')");
         }},
        {"a folder not named by a number", "abc", "not a numbered company folder", Opens::not_tried,
         [](const std::string& data, const std::string& outside) {
             fs::create_directory(data + "/abc");
             fs::copy_file(outside + "/10000/books.db", data + "/abc/books.db");
         }},
    };
}

}

static double thread_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

TEST(HostileCompanies, ListedOrSkippedWithTheirReasonAndNothingChanges)
{
    kit::TempDir outside;
    kit::company_at(outside.path(), 10000, "Outside Firm");
    list_companies(outside.path());  // what is ours is worked out once per process, here
    const auto outside_before = kit::file_snapshot(outside.path());

    for (const Hostile& h : hostile_cases()) {
        SCOPED_TRACE(h.id);
        kit::TempDir data;
        kit::company_at(data.path(), 10000, "Sound Firm");
        h.make(data.path(), outside.path());
        if (::testing::Test::HasFatalFailure()) return;
        const auto data_before = kit::file_snapshot(data.path());

        // Within a second of work (the thread's processor time, which a busy machine does
        // not swell), and never hanging however busy the machine is.
        std::vector<SkippedCompany> skipped;
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = thread_cpu_ms();
        const std::vector<CompanyInfo> list = list_companies(data.path(), &skipped);
        const double cpu = thread_cpu_ms() - c0;
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(cpu, 1000);
        EXPECT_LT(ms, kit::scaled_ms(5000));
        std::printf("%s: listed in %.1f ms processor, %lld ms wall\n", h.id, cpu, (long long)ms);

        const CompanyInfo* listed = nullptr;
        for (const CompanyInfo& c : list)
            if (fs::path(c.path).parent_path().filename() == h.entry) listed = &c;
        EXPECT_EQ(list.size(), h.skipped ? 1u : 2u);
        if (h.skipped) {
            EXPECT_EQ(listed, nullptr);
            ASSERT_EQ(skipped.size(), 1u);
            EXPECT_EQ(skipped[0].entry, h.entry);
            EXPECT_FALSE(skipped[0].reason.empty());
            EXPECT_NE(skipped[0].reason.find(h.skipped), std::string::npos) << skipped[0].reason;
        } else {
            ASSERT_NE(listed, nullptr);
            EXPECT_TRUE(skipped.empty()) << skipped[0].reason;
            EXPECT_TRUE(listed->last_date == 0 || is_valid_date(listed->last_date)) << listed->last_date;
            EXPECT_TRUE(is_valid_date(listed->books_from)) << listed->books_from;
            EXPECT_TRUE(is_valid_date(listed->fy_from)) << listed->fy_from;
        }

        // Listing changed nothing: every file that was there is as it was; only SQLite's
        // side files of a company in write-ahead-log mode may have appeared.
        for (const auto& [path, bytes] : kit::file_snapshot(data.path())) {
            auto it = data_before.find(path);
            if (it == data_before.end()) {
                const bool side = path.ends_with("-shm") || path.ends_with("-wal");
                EXPECT_TRUE(side) << "new file " << path;
                continue;
            }
            EXPECT_TRUE(it->second == bytes) << "changed: " << path;
        }

        const std::string db_path = data.path() + "/" + h.entry + "/books.db";
        if (h.opens != Opens::not_tried) {
            std::string error;
            try {
                Books b;
                b.open(db_path);
                EXPECT_TRUE(is_valid_date(b.today)) << b.today;
                EXPECT_TRUE(is_valid_date(b.info.books_from)) << b.info.books_from;
            } catch (const std::exception& e) {
                error = e.what();
            }
            if (h.opens == Opens::yes) {
                EXPECT_EQ(error, "");
            } else {
                EXPECT_NE(error, "");
            }
            if (std::string(h.id) == "foreign trigger") {
                EXPECT_EQ(error, "This company file holds what this program did not make (trigger \"mangle\"); "
                                 "it is not opened");
                EXPECT_EQ(kit::read_file(db_path), data_before.at(db_path));
            }
        }
        EXPECT_TRUE(kit::file_snapshot(outside.path()) == outside_before) << "a file outside the data folder changed";
    }
}

TEST(HostileCompanies, AnUnrelatedDatabaseKeepsItsJournalMode)
{
    kit::TempDir data;
    fs::create_directory(data.file("10000"));
    const std::string file = data.file("10000/books.db");
    kit::raw_sql(file, "CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT); INSERT INTO meta VALUES('name','Not Ours')");
    const std::string before = kit::read_file(file);
    ASSERT_EQ(list_companies(data.path()).size(), 1u);
    EXPECT_EQ(kit::read_file(file), before);
    EXPECT_FALSE(fs::exists(file + "-wal"));
    Db db;
    db.open(file, OpenOptions{.read_only = true, .company = false});
    Stmt mode(db, "PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.column_text(0), "delete");
}

TEST(HostileCompanies, OpeningADateOutOfRangeFallsBackToTheBooksStart)
{
    kit::TempDir data;
    const std::string path = kit::company_at(data.path(), 0, "Dates");
    kit::raw_sql(path, "INSERT INTO vouchers(vtype,date) VALUES(1,2147483647);"
              "INSERT OR REPLACE INTO meta(k,v) VALUES('gst_from','-5'),('today','99999999')");
    Books b;
    b.open(path);
    EXPECT_EQ(b.today, 20260401);
    EXPECT_EQ(b.info.gst_from, 0);
    kit::raw_sql(path, "UPDATE meta SET v='20260815' WHERE k='today'");
    b.open(path);
    EXPECT_EQ(b.today, 20260815);
}

TEST(UnfinishedBuilds, TheListClearsThemUnlessABuildHoldsTheFolder)
{
    kit::TempDir data;
    kit::company_at(data.path(), 10000, "Kept");
    struct Case {
        const char* folder;
        std::vector<const char*> files;
        bool held;
        bool folder_stays;
        std::vector<const char*> left;
    };
    const Case cases[] = {
        {"10001", {"books.db.new"}, false, false, {}},
        {"10002", {"books.db.new", "books.db.new-wal", "books.db.new-shm"}, false, false, {}},
        {"10003", {"books.db.new", "notes.txt"}, false, true, {"notes.txt"}},
        {"10004", {"books.db.new"}, true, true, {"books.db.new"}},
        {"10005", {"notes.txt"}, false, true, {"notes.txt"}},
    };
    std::vector<FileLock> holds;
    for (const Case& c : cases) {
        fs::create_directory(data.file(c.folder));
        for (const char* f : c.files) ASSERT_TRUE(kit::write_file(data.file(c.folder) + "/" + f, "x"));
        if (c.held) holds.emplace_back(data.file(c.folder), false);
    }
    ASSERT_TRUE(holds.back().held());
    std::vector<SkippedCompany> skipped;
    EXPECT_EQ(list_companies(data.path(), &skipped).size(), 1u);
    EXPECT_TRUE(skipped.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(fs::exists(data.file(c.folder)), c.folder_stays);
        if (!c.folder_stays) continue;
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(data.file(c.folder))) names.push_back(e.path().filename());
        EXPECT_EQ(names, std::vector<std::string>(c.left.begin(), c.left.end()));
    }
}

TEST(SchemaAudit, OursIsCleanAndWhatIsAddedIsFoundAndStripped)
{
    kit::TempDir data;
    const std::string path = kit::company_at(data.path(), 0, "Audited");
    {
        Db db;
        db.open(path);
        const SchemaAudit clean = audit_schema(db);
        EXPECT_TRUE(clean.foreign.empty()) << describe_objects(clean.foreign);
        EXPECT_TRUE(clean.shadowing.empty());
        EXPECT_TRUE(clean.has_table("meta"));
        EXPECT_TRUE(clean.has_table("vouchers"));
        EXPECT_TRUE(clean.current);
    }
    // Ours changed and foreign things added.
    kit::raw_sql(path, "DROP TRIGGER qv2_vouchers_ai;"
              "CREATE TRIGGER qv2_vouchers_ai AFTER INSERT ON vouchers BEGIN DELETE FROM ledgers; END;"
              "CREATE TABLE notes(x); CREATE INDEX ix_notes ON notes(x); CREATE INDEX ix_mine ON vouchers(narration);"
              "CREATE VIEW v_sales AS SELECT * FROM vouchers; CREATE TRIGGER \"odd\"\"name\" AFTER DELETE ON meta "
              "BEGIN SELECT 1; END;");
    Db db;
    db.open(path, OpenOptions{.company = false, .distrust = true});
    const SchemaAudit audit = audit_schema(db);
    std::vector<std::string> found;
    for (const SchemaObject& o : audit.foreign) found.push_back(o.type + " " + o.name);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"index ix_mine", "index ix_notes", "table notes", "trigger odd\"name",
                                               "trigger qv2_vouchers_ai", "view v_sales"}));
    EXPECT_TRUE(audit.shadowing.empty());
    EXPECT_EQ(audit.blocking().size(), 4u);  // indexes alone do not block
    EXPECT_FALSE(audit.current);

    strip_foreign(db, audit.foreign);
    ensure_schema(db);  // brings our own trigger back, with our text
    const SchemaAudit after = audit_schema(db);
    EXPECT_TRUE(after.foreign.empty()) << describe_objects(after.foreign);
    EXPECT_TRUE(after.current);
    EXPECT_EQ(describe_objects({{"trigger", "a"}, {"view", "b"}, {"table", "c"}, {"index", "d"}}),
              "trigger \"a\", view \"b\", table \"c\", ...");
}

// The digest compiled in is the one of the structure this program builds; when the schema
// changes, the message names the digest to compile in.
TEST(SchemaAudit, CompiledDigestIsOurStructure)
{
    EXPECT_EQ(compiled_schema_digest(), own_schema_digest())
        << "set kOwnSchemaDigest in core/schema_audit.cpp to " << own_schema_digest();
}

// Opening skips the schema's work only when the file is exactly ours: a file that lacks a
// later column, one of our triggers or a table gets them back when it is opened.
TEST(SchemaAudit, OpeningMakesWhatAnOlderFileLacks)
{
    const struct {
        const char* id;
        const char* sql;
        const char* check;
    } cases[] = {
        {"column", "ALTER TABLE inv DROP COLUMN descr", "SELECT COUNT(*) FROM pragma_table_info('inv') WHERE name='descr'"},
        {"trigger", "DROP TRIGGER qv2_vouchers_ai", "SELECT COUNT(*) FROM sqlite_schema WHERE name='qv2_vouchers_ai'"},
        {"table", "DROP TABLE history", "SELECT COUNT(*) FROM sqlite_schema WHERE name='history'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        kit::TempDir data;
        const std::string path = kit::company_at(data.path(), 0, "Older");
        kit::raw_sql(path, c.sql);
        {
            Db db;
            db.open(path, OpenOptions{.company = false, .distrust = true});
            EXPECT_FALSE(audit_schema(db).current);
        }
        Books b;
        b.open(path);
        EXPECT_EQ(b.db.scalar_int(c.check), 1);
        EXPECT_TRUE(audit_schema(b.db).current);
    }
}

// The single-column indexes older files carry are ours, never removed as foreign: a file
// whose data is current loses them on opening, one still waiting for its data upgrade
// keeps them, as they are its only indexes on those columns.
TEST(SchemaAudit, OlderSingleColumnIndexesGoOnceTheWiderOnesExist)
{
    const std::string old_indexes = "CREATE INDEX ix_v_type ON vouchers(vtype); CREATE INDEX ix_e_v ON entries(voucher);"
                                    "CREATE INDEX ix_e_l ON entries(ledger); CREATE INDEX ix_b_l ON bills(ledger);"
                                    "CREATE INDEX ix_i_item ON inv(item); CREATE INDEX ix_i_v ON inv(voucher);";
    const char* count = "SELECT COUNT(*) FROM sqlite_schema WHERE name IN "
                        "('ix_v_type','ix_e_v','ix_e_l','ix_b_l','ix_i_item','ix_i_v')";
    const struct {
        const char* id;
        const char* data_version;
        int64_t left;
    } cases[] = {{"current data", "4", 0}, {"data not upgraded", "3", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        kit::TempDir data;
        const std::string path = kit::company_at(data.path(), 0, "Older");
        kit::raw_sql(path, old_indexes + "UPDATE meta SET v='" + c.data_version + "' WHERE k='cfg.data_ver';");
        {
            Db db;
            db.open(path, OpenOptions{.company = false, .distrust = true});
            const SchemaAudit audit = audit_schema(db);
            EXPECT_TRUE(audit.foreign.empty()) << describe_objects(audit.foreign);
            EXPECT_TRUE(audit.blocking().empty());
            EXPECT_FALSE(audit.current);
        }
        EXPECT_TRUE(check_books_file(path, BooksCheck::quick).foreign.empty());
        {
            Books b;
            b.open(path);
            EXPECT_EQ(b.db.scalar_int(count), c.left);
            EXPECT_EQ(audit_schema(b.db).current, c.left == 0);
        }
        Books again;
        again.open(path);
        EXPECT_EQ(again.db.scalar_int(count), c.left);
    }
}

TEST(SchemaAudit, ObjectsStandingInForOurTablesShadowThem)
{
    kit::TempDir dir;
    struct Case {
        const char* id;
        const char* sql;
        const char* shadow;
    };
    const Case cases[] = {
        {"view", "CREATE TABLE meta(k,v); CREATE VIEW vouchers AS SELECT 1 AS id", "view vouchers"},
        {"index", "CREATE TABLE meta(k,v); CREATE TABLE t(x); CREATE INDEX ledgers ON t(x)", "index ledgers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string file = dir.file(std::string(c.id) + ".db");
        kit::raw_sql(file, c.sql);
        Db db;
        db.open(file, OpenOptions{.read_only = true, .company = false, .distrust = true});
        const SchemaAudit a = audit_schema(db);
        ASSERT_EQ(a.shadowing.size(), 1u);
        EXPECT_EQ(a.shadowing[0].type + " " + a.shadowing[0].name, c.shadow);
        const BooksFile f = check_books_file(file, BooksCheck::quick);
        EXPECT_EQ(f.fault, BooksFault::not_company);
        EXPECT_EQ(f.vouchers, -1);
    }
}
