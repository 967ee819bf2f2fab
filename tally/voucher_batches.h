// The vouchers of an import written in short transactions: a batch is committed after so
// many vouchers or so long, whichever comes first, so another copy's save never waits
// long for the file and each voucher's own savepoint stays the only one open below the
// batch (SQLite's statement journal is then emptied at every voucher, not kept growing).
// Inside a transaction of the caller's the batch is a savepoint of it.
#pragma once
#include "core/db.h"

#include <chrono>
#include <optional>

class VoucherBatches {
public:
    explicit VoucherBatches(Db& db) : m_db(db) {}

    // Before a voucher: opens a batch when none is open.
    void before()
    {
        if (m_tx) return;
        m_tx.emplace(m_db);
        m_count = 0;
        m_since = std::chrono::steady_clock::now();
    }
    // After a voucher: the batch is committed once it is full or old enough.
    void after()
    {
        if (!m_tx) return;
        if (++m_count < kVouchers && std::chrono::steady_clock::now() - m_since < kLongest) return;
        commit();
    }
    // Commits the batch open (nothing when none is).
    void commit()
    {
        if (!m_tx) return;
        m_tx->commit();
        m_tx.reset();
        ++m_committed;
    }
    // Batches committed so far.
    int committed() const { return m_committed; }

private:
    static constexpr int kVouchers = 1000;
    static constexpr std::chrono::milliseconds kLongest{250};
    Db& m_db;
    std::optional<Tx> m_tx{};
    int m_count = 0;
    int m_committed = 0;
    std::chrono::steady_clock::time_point m_since{};
};
