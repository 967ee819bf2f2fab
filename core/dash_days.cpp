// The Dashboard's kept sums: tables, the triggers that mark stale dates, and the kept rows.
// A trigger only ever adds a mark (INSERT OR IGNORE), so a save pays a lookup of the
// voucher's date and never fails for it. A line whose voucher is gone marks nothing: the
// voucher's own delete marked its date.
#include "core/dash_days.h"

#include "core/kept_table.h"
#include "core/month_totals.h"
#include "core/schema.h"

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

namespace {

const char* const columns = "kind INTEGER NOT NULL, id INTEGER NOT NULL, amount INTEGER NOT NULL,"
                            " qty INTEGER NOT NULL, qty_abs INTEGER NOT NULL, lines INTEGER NOT NULL,"
                            " inexact INTEGER NOT NULL, rounded INTEGER NOT NULL, ";

const std::string tables_sql =
    std::string("CREATE TABLE IF NOT EXISTS dash_days(date INTEGER NOT NULL, ") + columns +
    "PRIMARY KEY(date,kind,id)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS dash_months(month INTEGER NOT NULL, " +
    columns +
    "PRIMARY KEY(kind,month,id)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS dash_marks(date INTEGER PRIMARY KEY);";

const char* const sums = "amount,qty,qty_abs,lines,inexact,rounded";

std::string mark_row(std::string_view row) { return mark_row_date("dash_marks", row); }
std::string mark_voucher_of(std::string_view row) { return mark_voucher_date("dash_marks", row); }

// Marks the dates of the vouchers of the type row (NEW or OLD).
std::string mark_type(std::string_view row)
{
    return "INSERT OR IGNORE INTO dash_marks(date) SELECT date FROM vouchers WHERE vtype=" + std::string(row) +
           ".id AND typeof(date)='integer'; ";
}

void line_triggers(std::vector<KeptTrigger>& out, std::string_view table, std::initializer_list<std::string_view> cols)
{
    const std::string name = "ds_" + std::string(table);
    out.push_back(row_trigger(name + "_ai", "INSERT", table, mark_voucher_of("NEW")));
    out.push_back(row_trigger(name + "_ad", "DELETE", table, mark_voucher_of("OLD")));
    out.push_back(update_trigger(name + "_au", table, cols, mark_voucher_of("OLD") + mark_voucher_of("NEW")));
}

std::vector<KeptTrigger> triggers()
{
    // The columns the sums read: a sale's type, flags, date and party; its ledger lines
    // (the party's posted amount, the link and order of its item lines, the receipts' and
    // payments' lines) and its item lines; a type's base, which decides whose vouchers
    // are sales, receipts or payments.
    std::vector<KeptTrigger> out = {
        row_trigger("ds_vouchers_ai", "INSERT", "vouchers", mark_row("NEW")),
        row_trigger("ds_vouchers_ad", "DELETE", "vouchers", mark_row("OLD")),
        update_trigger("ds_vouchers_au", "vouchers", {"id", "date", "vtype", "party", "optional", "cancelled"},
                       mark_row("OLD") + mark_row("NEW")),
    };
    line_triggers(out, "entries", {"voucher", "ledger", "amount", "seq", "id"});
    line_triggers(out, "inv", {"voucher", "item", "qty", "amount", "seq", "entry"});
    out.push_back(row_trigger("ds_vtypes_ai", "INSERT", "vtypes", mark_type("NEW")));
    out.push_back(row_trigger("ds_vtypes_ad", "DELETE", "vtypes", mark_type("OLD")));
    out.push_back(update_trigger("ds_vtypes_au", "vtypes", {"id", "base"}, mark_type("OLD") + mark_type("NEW")));
    return out;
}

// The rows of one kind, or of every kind, from..to.
void read_rows(Db& db, const char* table, const char* key, int64_t from, int64_t to, bool cash_only,
               const std::function<void(const DashRow&)>& take)
{
    Stmt st(db, std::string("SELECT ") + key + ",kind,id," + sums + " FROM " + table + " WHERE " +
                    (cash_only ? "kind=2 AND " : "kind IN (0,1,2) AND ") + key + " BETWEEN ? AND ?");
    st.bind_int(from).bind_int(to);
    DashRow r;
    while (st.step()) {
        r = {st.column_int(0), st.column_int(1), st.column_int(2), st.column_int(3), st.column_int(4),
             st.column_int(5), st.column_int(6), st.column_int(7), st.column_int(8)};
        take(r);
    }
}

void insert_rows(Db& db, const std::vector<DashRow>& rows)
{
    Stmt put(db, std::string("INSERT OR REPLACE INTO dash_days(date,kind,id,") + sums + ") VALUES(?,?,?,?,?,?,?,?,?)");
    for (const DashRow& r : rows) {
        put.bind_int(r.date).bind_int(r.kind).bind_int(r.id).bind_int(r.amount).bind_int(r.qty);
        put.bind_int(r.qty_abs).bind_int(r.lines).bind_int(r.inexact).bind_int(r.rounded);
        put.run();
    }
}

// The months' rows again from their calendar days.
void rebuild_months(Db& db, const std::set<int64_t>& months)
{
    for (int64_t m : months) {
        Stmt(db, "DELETE FROM dash_months WHERE kind IN (0,1,2) AND month=?").bind_int(m).run();
        Stmt(db, std::string("INSERT INTO dash_months(month,kind,id,") + sums +
                     ") SELECT ?1,kind,id,SUM(amount),SUM(qty),SUM(qty_abs),SUM(lines),SUM(inexact),SUM(rounded)"
                     " FROM dash_days WHERE date BETWEEN ?2 AND ?3 GROUP BY kind,id")
            .bind_int(m)
            .bind_int(m * 100 + 1)
            .bind_int(m * 100 + days_in_month(m))
            .run();
    }
}

// Adds the kept rows of the date to its month's rows, or takes them away (`sign` -1).
void add_to_month(Db& db, int64_t date, int64_t sign)
{
    Stmt(db, std::string("INSERT INTO dash_months(month,kind,id,") + sums +
                 ") SELECT date/100,kind,id,?1*amount,?1*qty,?1*qty_abs,?1*lines,?1*inexact,?1*rounded FROM dash_days"
                 " WHERE date=?2 ON CONFLICT(kind,month,id) DO UPDATE SET amount=amount+excluded.amount,"
                 " qty=qty+excluded.qty, qty_abs=qty_abs+excluded.qty_abs, lines=lines+excluded.lines,"
                 " inexact=inexact+excluded.inexact, rounded=rounded+excluded.rounded")
        .bind_int(sign)
        .bind_int(date)
        .run();
}

}

void install_dash_days(Db& db)
{
    Tx tx(db);
    bool complete = true;
    for (const char* t : {"dash_days", "dash_months", "dash_marks"})
        if (!schema_object_exists(db, "table", t)) complete = false;
    sql_exec(db, tables_sql);
    for (const KeptTrigger& t : triggers())
        if (!keep_guarded_trigger(db, t.name, t.sql)) complete = false;
    // Without a table or a trigger the kept rows may have missed changes: none is kept.
    if (!complete) {
        sql_exec(db, "DELETE FROM dash_days; DELETE FROM dash_months");
        mark_every_dash_day(db);
    }
    tx.commit();
}

void mark_every_dash_day(Db& db) { sql_exec(db, "INSERT OR IGNORE INTO dash_marks(date) VALUES(0)"); }

bool dash_marks_exceed(Db& db, int64_t vouchers) { return marked_dates_exceed(db, "dash_marks", vouchers); }

void read_dash_days(Db& db, int64_t from, int64_t to, bool cash_only, const std::function<void(const DashRow&)>& take)
{
    read_rows(db, "dash_days", "date", from, to, cash_only, take);
}

void read_dash_months(Db& db, int64_t from, int64_t to, bool cash_only,
                      const std::function<void(const DashRow&)>& take)
{
    read_rows(db, "dash_months", "month", from, to, cash_only, take);
}

void write_dash_days(Db& db, const std::vector<int64_t>& dates, const std::vector<DashRow>& rows)
{
    Tx tx(db);
    std::set<int64_t> months;
    {
        Stmt drop(db, "DELETE FROM dash_days WHERE date=?");
        Stmt unmark(db, "DELETE FROM dash_marks WHERE date=?");
        for (int64_t d : dates) {
            add_to_month(db, d, -1);
            drop.bind_int(d).run();
            unmark.bind_int(d).run();
            months.insert(d / 100);
        }
    }
    insert_rows(db, rows);
    for (int64_t d : dates) add_to_month(db, d, 1);
    // A row no line adds to any more goes: it names a customer or item without sales.
    Stmt gone(db, "DELETE FROM dash_months WHERE kind IN (0,1,2) AND month=? AND lines=0");
    for (int64_t m : months) gone.bind_int(m).run();
    tx.commit();
}

void write_dash_span(Db& db, int64_t from, int64_t to, const std::vector<DashRow>& rows)
{
    Tx tx(db);
    Stmt(db, "DELETE FROM dash_days WHERE date BETWEEN ? AND ?").bind_int(from).bind_int(to).run();
    Stmt(db, "DELETE FROM dash_marks WHERE date BETWEEN ? AND ? AND date<>0").bind_int(from).bind_int(to).run();
    insert_rows(db, rows);
    std::set<int64_t> months;
    for (int64_t m = from / 100; m <= to / 100; ++m) months.insert(m);
    rebuild_months(db, months);
    tx.commit();
}

void spell_out_dash_marks(Db& db)
{
    Tx tx(db);
    sql_exec(db, "INSERT OR IGNORE INTO dash_marks(date) SELECT DISTINCT date FROM vouchers WHERE typeof(date)='integer';"
                 "INSERT OR IGNORE INTO dash_marks(date) SELECT DISTINCT date FROM dash_days;"
                 "DELETE FROM dash_marks WHERE date=0");
    tx.commit();
}
