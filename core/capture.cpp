// Installs and serves the change capture of a company database.
// Trigger and statement texts are built only from the fixed kind table above, never from
// data. Each synced table is prepared in one savepoint (uid column, filling, index,
// triggers), so a failure part-way cannot leave a table with a uid column but uid-less rows.
#include "core/capture.h"
#include "core/kept_table.h"
#include "util/text.h"

namespace docsync {

namespace {

// Queues changed records in sync_outbox, mostly through SQL triggers whose bodies outbox_sql
// writes for each table in kinds. The queueing statements look at sync_ctl.applying as they run,
// so set_applying silences them without touching the triggers. queue_new_rows and
// queue_deleted_vouchers do the same work in bulk for writers that bypass the triggers, and
// queue_all queues everything whatever the flag says. install_capture has to come first, because
// the rest relies on its tables and uid columns. ack_outbox removes by outbox id, so each requeued
// record must get a new, higher id.
const char* const sync_tables_text =
    "CREATE TABLE IF NOT EXISTS sync_ctl(applying INTEGER NOT NULL DEFAULT 0);"
    "INSERT INTO sync_ctl(applying) SELECT 0 WHERE NOT EXISTS(SELECT 1 FROM sync_ctl);"
    "CREATE TABLE IF NOT EXISTS sync_outbox(id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL,"
    " uid TEXT NOT NULL, deleted INTEGER NOT NULL DEFAULT 0, UNIQUE(kind,uid));";

// Without a row in sync_ctl the subselect is NULL, the comparison is not true and nothing is ever
// queued. That is why the installation seeds one row.
const char* const capture_on = "(SELECT applying FROM sync_ctl)=0";
// Sixteen random bytes as 32 lowercase hex digits, drawn anew for each row an UPDATE touches.
const char* const fresh_uid = "lower(hex(randomblob(16)))";

void install_table(Db& db, const Kind& k)
{
    const std::string_view t = k.table;
    Tx tx(db);
    bool has_uid = false;
    // Looked up first because ALTER TABLE ADD COLUMN fails when the column exists, and this runs
    // again on later opens.
    for (const std::string& c : table_columns(db, t)) has_uid = has_uid || c == "uid";
    if (!has_uid) {
        // The triggers do not exist yet, so giving old rows their uids queues nothing.
        sql_exec(db.handle(), concat({"ALTER TABLE ", t, " ADD COLUMN uid TEXT"}));
        sql_exec(db.handle(), concat({"UPDATE ", t, " SET uid=lower(hex(randomblob(16))) WHERE uid IS NULL"}));
    }
    // A unique index in SQLite accepts many NULLs, so rows still waiting for their uid do not
    // clash.
    sql_exec(db.handle(), concat({"CREATE UNIQUE INDEX IF NOT EXISTS ux_", t, "_uid ON ", t, "(uid)"}));

    // NEW keeps the values of the insert, so NEW.uid stays NULL after the trigger has filled the
    // column; the uid is read back from the row. A row inserted with a uid keeps it.
    std::string new_uid = concat({"(SELECT uid FROM ", t, " WHERE id=NEW.id)"});
    const std::string ai = concat({"qv2_", t, "_ai"}), au = concat({"qv2_", t, "_au"}), ad = concat({"qv2_", t, "_ad"});
    keep_guarded_trigger(db, ai,
                         concat({"CREATE TRIGGER IF NOT EXISTS ", ai, " AFTER INSERT ON ", t, " BEGIN UPDATE ", t,
                                 " SET uid=", fresh_uid, " WHERE id=NEW.id AND uid IS NULL; ",
                                 outbox_sql(k.kind, capture_on, new_uid, "0"), "END;"}));
    keep_guarded_trigger(db, au,
                         concat({"CREATE TRIGGER IF NOT EXISTS ", au, " AFTER UPDATE ON ", t,
                                 " WHEN NEW.uid IS NOT NULL BEGIN ", outbox_sql(k.kind, capture_on, "NEW.uid", "0"),
                                 "END;"}));
    // The row is gone by now, so its uid comes from OLD. The entry replaces a pending change of
    // the same record, leaving only the deletion queued.
    keep_guarded_trigger(db, ad,
                         concat({"CREATE TRIGGER IF NOT EXISTS ", ad, " AFTER DELETE ON ", t,
                                 " WHEN OLD.uid IS NOT NULL BEGIN ", outbox_sql(k.kind, capture_on, "OLD.uid", "1"),
                                 "END;"}));
    tx.commit();
}

// Keys kept per copy (working date, the online link, local settings) are never recorded.
const char* const meta_when =
    "NEW.k<>'today' AND substr(NEW.k,1,5)<>'sync_' AND substr(NEW.k,1,4)<>'cfg.'";
// All recorded settings share the one entry ('meta','company'): changing the name and then the
// address leaves a single pending row.
const char* const meta_body =
    "DELETE FROM sync_outbox WHERE kind='meta' AND (SELECT applying FROM sync_ctl)=0; "
    "INSERT INTO sync_outbox(kind,uid,deleted) SELECT 'meta','company',0 WHERE (SELECT applying FROM sync_ctl)=0; ";

}

const Kind* find_kind(std::string_view kind)
{
    for (const Kind& k : kinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

std::string outbox_sql(std::string_view kind, std::string_view cond, std::string_view uid_expr,
                       std::string_view deleted, std::string_view from)
{
    // With a FROM clause the expression names many rows. For "v.uid" and "doomed v" the test
    // becomes uid IN (SELECT v.uid FROM doomed v).
    const std::string uid_is =
        from.empty() ? concat({"=", uid_expr}) : concat({" IN (SELECT ", uid_expr, " FROM ", from, ")"});
    // The condition guards the delete as well; otherwise a change made while applying would drop a
    // pending entry without queueing it again. `from` must not bring its own WHERE, since one is
    // added after it.
    return concat({"DELETE FROM sync_outbox WHERE kind='", kind, "' AND uid", uid_is, " AND ", cond,
                "; INSERT INTO sync_outbox(kind,uid,deleted) SELECT '", kind, "',", uid_expr, ",", deleted,
                from.empty() ? "" : " FROM ", from, " WHERE ", uid_expr, " IS NOT NULL AND ", cond, "; "});
}

void queue_new_rows(Db& db, int64_t first_voucher)
{
    sql_exec(db, "CREATE TEMP TABLE IF NOT EXISTS capture_new(id INTEGER PRIMARY KEY)");
    for (const Kind& k : kinds) {
        const std::string_view t = k.table;
        sql_exec(db, "DELETE FROM temp.capture_new");
        {
            // The ids are noted before the uids are filled in, because afterwards uid IS NULL no
            // longer finds these rows. New vouchers may already have a uid, so they are found by
            // id instead.
            Stmt rows(db, concat({"INSERT INTO temp.capture_new(id) SELECT id FROM ", t, " WHERE uid IS NULL",
                                  t == "vouchers" ? " OR id>=?" : ""}));
            if (t == "vouchers") rows.bind_int(first_voucher);
            rows.run();
        }
        if (db.scalar_int("SELECT EXISTS(SELECT 1 FROM temp.capture_new)") == 0) continue;
        // As the insert trigger does for each row: a uid, then the row queued, in id order.
        sql_exec(db, concat({"UPDATE ", t, " SET uid=", fresh_uid, " WHERE uid IS NULL"}));
        // SQLite keeps the table order of a CROSS JOIN, so capture_new drives the join and its ids
        // set the queueing order.
        sql_exec(db, outbox_sql(k.kind, capture_on, concat({t, ".uid"}), "0",
                                concat({"temp.capture_new n CROSS JOIN ", t, " ON ", t, ".id=n.id"})));
    }
    sql_exec(db, "DELETE FROM temp.capture_new");
}

void queue_deleted_vouchers(Db& db, std::string_view vouchers)
{
    sql_exec(db, outbox_sql("voucher", capture_on, "v.uid", "1", vouchers));
}

void install_capture(Db& db)
{
    sql_exec(db.handle(), sync_tables_text);
    for (const Kind& k : kinds) install_table(db, k);
    sql_exec(db.handle(),
             concat({"CREATE TRIGGER IF NOT EXISTS qv2_meta_ai AFTER INSERT ON meta WHEN ", meta_when, " BEGIN ",
                  meta_body, "END;"}));
    sql_exec(db.handle(),
             concat({"CREATE TRIGGER IF NOT EXISTS qv2_meta_au AFTER UPDATE ON meta WHEN ", meta_when, " BEGIN ",
                  meta_body, "END;"}));
    // A flag left at 1 in the file would keep capture silent for good.
    sql_exec(db.handle(), "UPDATE sync_ctl SET applying=0");
}

void set_applying(Db& db, bool on)
{
    sql_exec(db.handle(), on ? "UPDATE sync_ctl SET applying=1" : "UPDATE sync_ctl SET applying=0");
}

// Random uids would differ between copies for masters that each copy creates itself. Deriving them
// from the name makes them agree: Cash becomes 'sys-l-cash' everywhere.
void fix_system_uids(Db& db)
{
    sql_exec(db.handle(),
             "UPDATE groups SET uid='sys-g-'||lower(name) WHERE reserved=1;"
             "UPDATE ledgers SET uid='sys-l-'||lower(name) WHERE name IN ('Cash','Profit & Loss A/c');"
             "UPDATE vtypes SET uid='sys-v-'||lower(name) WHERE name=base;"
             "UPDATE godowns SET uid='sys-gd-main' WHERE name='Main Location';");
}

// OR REPLACE removes a pending row with the same kind and uid and inserts it under a new id, so
// records already waiting also move into this order. Pending deletions of records no longer in the
// tables stay queued.
void queue_all(Db& db)
{
    sql_exec(db.handle(), "INSERT OR REPLACE INTO sync_outbox(kind,uid,deleted) VALUES('meta','company',0)");
    for (const Kind& k : kinds)
        sql_exec(db.handle(), concat({"INSERT OR REPLACE INTO sync_outbox(kind,uid,deleted) SELECT '", k.kind,
                                   "',uid,0 FROM ", k.table, " WHERE uid IS NOT NULL ORDER BY id"}));
}

void clear_outbox(Db& db) { sql_exec(db.handle(), "DELETE FROM sync_outbox"); }

int64_t pending_count(Db& db) { return db.scalar_int("SELECT COUNT(*) FROM sync_outbox"); }

void ack_outbox(Db& db, int64_t max_id)
{
    // A record changed after the batch was read has a higher id and survives: sent as 37 in a
    // batch up to 40, then edited, it waits as 41 or later. AUTOINCREMENT keeps removed ids from
    // being used again.
    Stmt s(db, "DELETE FROM sync_outbox WHERE id<=?");
    s.bind_int(max_id).run();
}

std::vector<std::string> table_columns(Db& db, std::string_view table)
{
    std::vector<std::string> out;
    Stmt s(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    s.bind_text(table);
    while (s.step()) out.push_back(s.column_text(0));
    return out;
}

}
