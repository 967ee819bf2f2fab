// Deleting, cancelling and batch deletion of vouchers. Each change and its history row share
// one savepoint, the row written after the change, so the history never records a deletion
// that did not happen. Rows of a voucher leave with it by the schema's cascades. A batch's
// step deletes its vouchers set by set with the kept figures' triggers off, doing what they
// would have done (core/kept_bulk.h), so a big batch costs no upkeep per row.
#include "core/voucher_delete.h"

#include "core/books.h"
#include "core/kept_bulk.h"
#include "core/kept_upkeep.h"
#include "core/numbering.h"

#include <algorithm>
#include <optional>
#include <span>

namespace {

// Runs one statement on the voucher in its own savepoint and records it when a row changed.
void change_voucher(Books& b, int64_t voucher_id, const char* sql, const char* action) {
    b.check_perm("delete_vouchers");
    const std::string title = voucher_title(b, voucher_id);
    Tx tx(b.db);
    // Alone, it keeps its date's kept figures itself.
    std::optional<VoucherUpkeep> upkeep;
    if (!b.importing && !b.quiet) upkeep.emplace(b.db, voucher_id);
    Stmt q(b.db, sql);
    q.bind_int(voucher_id);
    q.run();
    const bool changed = b.db.changes() > 0;
    if (upkeep) upkeep->done(voucher_id);
    if (changed) b.log_history("Voucher", action, title, "");
    tx.commit();
}

} // namespace

void delete_voucher(Books& b, int64_t voucher_id) {
    change_voucher(b, voucher_id, "DELETE FROM vouchers WHERE id=?", "Deleted");
}

void cancel_voucher(Books& b, int64_t voucher_id) {
    change_voucher(b, voucher_id,
                   "UPDATE vouchers SET cancelled=1, altered=datetime('now','localtime') WHERE id=?",
                   "Cancelled");
}

int64_t ledger_use_count(Books& b, int64_t ledger_id) {
    // A union of the two indexed lookups rather than an OR across a join, which scans.
    Stmt q(b.db, "SELECT COUNT(*) FROM (SELECT id FROM vouchers WHERE party=?1 "
                 "UNION SELECT voucher FROM entries WHERE ledger=?1)");
    q.bind_int(ledger_id);
    return q.step() ? q.column_int(0) : 0;
}

BulkDelete::BulkDelete(Books& books, std::vector<int64_t> ids) : m_books(books), m_ids(std::move(ids)) {
    m_books.check_perm("delete_vouchers");
    m_tx = std::make_unique<Tx>(m_books.db);
}

BulkDelete::~BulkDelete() { m_tx.reset(); }

bool BulkDelete::step(int64_t n) {
    if (!m_tx) return false;
    if (m_next < m_ids.size() && n > 0) {
        const size_t count = std::min(m_ids.size() - m_next, size_t(n));
        delete_kept_bulk(m_books.db, std::span<const int64_t>(m_ids).subspan(m_next, count));
        m_next += count;
    }
    if (m_next < m_ids.size()) return true;
    m_books.log_history("Voucher", "Deleted", std::to_string(m_ids.size()) + " vouchers",
                        "selected in a register");
    m_tx->commit();
    m_tx.reset();
    return false;
}

void BulkDelete::cancel() { m_tx.reset(); }
