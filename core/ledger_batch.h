// Saving many ledgers in a row, as an import does: each goes through the checks and the
// writing of Books::save_ledger, but the name and alias clashes are looked up in hash
// indexes the batch keeps, and the masters in memory are not read again after every
// ledger. Once the batch's rows are kept or rolled back, the caller reads the masters
// again with Books::load_masters; until then they show the books as before the batch.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/masters.h"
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
    void remember(int64_t id, const std::string& name, const std::string& alias);
    void forget(int64_t id);
    // The name of the ledger other than id that holds this key; null when none does.
    const std::string* other(const std::unordered_map<std::string, int64_t>& keys, const std::string& key,
                             int64_t id) const;

    Books& m_books;
    std::unordered_map<std::string, int64_t> m_names;       // lower-case ledger name -> id
    std::unordered_map<std::string, int64_t> m_aliases;     // lower-case alias -> id
    std::unordered_map<int64_t, std::pair<std::string, std::string>> m_held; // id -> name, alias
};
