// The vouchers of an import written in short batches: a batch is committed after so many
// vouchers or so long, whichever comes first, so another copy's save never waits long for
// the file and each voucher's own savepoint stays the only one open below the batch
// (SQLite's statement journal is then emptied at every voucher, not kept growing).
// Inside a transaction of the caller's the batch is a savepoint of it.
// A batch adds its vouchers with the bulk switch on (core/kept_bulk.h): the kept figures and
// the change capture are brought up to date once for the batch before it is committed. A
// voucher that changes or deletes one in the books is written in a batch of its own with the
// switch off, after the batch before it is committed.
// Each commit writes every page the batch changed. The pages an index keyed by ledger, item,
// party or number takes new rows in spread over more of it as the books grow, so a batch
// of a set count would write more pages for each voucher the more the books hold: a batch
// may hold a tenth as many vouchers as the books (1,000 to 10,000), which keeps that flat.
// Past a few hundred thousand vouchers each such index has a last page of its own for every
// ledger, party or item, and a batch writes one page for each of them that it touches (about
// 3,800 pages for a batch of 3,000 busy vouchers; tally_import_scale_bench --pages counts
// them): from there on a batch costs the same however large the books.
#pragma once
#include "core/db.h"
#include "core/kept_bulk.h"

#include <algorithm>
#include <chrono>
#include <optional>

class VoucherBatches {
public:
    // every: each batch marks every date and item stale rather than those it touches (another
    // copy may work the figures out between two batches).
    VoucherBatches(Db& db, bool every) : m_db(db), m_every(every) {}

    // Before a voucher: opens a batch when none is open.
    void before()
    {
        if (m_tx) return;
        m_tx.emplace(m_db);
        m_count = 0;
        m_since = std::chrono::steady_clock::now();
        m_bulk = !m_plain;
        m_plain = false;
        if (m_bulk) m_first = begin_kept_bulk(m_db);
        m_most = std::clamp<int64_t>(m_first / 10, kFewest, kMost);
    }
    // After a voucher: the batch is committed once it is full or old enough.
    void after()
    {
        if (!m_tx) return;
        if (m_bulk && ++m_count < m_most && std::chrono::steady_clock::now() - m_since < kLongest - m_closing)
            return;
        commit();
    }
    // Commits the batch open (nothing when none is).
    void commit()
    {
        if (!m_tx) return;
        const auto closing = std::chrono::steady_clock::now();
        if (m_bulk) end_kept_bulk(m_db, m_first, m_every);
        m_tx->commit();
        m_tx.reset();
        ++m_committed;
        // The next batch leaves room for closing as long as this one took to close.
        if (m_bulk)
            m_closing = std::min(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - closing),
                                 kLongest / 2);
    }
    // Before anything of a voucher that changes or deletes one in the books is written: the
    // batch open is committed and the voucher gets one of its own, with the switch off.
    void plain()
    {
        if (m_tx && !m_bulk) return;
        commit();
        m_plain = true;
        before();
    }
    // Batches committed so far.
    int committed() const { return m_committed; }

private:
    static constexpr int64_t kFewest = 1000, kMost = 10000;
    // Another copy's save waits for the file about this long at most, the batch's upkeep and
    // commit included: well within its wait for the file (Db::kBusyMs) and a tick of its window.
    static constexpr std::chrono::milliseconds kLongest{400};
    Db& m_db;
    bool m_every = false;
    std::optional<Tx> m_tx{};
    bool m_bulk = false;
    bool m_plain = false;
    int64_t m_first = 0;
    int64_t m_count = 0;
    int64_t m_most = kFewest;
    int m_committed = 0;
    std::chrono::steady_clock::time_point m_since{};
    std::chrono::milliseconds m_closing{0}; // how long the last batch took to close
};
