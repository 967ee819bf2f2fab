#include "core/kept_figures.h"

#include "core/stock_kept.h"

#include <exception>

KeptTx::KeptTx(Db& db, bool want_write) : m_db(db)
{
    if (db.in_transaction()) return;
    m_changes_at_begin = db.total_changes();
    sql_exec(db, "BEGIN");
    m_own = true;
    m_write = want_write;
}

void KeptTx::end(const char* sql)
{
    m_own = false;
    m_write = false;
    m_db.set_aside_changes(m_db.total_changes() - m_changes_at_begin);
    sql_exec(m_db, sql);
}

void KeptTx::abandon() noexcept
{
    m_own = m_own || m_db.in_transaction();
    m_write = false;
    if (!m_own) return;
    try {
        end("ROLLBACK");
    } catch (...) {
        // Never throws: this may run while another error unwinds.
    }
}

KeptTx::~KeptTx()
{
    if (m_own) abandon();
}

bool kept_work_exceeds(Db& db, int64_t vouchers)
{
    try {
        // A mark of every date leaves every voucher to work out, one of every item every
        // stock line; otherwise the vouchers of the marked dates and the lines of the marked
        // items.
        const bool every_date = db.scalar_int("SELECT EXISTS(SELECT 1 FROM party_net_marks WHERE date=0) OR "
                                              "EXISTS(SELECT 1 FROM day_marks WHERE date=0)") != 0;
        // Months kept by an earlier version are all worked out again.
        const bool every_item =
            db.scalar_int("SELECT EXISTS(SELECT 1 FROM stock_marks WHERE item=0)") != 0 || stock_months_outdated(db);
        const char* const dates = every_date ? "SELECT COUNT(*) FROM (SELECT 1 FROM vouchers LIMIT ?)"
                                             : "SELECT COUNT(*) FROM (SELECT 1 FROM vouchers WHERE date IN (SELECT "
                                               "date FROM party_net_marks UNION SELECT date FROM day_marks) LIMIT ?)";
        const char* const items =
            every_item ? "SELECT COUNT(*) FROM (SELECT 1 FROM inv LIMIT ?)"
                       : "SELECT COUNT(*) FROM (SELECT 1 FROM inv WHERE item IN (SELECT item FROM stock_marks) "
                         "LIMIT ?)";
        return db.scalar_int(dates, vouchers + 1) > vouchers || db.scalar_int(items, vouchers + 1) > vouchers;
    } catch (const std::exception&) {
        // Books without the kept tables (opened read only before they had them), or a file
        // another program holds: its readers work out what they read.
        return false;
    }
}

std::optional<IdSpan> dense_id_span(Db& db, const std::string& sql, int64_t lo, int64_t hi)
{
    Stmt st(db, sql);
    st.bind_int(lo).bind_int(hi);
    if (!st.step() || st.column_int(2) == 0) return IdSpan{};
    const IdSpan span{st.column_int(0), st.column_int(1), st.column_int(2)};
    // Up to twice the rows, and a few thousand over, are read for those wanted.
    const uint64_t width = static_cast<uint64_t>(span.last) - static_cast<uint64_t>(span.first);
    if (width >= 2 * static_cast<uint64_t>(span.count) + 4096) return std::nullopt;
    return span;
}
