// Figures worked out from the books and kept in the company file beside them (stock steps
// per item, Day Book totals per date). Triggers mark what a change touches; a reader takes
// the kept figures of what is unmarked, works out the marked ones afresh and, when it may,
// writes them back and clears their marks in the same transaction, so a mark set by any
// later change is never lost. Kept figures are only ever a copy: unreadable ones are
// worked out again.
#pragma once
#include "core/db.h"

// One snapshot of the books for a reader of kept figures: with the write lock when asked
// for and it can be taken at once, else a plain read (nothing may be written). Inside a
// transaction already open it adds nothing and never writes. Ends with a rollback unless
// committed. What it writes is left out of the connection's count of changes, so the
// caches keyed on the books' changes (the books stamp among them) stay true.
class KeptTx {
public:
    KeptTx(Db& db, bool want_write);
    ~KeptTx();
    KeptTx(const KeptTx&) = delete;
    KeptTx& operator=(const KeptTx&) = delete;

    bool can_write() const { return m_write; }
    // Ends the transaction, keeping what was written. Nothing when none was begun.
    void commit();

private:
    void end(const char* sql);

    Db& m_db;
    int64_t m_changes_at_begin = 0;
    bool m_own = false;   // this guard began the transaction
    bool m_write = false;
};
