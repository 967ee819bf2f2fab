#include "core/kept_bulk.h"

#include "core/capture.h"
#include "core/gst3b_days.h"
#include "core/kept_table.h"
#include "core/month_totals.h"
#include "core/numbering.h"
#include "core/party_days.h"

#include <string>

namespace {

// The tables of stale dates whose triggers mark the date of every voucher and line written.
const char* const date_marks[] = {"day_marks", "party_net_marks", "cash_flow_marks", "dash_marks", "gst3b_marks"};

}

// Every statement below reads the vouchers by id alone (NOT INDEXED): an index the planner
// may take for a condition on the date would be read whole.

int64_t begin_kept_bulk(Db& db)
{
    set_kept_bulk(db, true);
    return db.scalar_int("SELECT COALESCE(MAX(id),0)+1 FROM vouchers");
}

void end_kept_bulk(Db& db, int64_t first_voucher, bool every)
{
    add_kept_totals_from(db, first_voucher);
    add_party_days_from(db, first_voucher);
    if (every) {
        for (const char* marks : date_marks)
            sql_exec(db, std::string("INSERT OR IGNORE INTO ") + marks + "(date) VALUES(0)");
        sql_exec(db, "INSERT OR IGNORE INTO stock_marks(item) VALUES(0)");
    } else {
        for (const char* marks : date_marks) {
            Stmt st(db, std::string("INSERT OR IGNORE INTO ") + marks +
                            "(date) SELECT DISTINCT date FROM vouchers NOT INDEXED WHERE id>=? AND "
                            "typeof(date)='integer'");
            st.bind_int(first_voucher).run();
        }
        mark_gst3b_numbers_from(db, first_voucher);
        Stmt st(db, "INSERT OR IGNORE INTO stock_marks(item) SELECT DISTINCT i.item FROM vouchers v NOT INDEXED "
                    "CROSS JOIN inv i ON i.voucher=v.id WHERE v.id>=?");
        st.bind_int(first_voucher).run();
    }
    docsync::queue_new_rows(db, first_voucher);
    set_kept_bulk(db, false);
}

namespace {

// The vouchers a bulk deletion's step deletes, in the order given: the ids in `kept_gone`,
// named v.
const char* const gone = "temp.kept_gone n CROSS JOIN vouchers v ON v.id=n.id";

// Marks what the delete triggers of the rows leaving with the vouchers `gone` would mark.
void mark_gone(Db& db)
{
    for (const char* marks : date_marks)
        sql_exec(db, std::string("INSERT OR IGNORE INTO ") + marks + "(date) SELECT DISTINCT v.date FROM " + gone +
                         " WHERE typeof(v.date)='integer'");
    mark_gst3b_numbers_of(db, gone);
    sql_exec(db, std::string("INSERT OR IGNORE INTO stock_marks(item) SELECT DISTINCT i.item FROM ") + gone +
                     " CROSS JOIN inv i ON i.voucher=v.id");
    // An item line of another voucher tied to a ledger line that goes leaves with it: its
    // triggers mark that voucher's date and its item.
    sql_exec(db, "DELETE FROM temp.kept_gone_lines");
    sql_exec(db, std::string("INSERT INTO temp.kept_gone_lines(voucher,item) SELECT i.voucher, i.item FROM ") + gone +
                     " CROSS JOIN entries e ON e.voucher=v.id CROSS JOIN inv i ON i.entry=e.id WHERE i.voucher<>v.id");
    if (db.scalar_int("SELECT EXISTS(SELECT 1 FROM temp.kept_gone_lines)") == 0) return;
    for (const char* marks : {"day_marks", "dash_marks", "gst3b_marks"})
        sql_exec(db, std::string("INSERT OR IGNORE INTO ") + marks +
                         "(date) SELECT o.date FROM temp.kept_gone_lines l CROSS JOIN vouchers o ON o.id=l.voucher "
                         "WHERE typeof(o.date)='integer'");
    sql_exec(db, "INSERT OR IGNORE INTO stock_marks(item) SELECT item FROM temp.kept_gone_lines");
}

// The vouchers one statement deletes: each keeps a copy of every page it changes until it ends.
constexpr int64_t kDeleteRows = 250;

}

int64_t delete_kept_bulk(Db& db, std::span<const int64_t> ids)
{
    sql_exec(db, "CREATE TEMP TABLE IF NOT EXISTS kept_gone(seq INTEGER PRIMARY KEY, id INTEGER NOT NULL UNIQUE);"
                 "CREATE TEMP TABLE IF NOT EXISTS kept_gone_lines(voucher INTEGER, item INTEGER);"
                 "DELETE FROM temp.kept_gone");
    {
        // Only the vouchers there, each once.
        Stmt put(db, "INSERT OR IGNORE INTO temp.kept_gone(id) SELECT id FROM vouchers WHERE id=?");
        for (int64_t id : ids) {
            put.reset();
            put.bind_int(id).run();
        }
    }
    const int64_t deleted = db.scalar_int("SELECT COUNT(*) FROM temp.kept_gone");
    if (deleted == 0) return 0;
    // Its count known, the planner looks each voucher up by id: taken for a table of a
    // million rows, it would read the vouchers whole first to filter the lookups. Counted
    // once: counting again would change the schema and have every statement prepared anew.
    if (db.scalar_int("SELECT COUNT(*) FROM temp.sqlite_master WHERE name='sqlite_stat1'") == 0 ||
        db.scalar_int("SELECT COUNT(*) FROM temp.sqlite_stat1 WHERE tbl='kept_gone'") == 0)
        sql_exec(db, "ANALYZE temp.kept_gone");
    // No savepoint of its own: one would copy every page the step changes.
    set_kept_bulk(db, true);
    try {
        // Before the rows go, as the triggers before and after each deletion read them.
        take_kept_totals_of(db, gone);
        take_party_days_of(db, gone);
        mark_gone(db);
        docsync::queue_deleted_vouchers(db, gone);
        {
            Stmt del(db, "DELETE FROM vouchers WHERE id IN (SELECT id FROM temp.kept_gone WHERE seq BETWEEN ? AND ?)");
            const int64_t last = db.scalar_int("SELECT MAX(seq) FROM temp.kept_gone");
            for (int64_t from = db.scalar_int("SELECT MIN(seq) FROM temp.kept_gone"); from <= last;
                 from += kDeleteRows) {
                del.reset();
                del.bind_int(from).bind_int(from + kDeleteRows - 1).run();
            }
        }
        forget_number_tops_of(db, "temp.kept_gone");
    } catch (...) {
        try {
            set_kept_bulk(db, false);
        } catch (...) {
            // The writer's rollback turns it off.
        }
        throw;
    }
    set_kept_bulk(db, false);
    sql_exec(db, "DELETE FROM temp.kept_gone; DELETE FROM temp.kept_gone_lines");
    return deleted;
}
