// Figures worked out from the books and kept in the company file beside them (stock steps
// per item, Day Book totals per date). Triggers mark what a change touches; a reader takes
// the kept figures of what is unmarked, works out the marked ones afresh and, when it may,
// writes them back and clears their marks in the same transaction, so a mark set by any
// later change is never lost. Kept figures are only ever a copy: unreadable ones are
// worked out again.
#pragma once
#include "core/db.h"

#include <optional>
#include <string>

// One snapshot of the books for a reader of kept figures. The figures are worked out under
// a plain read, which holds up no other connection, and written back only when asked for,
// at the end, without waiting: a write lock held elsewhere, a commit of another connection
// since the snapshot (which may have marked more) or a read-only file leaves everything as
// it was, and the next reader tries again. Inside a transaction already open it adds
// nothing and never writes. What it writes is left out of the connection's count of
// changes, so the caches keyed on the books' changes (the books stamp among them) stay true.
class KeptTx {
public:
    KeptTx(Db& db, bool want_write);
    ~KeptTx();
    KeptTx(const KeptTx&) = delete;
    KeptTx& operator=(const KeptTx&) = delete;

    bool can_write() const { return m_write; }
    // Runs the writes and commits them; false, with nothing written, when they could not be
    // made at once or failed. Ends the snapshot either way.
    template <class Writes> bool write(Writes&& writes)
    {
        if (!m_write) return false;
        m_db.wait_for_locks(false);
        try {
            writes();
            end("COMMIT");
            m_db.wait_for_locks(true);
            return true;
        } catch (...) {
            m_db.wait_for_locks(true);
            abandon();
            return false;
        }
    }

private:
    void end(const char* sql);
    void abandon() noexcept;

    Db& m_db;
    int64_t m_changes_at_begin = 0;
    bool m_own = false;   // this guard began the transaction
    bool m_write = false;
};

// True when the kept figures of the dates and items changes marked and no reader worked out
// since (the parties' nets, the Day Book's totals and the items' stock, after an import, the
// Classic mode or a file of an earlier version) cover more than `vouchers` vouchers (or
// stock lines). Reads only; false when the books keep no such figures.
bool kept_work_exceeds(Db& db, int64_t vouchers);

// The ids of some rows of a table, as a statement "SELECT MIN(id), MAX(id), COUNT(*) FROM
// ... WHERE ..." (bound with lo and hi) counts them: first..last holding count rows.
struct IdSpan {
    int64_t first = 1, last = 0, count = 0;
};

// The span of the rows the statement counts when they fill it densely enough that a scan of
// the span by id (the pages in order, a few reads each) costs less than seeking each row
// through an index; none when they are spread. No rows give an empty span.
std::optional<IdSpan> dense_id_span(Db& db, const std::string& sql, int64_t lo, int64_t hi);
