#include "core/kept_bulk.h"

#include "core/capture.h"
#include "core/gst3b_days.h"
#include "core/kept_table.h"
#include "core/month_totals.h"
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
