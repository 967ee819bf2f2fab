// Notes of touched ledgers in the connection's temporary schema (see touched_ledgers.h).
#include "core/touched_ledgers.h"

#include "core/db.h"

#include <string>

namespace {

// The primary keys with INSERT OR IGNORE collapse repeats: a ledger is noted once, and tl_every
// holds at most one row. An updated entry notes both its old and new ledger, since a line moved
// between two changes both balances. The voucher delete trigger runs BEFORE, while the voucher's
// entries can still be looked up by its id.
const char* const watch_sql =
    "CREATE TEMP TABLE IF NOT EXISTS tl_touched(ledger INTEGER PRIMARY KEY);"
    "CREATE TEMP TABLE IF NOT EXISTS tl_every(x INTEGER PRIMARY KEY);"
    "CREATE TEMP TRIGGER IF NOT EXISTS tl_entries_ai AFTER INSERT ON main.entries BEGIN "
    " INSERT OR IGNORE INTO tl_touched VALUES(NEW.ledger); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS tl_entries_ad AFTER DELETE ON main.entries BEGIN "
    " INSERT OR IGNORE INTO tl_touched VALUES(OLD.ledger); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS tl_entries_au AFTER UPDATE OF voucher,ledger,amount ON main.entries BEGIN "
    " INSERT OR IGNORE INTO tl_touched VALUES(OLD.ledger); INSERT OR IGNORE INTO tl_touched VALUES(NEW.ledger); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS tl_vouchers_au AFTER UPDATE OF id,date,posting,optional,cancelled,postdated"
    " ON main.vouchers BEGIN INSERT OR IGNORE INTO tl_touched SELECT ledger FROM main.entries"
    " WHERE voucher IN (OLD.id, NEW.id); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS tl_vouchers_bd BEFORE DELETE ON main.vouchers BEGIN "
    " INSERT OR IGNORE INTO tl_touched SELECT ledger FROM main.entries WHERE voucher=OLD.id; END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS tl_ledgers_ai AFTER INSERT ON main.ledgers BEGIN "
    " INSERT OR IGNORE INTO tl_touched VALUES(NEW.id); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS tl_ledgers_ad AFTER DELETE ON main.ledgers BEGIN "
    " INSERT OR IGNORE INTO tl_touched VALUES(OLD.id); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS tl_ledgers_au AFTER UPDATE ON main.ledgers BEGIN "
    " INSERT OR IGNORE INTO tl_touched VALUES(OLD.id); INSERT OR IGNORE INTO tl_touched VALUES(NEW.id); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS tl_groups_ai AFTER INSERT ON main.groups BEGIN "
    " INSERT OR IGNORE INTO tl_every VALUES(1); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS tl_groups_ad AFTER DELETE ON main.groups BEGIN "
    " INSERT OR IGNORE INTO tl_every VALUES(1); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS tl_groups_au AFTER UPDATE ON main.groups BEGIN "
    " INSERT OR IGNORE INTO tl_every VALUES(1); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS tl_meta_ai AFTER INSERT ON main.meta WHEN NEW.k IN ('fy_from','books_from')"
    " BEGIN INSERT OR IGNORE INTO tl_every VALUES(1); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS tl_meta_ad AFTER DELETE ON main.meta WHEN OLD.k IN ('fy_from','books_from')"
    " BEGIN INSERT OR IGNORE INTO tl_every VALUES(1); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS tl_meta_au AFTER UPDATE ON main.meta WHEN OLD.k IN ('fy_from','books_from')"
    " OR NEW.k IN ('fy_from','books_from') BEGIN INSERT OR IGNORE INTO tl_every VALUES(1); END;";

// The last trigger the watch creates: present when the whole watch is.
const char* const last_trigger = "tl_meta_au";

// Temporary objects are listed in sqlite_temp_master, which each connection has for itself. If
// creation stopped partway, the last trigger is absent, so the script runs again and IF NOT EXISTS
// fills in the rest.
bool watched(Db& db)
{
    return db.scalar_int("SELECT COUNT(*) FROM sqlite_temp_master WHERE type='trigger' AND name='" +
                         std::string(last_trigger) + "'") != 0;
}

// Empties the notes but leaves the triggers in place. The tables must exist, so both callers make
// sure of the watch first.
void forget(Db& db)
{
    sql_exec(db, "DELETE FROM temp.tl_touched; DELETE FROM temp.tl_every;");
}

}

// Earlier notes are dropped even when the watch already stood, so balances read before this call
// are not covered by later notes.
void watch_ledgers(Db& db)
{
    if (!watched(db)) sql_exec(db, watch_sql);
    forget(db);
}

TouchedLedgers take_touched_ledgers(Db& db)
{
    TouchedLedgers t;
    // Does not start the watch: until watch_ledgers is called, each call answers `all` again.
    if (!watched(db)) {
        t.all = true;
        return t;
    }
    t.all = db.scalar_int("SELECT COUNT(*) FROM temp.tl_every") != 0;
    // With `all` set, `ids` stays empty even if single ledgers were noted, so a caller must test
    // `all` before reading the list.
    if (!t.all) {
        Stmt q(db, "SELECT ledger FROM temp.tl_touched ORDER BY ledger");
        while (q.step()) t.ids.push_back(q.column_int(0));
    }
    // Comes after the reading, and on the `all` path too, or one group change would make every
    // later call answer `all`.
    forget(db);
    return t;
}
