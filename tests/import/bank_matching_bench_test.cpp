// Matching a long statement against a large chart of ledgers, and saving it.
#include <gtest/gtest.h>

#include "core/books.h"
#include "core/db.h"
#include "core/voucher_io.h"
#include "import/bank/matching.h"
#include "tests/kit/company.h"

#include <chrono>
#include <cstdio>

namespace {

double ms_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}

TEST(BankMatchingBench, TwoThousandRowsAgainstTenThousandLedgers)
{
    kit::Company co;
    const int64_t bank = co.ledger("City Bank", "Bank Accounts");
    const int64_t suspense = co.ledger("Suspense A/c", "Suspense A/c");
    const int64_t debtors = co.books().group_by_name("Sundry Debtors")->id;
    co.exec("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<10000) "
            "INSERT INTO ledgers(name, grp, phone, bank_acno) SELECT 'Party Ledger ' || i, " +
            std::to_string(debtors) + ", '9' || printf('%09d', i), printf('5010%08d', i) FROM c");
    ASSERT_GE(co.books().ledgers.size(), 10000u);

    bank::Statement st;
    const char* forms[] = {"UPI/DR/%d/SHOP %d/HDFC/shop%d@okaxis/pay", "NEFT/N%d/SBIN-XXXXXX%04d-PARTY LEDGER %d",
                           "ATM WDL %d MG ROAD %d %d", "SMS ALERT CHG %d %d %d", "TRF TO 9%09d %d %d",
                           "BY CLEARING %d %d CHQ %d"};
    for (int i = 0; i < 2000; ++i) {
        bank::Row r;
        r.date = 20260401 + i % 28;
        char text[200];
        std::snprintf(text, sizeof text, forms[i % 6], i, i % 500 + 1, i % 300);
        r.narration = text;
        r.amount = (i % 3 == 0 ? 1 : -1) * (1000 + i);
        st.rows.push_back(r);
    }
    Books& b = co.books();
    auto t0 = std::chrono::steady_clock::now();
    bank::MatchResult r = bank::match_statement_rows(b, st, bank, 20260401, 20260430, suspense, suspense,
                                                     bank::MatchOptions{});
    const double match_ms = ms_since(t0);
    ASSERT_EQ(r.matches.size(), 2000u);

    t0 = std::chrono::steady_clock::now();
    {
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
    EXPECT_LT(match_ms, 300);
    EXPECT_LT(save_ms, 2000);
#endif
}
