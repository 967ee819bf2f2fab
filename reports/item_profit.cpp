// Item-wise Gross Profit: for every item sold in the period (sales less sales returns),
// the quantity and value sold, the average cost of what was available, the cost of those
// sales and the gross profit with its percentage on cost and on sale. The stock's figures
// kept by month give the cost and, less what the period's few other stock vouchers moved
// outward (read by index), the sales themselves; with many of those, the sale lines are
// summed in one grouped query.
#include "reports/builders.h"
#include "reports/drill.h"

#include "core/balances.h"
#include "core/kept_figures.h"
#include "core/stock.h"
#include "core/month_totals.h"
#include "core/stock_months.h"
#include "core/stock_states.h"
#include "core/stock_valuer.h"
#include "core/voucher.h"
#include "util/dates.h"
#include "util/money.h"

#include <algorithm>
#include <cmath>
#include <optional>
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

// How a voucher type's lines move stock, as the stock's steps take them.
struct Rule {
    enum Kind : uint8_t { None, Count, Journal, Direct } kind = None;
    int direction = 0;
    bool invoice = false; // a tracked line moved its stock with its note
    int sale = 0;         // +1 a sale, -1 a sales return, 0 neither
};

Rule rule_of(const std::string& base)
{
    Rule r;
    r.sale = base == "Sales" ? 1 : base == "Credit Note" ? -1 : 0;
    if (base == "Physical Stock") r.kind = Rule::Count;
    else if (base == "Stock Journal" || base == "Manufacturing Journal") r.kind = Rule::Journal;
    else if ((r.direction = stock_direction(base)) != 0) {
        r.kind = Rule::Direct;
        r.invoice = base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note";
    }
    return r;
}

// Beyond this many, the period's other vouchers are read no faster than its sale lines.
constexpr size_t kMostOthers = 20000;

// The vouchers of the period whose lines the stock's outward figures may count otherwise than
// as sales: every voucher of a type that moves stock but Sales and Purchase, any with a line
// tracked to a note or of no quantity above zero, and the post-dated and oddly dated ones,
// each found by index. Every other voucher of the period is a sale whose lines are exactly
// outward steps of the figures, or a purchase, which moves nothing outward. None (the lines
// are read) when there are too many, or a voucher's date is not a whole number.
std::optional<std::vector<int64_t>> other_vouchers(Books& books, const RQuery& q)
{
    std::string types;
    {
        Stmt st(books.db, "SELECT id, base FROM vtypes");
        while (st.step()) {
            const std::string base = st.column_text(1);
            if (base != "Sales" && base != "Purchase" && rule_of(base).kind != Rule::None)
                types += (types.empty() ? "" : ",") + std::to_string(st.column_int(0));
        }
    }
    if (Stmt(books.db, "SELECT 1 FROM vouchers WHERE " + left_out_voucher_sql("") +
                           " AND typeof(date)<>'integer' LIMIT 1")
            .step())
        return std::nullopt;
    // The lines first where they are few (the planner would rather walk the period's vouchers).
    const std::vector<std::string> queries{
        "SELECT id FROM vouchers WHERE vtype IN (" + types + ") AND date BETWEEN ?1 AND ?2",
        "SELECT i.voucher FROM inv i CROSS JOIN vouchers v ON v.id=i.voucher WHERE i.tracking_no>'' AND "
        "v.date BETWEEN ?1 AND ?2",
        "SELECT i.voucher FROM inv i CROSS JOIN vouchers v ON v.id=i.voucher WHERE coalesce(i.qty,0)<=0 AND "
        "v.date BETWEEN ?1 AND ?2",
        "SELECT id FROM vouchers WHERE " + left_out_voucher_sql("") + " AND date BETWEEN ?1 AND ?2"};
    std::vector<int64_t> ids;
    for (const std::string& sql : queries) {
        Stmt st(books.db, sql);
        st.bind_int(q.from).bind_int(q.to);
        while (st.step()) {
            ids.push_back(st.column_int(0));
            if (ids.size() > 4 * kMostOthers) return std::nullopt;
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.size() > kMostOthers) return std::nullopt;
    return ids;
}

// The sales from the period's stock figures (`values`, in the order of the item list): their
// outward quantity and value less what the other vouchers (other_vouchers) moved outward, plus
// those vouchers' sale lines less their returns. None when the figures cannot be told apart so.
std::optional<std::vector<Sold>> sold_by_figures(Books& books, const RQuery& q, const std::vector<StockValue>& values,
                                                 const std::vector<int64_t>& others)
{
    if (values.size() != books.items.size()) return std::nullopt;
    std::unordered_map<int64_t, size_t> at;
    for (size_t k = 0; k < books.items.size(); ++k) at.emplace(books.items[k].id, k);
    // Per item, in thousandths and paise: the outward steps of the sales, and the sale lines
    // of the other vouchers.
    struct Sums {
        int64_t out_qty = 0, out_value = 0, qty = 0, value = 0;
        bool lines = false;
    };
    std::vector<Sums> sums(values.size());
    for (size_t k = 0; k < values.size(); ++k) {
        sums[k].out_qty = std::llround(values[k].out_qty * 1000.0);
        sums[k].out_value = values[k].out_value;
    }
    std::unordered_map<int64_t, Rule> rules;
    {
        Stmt st(books.db, "SELECT id, base FROM vtypes");
        while (st.step()) rules.emplace(st.column_int(0), rule_of(st.column_text(1)));
    }
    Stmt voucher(books.db, "SELECT vtype, date, optional=0 AND cancelled=0, " + posting_filter(books, "v") +
                               " FROM vouchers v WHERE id=?");
    Stmt lines(books.db, "SELECT item, qty, amount, role, COALESCE(tracking_no,'')<>'' FROM inv WHERE voucher=? "
                         "ORDER BY seq");
    KeptCounts counts(books.db);
    std::vector<int64_t> moved;
    std::vector<int64_t> counted; // items a count voucher in hand has moved
    for (const int64_t id : others) {
        voucher.bind_int(id);
        if (!voucher.step()) {
            voucher.reset();
            continue;
        }
        const auto rule = rules.find(voucher.column_int(0));
        const Rule r = rule != rules.end() ? rule->second : Rule{};
        const auto date = static_cast<int32_t>(voucher.column_int(1));
        const bool stepped = voucher.column_int(2) != 0 && date >= q.from && date <= q.to;
        const bool read = r.sale != 0 && voucher.column_int(3) != 0 && date >= q.from && date <= q.to;
        voucher.reset();
        counted.clear();
        lines.bind_int(id);
        while (lines.step()) {
            const auto found = at.find(lines.column_int(0));
            if (found == at.end()) return std::nullopt;
            Sums& s = sums[found->second];
            const int64_t qty = to_milli(lines.column_double(1));
            const int64_t amount = lines.column_int(2);
            if (read) {
                s.qty += r.sale * qty;
                s.value += r.sale * amount;
                s.lines = true;
            }
            if (!stepped || r.kind == Rule::None) continue;
            if (r.kind == Rule::Count) {
                if (std::find(counted.begin(), counted.end(), found->first) == counted.end())
                    counted.push_back(found->first);
                continue;
            }
            if (r.kind == Rule::Direct && r.invoice && lines.column_int(4) != 0) continue;
            const int64_t role = lines.column_int(3);
            const int64_t step = r.kind == Rule::Journal ? (role == 1 ? -qty : role == 2 ? qty : 0) : r.direction * qty;
            if (step <= 0) {
                s.out_qty += step;
                s.out_value -= amount;
            }
        }
        lines.reset();
        // A count moves what it makes of the book quantity: its steps as the stock keeps them.
        for (const int64_t item : counted) {
            if (!counts.moved(item, id, date, moved) || moved.empty()) return std::nullopt;
            for (const int64_t step : moved)
                if (step <= 0) sums[at[item]].out_qty += step;
        }
    }
    std::vector<Sold> out;
    for (size_t k = 0; k < sums.size(); ++k) {
        const Sums& s = sums[k];
        if (s.out_qty < 0) return std::nullopt; // the figures are not those of these steps
        if (s.out_qty == 0 && s.out_value == 0 && !s.lines) continue;
        out.push_back({books.items[k].id, double(s.out_qty + s.qty) / 1000.0, s.out_value + s.value});
    }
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
    std::optional<std::vector<Sold>> kept;
    if (values.size() == books.items.size()) {
        // One read for the other vouchers' rows, not a lock taken for each statement.
        KeptTx snapshot(books.db, false);
        if (const auto others = other_vouchers(books, q)) kept = sold_by_figures(books, q, values, *others);
    }
    const std::vector<Sold> sold = kept ? std::move(*kept) : sold_by_lines(books, q);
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

bool item_profit_reads_lines(Books& books, const RQuery& q) { return !other_vouchers(books, q); }
