#include "core/kept_figures.h"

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
