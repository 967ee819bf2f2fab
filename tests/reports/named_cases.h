// Cases whose drill keys name cost centres, employees, items and interest ledgers: the
// dump of report_cases.h with the ids of "cc:", "payslip:", "item:" and "interest:" keys
// (and of "ledgerv:" keys) replaced by the record's name, so the expected text does not depend on ids.
#pragma once
#include "tests/reports/report_cases.h"

#include <regex>

namespace kit {

inline std::string name_keys(const Books& books, std::string text)
{
    static const std::regex key(R"( -> (cc|payslip|item|interest|ledgerv):(-?\d+))");
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.cbegin(), text.cend(), key), end; it != end; ++it) {
        const std::smatch& m = *it;
        out.append(last, m[0].first);
        const std::string kind = m[1];
        const int64_t id = std::stoll(m[2]);
        std::string name = "?" + std::to_string(id);
        if (kind == "cc" || kind == "payslip") {
            if (const CostCentre* c = books.cost_centre_by_id(id)) name = c->name;
        } else if (kind == "item") {
            if (const Item* i = books.item_by_id(id)) name = i->name;
        } else if (const Ledger* l = books.ledger_by_id(id)) name = l->name;
        out += " -> " + kind + ":" + name;
        last = m[0].second;
    }
    out.append(last, text.cend());
    return out;
}

inline void run_named_cases(const std::vector<ReportCase>& cases)
{
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.id);
        BalanceBooks fx(c.bare);
        if (c.setup) c.setup(fx);
        const RTable t = run_report(fx.b, c.query);
        EXPECT_EQ(name_keys(fx.b, dump_table(fx.b, t)), c.expected);
    }
}

}
