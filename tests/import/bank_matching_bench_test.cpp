// Matching a long statement against a large chart of ledgers, and saving it.
#include <gtest/gtest.h>

#include "core/books.h"
#include "core/db.h"
#include "core/voucher_io.h"
#include "import/bank/matching.h"
#include "tests/kit/busy_statement.h"
#include "tests/kit/company.h"

#include <chrono>
#include <cstdio>

namespace {

// steady_clock is monotonic, so a change of the system time during a run cannot distort the
// figure; the double keeps parts of a millisecond.
double ms_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}

TEST(BankMatchingBench, TwoThousandRowsAgainstTenThousandLedgers)
{
    kit::Company co;
    const kit::BusyStatement busy = kit::busy_statement(co, 2000);
    const int64_t bank = busy.bank, suspense = busy.suspense;
    const bank::Statement& st = busy.statement;
    // Stops the test before any timing if the chart is smaller than the printed line says.
    ASSERT_GE(co.books().ledgers.size(), 10000u);
    Books& b = co.books();
    auto t0 = std::chrono::steady_clock::now();
    bank::MatchResult r = bank::match_statement_rows(b, st, bank, 20260401, 20260430, suspense, suspense,
                                                     bank::MatchOptions{});
    const double match_ms = ms_since(t0);
    ASSERT_EQ(r.matches.size(), 2000u);

    t0 = std::chrono::steady_clock::now();
    {
        // Ledgers and vouchers share one transaction. The proposed ledgers come first because a
        // voucher needs the ledger id of its row.
        Tx tx(b.db);
        bank::make_proposed_ledgers(b, r);
        for (Voucher& v : bank::statement_vouchers(b, r)) save_voucher(b, v);
        tx.commit();
    }
    const double save_ms = ms_since(t0);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers"), 2000);
    std::printf("matching 2000 rows against 10000 ledgers: %.0f ms; saving 2000 entries: %.0f ms\n", match_ms,
                save_ms);
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
    // The limits, in milliseconds, hold where NDEBUG is defined and the address sanitizer macro is
    // not; other builds just print the times.
    EXPECT_LT(match_ms, 300);
    EXPECT_LT(save_ms, 2000);
#endif
}
