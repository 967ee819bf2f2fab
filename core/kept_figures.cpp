#include "core/kept_figures.h"

KeptTx::KeptTx(Db& db, bool want_write) : m_db(db)
{
    if (db.in_transaction()) return;
    if (want_write && db.try_begin_write()) {
        m_own = m_write = true;
        return;
    }
    sql_exec(db, "BEGIN");
    m_own = true;
}

void KeptTx::commit()
{
    if (!m_own) return;
    m_own = false;
    m_write = false;
    sql_exec(m_db, "COMMIT");
}

KeptTx::~KeptTx()
{
    if (!m_own) return;
    try {
        sql_exec(m_db, "ROLLBACK");
    } catch (...) {
        // Never throws: this may run while another error unwinds.
    }
}
