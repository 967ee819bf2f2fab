// Balance Sheet as at the request's last day: the liabilities and the assets, each
// top-level group with its balance and the lines beneath it, the closing stock inside
// "Current Assets", the Profit & Loss A/c (the profit before the period and the profit of
// the period), and a difference line on the shorter side when the two do not agree.
#include "reports/builders.h"
#include "reports/drill.h"
#include "reports/statement_lines.h"

#include "util/dates.h"
#include "util/money.h"

#include <cstdlib>

RTable balance_sheet(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Balance Sheet";
    t.company = books.info.name + "  as at " + fmt_date(q.to);

    FigureCache cache(books);
    const TotalsMap& totals = cache.totals(q.from, q.to);
    RSection liabilities({"Liabilities", ""}, {6, 2}, "lr");
    RSection assets({"Assets", ""}, {6, 2}, "lr");
    const int32_t books_from = books.info.books_from;
    const int64_t closing_stock = cache.closing_stock(q.to);
    const bool stock_group = books.group_by_name("Stock-in-Hand") != nullptr;

    int64_t liabilities_total = 0;
    int64_t assets_total = 0;
    for (const Group& g : books.groups) {
        if (g.parent != 0 || g.nature == 'E' || g.nature == 'I') continue;
        const bool liability = g.nature == 'L';
        const bool current_assets = g.name == "Current Assets";
        const LedgerTotals gt = group_totals(books, g.id, totals);
        int64_t balance = gt.opening + gt.debit - gt.credit;
        if (current_assets) balance += closing_stock;
        if (balance == 0 && !q.detailed) continue;

        RSection& side = liability ? liabilities : assets;
        const int sign = liability ? -1 : 1;
        (liability ? liabilities_total : assets_total) += sign * balance;
        side.rows.emplace_back(std::vector<std::string>{g.name, fmt_amount(sign * balance, true)}, 0, true,
                               drill_key("group", g.id));
        BalanceSheetWalk walk{books, totals, closing_stock, sign, q, side};
        walk(g.id, 1);
        if (current_assets && closing_stock != 0 && !stock_group)
            side.rows.emplace_back(std::vector<std::string>{"  Closing Stock", fmt_amount(closing_stock, true)}, 1,
                                   false, "stock:0");
    }

    // The ledger's own credit balance, the profit of the years before the period, and
    // the profit of the period.
    int64_t earlier = 0;
    if (const Ledger* pl = books.ledger_by_name("Profit & Loss A/c"))
        if (auto at = totals.find(pl->id); at != totals.end())
            earlier = at->second.credit - (at->second.opening + at->second.debit);
    if (books_from < q.from) earlier += period_profit(cache, books_from, add_days(q.from, -1)).net_profit;
    const int64_t current = period_profit(cache, q.from, q.to).net_profit;
    liabilities.rows.emplace_back(std::vector<std::string>{"Profit & Loss A/c", fmt_amount(earlier + current, true)},
                                  0, true, "pl:0");
    if (q.detailed) {
        liabilities.rows.emplace_back(std::vector<std::string>{"  Opening Balance", fmt_amount(earlier, true)}, 1);
        liabilities.rows.emplace_back(std::vector<std::string>{"  Current Period", fmt_amount(current, true)}, 1,
                                      false, "pl:0");
    }
    liabilities_total += earlier + current;

    if (const int64_t difference = assets_total - liabilities_total; difference != 0) {
        RSection& side = difference > 0 ? liabilities : assets;
        RRow row({"Difference in opening balances", fmt_amount(std::llabs(difference), true)});
        row.second = true;
        side.rows.push_back(std::move(row));
        (difference > 0 ? liabilities_total : assets_total) += std::llabs(difference);
    }

    liabilities.set_total({"Total", fmt_amount(liabilities_total, true)});
    assets.set_total({"Total", fmt_amount(assets_total, true)});
    t.sections.push_back(std::move(liabilities));
    t.sections.push_back(std::move(assets));
    return t;
}
