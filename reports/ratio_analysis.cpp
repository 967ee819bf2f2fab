// Ratio Analysis: the principal group balances at the end of the period and the
// principal accounting ratios. A ratio whose divisor is zero shows "-", except the
// receivables turnover, which then counts 0 days. Numbers are written without regard to
// the user's locale.
#include "reports/builders.h"
#include "reports/figures.h"

#include "util/dates.h"
#include "util/money.h"

#include <charconv>
#include <string>
#include <vector>

namespace {

// The value with `decimals` decimals, then the suffix; at most 31 characters.
std::string fixed(double value, int decimals, const char* suffix)
{
    char buf[400]; // room for any double in fixed notation
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "-";
    return (std::string(buf, end) + suffix).substr(0, 31);
}

// A ratio in the given form, or "-" when the divisor is zero.
std::string ratio(double numerator, double divisor, int decimals, const char* suffix)
{
    if (divisor == 0) return "-";
    return fixed(numerator / divisor, decimals, suffix);
}

RRow line(const char* label, std::string value) { return RRow({label, std::move(value)}); }

}

RTable ratio_analysis(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Ratio Analysis";
    t.company = books.info.name + "  " + fmt_date(q.from) + " to " + fmt_date(q.to);

    FigureCache cache(books);
    const TotalsMap& totals = cache.totals(q.from, q.to);
    auto balance = [&](const char* name) { return named_group_balance(books, totals, name); };
    const ProfitFigures p = period_profit(cache, q.from, q.to);

    const int64_t ca = balance("Current Assets");
    const int64_t cl = balance("Current Liabilities");
    const int64_t debtors = balance("Sundry Debtors");

    RSection groups({"Principal Groups", ""}, {6, 3}, "lr");
    groups.rows = {
        line("Working Capital", fmt_amount(ca + p.closing_stock + cl)),
        line("Cash-in-Hand", fmt_amount(balance("Cash-in-Hand"))),
        line("Bank Accounts", fmt_amount(balance("Bank Accounts") + balance("Bank OD A/c"))),
        line("Sundry Debtors", fmt_amount(debtors)),
        line("Sundry Creditors", fmt_amount(-balance("Sundry Creditors"))),
        line("Sales Accounts", fmt_amount(p.sales)),
        line("Purchase Accounts", fmt_amount(p.purchases)),
        line("Stock-in-Hand", fmt_amount(p.closing_stock)),
        line("Nett Profit", fmt_amount(p.net_profit)),
    };

    const double liabilities = -static_cast<double>(cl);
    const double equity = static_cast<double>(p.net_profit - balance("Capital Account"));
    const double debt = -static_cast<double>(cl) - static_cast<double>(balance("Loans (Liability)"));
    const double sales = static_cast<double>(p.sales);
    const double days = days_from_date(q.to) - days_from_date(q.from) + 1;
    const double turnover_days = sales == 0 ? 0.0 : days * static_cast<double>(debtors) / sales;

    RSection ratios({"Principal Ratios", ""}, {6, 3}, "lr");
    ratios.rows = {
        line("Current Ratio", ratio(static_cast<double>(ca + p.closing_stock), liabilities, 2, " : 1")),
        line("Quick Ratio", ratio(static_cast<double>(ca), liabilities, 2, " : 1")),
        line("Debt/Equity Ratio", ratio(debt, equity, 2, " : 1")),
        line("Gross Profit %", ratio(static_cast<double>(p.gross_profit) * 100, sales, 2, " %")),
        line("Nett Profit %", ratio(static_cast<double>(p.net_profit) * 100, sales, 2, " %")),
        line("Operating Cost %", ratio(static_cast<double>(p.sales - p.net_profit) * 100, sales, 2, " %")),
        line("Recv. Turnover in days", fixed(turnover_days, 0, " days")),
        line("Return on Investment %", ratio(static_cast<double>(p.net_profit) * 100, equity, 2, " %")),
        line("Inventory Turnover", ratio(sales, static_cast<double>(p.closing_stock), 2, " : 1")),
    };

    t.sections.push_back(std::move(groups));
    t.sections.push_back(std::move(ratios));
    return t;
}
