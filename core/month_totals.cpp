// The kept totals per ledger by month and by day: tables, triggers and rebuilding.
// Every trigger adds or takes away the lines of one entry or one voucher under the same
// condition (kept_voucher_sql), so the table always equals a fresh fill from the entries.
// Deleting a voucher takes its lines away before the row goes (BEFORE DELETE): its
// entries are removed by the cascade afterwards, when their own trigger no longer finds
// the voucher and takes nothing away twice.
#include "core/month_totals.h"

#include "core/kept_table.h"
#include "util/text.h"

#include <initializer_list>
#include <vector>

namespace {

// A yyyymmdd integer naming a real calendar day of the years 1000 to 9999.
std::string calendar_day_sql(std::string_view p)
{
    const std::string d = concat({p, "date"});
    return concat({"typeof(", d, ")='integer' AND ", d, " BETWEEN 10000101 AND 99991231 AND ", d,
                "/100%100 BETWEEN 1 AND 12 AND ", d, "%100 BETWEEN 1 AND CASE ", d, "/100%100 WHEN 2 THEN 28+(",
                d, "/10000%4=0 AND (", d, "/10000%100<>0 OR ", d, "/10000%400=0)) WHEN 4 THEN 30 WHEN 6 THEN 30 ",
                "WHEN 9 THEN 30 WHEN 11 THEN 30 ELSE 31 END"});
}

// A table of kept totals per ledger and period: the month (yyyymm) or the day.
struct Grain {
    const char* table;
    const char* column;   // the period's column
    const char* of_date;  // the period of a date column, after its prefix: "date/100" or "date"
    const char* prefix;   // of the triggers' names
};

constexpr Grain by_month{"month_totals", "month", "date/100", "mt_"};
constexpr Grain by_day{"ledger_days", "date", "date", "ld_"};

std::string upsert(const Grain& g)
{
    return concat({" ON CONFLICT(ledger,", g.column,
                ") DO UPDATE SET debit=debit+excluded.debit, credit=credit+excluded.credit,"
                " lines=lines+excluded.lines"});
}

std::string insert_into(const Grain& g)
{
    return concat({"INSERT INTO ", g.table, "(ledger,", g.column, ",debit,credit,lines) "});
}

// Adds (sign "") or takes away (sign "-") one entry row (`row` is NEW or OLD) when its
// voucher is kept.
std::string entry_sql(const Grain& g, std::string_view row, std::string_view sign)
{
    return concat({insert_into(g), "SELECT ", row, ".ledger, v.", g.of_date, ", ", sign, "max(", row, ".amount,0), ", sign,
                "max(-", row, ".amount,0), ", sign, "1 FROM vouchers v WHERE v.id=", row, ".voucher AND ",
                kept_voucher_sql("v."), upsert(g), "; "});
}

// Adds or takes away every entry of the voucher row (NEW or OLD) when it is kept and the
// further condition (when given) holds; or, given `from` (vouchers named row), of every such
// voucher row of it.
std::string voucher_sql(const Grain& g, std::string_view row, std::string_view sign, std::string_view also = {},
                        std::string_view from = {})
{
    return concat({insert_into(g), "SELECT e.ledger, ", row, ".", g.of_date, ", ", sign, "SUM(max(e.amount,0)), ", sign,
                "SUM(max(-e.amount,0)), ", sign, "COUNT(*) FROM ", from, from.empty() ? "" : " CROSS JOIN ",
                "entries e WHERE e.voucher=", row, ".id AND ", kept_voucher_sql(concat({row, "."})),
                also.empty() ? "" : " AND ", also, " GROUP BY e.ledger",
                from.empty() ? "" : concat({", ", row, ".", g.of_date}), upsert(g), "; "});
}

std::vector<KeptTrigger> triggers(const Grain& g)
{
    const std::string kept_old = kept_voucher_sql("OLD.");
    const std::string kept_new = kept_voucher_sql("NEW.");
    const std::string same_place = concat({"OLD.", g.of_date, " IS NEW.", g.of_date, " AND OLD.id IS NEW.id"});
    auto name = [&](const char* what) { return concat({g.prefix, what}); };
    auto create = [&](const char* what) { return concat({"CREATE TRIGGER IF NOT EXISTS ", g.prefix, what}); };
    return {
        {name("entries_ai"),
         concat({create("entries_ai"), " AFTER INSERT ON entries BEGIN ", entry_sql(g, "NEW", ""), "END"})},
        {name("entries_ad"),
         concat({create("entries_ad"), " AFTER DELETE ON entries BEGIN ", entry_sql(g, "OLD", "-"), "END"})},
        {name("entries_au"), concat({create("entries_au"), " AFTER UPDATE OF voucher,ledger,amount ON entries BEGIN ",
                                  entry_sql(g, "OLD", "-"), entry_sql(g, "NEW", ""), "END"})},
        {name("vouchers_ai"), concat({create("vouchers_ai"), " AFTER INSERT ON vouchers WHEN ", kept_new, " BEGIN ",
                                   voucher_sql(g, "NEW", ""), "END"})},
        {name("vouchers_bd"), concat({create("vouchers_bd"), " BEFORE DELETE ON vouchers WHEN ", kept_old, " BEGIN ",
                                   voucher_sql(g, "OLD", "-"), "END"})},
        // A voucher that stays kept in the same period moves nothing.
        {name("vouchers_au"),
         concat({create("vouchers_au"), " AFTER UPDATE OF id,date,posting,optional,cancelled,postdated ON vouchers WHEN (",
              kept_old, ") OR (", kept_new, ") BEGIN ",
              voucher_sql(g, "OLD", "-", concat({"NOT (", kept_new, " AND ", same_place, ")"})),
              voucher_sql(g, "NEW", "", concat({"NOT (", kept_old, " AND ", same_place, ")"})), "END"})},
    };
}

std::string table_sql(const Grain& g)
{
    return concat({"CREATE TABLE IF NOT EXISTS ", g.table, "(ledger INTEGER NOT NULL, ", g.column,
                " INTEGER NOT NULL, debit INTEGER NOT NULL DEFAULT 0, credit INTEGER NOT NULL DEFAULT 0,"
                " lines INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(ledger,", g.column, ")) WITHOUT ROWID"});
}

void rebuild(Db& db, const Grain& g)
{
    Tx tx(db);
    sql_exec(db.handle(), concat({"DELETE FROM ", g.table}));
    sql_exec(db.handle(), concat({insert_into(g), "SELECT e.ledger, v.", g.of_date,
                               ", SUM(max(e.amount,0)), SUM(max(-e.amount,0)), COUNT(*) FROM vouchers v CROSS JOIN "
                               "entries e ON e.voucher=v.id WHERE ",
                               kept_voucher_sql("v."), " GROUP BY e.ledger, v.", g.of_date}));
    tx.commit();
}

}

std::string kept_in_month_sql(std::string_view p)
{
    return concat({p, "posting IS 1 AND ", p, "optional IS 0 AND ", p, "cancelled IS 0 AND ", p,
                "postdated IS 0 AND typeof(", p, "date)='integer'"});
}

std::string kept_voucher_sql(std::string_view p)
{
    return concat({p, "posting IS 1 AND ", p, "optional IS 0 AND ", p, "cancelled IS 0 AND ", p, "postdated IS 0 AND ",
                calendar_day_sql(p)});
}

std::string left_out_voucher_sql(std::string_view p)
{
    return concat({"NOT (", p, "postdated IS 0 AND ", calendar_day_sql(p), ")"});
}

int days_in_month(int64_t month)
{
    const int64_t y = month / 100;
    switch (month % 100) {
    case 2: return (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
    }
}

void add_kept_totals_from(Db& db, int64_t first_voucher)
{
    for (const Grain* g : {&by_month, &by_day}) {
        // By the id alone: the date index would be read whole for the dates the rule names.
        Stmt st(db, voucher_sql(*g, "v", "", "v.id>=?", "vouchers v NOT INDEXED"));
        st.bind_int(first_voucher).run();
    }
}

void take_kept_totals_of(Db& db, std::string_view vouchers)
{
    for (const Grain* g : {&by_month, &by_day}) sql_exec(db, voucher_sql(*g, "v", "-", {}, vouchers));
}

void rebuild_month_totals(Db& db) { rebuild(db, by_month); }

void rebuild_ledger_days(Db& db) { rebuild(db, by_day); }

void install_month_totals(Db& db)
{
    install_kept_table(db, by_month.table, table_sql(by_month).c_str(), triggers(by_month), rebuild_month_totals,
                       "CREATE INDEX IF NOT EXISTS ix_v_left_out ON vouchers(date) WHERE " + left_out_voucher_sql(""));
}

// A period's days are read from the date index alone, without a lookup into the table for
// each row.
void install_ledger_days(Db& db)
{
    install_kept_table(db, by_day.table, table_sql(by_day).c_str(), triggers(by_day), rebuild_ledger_days,
                       "DROP INDEX IF EXISTS ix_ld_date;"
                       "CREATE INDEX IF NOT EXISTS ix_ld_day ON ledger_days(date,debit,credit,lines)");
}
