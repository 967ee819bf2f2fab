// Trial Balance: every top-level group with its balance for the period (its tree beneath
// it when detailed), the opening stock, the profit of the earlier years in the
// "Profit & Loss A/c" line, and a difference line when the two sides do not agree.
#include "reports/balance_tree.h"
#include "reports/builders.h"

#include "util/dates.h"

#include <algorithm>

RTable trial_balance(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Trial Balance";
    t.company = books.info.name + "  " + fmt_date(q.from) + " to " + fmt_date(q.to);

    const BalanceCols cols = balance_cols(q);
    RSection s;
    balance_columns(cols, s);

    FigureCache cache(books);
    const TotalsMap& totals = cache.totals(q.from, q.to);
    BalanceTotals grand;
    tb_tree(books, s, cols, q, 0, totals, q.detailed, 0, grand, true);

    // A line of one figure carried as an opening balance, bold at the top.
    auto carried = [&](const char* label, int64_t amount, const char* drill) {
        const LedgerTotals figure{amount, 0, 0};
        s.rows.emplace_back(balance_cells(cols, label, figure), 0, true, drill);
        grand.add(figure);
    };

    const int32_t fy = fy_start(books, q.from);
    if (const int64_t stock = opening_stock_value(cache, fy); stock != 0) carried("Opening Stock", stock, "stock:0");

    // The ledger's own balance, less the profit of the years before this one: an earlier
    // year's profit stands here as a credit.
    const Ledger* pl = books.ledger_by_name("Profit & Loss A/c");
    const bool earlier_years = books.info.books_from < fy;
    if (pl || earlier_years) {
        int64_t amount = 0;
        if (pl)
            if (auto at = totals.find(pl->id); at != totals.end())
                amount = at->second.opening + at->second.debit - at->second.credit;
        if (earlier_years) amount -= period_profit(cache, books.info.books_from, add_days(fy, -1)).net_profit;
        if (amount != 0) carried("Profit & Loss A/c", amount, "pl:0");
    }

    if (grand.closing_debit != grand.closing_credit) {
        const int64_t diff = grand.closing_credit - grand.closing_debit;
        RRow row(balance_cells(cols, "Difference in opening balances", LedgerTotals{diff, 0, 0}));
        row.second = true;
        s.rows.push_back(std::move(row));
        grand.opening += diff;
        grand.closing_debit = grand.closing_credit = std::max(grand.closing_debit, grand.closing_credit);
    }

    s.set_total(balance_total_cells(cols, "Grand Total", grand));
    t.sections.push_back(std::move(s));
    return t;
}
