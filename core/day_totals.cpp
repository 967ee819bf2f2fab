// The kept Day Book totals: tables, the triggers that mark stale dates, and the kept rows.
// A trigger only ever adds a mark (INSERT OR IGNORE), so it costs a lookup of the voucher's
// date and never fails a save. A ledger or item line whose voucher is gone marks nothing:
// the voucher's own delete marked its date.
#include "core/day_totals.h"

#include "core/kept_table.h"
#include "core/schema.h"
#include "util/text.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const tables_sql =
    "CREATE TABLE IF NOT EXISTS day_totals(date INTEGER NOT NULL, vtype INTEGER NOT NULL, debit INTEGER NOT NULL,"
    " credit INTEGER NOT NULL, vouchers INTEGER NOT NULL, counted INTEGER NOT NULL, PRIMARY KEY(date,vtype))"
    " WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS day_marks(date INTEGER PRIMARY KEY);";

// Added to every file's table alike, a new one's too, so the table's text is the same in
// every file.
const char* const listed_sql = "ALTER TABLE day_totals ADD COLUMN listed INTEGER NOT NULL DEFAULT 0";

std::string mark_row(std::string_view row) { return mark_row_date("day_marks", row); }
std::string mark_voucher_of(std::string_view row) { return mark_voucher_date("day_marks", row); }

const char* const mark_every = "INSERT OR IGNORE INTO day_marks(date) VALUES(0); ";

// Marks the dates of the vouchers of the type row (NEW or OLD).
std::string mark_type(std::string_view row)
{
    return concat({"INSERT OR IGNORE INTO day_marks(date) SELECT date FROM vouchers WHERE vtype=", row,
                ".id AND typeof(date)='integer'; "});
}

// A trigger on the lines of a voucher (entries or inv) for each kind of change.
void line_triggers(std::vector<KeptTrigger>& out, std::string_view table, std::initializer_list<std::string_view> columns)
{
    const std::string ai = concat({"dt_", table, "_ai"}), ad = concat({"dt_", table, "_ad"}), au = concat({"dt_", table, "_au"});
    out.push_back(row_trigger(ai, "INSERT", table, mark_voucher_of("NEW")));
    out.push_back(row_trigger(ad, "DELETE", table, mark_voucher_of("OLD")));
    out.push_back(update_trigger(au, table, columns, concat({mark_voucher_of("OLD"), mark_voucher_of("NEW")})));
}

std::vector<KeptTrigger> triggers()
{
    std::vector<KeptTrigger> out = {
        row_trigger("dt_vouchers_ai", "INSERT", "vouchers", mark_row("NEW")),
        row_trigger("dt_vouchers_ad", "DELETE", "vouchers", mark_row("OLD")),
        // The columns the Day Book's totals read.
        update_trigger("dt_vouchers_au", "vouchers", {"id", "date", "vtype", "party", "optional", "cancelled"},
                       concat({mark_row("OLD"), mark_row("NEW")})),
    };
    line_triggers(out, "entries", {"voucher", "ledger", "amount", "seq", "id"});
    line_triggers(out, "inv", {"voucher", "amount", "entry"});
    // A type's base decides the side of every voucher of the type, and only vouchers of a
    // known type are counted: the dates of its vouchers are stale (a new or deleted type has
    // none while the foreign keys hold).
    out.push_back(row_trigger("dt_vtypes_ai", "INSERT", "vtypes", mark_type("NEW")));
    out.push_back(row_trigger("dt_vtypes_ad", "DELETE", "vtypes", mark_type("OLD")));
    out.push_back(update_trigger("dt_vtypes_au", "vtypes", {"id", "base"}, concat({mark_type("OLD"), mark_type("NEW")})));
    return out;
}

void delete_mark(Db& db, int64_t date)
{
    Stmt(db, "DELETE FROM day_marks WHERE date=?").bind_int(date).run();
}

void insert_day(Db& db, const DayTotal& d)
{
    Stmt(db, "INSERT OR REPLACE INTO day_totals(date,vtype,debit,credit,vouchers,counted,listed)"
             " VALUES(?,?,?,?,?,?,?)")
        .bind_int(d.date)
        .bind_int(d.vtype)
        .bind_int(d.debit)
        .bind_int(d.credit)
        .bind_int(d.vouchers)
        .bind_int(d.counted)
        .bind_int(d.listed)
        .run();
}

}

void install_day_totals(Db& db)
{
    Tx tx(db);
    bool complete =
        schema_object_exists(db, "table", "day_totals") && schema_object_exists(db, "table", "day_marks");
    sql_exec(db, tables_sql);
    // Kept rows without their list amounts are worked out again.
    if (!column_exists(db, "day_totals", "listed")) {
        sql_exec(db, listed_sql);
        complete = false;
    }
    for (const KeptTrigger& t : triggers())
        if (!keep_guarded_trigger(db, t.name, t.sql)) complete = false;
    // Without a table or a trigger the kept rows may have missed changes.
    if (!complete) sql_exec(db, mark_every);
    tx.commit();
}

bool day_marks_exceed(Db& db, int64_t vouchers) { return marked_dates_exceed(db, "day_marks", vouchers); }

std::vector<DayTotal> read_day_totals(Db& db, int64_t from, int64_t to)
{
    std::vector<DayTotal> out;
    Stmt s(db, "SELECT date, vtype, debit, credit, vouchers, counted, listed FROM day_totals"
               " WHERE date BETWEEN ? AND ? ORDER BY date, vtype");
    s.bind_int(from).bind_int(to);
    while (s.step())
        out.push_back({s.column_int(0), s.column_int(1), s.column_int(2), s.column_int(3), s.column_int(4),
                       s.column_int(5), s.column_int(6)});
    return out;
}

void write_day_totals(Db& db, const std::vector<int64_t>& dates, const std::vector<DayTotal>& rows)
{
    Tx tx(db);
    for (int64_t date : dates) {
        Stmt(db, "DELETE FROM day_totals WHERE date=?").bind_int(date).run();
        delete_mark(db, date);
    }
    for (const DayTotal& d : rows)
        if (d.vouchers != 0) insert_day(db, d);
    tx.commit();
}

void replace_day_totals(Db& db, const std::vector<DayTotal>& days)
{
    Tx tx(db);
    sql_exec(db, "DELETE FROM day_totals; DELETE FROM day_marks");
    for (const DayTotal& d : days)
        if (d.vouchers != 0) insert_day(db, d);
    tx.commit();
}
