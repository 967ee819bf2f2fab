// Stock Summary (or the Stock Group Summary of one stock group): the stock groups and
// items with their closing quantity, rate, value and value with GST, or with the period's
// opening, inward and outward movement when the transactions columns are on. Every item
// is valued once, before the walk; group lines add up everything beneath them and show
// quantities only when all those items share one unit. The filter thins out item lines
// only: group lines and the grand total always cover every item.
#include "reports/builders.h"

#include "core/gst.h"
#include "core/stock.h"
#include "core/stock_months.h"
#include "reports/drill.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <cmath>
#include <unordered_map>

namespace {

// What a stock group's line adds up.
struct Sum {
    double open_qty = 0;
    double in_qty = 0;
    double out_qty = 0;
    double close_qty = 0;
    int64_t open_value = 0;
    int64_t in_value = 0;
    int64_t out_value = 0;
    int64_t close_value = 0;
    int64_t with_tax = 0;
    bool same_unit = true;
    std::string unit{};
    bool seen = false;
};

// Paise from a double of paise, halves away from zero, clamped as to_paise clamps.
int64_t round_paise(double paise)
{
    if (std::isnan(paise)) return 0;
    const double r = std::round(paise);
    if (r >= double(max_paise)) return max_paise;
    if (r <= -double(max_paise)) return -max_paise;
    return int64_t(r);
}

// The rate of a closing value over a quantity, empty when either makes it nothing.
std::string rate_text(int64_t value, double qty)
{
    if (qty == 0) return {};
    return fmt_amount(to_paise(double(value) / 100.0 / qty), true);
}

bool is_empty(const StockValue& v) { return v.open_qty == 0 && v.in_qty == 0 && v.out_qty == 0 && v.close_value == 0; }

class StockWalk {
public:
    StockWalk(Books& books, const RQuery& q, RSection& section) : m_books(books), m_q(q), m_section(section)
    {
        std::vector<StockValue> values = all_stock_figures(books, q.from, q.to);
        for (size_t i = 0; i < books.items.size(); ++i) {
            const Item& item = books.items[i];
            StockValue& v = values[i];
            v.by_place.clear();
            double rate = item_gst_rate(item, q.to);
            if (item.cess_rate > 0) rate += item.cess_rate;
            const int64_t with_tax = round_paise(double(v.close_value) * (1.0 + rate / 100.0));
            m_values[item.id] = {std::move(v), with_tax};
            m_items_in[item.grp].push_back(&item);
        }
        for (const StockGroup& g : books.stock_groups) m_groups_in[g.parent].push_back(&g);
    }

    // The groups under `group` (0: the top), each followed by its subtree when detailed,
    // then the items directly in it.
    void walk(int64_t group, int32_t level)
    {
        if (level > kMaxDepth) return;
        for (const StockGroup* g : children(m_groups_in, group))
            if (group_row(*g, level) && m_q.detailed) walk(g->id, level + 1);
        for (const Item* item : children(m_items_in, group)) item_row(*item, level);
    }

    void sum_group(int64_t group, Sum& sum, int depth = 0) const
    {
        if (depth > kMaxDepth) return;
        for (const Item* item : children(m_items_in, group)) {
            const Valued& v = value_of(item->id);
            if (is_empty(v.stock)) continue;
            sum.open_qty += v.stock.open_qty;
            sum.in_qty += v.stock.in_qty;
            sum.out_qty += v.stock.out_qty;
            sum.close_qty += v.stock.close_qty;
            sum.open_value += v.stock.open_value;
            sum.in_value += v.stock.in_value;
            sum.out_value += v.stock.out_value;
            sum.close_value += v.stock.close_value;
            sum.with_tax += v.with_tax;
            const std::string unit = m_books.item_unit(item->id);
            if (!sum.seen) sum.unit = unit;
            else if (unit != sum.unit) sum.same_unit = false;
            sum.seen = true;
        }
        for (const StockGroup* g : children(m_groups_in, group)) sum_group(g->id, sum, depth + 1);
    }

    // The grand total of the whole company: every item, filter or not.
    Sum sum_all() const
    {
        Sum sum;
        for (const auto& [id, v] : m_values) {
            sum.open_value += v.stock.open_value;
            sum.in_value += v.stock.in_value;
            sum.out_value += v.stock.out_value;
            sum.close_value += v.stock.close_value;
            sum.with_tax += v.with_tax;
        }
        return sum;
    }

private:
    // A damaged chain of parents cannot send the walks round for ever.
    static constexpr int kMaxDepth = 64;

    template <typename T>
    using Children = std::unordered_map<int64_t, std::vector<const T*>>;

    template <typename T>
    static const std::vector<const T*>& children(const Children<T>& index, int64_t parent)
    {
        static const std::vector<const T*> none;
        auto at = index.find(parent);
        return at == index.end() ? none : at->second;
    }

    struct Valued {
        StockValue stock{};
        int64_t with_tax = 0;
    };

    const Valued& value_of(int64_t item) const
    {
        static const Valued none;
        auto at = m_values.find(item);
        return at == m_values.end() ? none : at->second;
    }

    bool group_row(const StockGroup& g, int32_t level)
    {
        Sum sum;
        sum_group(g.id, sum);
        if (!sum.seen) return false;
        auto qty = [&](double x) { return sum.same_unit ? fmt_qty(x, sum.unit) : std::string(); };
        const std::string name = std::string(size_t(level) * 2, ' ') + g.name;
        std::vector<std::string> cells;
        if (m_q.c_trans)
            cells = {name,
                     qty(sum.open_qty),
                     fmt_amount(sum.open_value, true),
                     qty(sum.in_qty),
                     fmt_amount(sum.in_value, true),
                     qty(sum.out_qty),
                     fmt_amount(sum.out_value, true),
                     qty(sum.close_qty),
                     "",
                     fmt_amount(sum.close_value, true),
                     fmt_amount(sum.with_tax, true)};
        else
            cells = {name,
                     "",
                     "",
                     qty(sum.close_qty),
                     sum.same_unit ? rate_text(sum.close_value, sum.close_qty) : std::string(),
                     fmt_amount(sum.close_value, true),
                     fmt_amount(sum.with_tax, true)};
        m_section.rows.push_back(RRow(std::move(cells), level, true, drill_key("stock", g.id)));
        return true;
    }

    void item_row(const Item& item, int32_t level)
    {
        if (!m_q.filter.empty() && !contains_nocase(item.name, m_q.filter)) return;
        const Valued& v = value_of(item.id);
        if (is_empty(v.stock)) return;
        const std::string unit = m_books.item_unit(item.id);
        const std::string name = std::string(size_t(level) * 2, ' ') + item.name;
        const StockValue& s = v.stock;
        std::vector<std::string> cells;
        if (m_q.c_trans)
            cells = {name,
                     fmt_qty(s.open_qty, unit),
                     fmt_amount(s.open_value, true),
                     fmt_qty(s.in_qty, unit),
                     fmt_amount(s.in_value, true),
                     fmt_qty(s.out_qty, unit),
                     fmt_amount(s.out_value, true),
                     fmt_qty(s.close_qty, unit),
                     rate_text(s.close_value, s.close_qty),
                     fmt_amount(s.close_value, true),
                     fmt_amount(v.with_tax, true)};
        else
            cells = {name,
                     item_hsn(item, m_q.to),
                     fmt_percent(item_gst_rate(item, m_q.to)),
                     fmt_qty(s.close_qty, unit),
                     rate_text(s.close_value, s.close_qty),
                     fmt_amount(s.close_value, true),
                     fmt_amount(v.with_tax, true)};
        m_section.rows.push_back(RRow(std::move(cells), level, false, drill_key("item", item.id)));
    }

    Books& m_books;
    const RQuery& m_q;
    RSection& m_section;
    std::unordered_map<int64_t, Valued> m_values;
    Children<Item> m_items_in;        // by stock group, in item order
    Children<StockGroup> m_groups_in; // by parent, in stock group order
};

}

RTable stock_summary(Books& books, const RQuery& q)
{
    RTable t;
    const StockGroup* group = q.id != 0 ? books.stock_group_by_id(q.id) : nullptr;
    const std::string period = fmt_date(q.from) + " to " + fmt_date(q.to);
    t.title = group ? "Stock Group Summary" : "Stock Summary";
    t.company = group ? group->name + "   " + period : books.info.name + "  " + period;

    RSection s = q.c_trans ? RSection({"Particulars", "Opening Qty", "Value", "Inwards Qty", "Value", "Outwards Qty",
                                       "Value", "Closing Qty", "Rate", "Taxable Value", "Value with Tax"},
                                      {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, "lrrrrrrrrrr")
                           : RSection({"Particulars", "HSN/SAC", "GST %", "Quantity", "Rate", "Taxable Value",
                                       "Value with Tax"},
                                      {6, 2, 1, 2, 2, 2, 2}, "lccrrrr");
    StockWalk walk(books, q, s);
    walk.walk(q.id, 0);

    Sum sum;
    if (q.id == 0) sum = walk.sum_all();
    else walk.sum_group(q.id, sum);
    if (q.c_trans)
        s.set_total({"Grand Total", "", fmt_amount(sum.open_value, true), "", fmt_amount(sum.in_value, true), "",
                     fmt_amount(sum.out_value, true), "", "", fmt_amount(sum.close_value, true),
                     fmt_amount(sum.with_tax, true)});
    else
        s.set_total({"Grand Total", "", "", "", "", fmt_amount(sum.close_value, true), fmt_amount(sum.with_tax, true)});
    t.sections.push_back(std::move(s));
    return t;
}
