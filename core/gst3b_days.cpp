// The kept GSTR-3B rows: tables, the triggers that mark stale dates, and the rows. A trigger
// only ever adds a mark (INSERT OR IGNORE) and never fails a save. A change to a master the
// figures read marks every date, but a new ledger, item or voucher type marks only the
// dates of the vouchers already naming it (none, while the foreign keys hold).
#include "core/gst3b_days.h"

#include "core/kept_table.h"
#include "core/schema.h"
#include "util/text.h"

#include <initializer_list>
#include <string_view>

namespace {

const char* const tables_sql =
    "CREATE TABLE IF NOT EXISTS gst3b_days(date INTEGER NOT NULL, key TEXT NOT NULL, a INTEGER NOT NULL,"
    " b INTEGER NOT NULL, c INTEGER NOT NULL, d INTEGER NOT NULL, e INTEGER NOT NULL, bytes BLOB NOT NULL,"
    " PRIMARY KEY(date,key))"
    " WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS gst3b_marks(date INTEGER PRIMARY KEY);";

constexpr std::string_view kMarks = "gst3b_marks";
// The kinds of rows kept: 2 adds CMP-08's and GSTR-1's to GSTR-3B's; 3 places a party with
// neither State nor GSTIN in the company's State and reads an expense line at the rate it was
// saved with.
constexpr std::string_view kRowsKindKey = "cfg.gst3b_rows", kRowsKind = "3";
const char* const mark_every = "INSERT OR IGNORE INTO gst3b_marks(date) VALUES(0); ";

// The voucher row's date, and those of the vouchers of its type with its number: whether a
// number is used twice is checked across dates.
std::string mark_voucher(std::string_view row)
{
    return concat({mark_row_date(kMarks, row),
                "INSERT OR IGNORE INTO gst3b_marks(date) SELECT date FROM vouchers WHERE vtype=", row,
                ".vtype AND number=", row, ".number AND length(trim(", row, ".number))>0 AND typeof(date)='integer'; "});
}

}

namespace {

// Marks the dates of the vouchers of the same type and number as the vouchers `vouchers` (a
// FROM clause naming them v) that `also` admits, theirs among them.
std::string numbers_sql(std::string_view vouchers, std::string_view also)
{
    return concat({"INSERT OR IGNORE INTO gst3b_marks(date) SELECT o.date FROM ", vouchers,
                   " CROSS JOIN vouchers o ON o.vtype=v.vtype AND o.number=v.number WHERE ", also,
                   "length(trim(v.number))>0 AND typeof(o.date)='integer'"});
}

}

void mark_gst3b_numbers_from(Db& db, int64_t first_voucher)
{
    Stmt st(db, numbers_sql("vouchers v NOT INDEXED", "v.id>=? AND "));
    st.bind_int(first_voucher).run();
}

void mark_gst3b_numbers_of(Db& db, std::string_view vouchers) { sql_exec(db, numbers_sql(vouchers, {})); }

namespace {

std::string mark_line(std::string_view row) { return mark_voucher_date(kMarks, row); }

void line_triggers(std::vector<KeptTrigger>& out, std::string_view table,
                   std::initializer_list<std::string_view> columns)
{
    const std::string ai = concat({"g3_", table, "_ai"}), ad = concat({"g3_", table, "_ad"}), au = concat({"g3_", table, "_au"});
    out.push_back(row_trigger(ai, "INSERT", table, mark_line("NEW")));
    out.push_back(row_trigger(ad, "DELETE", table, mark_line("OLD")));
    out.push_back(update_trigger(au, table, columns, concat({mark_line("OLD"), mark_line("NEW")})));
}

// A master row the figures read: a change or a delete marks every date; a new row marks
// the dates of the vouchers already naming it (`named`, a SELECT of dates).
void master_triggers(std::vector<KeptTrigger>& out, std::string_view table,
                     std::initializer_list<std::string_view> columns, std::string_view named)
{
    const std::string ai = concat({"g3_", table, "_ai"}), ad = concat({"g3_", table, "_ad"}), au = concat({"g3_", table, "_au"});
    out.push_back(row_trigger(ai, "INSERT", table, concat({"INSERT OR IGNORE INTO gst3b_marks(date) ", named, "; "})));
    out.push_back(row_trigger(ad, "DELETE", table, mark_every));
    out.push_back(update_trigger(au, table, columns, mark_every));
}

KeptTrigger meta_trigger(std::string_view name, std::string_view event, std::string_view row)
{
    // The company's state, GSTIN and registration type with its dated history. Meta is
    // written by upserts, whose conflict handling would override an OR IGNORE here.
    return {std::string(name),
            concat({"CREATE TRIGGER IF NOT EXISTS ", name, " AFTER ", event, " ON meta WHEN ", row,
                 ".k IN ('state','gstin','gst_reg_type','gst_reg_hist') BEGIN INSERT INTO gst3b_marks(date) SELECT 0"
                 " WHERE NOT EXISTS(SELECT 1 FROM gst3b_marks WHERE date=0); END"})};
}

std::vector<KeptTrigger> triggers()
{
    std::vector<KeptTrigger> out = {
        row_trigger("g3_vouchers_ai", "INSERT", "vouchers", mark_voucher("NEW")),
        row_trigger("g3_vouchers_ad", "DELETE", "vouchers", mark_voucher("OLD")),
        // The columns the GST rows and checks read of a voucher.
        update_trigger("g3_vouchers_au", "vouchers",
                       {"id", "vtype", "number", "date", "party", "optional", "cancelled", "rcm", "eco", "ref_no",
                        "ref_date"},
                       concat({mark_voucher("OLD"), mark_voucher("NEW")})),
    };
    line_triggers(out, "entries", {"id", "voucher", "seq", "ledger", "amount"});
    line_triggers(out, "inv", {"id", "voucher", "entry", "seq", "item", "qty", "amount"});
    master_triggers(out, "ledgers",
                    {"id", "grp", "roundoff", "state", "gstin", "reg_type", "hsn", "duty_head", "gst_applicable",
                     "gst_rate", "duty_rate", "gst_hist", "eco_gstin", "cess_type", "cess_unit"},
                    "SELECT v.date FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE e.ledger=NEW.id AND "
                    "typeof(v.date)='integer' UNION SELECT date FROM vouchers WHERE party=NEW.id AND "
                    "typeof(date)='integer'");
    // Groups decide the parties and the sales and purchase ledgers by their names and parents.
    master_triggers(out, "groups", {"id", "name", "parent"}, "VALUES(0)");
    master_triggers(out, "items", {"id", "hsn", "gst_rate", "kind", "cess_rate", "cess_qty", "gst_hist", "gst_app"},
                    "SELECT v.date FROM inv i JOIN vouchers v ON v.id=i.voucher WHERE i.item=NEW.id AND "
                    "typeof(v.date)='integer'");
    master_triggers(out, "vtypes", {"id", "name", "base"},
                    "SELECT date FROM vouchers WHERE vtype=NEW.id AND typeof(date)='integer'");
    out.push_back(meta_trigger("g3_meta_ai", "INSERT", "NEW"));
    out.push_back(meta_trigger("g3_meta_ad", "DELETE", "OLD"));
    out.push_back(meta_trigger("g3_meta_au", "UPDATE", "NEW"));
    return out;
}

void insert_row(Stmt& st, const Gst3bDayRow& r)
{
    st.reset();
    st.bind_int(r.date).bind_text(r.key).bind_int(r.a).bind_int(r.b).bind_int(r.c).bind_int(r.d).bind_int(r.e);
    st.bind_blob(r.bytes.data(), r.bytes.size()).run();
}

const char* const insert_sql = "INSERT OR REPLACE INTO gst3b_days(date,key,a,b,c,d,e,bytes) VALUES(?,?,?,?,?,?,?,?)";

}

void install_gst3b_days(Db& db)
{
    Tx tx(db);
    bool complete = schema_object_exists(db, "table", "gst3b_days") && schema_object_exists(db, "table", "gst3b_marks");
    // Rows kept in an earlier layout can be neither read nor written again: the table is made
    // anew, and every date is worked out once into it.
    if (gst3b_days_outdated(db)) {
        sql_exec(db, "DROP TABLE gst3b_days");
        complete = false;
    }
    sql_exec(db, tables_sql);
    for (const KeptTrigger& t : triggers())
        if (!keep_guarded_trigger(db, t.name, t.sql)) complete = false;
    if (!complete) {
        sql_exec(db, mark_every);
        set_gst3b_rows_current(db); // as the full fill the mark asks for leaves them
    }
    tx.commit();
}

bool gst3b_days_outdated(Db& db)
{
    return schema_object_exists(db, "table", "gst3b_days") && !column_exists(db, "gst3b_days", "bytes");
}

bool gst3b_rows_current(Db& db) { return meta_get(db, kRowsKindKey) == kRowsKind; }

void set_gst3b_rows_current(Db& db) { meta_set(db, kRowsKindKey, kRowsKind); }

bool gst3b_marks_exceed(Db& db, int64_t vouchers)
{
    // Rows of an earlier kind are worked out again on every date.
    return gst3b_rows_current(db) ? marked_dates_exceed(db, kMarks, vouchers) : vouchers_exceed(db, vouchers);
}

std::vector<Gst3bDayRow> read_gst3b_days(Db& db, int64_t from, int64_t to)
{
    std::vector<Gst3bDayRow> out;
    Stmt s(db, "SELECT date, key, a, b, c, d, e, bytes FROM gst3b_days WHERE date BETWEEN ? AND ? ORDER BY date, key");
    s.bind_int(from).bind_int(to);
    while (s.step())
        out.push_back({s.column_int(0), s.column_text(1), s.column_int(2), s.column_int(3), s.column_int(4),
                       s.column_int(5), s.column_int(6), std::string(s.column_blob(7))});
    return out;
}

void write_gst3b_days(Db& db, const std::vector<int64_t>& dates, const std::vector<Gst3bDayRow>& rows)
{
    Tx tx(db);
    {
        Stmt rows_of(db, "DELETE FROM gst3b_days WHERE date=?"), mark_of(db, "DELETE FROM gst3b_marks WHERE date=?");
        for (int64_t date : dates) {
            rows_of.reset();
            rows_of.bind_int(date).run();
            mark_of.reset();
            mark_of.bind_int(date).run();
        }
    }
    Stmt st(db, insert_sql);
    for (const Gst3bDayRow& r : rows) insert_row(st, r);
    tx.commit();
}

void replace_gst3b_days(Db& db, const std::vector<Gst3bDayRow>& rows)
{
    Tx tx(db);
    sql_exec(db, "DELETE FROM gst3b_days; DELETE FROM gst3b_marks");
    Stmt st(db, insert_sql);
    for (const Gst3bDayRow& r : rows) insert_row(st, r);
    tx.commit();
}
