// Dashboard: the key figures of the period against the period of the same length just
// before it (trading, activity, the position at the end, GST, bank charges), then the
// five largest customers and items of the period.
#include "reports/builders.h"
#include "reports/dash_sums.h"
#include "reports/dashboard_lines.h"
#include "reports/figures.h"

#include "core/db.h"
#include "util/dates.h"
#include "util/money.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

// The period before: as many days just before `from`, or as many whole months when the
// period is whole months.
std::pair<int32_t, int32_t> previous_period(int32_t from, int32_t to)
{
    int n = 0;
    // Both ends count, so 20240110 to 20240119 gives n = 10 and the period before runs from
    // 20231231 to 20240109. With `to` before `from`, n stays 0 and the result starts at `from` but
    // ends a day earlier, a range that holds no date.
    if (to >= from && is_valid_date(from) && is_valid_date(to)) n = std::min(days_from_date(to) - days_from_date(from) + 1, 4000);
    const int32_t prev_to = add_days(from, -1);
    int32_t prev_from = add_days(from, -n);
    // Whole months replace the day count because months differ in length: for March 2024, 31 days
    // back would start at 20240130, while this gives 20240201. The cap of 4000 days does not apply
    // here.
    if (from % 100 == 1 && is_valid_date(to) && month_end(to) == to && to >= from) {
        const int months = (to / 10000 * 12 + to / 100 % 100) - (from / 10000 * 12 + from / 100 % 100) + 1;
        // Months count from zero here, so that division and remainder carry over the year: January
        // 2024 alone gives 2024 * 12 + 0 - 1 = 24287, which is year 2023 and month 11 + 1, so
        // 20231201.
        const int index = from / 10000 * 12 + (from / 100 % 100 - 1) - months;
        prev_from = (index / 12) * 10000 + (index % 12 + 1) * 100 + 1;
    }
    return {prev_from, prev_to};
}

// Per cent of the period's sales, two decimals; 0 without sales.
std::string sales_share(int64_t figure, int64_t sales)
{
    // The share is held in hundredths of a per cent: 1 of 3 gives 3333, shown as 33.33%. The
    // 128-bit product keeps a large figure times 10000 from overflowing, and the division cuts
    // towards zero.
    const int64_t p = sales == 0 ? 0 : static_cast<int64_t>(static_cast<__int128>(figure) * 10000 / sales);
    return fmt_amount(p) + "%";
}

}

RTable dashboard(Books& books, const RQuery& q)
{
    const auto [pfrom, pto] = previous_period(q.from, q.to);
    RTable t;
    t.title = "Dashboard";
    t.company = books.info.name + "   " + fmt_date(q.from) + " to " + fmt_date(q.to) + "   against   " +
                fmt_date(pfrom) + " to " + fmt_date(pto);

    FigureCache cache(books);
    value_dashboard_stock(cache, {{q.from, q.to}, {pfrom, pto}});
    const DashFigures cur = dashboard_figures(cache, q.from, q.to);
    const DashFigures prev = dashboard_figures(cache, pfrom, pto);

    RSection s({"Figure", "This Period", "Period Before", "Change", "Change %"}, {5, 2, 2, 2, 1}, "lrrrr");
    auto money = [&](const char* label, int64_t DashFigures::*f, const char* drill) {
        dash_compare_row(s, label, cur.*f, prev.*f, drill, true);
    };
    // Each share is taken of its own period's sales, and the two change cells stay empty.
    auto percent = [&](const char* label, int64_t DashFigures::*f) {
        s.rows.emplace_back(std::vector<std::string>{label, sales_share(cur.*f, cur.sales),
                                                     sales_share(prev.*f, prev.sales), "", ""});
    };
    // A period without sales invoices averages 0 instead of dividing by zero.
    auto average = [](const DashFigures& d) { return d.sales_count == 0 ? int64_t{0} : d.sales / d.sales_count; };

    dash_heading_row(s, "TRADING");
    money("Sales", &DashFigures::sales, "register~Sales");
    money("Purchases", &DashFigures::purchases, "register~Purchase");
    money("Gross Profit", &DashFigures::gross_profit, "pl");
    money("Indirect Expenses", &DashFigures::indirect_expenses, "pl");
    money("Indirect Incomes", &DashFigures::indirect_incomes, "pl");
    money("Net Profit", &DashFigures::net_profit, "pl");
    percent("Gross Profit % of sales", &DashFigures::gross_profit);
    percent("Net Profit % of sales", &DashFigures::net_profit);

    dash_heading_row(s, "ACTIVITY");
    dash_compare_row(s, "Sales invoices", cur.sales_count, prev.sales_count, "", false);
    dash_compare_row(s, "Average sale", average(cur), average(prev), "", true);
    dash_compare_row(s, "Purchase invoices", cur.purchase_count, prev.purchase_count, "", false);
    money("Receipts", &DashFigures::receipts_amount, "");
    money("Payments", &DashFigures::payments_amount, "");

    dash_heading_row(s, "POSITION AT THE END");
    money("Cash", &DashFigures::cash, "cashbank");
    money("Bank", &DashFigures::bank, "cashbank");
    money("Receivables (Sundry Debtors)", &DashFigures::receivables, "receivable");
    money("Payables (Sundry Creditors)", &DashFigures::payables, "payable");
    money("Closing Stock", &DashFigures::closing_stock, "stock");

    dash_heading_row(s, "GST");
    money("Output tax (on sales)", &DashFigures::output_tax, "gstr3b");
    money("Input tax (ITC)", &DashFigures::input_tax, "gstr3b");
    // The net is no field of DashFigures, so it is worked out for each period here; it goes
    // negative when input tax exceeds output tax.
    dash_compare_row(s, "Net GST payable", cur.output_tax - cur.input_tax, prev.output_tax - prev.input_tax, "gstr3b",
                     true);
    // Charges in either period bring the line in, so a fall to zero still shows.
    if (cur.bank_charges != 0 || prev.bank_charges != 0) money("Bank charges", &DashFigures::bank_charges, "");

    // Top customers and items of the period, and the quantities of the items shown.
    const DashSums sums = dash_sums(books, q.from, q.to, true);
    std::vector<std::pair<int64_t, int64_t>> items(sums.by_item.begin(), sums.by_item.end());
    // This must be the order and the limit of five that dash_top_rows uses: quantities are fetched
    // for the ids in `shown` alone, and an item listed without one would read as quantity 0.
    dash_order_top(items);
    std::vector<int64_t> shown;
    for (size_t i = 0; i < items.size() && i < 5; ++i) shown.push_back(items[i].first);
    const std::map<int64_t, double> quantities = dash_quantities(books, sums, shown, q.from, q.to);
    // The context refers to `s` and `quantities` rather than owning them, so both lists must be
    // added before `s` is moved into the table.
    DashTopContext top{s, quantities, books, cur.sales};
    if (!sums.by_party.empty())
        dash_top_rows(top, "TOP CUSTOMERS (sales value, share)", {sums.by_party.begin(), sums.by_party.end()}, false);
    if (!items.empty()) dash_top_rows(top, "TOP ITEMS (taxable value, quantity, share)", std::move(items), true);

    t.sections.push_back(std::move(s));
    return t;
}
