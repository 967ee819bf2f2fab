// The kept party lines: every trigger adds or takes away the party lines of one entry or
// one voucher under the kept totals' condition, so the table always equals a fresh fill.
// Deleting a voucher takes its lines away before the row goes; the cascade that removes
// its entries afterwards finds no voucher and takes nothing away twice.
#include "core/party_days.h"

#include "core/month_totals.h"
#include "core/kept_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const upsert = " ON CONFLICT(vtype,date) DO UPDATE SET amount=amount+excluded.amount; ";

// Adds (sign "") or takes away (sign "-") one entry row (`row` is NEW or OLD) when it is
// its kept voucher's party line.
std::string entry_sql(std::string_view row, std::string_view sign)
{
    const std::string r(row);
    return "INSERT INTO party_days(vtype,date,amount) SELECT v.vtype, v.date, " + std::string(sign) + "abs(" + r +
           ".amount) FROM vouchers v WHERE v.id=" + r + ".voucher AND v.party=" + r + ".ledger AND " +
           kept_voucher_sql("v.") + upsert;
}

// Adds or takes away the party lines of the voucher row (NEW or OLD) when it is kept; or,
// given `from` (vouchers named row), of every such voucher row of it that `also` admits.
std::string voucher_sql(std::string_view row, std::string_view sign, std::string_view from = {},
                        std::string_view also = {})
{
    const std::string r(row);
    return "INSERT INTO party_days(vtype,date,amount) SELECT " + r + ".vtype, " + r + ".date, " + std::string(sign) +
           "SUM(abs(e.amount)) FROM " + (from.empty() ? std::string() : std::string(from) + " CROSS JOIN ") +
           "entries e WHERE e.voucher=" + r + ".id AND e.ledger=" + r + ".party AND " + kept_voucher_sql(r + ".") +
           (also.empty() ? std::string() : " AND " + std::string(also)) + " GROUP BY e.voucher" + upsert;
}

std::vector<KeptTrigger> triggers()
{
    const std::string kept_old = kept_voucher_sql("OLD."), kept_new = kept_voucher_sql("NEW.");
    return {
        {"pd_entries_ai", "CREATE TRIGGER IF NOT EXISTS pd_entries_ai AFTER INSERT ON entries BEGIN " +
                              entry_sql("NEW", "") + "END"},
        {"pd_entries_ad", "CREATE TRIGGER IF NOT EXISTS pd_entries_ad AFTER DELETE ON entries BEGIN " +
                              entry_sql("OLD", "-") + "END"},
        {"pd_entries_au", "CREATE TRIGGER IF NOT EXISTS pd_entries_au AFTER UPDATE OF voucher,ledger,amount ON "
                          "entries BEGIN " + entry_sql("OLD", "-") + entry_sql("NEW", "") + "END"},
        {"pd_vouchers_ai", "CREATE TRIGGER IF NOT EXISTS pd_vouchers_ai AFTER INSERT ON vouchers WHEN " + kept_new +
                               " BEGIN " + voucher_sql("NEW", "") + "END"},
        {"pd_vouchers_bd", "CREATE TRIGGER IF NOT EXISTS pd_vouchers_bd BEFORE DELETE ON vouchers WHEN " + kept_old +
                               " BEGIN " + voucher_sql("OLD", "-") + "END"},
        // A voucher whose place, party and counting stay the same moves nothing.
        {"pd_vouchers_au",
         "CREATE TRIGGER IF NOT EXISTS pd_vouchers_au AFTER UPDATE OF id,vtype,date,party,posting,optional,cancelled,"
         "postdated ON vouchers WHEN NOT (OLD.id IS NEW.id AND OLD.vtype IS NEW.vtype AND OLD.date IS NEW.date AND "
         "OLD.party IS NEW.party AND (" + kept_old + ") IS (" + kept_new + ")) BEGIN " + voucher_sql("OLD", "-") +
             voucher_sql("NEW", "") + "END"},
    };
}

const char* const table_sql = "CREATE TABLE IF NOT EXISTS party_days(vtype INTEGER NOT NULL, date INTEGER NOT NULL,"
                              " amount INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(vtype,date)) WITHOUT ROWID";

}

void rebuild_party_days(Db& db)
{
    Tx tx(db);
    sql_exec(db.handle(), "DELETE FROM party_days");
    sql_exec(db.handle(), "INSERT INTO party_days(vtype,date,amount) SELECT v.vtype, v.date, SUM(abs(e.amount)) "
                          "FROM vouchers v CROSS JOIN entries e ON e.voucher=v.id AND e.ledger=v.party WHERE " +
                              kept_voucher_sql("v.") + " GROUP BY v.vtype, v.date");
    tx.commit();
}

void add_party_days_from(Db& db, int64_t first_voucher)
{
    // By the id alone: the date index would be read whole for the dates the rule names.
    Stmt st(db, voucher_sql("v", "", "vouchers v NOT INDEXED", "v.id>=?"));
    st.bind_int(first_voucher).run();
}

void take_party_days_of(Db& db, std::string_view vouchers) { sql_exec(db, voucher_sql("v", "-", vouchers)); }

void install_party_days(Db& db)
{
    install_kept_table(db, "party_days", table_sql, triggers(), rebuild_party_days);
}
