// Item-wise Gross Profit: for every item sold in the period (sales less sales returns),
// the quantity and value sold, the average cost of what was available, the cost of those
// sales and the gross profit with its percentage on cost and on sale.
#include "reports/builders.h"
#include "reports/drill.h"

#include "core/balances.h"
#include "core/stock.h"
#include "core/stock_months.h"
#include "util/dates.h"
#include "util/money.h"

#include <cstdio>
#include <unordered_map>

namespace {

std::string percent(int64_t part, int64_t of)
{
    if (of == 0) return "-";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(part) * 100.0 / static_cast<double>(of));
    return buf;
}

}

RTable item_profit(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Item-wise Gross Profit";
    t.company = books.info.name + "   " + fmt_date(q.from) + " to " + fmt_date(q.to);
    RSection s({"Stock Item", "Sold Qty", "Sales Value", "Avg Cost", "Cost of Sales", "Gross Profit", "% on Cost",
                "% on Sale"},
               {5, 2, 2, 2, 2, 2, 1, 1}, "lrrrrrrr");

    int64_t total_sales = 0;
    int64_t total_cost = 0;
    Stmt st(books.db, "SELECT i.item, SUM(CASE WHEN t.base='Sales' THEN i.qty ELSE -i.qty END), "
                      "SUM(CASE WHEN t.base='Sales' THEN i.amount ELSE -i.amount END) FROM inv i "
                      "JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype "
                      "WHERE t.base IN ('Sales','Credit Note') AND v.date BETWEEN ? AND ? AND " +
                          posting_filter(books, "v") + " GROUP BY i.item");
    st.bind_int(q.from).bind_int(q.to);
    // The stock of every item over the period from the figures kept by month.
    const std::vector<StockValue> values = all_stock_figures(books, q.from, q.to);
    std::unordered_map<int64_t, size_t> at;
    for (size_t k = 0; k < books.items.size() && k < values.size(); ++k) at.emplace(books.items[k].id, k);
    while (st.step()) {
        const int64_t item_id = st.column_int(0);
        const double qty = st.column_double(1);
        const int64_t sales = st.column_int(2);

        const auto found = at.find(item_id);
        const StockValue sv = found != at.end() ? values[found->second] : stock_valuation(books, item_id, q.from, q.to);
        const double avail_qty = sv.open_qty + sv.in_qty;
        const int64_t avail_value = sv.open_value + sv.in_value;
        const double avg = avail_qty > 0 ? static_cast<double>(avail_value) / 100.0 / avail_qty : 0.0;
        const int64_t cost = to_paise(avg * qty);
        const int64_t profit = sales - cost;

        const Item* item = books.item_by_id(item_id);
        const Unit* unit = item ? books.unit_by_id(item->unit) : nullptr;
        RRow row({item ? item->name : std::string(), fmt_qty(qty, unit ? unit->symbol : std::string()),
                  fmt_amount(sales, true), fmt_amount(to_paise(avg), true), fmt_amount(cost, true),
                  profit == 0 ? std::string() : fmt_amount(profit), percent(profit, cost), percent(profit, sales)},
                 0, false, drill_key("item", item_id));
        row.colours = std::string(5, ' ') + (profit >= 0 ? "g" : "r");
        s.rows.push_back(std::move(row));
        total_sales += sales;
        total_cost += cost;
    }
    const int64_t profit = total_sales - total_cost;
    s.set_total({"Total", "", fmt_amount(total_sales, true), "", fmt_amount(total_cost, true), fmt_amount(profit),
                 percent(profit, total_cost), percent(profit, total_sales)});
    t.sections.push_back(std::move(s));
    return t;
}
