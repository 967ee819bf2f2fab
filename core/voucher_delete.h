// How a voucher leaves the books: deleted with all its rows, cancelled (kept with its number
// but never posted), or deleted with many others as a stoppable batch whose savepoint stays
// open across steps, so that stopping at any point leaves the books as they were.
#pragma once
#include "core/db.h"

#include <cstdint>
#include <memory>
#include <vector>

class Books;

// Deletes the voucher with its entries, bills, allocations and lines. Checks "delete_vouchers".
void delete_voucher(Books& books, int64_t voucher_id);

// Marks the voucher cancelled; it keeps its rows and number and drops out of every balance.
// Checks "delete_vouchers".
void cancel_voucher(Books& books, int64_t voucher_id);

// How many vouchers name the ledger as party or in an entry (cancelled and optional too).
int64_t ledger_use_count(Books& books, int64_t ledger_id);

// One batch deletion of vouchers picked in a register, run a step at a time.
//   open      -- step() while ids remain --> open
//   open      -- step() passes the last id --> committed (one history row written)
//   open      -- cancel() or destruction --> rolled back (every deletion undone)
// Nothing else may commit or roll back the connection's savepoints while it is open.
class BulkDelete {
public:
    // Checks "delete_vouchers" (throws, opening nothing) and opens the batch's savepoint.
    BulkDelete(Books& books, std::vector<int64_t> ids);
    ~BulkDelete();
    BulkDelete(const BulkDelete&) = delete;
    BulkDelete& operator=(const BulkDelete&) = delete;

    // Deletes up to n further vouchers; true while ids remain. After the last one it writes
    // the history row and commits. After cancel() it deletes nothing and answers false.
    bool step(int64_t n);
    // Undoes the whole batch.
    void cancel();

    size_t total() const { return m_ids.size(); }
    size_t deleted() const { return m_next; }
    bool open() const { return m_tx != nullptr; }

private:
    Books& m_books;
    std::vector<int64_t> m_ids;
    size_t m_next = 0;
    std::unique_ptr<Tx> m_tx;
};
