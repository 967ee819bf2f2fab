// Change capture on real company files: which write sequences leave which outbox rows,
// the applying switch, acknowledging, queueing a whole company and system uids.
#include "core/capture.h"
#include "core/schema.h"
#include "tests/kit/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// The outbox in queue order as "kind uid deleted" lines joined by "; ".
std::string outbox(Db& db)
{
    // The ids give the order of queueing, so sorting by them lets the tests check the position of
    // a row as well as its presence.
    Stmt s(db, "SELECT kind, uid, deleted FROM sync_outbox ORDER BY id");
    std::string out;
    while (s.step()) out += (out.empty() ? "" : "; ") + s.column_text(0) + " " + s.column_text(1) + " " + s.column_text(2);
    return out;
}

// Accepts exactly 32 lowercase hex digits. The readable uids given by hand in these tests and the
// ones starting with sys- fail it, so it tells generated uids from given ones.
bool is_random_uid(const std::string& u)
{
    if (u.size() != 32) return false;
    for (char c : u)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Returns the first column of the first row. The marker for no row differs from an empty text, so
// a failed lookup cannot pass for an empty uid.
std::string text_of(Db& db, const std::string& sql)
{
    Stmt s(db, sql);
    return s.step() ? s.column_text(0) : "(no row)";
}

// Masters a voucher can stand on, all with known uids.
const char* const base_masters =
    "INSERT INTO groups(id,name,nature,uid) VALUES(1,'Sundry Debtors','A','g-sd');"
    "INSERT INTO ledgers(id,name,grp,uid) VALUES(1,'Cash',1,'l-cash'),(2,'Sales',1,'l-sales');"
    "INSERT INTO vtypes(id,name,base,uid) VALUES(1,'Sales','Sales','v-sales');"
    "INSERT INTO items(id,name,uid) VALUES(1,'Rice','i-rice');"
    "INSERT INTO vouchers(id,vtype,date,uid) VALUES(1,1,20260401,'vc-1');"
    "INSERT INTO entries(id,voucher,ledger,amount) VALUES(1,1,1,100),(2,1,2,-100);";

struct CaptureTest : ::testing::Test {
    kit::TempDir dir;
    Db db;
    // Every test gets its own directory and a new database file. The schema brings the outbox and
    // the triggers that fill it, so capture works from the first write.
    void SetUp() override
    {
        db.open(dir.file("books.db"));
        ensure_schema(db);
    }
    void exec(const std::string& sql) { sql_exec(db.handle(), sql); }
};

}

TEST_F(CaptureTest, WriteSequencesGiveOutboxRows)
{
    struct Case {
        const char* id;
        const char* setup;  // run, then the outbox is cleared
        const char* writes;
        const char* expected;
    };
    // A record has at most one outbox row per kind and uid, since each new change removes the old
    // row and adds another at the end. In the deletion case the queue goes l1, then l1 w1, then w1
    // l1 after the update, then w1 l1 w2, and the delete leaves w1 w2 l1 with its deleted mark
    // set. The meta cases show that per-copy keys are skipped by exact, case-sensitive names or
    // prefixes, while other keys share one company row.
    const Case cases[] = {
        {"insert with uid", "", "INSERT INTO groups(name,nature,uid) VALUES('G','A','g1')", "group g1 0"},
        {"update", "INSERT INTO groups(name,nature,uid) VALUES('G','A','g1')",
         "UPDATE groups SET alias='x' WHERE uid='g1'", "group g1 0"},
        {"update changing nothing still records", "INSERT INTO units(symbol,uid) VALUES('Nos','u1')",
         "UPDATE units SET symbol=symbol", "unit u1 0"},
        {"insert, update, delete", "",
         "INSERT INTO ledgers(name,grp,uid) VALUES('P',1,'l1'); UPDATE ledgers SET opening=5 WHERE uid='l1';"
         "DELETE FROM ledgers WHERE uid='l1'",
         "ledger l1 1"},
        {"a deletion moves behind rows queued before it", "",
         "INSERT INTO ledgers(name,grp,uid) VALUES('P',1,'l1'); INSERT INTO godowns(name,uid) VALUES('W','w1');"
         "UPDATE ledgers SET opening=5 WHERE uid='l1'; INSERT INTO godowns(name,uid) VALUES('X','w2');"
         "DELETE FROM ledgers WHERE uid='l1'",
         "godown w1 0; godown w2 0; ledger l1 1"},
        {"each change moves the record to the end", "",
         "INSERT INTO items(name,uid) VALUES('A','i1'),('B','i2'); UPDATE items SET hsn='1' WHERE uid='i1'",
         "item i2 0; item i1 0"},
        {"changing the uid queues the new uid", "INSERT INTO stock_groups(name,uid) VALUES('S','a')",
         "UPDATE stock_groups SET uid='b'", "sgroup b 0"},
        {"every kind", "",
         "INSERT INTO budgets(name,uid) VALUES('B','b'); INSERT INTO cost_centres(name,uid) VALUES('C','c');"
         "INSERT INTO vtypes(name,base,uid) VALUES('V','Sales','v');"
         "INSERT INTO vouchers(vtype,date,uid) VALUES(1,20260401,'vc');"
         "INSERT INTO stock_cats(name) VALUES('not synced')",
         "budget b 0; cc c 0; vtype v 0; voucher vc 0"},
        {"per-copy meta keys", "",
         "INSERT INTO meta VALUES('today','20260401'),('sync_rev','5'),('sync_company','x'),('cfg.data_ver','4'),"
         "('cfg.vs.width','1'); UPDATE meta SET v='6' WHERE k='sync_rev'",
         ""},
        {"company meta keys: one row however many", "",
         "INSERT INTO meta VALUES('name','A'),('state','Goa'); UPDATE meta SET v='B' WHERE k='name';"
         "INSERT INTO meta VALUES('f_discount','1')",
         "meta company 0"},
        {"near misses of per-copy keys are company keys", "", "INSERT INTO meta VALUES('todays','1')",
         "meta company 0"},
        {"Sync_ with a capital is a company key", "", "INSERT INTO meta VALUES('Sync_x','1')", "meta company 0"},
        {"deleting meta records nothing", "INSERT INTO meta VALUES('name','A')", "DELETE FROM meta", ""},
        {"child rows alone record nothing", base_masters,
         "INSERT INTO entries(voucher,ledger,amount) VALUES(1,1,5); UPDATE entries SET amount=7 WHERE voucher=1;"
         "INSERT INTO bills(ledger,voucher,entry,amount) VALUES(1,1,1,100);"
         "INSERT INTO cc_allocs(entry,cc,amount) VALUES(1,1,100);"
         "INSERT INTO inv(voucher,item,qty) VALUES(1,1,2); DELETE FROM inv;"
         "INSERT INTO item_openings(item,qty) VALUES(1,3)",
         ""},
        {"deleting a voucher records the voucher only", base_masters, "DELETE FROM vouchers", "voucher vc-1 1"},
        {"nothing while applying", "UPDATE sync_ctl SET applying=1",
         "INSERT INTO groups(name,nature,uid) VALUES('G','A','g1'); UPDATE groups SET alias='a';"
         "INSERT INTO meta VALUES('name','A'); DELETE FROM groups",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The file must be closed before it and its write-ahead companions are removed. Each case
        // then starts from an empty company, and neither rows nor a switched-on applying flag
        // carry over from the case before.
        db.close();
        std::filesystem::remove(dir.file("books.db"));
        std::filesystem::remove(dir.file("books.db-wal"));
        std::filesystem::remove(dir.file("books.db-shm"));
        db.open(dir.file("books.db"));
        ensure_schema(db);
        exec(c.setup);
        // Drops what the setup queued, so the expected text covers the tested writes alone.
        docsync::clear_outbox(db);
        exec(c.writes);
        EXPECT_EQ(outbox(db), c.expected);
    }
}

TEST_F(CaptureTest, InsertWithoutUidGetsRandomOne)
{
    exec(base_masters);
    docsync::clear_outbox(db);
    // No uid is given, so one has to be filled in as part of the insert.
    exec("INSERT INTO vouchers(vtype,date) VALUES(1,20260402)");
    std::string uid = text_of(db, "SELECT uid FROM vouchers WHERE date=20260402");
    EXPECT_TRUE(is_random_uid(uid)) << uid;
    // One row carrying the final uid: filling it in must not leave a second outbox row or one
    // without a uid.
    EXPECT_EQ(outbox(db), "voucher " + uid + " 0");
    exec("INSERT INTO vouchers(vtype,date) VALUES(1,20260403)");
    EXPECT_NE(text_of(db, "SELECT uid FROM vouchers WHERE date=20260403"), uid);
    EXPECT_EQ(text_of(db, "SELECT uid FROM vouchers WHERE id=1"), "vc-1") << "a given uid is kept";
}

TEST_F(CaptureTest, ApplyingSwitch)
{
    {
        // Switching capture off, writing and switching it on again share one transaction, so other
        // connections never see the switch in its off state.
        Tx tx(db);
        docsync::set_applying(db, true);
        exec("INSERT INTO ledgers(name,grp) VALUES('Quiet',1)");
        docsync::set_applying(db, false);
        tx.commit();
    }
    EXPECT_EQ(docsync::pending_count(db), 0);
    EXPECT_TRUE(is_random_uid(text_of(db, "SELECT uid FROM ledgers WHERE name='Quiet'")))
        << "rows written while applying still get uids";

    // A failure that rolls the writer back switches capture back on with it.
    try {
        // The name differs from Quiet only in case and is refused, so the exec throws and commit
        // is not reached. Leaving the block rolls back, and because the switch is a value in the
        // database it returns to 0 with the rest.
        Tx tx(db);
        docsync::set_applying(db, true);
        exec("INSERT INTO ledgers(name,grp) VALUES('quiet',1)");  // duplicate name
        tx.commit();
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(db.scalar_int("SELECT applying FROM sync_ctl"), 0);
    // A single ledger exists by now, so one outbox row shows that capture really works again and
    // not just that the flag reads 0.
    exec("UPDATE ledgers SET opening=1");
    EXPECT_EQ(docsync::pending_count(db), 1);

    // Left switched off by a crash, the next open switches it on.
    docsync::set_applying(db, true);
    db.close();
    db.open(dir.file("books.db"));
    // The flag was set outside a transaction and so survived the close with value 1. Preparing the
    // schema on open is the step that resets it.
    ensure_schema(db);
    EXPECT_EQ(db.scalar_int("SELECT applying FROM sync_ctl"), 0);
}

TEST_F(CaptureTest, AcknowledgeAndClear)
{
    EXPECT_EQ(docsync::pending_count(db), 0);
    for (int i = 0; i < 6; ++i)
        exec("INSERT INTO godowns(name,uid) VALUES('W" + std::to_string(i) + "','w" + std::to_string(i) + "')");
    EXPECT_EQ(docsync::pending_count(db), 6);
    // The highest id among w0 to w3 stands for a batch of four that has been read for sending.
    int64_t batch_max = db.scalar_int("SELECT MAX(id) FROM sync_outbox WHERE uid IN ('w0','w1','w2','w3')");
    exec("UPDATE godowns SET address='x' WHERE uid='w1'");  // changed again after the batch was read
    // Removes rows up to and including that id. The row of w1 was queued again with a higher id,
    // so its newer change stays and moves behind w4 and w5; w0, w2 and w3 go.
    docsync::ack_outbox(db, batch_max);
    EXPECT_EQ(outbox(db), "godown w4 0; godown w5 0; godown w1 0");
    // Finds the statement by its SQL text, so rewording the delete in the acknowledging code means
    // changing this line as well.
    EXPECT_EQ(db.idle_count("DELETE FROM sync_outbox WHERE id<=?"), 1u);

    // Taken before clearing, while the rows still exist to be asked.
    int64_t high = db.scalar_int("SELECT MAX(id) FROM sync_outbox");
    docsync::clear_outbox(db);
    EXPECT_EQ(docsync::pending_count(db), 0);
    exec("UPDATE godowns SET address='y' WHERE uid='w2'");
    // If numbering restarted after the table was emptied, a late acknowledgement of an old batch
    // could remove a new change that happened to get a low id.
    EXPECT_GT(db.scalar_int("SELECT id FROM sync_outbox"), high) << "ids are never reused";
}

TEST_F(CaptureTest, QueueAllAndSystemUids)
{
    // A new company's built-in masters, written with capture off as company creation does.
    {
        Tx tx(db);
        docsync::set_applying(db, true);
        // Besides the built-in masters there are rows that must not get a system uid: the Sales
        // ledger, and a voucher type called Counter that merely has Sales as its base.
        exec("INSERT INTO groups(id,name,nature,reserved) VALUES(1,'Capital Account','L',1),(2,'Cash-in-Hand','A',1);"
             "INSERT INTO ledgers(id,name,grp) VALUES(1,'Cash',2),(2,'Profit & Loss A/c',1),(3,'Sales',1);"
             "INSERT INTO vtypes(id,name,base) VALUES(1,'Sales','Sales'),(2,'Counter','Sales');"
             "INSERT INTO godowns(id,name) VALUES(1,'Main Location');"
             "INSERT INTO units(id,symbol,uid) VALUES(1,'Nos','sys-u-nos');"
             "INSERT INTO meta VALUES('name','New Co')");
        // Runs before capture is switched on again, because changing a uid is an update and would
        // otherwise queue these rows.
        docsync::fix_system_uids(db);
        docsync::set_applying(db, false);
        tx.commit();
    }
    EXPECT_EQ(docsync::pending_count(db), 0);
    struct Case {
        const char* sql;
        const char* uid;
    };
    // Most of these uids are a prefix for the kind plus the name in lower case, with spaces and
    // signs kept. Main Location is the exception and gets a fixed short form, and the unit keeps
    // the uid it was inserted with.
    const Case cases[] = {
        {"SELECT uid FROM groups WHERE id=1", "sys-g-capital account"},
        {"SELECT uid FROM groups WHERE id=2", "sys-g-cash-in-hand"},
        {"SELECT uid FROM ledgers WHERE id=1", "sys-l-cash"},
        {"SELECT uid FROM ledgers WHERE id=2", "sys-l-profit & loss a/c"},
        {"SELECT uid FROM vtypes WHERE id=1", "sys-v-sales"},
        {"SELECT uid FROM godowns WHERE id=1", "sys-gd-main"},
        {"SELECT uid FROM units WHERE id=1", "sys-u-nos"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_of(db, c.sql), c.uid) << c.sql;
    EXPECT_TRUE(is_random_uid(text_of(db, "SELECT uid FROM ledgers WHERE id=3")));
    // Sharing the base Sales is not enough: the type called Sales got the system uid and this one
    // keeps its random one.
    EXPECT_TRUE(is_random_uid(text_of(db, "SELECT uid FROM vtypes WHERE id=2")));

    // Inserted without the reserved mark that the two built-in groups carry, so a second run must
    // pass it by.
    exec("INSERT INTO groups(id,name,nature) VALUES(3,'My Group','A')");
    docsync::fix_system_uids(db);
    EXPECT_TRUE(is_random_uid(text_of(db, "SELECT uid FROM groups WHERE id=3"))) << "a user's group keeps its uid";

    exec("INSERT INTO ledgers(name,grp,uid) VALUES('Gone',1,'gone')");
    exec("DELETE FROM ledgers WHERE uid='gone'");
    docsync::clear_outbox(db);
    // Puts a deletion alone in the queue. Its ledger no longer exists, so no scan of the tables
    // could bring this row back if queueing everything dropped it.
    exec("INSERT INTO sync_outbox(kind,uid,deleted) VALUES('ledger','gone',1)");
    docsync::queue_all(db);
    std::string uid3 = text_of(db, "SELECT uid FROM ledgers WHERE id=3");
    std::string vt2 = text_of(db, "SELECT uid FROM vtypes WHERE id=2");
    std::string g3 = text_of(db, "SELECT uid FROM groups WHERE id=3");
    // The waiting deletion stays in front, followed by the company row and then the kinds in a
    // fixed order with groups before the ledgers that refer to them. Within a kind the rows come
    // in id order.
    EXPECT_EQ(outbox(db), "ledger gone 1; meta company 0; group sys-g-capital account 0; group sys-g-cash-in-hand 0; "
                          "group " + g3 + " 0; vtype sys-v-sales 0; vtype " + vt2 + " 0; unit sys-u-nos 0; "
                          "godown sys-gd-main 0; ledger sys-l-cash 0; ledger sys-l-profit & loss a/c 0; ledger " +
                              uid3 + " 0");
}

TEST_F(CaptureTest, OlderFileGetsUidsAndQueuesNothing)
{
    db.close();
    std::filesystem::remove(dir.file("books.db"));
    std::filesystem::remove(dir.file("books.db-wal"));
    db.open(dir.file("books.db"));
    // Loads the old layout straight after opening, before any schema step, so the next call has to
    // upgrade a file that already holds data.
    exec(kit::read_file(std::string(TAMSO_TEST_DATA) + "/old_company.sql"));
    ensure_schema(db);

    std::set<std::string> uids;
    int64_t rows = 0;
    // Walks the same table of kinds that the capture code offers, so a kind added there is checked
    // here too, and the row count below may then need changing.
    for (const auto& k : docsync::kinds) {
        Stmt s(db, "SELECT uid FROM " + std::string(k.table));
        while (s.step()) {
            ++rows;
            std::string u = s.column_text(0);
            EXPECT_TRUE(is_random_uid(u)) << k.table << ": " << u;
            uids.insert(u);
        }
    }
    EXPECT_EQ(rows, 21);
    // The set drops duplicates, so 21 uids for 21 rows means that none is shared, across kinds as
    // well as within one.
    EXPECT_EQ(uids.size(), 21u) << "every uid distinct";
    // Giving uids to old rows is an update of each row, yet it must not count as a change to send.
    EXPECT_EQ(docsync::pending_count(db), 0);

    // Opening again leaves uids, outbox and triggers exactly as they were.
    exec("UPDATE ledgers SET opening=opening+1 WHERE id=3");
    // The update just before leaves a row in the outbox, so a reopening that cleared the queue
    // would show. Uids and trigger texts are joined on, which puts all three into one comparison.
    std::string before = outbox(db) + text_of(db, "SELECT group_concat(uid) FROM ledgers") +
                         text_of(db, "SELECT group_concat(sql) FROM sqlite_master WHERE type='trigger'");
    db.close();
    db.open(dir.file("books.db"));
    ensure_schema(db);
    EXPECT_EQ(outbox(db) + text_of(db, "SELECT group_concat(uid) FROM ledgers") +
                  text_of(db, "SELECT group_concat(sql) FROM sqlite_master WHERE type='trigger'"),
              before);
}

TEST_F(CaptureTest, TriggerTexts)
{
    // The whole text is compared, so any change to the generated SQL has to be made here too. IS
    // NOT 1 also holds when the bulk value is null or kept_ctl has no row, so recording stops only
    // for an explicit 1. The applying check stands in both the delete and the insert; with it in
    // one alone, a quiet write could drop or add a queued row.
    EXPECT_EQ(text_of(db, "SELECT sql FROM sqlite_master WHERE name='qv2_groups_au'"),
              "CREATE TRIGGER qv2_groups_au AFTER UPDATE ON groups WHEN (SELECT bulk FROM kept_ctl) IS NOT 1 AND "
              "(NEW.uid IS NOT NULL) BEGIN DELETE FROM "
              "sync_outbox WHERE kind='group' AND uid=NEW.uid AND (SELECT applying FROM sync_ctl)=0; INSERT INTO "
              "sync_outbox(kind,uid,deleted) SELECT 'group',NEW.uid,0 WHERE NEW.uid IS NOT NULL AND (SELECT applying "
              "FROM sync_ctl)=0; END");
    // The delete comes before the insert, and that order moves a changed record to the end of the
    // queue. The condition passed in is repeated in both statements.
    EXPECT_EQ(docsync::outbox_sql("ledger", "C", "OLD.uid", "1"),
              "DELETE FROM sync_outbox WHERE kind='ledger' AND uid=OLD.uid AND C; INSERT INTO "
              "sync_outbox(kind,uid,deleted) SELECT 'ledger',OLD.uid,1 WHERE OLD.uid IS NOT NULL AND C; ");
    EXPECT_EQ(docsync::find_kind("unit")->natural_key, "symbol");
    EXPECT_EQ(docsync::find_kind("voucher")->natural_key, "");
    // Company settings do appear in the outbox as meta, but they are not one of the kinds with a
    // table and uids of their own, so a lookup has to allow for null.
    EXPECT_EQ(docsync::find_kind("meta"), nullptr);
}
