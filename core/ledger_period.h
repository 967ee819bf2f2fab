// One ledger's figures over a period for a list that shows them a page at a time: the
// totals with the number of the period's posted entry lines, worked out from the same kept
// months and edge days as the totals (core/balances.cpp), so the count reads none of the
// period's entries.
#pragma once
#include "core/balances.h"

#include <cstdint>

struct LedgerPeriod {
    LedgerTotals totals;
    int64_t lines = 0;
};

LedgerPeriod ledger_period(Books& books, int64_t ledger_id, int32_t from, int32_t to);
