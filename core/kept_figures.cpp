#include "core/kept_figures.h"

KeptTx::KeptTx(Db& db, bool want_write) : m_db(db)
{
    if (db.in_transaction()) return;
    m_changes_at_begin = db.total_changes();
    if (want_write && db.try_begin_write()) {
        m_own = m_write = true;
        return;
    }
    sql_exec(db, "BEGIN");
    m_own = true;
}

void KeptTx::end(const char* sql)
{
    m_own = false;
    m_write = false;
    const int64_t written = m_db.total_changes() - m_changes_at_begin;
    m_db.set_aside_changes(written);
    sql_exec(m_db, sql);
}

void KeptTx::commit()
{
    if (!m_own) return;
    try {
        end("COMMIT");
    } catch (...) {
        // A commit that failed leaves nothing half-kept behind.
        if (m_db.in_transaction()) {
            try {
                sql_exec(m_db, "ROLLBACK");
            } catch (...) {
            }
        }
        throw;
    }
}

KeptTx::~KeptTx()
{
    if (!m_own) return;
    try {
        end("ROLLBACK");
    } catch (...) {
        // Never throws: this may run while another error unwinds.
    }
}
