// Saving many ledgers in a row, as an import does: each goes through the checks and the
// writing of Books::save_ledger, but the name and alias clashes are looked up in hash
// indexes the batch keeps, and the masters in memory are not read again after every
// ledger. Once the batch's rows are kept or rolled back, the caller reads the masters
// again with Books::load_masters; until then they show the books as before the batch.
#pragma once
#include <cstdint>
#include <vector>

#include "core/masters.h"
#include "core/name_clash.h"
#include "core/voucher.h"

class Books;

class LedgerBatch {
public:
    explicit LedgerBatch(Books& books);
    LedgerBatch(const LedgerBatch&) = delete;
    LedgerBatch& operator=(const LedgerBatch&) = delete;

    // Saves a ledger as Books::save_ledger does (same checks and messages); each ledger
    // at most once in a batch. Returns its id.
    int64_t save(Ledger& l, const std::vector<BillAlloc>* opening_bills = nullptr);

private:
    Books& m_books;
    NameAliasIndex m_keys;
};
