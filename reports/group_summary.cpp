// Group Summary: the balances of one group's direct subgroups and ledgers for the period
// (in the detailed form each subgroup followed by its own tree), and, when the group holds
// the stock-in-hand, a "Closing Stock" line with the stock's opening and closing values.
#include "reports/balance_tree.h"
#include "reports/builders.h"

#include "util/dates.h"

RTable group_summary(Books& books, const RQuery& q)
{
    const Group* group = books.group_by_id(q.id);
    const std::string group_name = group ? group->name : std::string();

    RTable t;
    t.title = "Group Summary";
    t.company = group_name + "  " + fmt_date(q.from) + " to " + fmt_date(q.to);

    FigureCache cache(books);
    const TotalsMap& totals = cache.totals(q.from, q.to);
    const BalanceCols cols = balance_cols(q);
    RSection s;
    balance_columns(cols, s);
    BalanceTotals sums;
    BalanceEmitter out{cols, s, sums};

    GroupSummaryWalk walk{books, out, q, totals};
    walk(q.id, 0);

    const Group* stock = books.group_by_name("Stock-in-Hand");
    if (group && stock && books.group_is_under(stock->id, group_name)) {
        const int64_t opening = opening_stock_value(cache, q.from);
        const int64_t closing = cache.closing_stock(q.to);
        if (opening != 0 || closing != 0) {
            const LedgerTotals figure{opening, closing > opening ? closing - opening : 0,
                                      opening > closing ? opening - closing : 0};
            s.rows.emplace_back(balance_cells(cols, "Closing Stock", figure), 0, true, "stock:0");
            sums.add(figure);
        }
    }

    s.set_total(balance_total_cells(cols, "Grand Total", sums));
    t.sections.push_back(std::move(s));
    return t;
}
