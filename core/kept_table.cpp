#include "core/kept_table.h"

#include "core/schema.h"

void install_kept_table(Db& db, const char* table, const char* table_sql, const std::vector<KeptTrigger>& triggers,
                        void (*refill)(Db&), const std::string& also)
{
    Tx tx(db);
    bool complete = schema_object_exists(db, "table", table);
    sql_exec(db.handle(), table_sql);
    if (!also.empty()) sql_exec(db.handle(), also);
    for (const KeptTrigger& t : triggers) {
        if (!schema_object_exists(db, "trigger", t.name)) complete = false;
        sql_exec(db.handle(), t.sql);
    }
    if (!complete) refill(db);
    tx.commit();
}

KeptTrigger update_trigger(std::string_view name, std::string_view table,
                           std::initializer_list<std::string_view> columns, std::string_view body)
{
    std::string of, when;
    for (std::string_view c : columns) {
        of += (of.empty() ? "" : ",") + std::string(c);
        when += (when.empty() ? "OLD." : " OR OLD.") + std::string(c) + " IS NOT NEW." + std::string(c);
    }
    return {std::string(name), "CREATE TRIGGER IF NOT EXISTS " + std::string(name) + " AFTER UPDATE OF " + of +
                                   " ON " + std::string(table) + " WHEN " + when + " BEGIN " + std::string(body) + "END"};
}

KeptTrigger row_trigger(std::string_view name, std::string_view event, std::string_view table, std::string_view body)
{
    return {std::string(name), "CREATE TRIGGER IF NOT EXISTS " + std::string(name) + " AFTER " + std::string(event) +
                                   " ON " + std::string(table) + " BEGIN " + std::string(body) + "END"};
}

std::string mark_row_date(std::string_view marks, std::string_view row)
{
    const std::string r(row);
    return "INSERT OR IGNORE INTO " + std::string(marks) + "(date) SELECT " + r + ".date WHERE typeof(" + r +
           ".date)='integer'; ";
}

std::string mark_voucher_date(std::string_view marks, std::string_view row)
{
    return "INSERT OR IGNORE INTO " + std::string(marks) + "(date) SELECT v.date FROM vouchers v WHERE v.id=" +
           std::string(row) + ".voucher AND typeof(v.date)='integer'; ";
}

bool vouchers_exceed(Db& db, int64_t vouchers)
{
    return db.scalar_int("SELECT COUNT(*) FROM (SELECT 1 FROM vouchers LIMIT ?)", vouchers + 1) > vouchers;
}

bool marked_dates_exceed(Db& db, std::string_view marks, int64_t vouchers)
{
    const std::string table(marks);
    if (Stmt(db, "SELECT 1 FROM " + table + " WHERE date=0").step()) return vouchers_exceed(db, vouchers);
    return db.scalar_int("SELECT COUNT(*) FROM (SELECT 1 FROM vouchers WHERE date IN (SELECT date FROM " + table +
                             ") LIMIT ?)",
                         vouchers + 1) > vouchers;
}

DateMarks read_date_marks(Db& db, std::string_view marks, int64_t from, int64_t to)
{
    const std::string table(marks);
    DateMarks out;
    out.every = Stmt(db, "SELECT 1 FROM " + table + " WHERE date=0").step();
    Stmt s(db, "SELECT date FROM " + table + " WHERE date BETWEEN ? AND ? AND date<>0 ORDER BY date");
    s.bind_int(from).bind_int(to);
    while (s.step()) out.dates.push_back(s.column_int(0));
    return out;
}
