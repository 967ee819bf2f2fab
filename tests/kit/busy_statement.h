// A busy bank account for the statement benchmarks: 10,000 party ledgers with phones and
// account numbers, and a statement of rows of the usual kinds (UPI, NEFT, ATM cash,
// charges, transfers, cheques) in April 2026.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/books.h"
#include "import/bank/statement.h"
#include "tests/kit/company.h"

namespace kit {

struct BusyStatement {
    int64_t bank = 0;
    int64_t suspense = 0;
    bank::Statement statement;
};

inline BusyStatement busy_statement(Company& co, int rows)
{
    BusyStatement out;
    out.bank = co.ledger("City Bank", "Bank Accounts");
    out.suspense = co.ledger("Suspense A/c", "Suspense A/c");
    const int64_t debtors = co.books().group_by_name("Sundry Debtors")->id;
    co.exec("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<10000) "
            "INSERT INTO ledgers(name, grp, phone, bank_acno) SELECT 'Party Ledger ' || i, " +
            std::to_string(debtors) + ", '9' || printf('%09d', i), printf('5010%08d', i) FROM c");
    co.books().load_masters();
    const char* forms[] = {"UPI/DR/%d/SHOP %d/HDFC/shop%d@okaxis/pay", "NEFT/N%d/SBIN-XXXXXX%04d-PARTY LEDGER %d",
                           "ATM WDL %d MG ROAD %d %d", "SMS ALERT CHG %d %d %d", "TRF TO 9%09d %d %d",
                           "BY CLEARING %d %d CHQ %d"};
    for (int i = 0; i < rows; ++i) {
        bank::Row r;
        r.date = 20260401 + i % 28;
        char text[200];
        std::snprintf(text, sizeof text, forms[i % 6], i, i % 500 + 1, i % 300);
        r.narration = text;
        r.amount = (i % 3 == 0 ? 1 : -1) * (1000 + i);
        out.statement.rows.push_back(r);
    }
    return out;
}

}
