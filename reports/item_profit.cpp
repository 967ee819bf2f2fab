// Item-wise Gross Profit: for every item sold in the period (sales less sales returns),
// the quantity and value sold, the average cost of what was available, the cost of those
// sales and the gross profit with its percentage on cost and on sale. The stock's figures
// kept by month give both the cost and, where in the period nothing but sales and purchases
// moves stock, the sales themselves; else the sale lines are summed in one grouped query.
#include "reports/builders.h"
#include "reports/drill.h"

#include "core/balances.h"
#include "core/stock.h"
#include "core/month_totals.h"
#include "core/stock_months.h"
#include "core/voucher.h"
#include "util/dates.h"
#include "util/money.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

// An item's sales less its sales returns in the period.
struct Sold {
    int64_t item = 0;
    double qty = 0;
    int64_t value = 0;
};

// Every line of a Sales or Credit Note voucher of the period that is posted, by item.
std::vector<Sold> sold_by_lines(Books& books, const RQuery& q)
{
    std::vector<Sold> out;
    Stmt st(books.db, "SELECT i.item, SUM(CASE WHEN t.base='Sales' THEN i.qty ELSE -i.qty END), "
                      "SUM(CASE WHEN t.base='Sales' THEN i.amount ELSE -i.amount END) FROM inv i "
                      "JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype "
                      "WHERE t.base IN ('Sales','Credit Note') AND v.date BETWEEN ? AND ? AND " +
                          posting_filter(books, "v") + " GROUP BY i.item");
    st.bind_int(q.from).bind_int(q.to);
    while (st.step()) out.push_back({st.column_int(0), st.column_double(1), st.column_int(2)});
    return out;
}

// Whether the period's stock figures hold the sales: their outward quantity and value are
// the sales' when the period holds no voucher that moves stock but sales and purchases, none
// of them post-dated, and no stock line anywhere is tracked to a note or of a quantity not
// above zero.
bool sales_in_figures(Books& books, const RQuery& q)
{
    std::string others;
    {
        Stmt st(books.db, "SELECT id, base FROM vtypes");
        while (st.step()) {
            const std::string base = st.column_text(1);
            if (base == "Sales" || base == "Purchase") continue;
            if (stock_direction(base) != 0 || base == "Stock Journal" || base == "Manufacturing Journal" ||
                base == "Physical Stock")
                others += (others.empty() ? "" : ",") + std::to_string(st.column_int(0));
        }
    }
    Stmt moved(books.db, "SELECT 1 FROM vouchers WHERE vtype IN (" + others + ") AND date BETWEEN ? AND ? LIMIT 1");
    moved.bind_int(q.from).bind_int(q.to);
    if (moved.step()) return false;
    Stmt left_out(books.db,
                  "SELECT 1 FROM vouchers WHERE " + left_out_voucher_sql("") + " AND date BETWEEN ? AND ? LIMIT 1");
    left_out.bind_int(q.from).bind_int(q.to);
    if (left_out.step()) return false;
    return !Stmt(books.db, "SELECT 1 FROM inv WHERE tracking_no>'' LIMIT 1").step() &&
           !Stmt(books.db, "SELECT 1 FROM inv WHERE coalesce(qty,0)<=0 LIMIT 1").step();
}

// The sales from the period's stock figures (`values`, in the order of the item list).
std::vector<Sold> sold_by_figures(Books& books, const std::vector<StockValue>& values)
{
    std::vector<Sold> out;
    for (size_t k = 0; k < values.size() && k < books.items.size(); ++k)
        if (values[k].out_qty != 0 || values[k].out_value != 0)
            out.push_back({books.items[k].id, values[k].out_qty, values[k].out_value});
    std::sort(out.begin(), out.end(), [](const Sold& a, const Sold& b) { return a.item < b.item; });
    return out;
}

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
    // The stock of every item over the period from the figures kept by month.
    const std::vector<StockValue> values = all_stock_figures(books, q.from, q.to);
    std::unordered_map<int64_t, size_t> at;
    for (size_t k = 0; k < books.items.size() && k < values.size(); ++k) at.emplace(books.items[k].id, k);
    const std::vector<Sold> sold = values.size() == books.items.size() && sales_in_figures(books, q)
                                       ? sold_by_figures(books, values)
                                       : sold_by_lines(books, q);
    for (const Sold& line : sold) {
        const int64_t item_id = line.item;
        const double qty = line.qty;
        const int64_t sales = line.value;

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

bool item_profit_reads_lines(Books& books, const RQuery& q) { return !sales_in_figures(books, q); }
