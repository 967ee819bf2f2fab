// The kept nets: a trigger only ever adds a mark (INSERT OR IGNORE), so a save pays a lookup
// of the voucher's date and never fails for it. A line whose voucher is gone marks nothing:
// the voucher's own delete marked its date.
#include "core/party_nets.h"

#include "core/kept_figures.h"
#include "core/kept_table.h"
#include "core/month_totals.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const tables_sql =
    "CREATE TABLE IF NOT EXISTS party_nets(ledger INTEGER NOT NULL, date INTEGER NOT NULL, vtype INTEGER NOT NULL,"
    " debit INTEGER NOT NULL, credit INTEGER NOT NULL, own_debit INTEGER NOT NULL, own_credit INTEGER NOT NULL,"
    " PRIMARY KEY(ledger,date,vtype)) WITHOUT ROWID";
const char* const also_sql = "CREATE TABLE IF NOT EXISTS party_net_marks(date INTEGER PRIMARY KEY);"
                             "CREATE INDEX IF NOT EXISTS ix_pn_date ON party_nets(date);";

std::string mark_row(std::string_view row) { return mark_row_date("party_net_marks", row); }
std::string mark_voucher_of(std::string_view row) { return mark_voucher_date("party_net_marks", row); }

std::vector<KeptTrigger> triggers()
{
    return {
        row_trigger("pn_vouchers_ai", "INSERT", "vouchers", mark_row("NEW")),
        row_trigger("pn_vouchers_ad", "DELETE", "vouchers", mark_row("OLD")),
        update_trigger("pn_vouchers_au", "vouchers",
                       {"id", "date", "vtype", "party", "posting", "optional", "cancelled", "postdated"},
                       mark_row("OLD") + mark_row("NEW")),
        row_trigger("pn_entries_ai", "INSERT", "entries", mark_voucher_of("NEW")),
        row_trigger("pn_entries_ad", "DELETE", "entries", mark_voucher_of("OLD")),
        update_trigger("pn_entries_au", "entries", {"voucher", "ledger", "amount"},
                       mark_voucher_of("OLD") + mark_voucher_of("NEW")),
    };
}

// The rows of the vouchers the condition keeps (`where` on the voucher `v`).
std::string fill_sql(const std::string& where)
{
    return "INSERT INTO party_nets(ledger,date,vtype,debit,credit,own_debit,own_credit) "
           "SELECT ledger, date, vtype, SUM(max(net,0)), SUM(max(-net,0)), SUM(CASE WHEN own THEN max(net,0) ELSE 0 "
           "END), SUM(CASE WHEN own THEN max(-net,0) ELSE 0 END) FROM (SELECT e.ledger AS ledger, v.date AS date, "
           "v.vtype AS vtype, e.ledger IS v.party AS own, SUM(e.amount) AS net FROM vouchers v CROSS JOIN entries e "
           "ON e.voucher=v.id WHERE " + kept_voucher_sql("v.") + where +
           " GROUP BY v.id, e.ledger) GROUP BY ledger, date, vtype HAVING SUM(abs(net))<>0";
}

// Empties the table and fills it again from the vouchers; clears every mark.
void rebuild_party_nets(Db& db)
{
    sql_exec(db, "DELETE FROM party_nets; DELETE FROM party_net_marks");
    sql_exec(db, fill_sql(""));
}

// A table or trigger was missing: every date is worked out on the next read.
void refill(Db& db) { sql_exec(db, "INSERT OR IGNORE INTO party_net_marks(date) VALUES(0)"); }

}

void install_party_nets(Db& db) { install_kept_table(db, "party_nets", tables_sql, triggers(), refill, also_sql); }

bool party_nets_marked(Db& db)
{
    Stmt st(db, "SELECT 1 FROM party_net_marks LIMIT 1");
    return st.step();
}

bool refresh_party_nets(Db& db)
{
    KeptTx tx(db, true);
    if (!party_nets_marked(db)) return true;
    if (!tx.can_write()) return false;
    return tx.write([&] {
        if (Stmt(db, "SELECT 1 FROM party_net_marks WHERE date=0").step()) {
            rebuild_party_nets(db);
            return;
        }
        // Date by date: an equal date leads the search through the vouchers' date index.
        std::vector<int64_t> dates;
        {
            Stmt st(db, "SELECT date FROM party_net_marks");
            while (st.step()) dates.push_back(st.column_int(0));
        }
        for (int64_t date : dates) {
            Stmt(db, "DELETE FROM party_nets WHERE date=?").bind_int(date).run();
            Stmt(db, fill_sql(" AND v.date=?1")).bind_int(date).run();
        }
        sql_exec(db, "DELETE FROM party_net_marks");
    });
}
