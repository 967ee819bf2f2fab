// One row of a report's table of cases: a fresh test company (bare or the trading one of
// balance_books.h), what the case adds to it, the request run through run_report, and
// the whole expected table as text (table_dump.h).
#pragma once
#include "reports/run.h"
#include "tests/reports/balance_books.h"
#include "tests/reports/table_dump.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kit {

struct ReportCase {
    const char* id;
    RQuery query;
    std::string expected;
    std::function<void(BalanceBooks&)> setup = {};
    bool bare = false;
};

inline void run_cases(const std::vector<ReportCase>& cases)
{
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.id);
        BalanceBooks fx(c.bare);
        if (c.setup) c.setup(fx);
        const RTable t = run_report(fx.b, c.query);
        EXPECT_EQ(dump_table(fx.b, t), c.expected);

    }
}

// The request with one change made by `tweak`.
inline RQuery with(RQuery q, const std::function<void(RQuery&)>& tweak)
{
    tweak(q);
    return q;
}

}
