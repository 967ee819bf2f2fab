// Profit & Loss A/c for a period, two-sided: expenses on the left, incomes on the right.
// The trading part (stock, the groups that count towards gross profit, the gross profit
// or loss carried over) is padded so both trading totals stand on one line; the lower
// part brings the gross result over, adds the other groups and ends with the nett result.
// Each side's closing total is the sum of its lower part, which is the same on both sides.
#include "reports/builders.h"
#include "reports/statement_lines.h"

#include "util/dates.h"
#include "util/money.h"

namespace {

void add_line(RSection& s, const char* label, int64_t amount, const char* drill = "")
{
    s.rows.emplace_back(std::vector<std::string>{label, fmt_amount(amount, true)}, 0, true, drill);
}

}

RTable profit_and_loss(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Profit & Loss A/c";
    t.company = books.info.name + "  " + fmt_date(q.from) + " to " + fmt_date(q.to);

    FigureCache cache(books);
    const ProfitFigures p = period_profit(cache, q.from, q.to);
    const TotalsMap& totals = cache.totals(q.from, q.to);
    RSection left({"Particulars", ""}, {6, 2}, "lr");
    RSection right({"Particulars", ""}, {6, 2}, "lr");

    if (p.opening_stock != 0) add_line(left, "Opening Stock", p.opening_stock, "stock:0");
    pl_section_lines(books, totals, q, left, 'E', true, 1);
    pl_section_lines(books, totals, q, right, 'I', true, -1);
    if (p.closing_stock != 0) add_line(right, "Closing Stock", p.closing_stock, "stock:0");

    int64_t left_trading = p.opening_stock + p.purchases + p.direct_expenses;
    int64_t right_trading = p.closing_stock + p.sales + p.direct_incomes;
    const bool gross_loss = p.gross_profit < 0;
    if (gross_loss) {
        add_line(right, "Gross Loss c/o", -p.gross_profit);
        right_trading += -p.gross_profit;
    } else {
        add_line(left, "Gross Profit c/o", p.gross_profit);
        left_trading += p.gross_profit;
    }

    while (left.rows.size() < right.rows.size()) left.rows.emplace_back(std::vector<std::string>{"", ""});
    while (right.rows.size() < left.rows.size()) right.rows.emplace_back(std::vector<std::string>{"", ""});
    for (auto [side, amount] : {std::pair{&left, left_trading}, std::pair{&right, right_trading}}) {
        add_line(*side, "", amount);
        side->rows.back().heading = true;
    }

    if (gross_loss) add_line(left, "Gross Loss b/f", -p.gross_profit);
    else add_line(right, "Gross Profit b/f", p.gross_profit);
    pl_section_lines(books, totals, q, left, 'E', false, 1);
    pl_section_lines(books, totals, q, right, 'I', false, -1);
    if (p.net_profit < 0) add_line(right, "Nett Loss", -p.net_profit);
    else add_line(left, "Nett Profit", p.net_profit);

    // The lower part: the gross result brought over, the other groups, the nett result.
    const int64_t lower = (gross_loss ? -p.gross_profit : 0) + p.indirect_expenses +
                          (p.net_profit >= 0 ? p.net_profit : 0);
    left.set_total({"Total", fmt_amount(lower, true)});
    right.set_total({"Total", fmt_amount(lower, true)});
    t.sections.push_back(std::move(left));
    t.sections.push_back(std::move(right));
    return t;
}
