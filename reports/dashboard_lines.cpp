// The Dashboard's heading, comparison and top-list lines.
#include "reports/dashboard_lines.h"

#include "reports/drill.h"
#include "util/money.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

void dash_heading_row(RSection& section, const std::string& title)
{
    RRow row({title, "", "", "", ""}, 0, true);
    row.heading = true;
    section.rows.push_back(std::move(row));
}

void dash_compare_row(RSection& section, const std::string& label, int64_t current, int64_t previous,
                      const std::string& drill, bool money)
{
    std::string pct;
    // Dividing by the size of the previous figure keeps the sign telling the direction: from -200
    // to -100 gives +50.0%. A previous figure of zero is never divided by, and when both are zero
    // the cell stays empty.
    if (previous != 0) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%+.1f%%",
                      (static_cast<double>(current) - static_cast<double>(previous)) * 100.0 /
                          std::abs(static_cast<double>(previous)));
        pct = buf;
    } else if (current != 0) pct = "new";

    const int64_t change = current - previous;
    auto text = [money](int64_t v) { return money ? fmt_amount(v) : fmt_int(v); };
    std::string change_text = text(change);
    if (change > 0) change_text = "+" + change_text;

    RRow row({label, text(current), text(previous), change_text, pct}, 0, false, drill);
    // One colour letter per cell: blanks for the label and the two figures, then the mark for the
    // change and its per cent, so 150 against 100 gives three blanks and "gg". The mark goes by
    // size alone, for expenses as for sales.
    const char mark = current > previous ? 'g' : current < previous ? 'r' : ' ';
    row.colours = std::string(3, ' ') + std::string(2, mark);
    section.rows.push_back(std::move(row));
}

void dash_order_top(std::vector<std::pair<int64_t, int64_t>>& list)
{
    // Equal amounts keep the lower id first, so the list reads the same on every run.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
}

void dash_top_rows(DashTopContext& ctx, const std::string& title, std::vector<std::pair<int64_t, int64_t>> list,
                   bool items)
{
    // Customers arrive straight from a hash map in no set order, so the sort has to come before
    // the first five are taken.
    dash_order_top(list);
    dash_heading_row(ctx.section, title);
    for (size_t i = 0; i < list.size() && i < 5; ++i) {
        const auto [id, amount] = list[i];
        std::string name;
        std::string qty;
        if (items) {
            const Item* item = ctx.books.item_by_id(id);
            if (item) name = item->name;
            // An id without a quantity is shown as 0, and one without an item or ledger keeps its
            // line with a blank name.
            const auto at = ctx.quantities.find(id);
            qty = fmt_qty(at == ctx.quantities.end() ? 0.0 : at->second, ctx.books.item_unit(id));
        } else if (const Ledger* l = ctx.books.ledger_by_id(id)) name = l->name;
        // Worked out as in sales_share, 25000 of 100000 giving 2500 or 25.00%, but left blank when
        // there are no sales to divide by.
        const std::string share = ctx.share_base != 0 ? fmt_amount(static_cast<int64_t>(static_cast<__int128>(amount) * 10000 / ctx.share_base)) + "%" : "";
        // The cells share the comparison's columns: the quantity stands under "Period Before" and
        // the share under "Change %".
        ctx.section.rows.emplace_back(std::vector<std::string>{"  " + name, fmt_amount(amount), qty, "", share}, 0,
                                      false, drill_key(items ? "item" : "ledger", id));
    }
}
