// The masters listed as reports: the Chart of Accounts (groups as a tree with their
// ledgers), the List of Ledgers with closing balances, the List of Stock Items with
// their stock, the List of Voucher Types and the List of Budgets. Each line opens the
// master's alteration form, or for a budget its variance report.
#include "reports/builders.h"

#include "core/balances.h"
#include "core/gst.h"
#include "core/stock.h"
#include "core/stock_months.h"
#include "reports/drill.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace {

// The groups under `parent` (0: the top), each followed by its own subtree, then the
// ledgers directly in it; the filter thins out ledgers only.
void chart_walk(Books& books, const RQuery& q, RSection& s, int64_t parent, int32_t level)
{
    // Two spaces for each level, so a group at level 2 starts after four; its own ledgers, listed
    // by the call for it, are one level deeper.
    const std::string indent(size_t(level) * 2, ' ');
    const Group* up = books.group_by_id(parent);
    const std::string under = parent == 0 ? std::string("Primary") : up ? up->name : std::string();
    for (int64_t id : books.subgroups(parent)) {
        const Group* g = books.group_by_id(id);
        if (!g) continue;
        s.rows.push_back(RRow({indent + g->name, under, ""}, level, true, drill_key("galter", id)));
        // Depth first: the whole subtree is written before the next sibling, which keeps children
        // under their parent. The recursion ends at groups without subgroups, so the groups must
        // form a tree.
        chart_walk(books, q, s, id, level + 1);
    }
    for (int64_t id : books.ledgers_in_group(parent)) {
        const Ledger* l = books.ledger_by_id(id);
        if (!l) continue;
        // Only the ledger's name is matched. Groups have been added by now, so one whose ledgers
        // are all filtered out still shows.
        if (!q.filter.empty() && !contains_nocase(l->name, q.filter)) continue;
        s.rows.push_back(RRow({indent + l->name, under, fmt_dr_cr(l->opening)}, level, false, drill_key("lalter", id)));
    }
}

}

RTable chart(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Chart of Accounts";
    t.company = books.info.name;
    RSection s({"Name", "Under", "Opening Balance"}, {6, 4, 2}, "llr");
    chart_walk(books, q, s, 0, 0);
    t.sections.push_back(std::move(s));
    return t;
}

RTable ledger_list(Books& books, const RQuery& q)
{
    // A request without an end date is taken as at today's date in the books.
    const int32_t d = q.to != 0 ? q.to : books.today;
    RTable t;
    t.title = "List of Ledgers";
    t.company = books.info.name + "   closing as at " + fmt_date(d);
    RSection s({"Ledger", "Alias", "Mobile", "GSTIN", "Closing Balance"}, {5, 2, 2, 3, 3}, "llllr");

    // Read once for all ledgers, from the start of the books to the chosen day, so the loop needs
    // only a lookup per ledger.
    const auto totals = all_ledger_totals(books, books.info.books_from, d);
    int64_t debit = 0, credit = 0;
    for (const Ledger& l : books.ledgers) {
        // A ledger with no group is left off the list and out of both totals.
        if (l.grp == 0) continue;
        if (!q.filter.empty() &&
            !contains_nocase(l.name + " " + l.alias + " " + l.phone + " " + l.gstin, q.filter))
            continue;
        // A ledger missing from the totals keeps a zero closing and is still listed.
        int64_t closing = 0;
        if (auto at = totals.find(l.id); at != totals.end())
            closing = at->second.opening + at->second.debit - at->second.credit;
        RRow row({l.name, l.alias, l.phone, l.gstin, fmt_dr_cr(closing)}, 0, false, drill_key("lalter", l.id));
        // One character per column: four blanks, then green for a debit closing, red for a credit
        // one, or blank for zero.
        row.colours = std::string(4, ' ') + (closing > 0 ? 'g' : closing < 0 ? 'r' : ' ');
        s.rows.push_back(std::move(row));
        // Debit and credit balances are summed apart, not netted. Subtracting a negative closing
        // keeps the credit sum positive: -500 adds 500. Filtered ledgers never get here, so the
        // totals cover just the rows shown.
        if (closing > 0) debit += closing;
        else credit -= closing;
    }
    s.set_total({"Total", "", "", "", "Dr " + fmt_amount(debit) + "  /  Cr " + fmt_amount(credit)});
    t.sections.push_back(std::move(s));
    return t;
}

RTable stock_item_list(Books& books, const RQuery& q)
{
    const int32_t d = q.to != 0 ? q.to : books.today;
    RTable t;
    t.title = "List of Stock Items";
    t.company = books.info.name + "   stock as at " + fmt_date(d);
    RSection s({"Stock Item", "Alias", "HSN/SAC", "GST %", "Quantity", "Average Rate", "Taxable Amount"},
               {5, 2, 2, 1, 2, 2, 3}, "lllcrrr");

    int64_t total = 0;
    // Every item's stock from the figures kept by month, in the order of the items.
    const std::vector<StockValue> values = all_stock_figures(books, books.info.books_from, d);
    // The two lists are matched by position, so an index must mean the same item in both; the
    // second bound stops the loop if there are fewer figures than items.
    for (size_t at = 0; at < books.items.size() && at < values.size(); ++at) {
        const Item& item = books.items[at];
        if (!q.filter.empty() && !contains_nocase(item.name + " " + item.alias, q.filter)) continue;
        const StockValue& v = values[at];
        std::string rate;
        // With no quantity there is nothing to divide by, so the rate stays blank even if a value
        // remains. Otherwise 250000 paise over 10 units gives 2500 / 10 = 250.00.
        if (v.close_qty != 0) {
            const double r = double(v.close_value) / 100.0 / v.close_qty;
            if (r != 0) rate = fmt_amount(to_paise(r), true);
        }
        s.rows.push_back(RRow({item.name, item.alias, item_hsn(item, d), fmt_percent(item_gst_rate(item, d)),
                               fmt_qty(v.close_qty, books.item_unit(item.id)), rate, fmt_amount(v.close_value, true)},
                              0, false, drill_key("ialter", item.id)));
        // Added after the filter, so the total is that of the listed items only.
        total += v.close_value;
    }
    s.set_total({"Total", "", "", "", "", "", fmt_amount(total, true)});
    t.sections.push_back(std::move(s));
    return t;
}

RTable voucher_type_list(Books& books)
{
    RTable t;
    t.title = "List of Voucher Types";
    t.company = books.info.name;
    RSection s({"Name", "Type of Voucher", "Numbering", "Prefix", "Active"}, {4, 3, 3, 2, 1}, "lllll");
    // Inactive types are listed too, marked "No" in the last column.
    for (const VoucherType& vt : books.vtypes)
        s.rows.push_back(RRow({vt.name, vt.base, vt.numbering, vt.prefix, vt.active ? "Yes" : "No"}, 0, false,
                              drill_key("valter", vt.id)));
    t.sections.push_back(std::move(s));
    return t;
}

RTable budget_list(Books& books)
{
    RTable t;
    t.title = "List of Budgets";
    t.company = books.info.name;
    RSection s({"Name", "From", "To"}, {5, 2, 2}, "lll");
    Stmt st(books.db, "SELECT id,name,from_d,to_d FROM budgets ORDER BY name");
    // The id in column 0 is not shown; it goes into the drill key that opens the budget.
    while (st.step())
        s.rows.push_back(RRow({st.column_text(1), fmt_date(static_cast<int32_t>(st.column_int(2))),
                               fmt_date(static_cast<int32_t>(st.column_int(3)))},
                              0, false, drill_key("budget", st.column_int(0))));
    // With no budgets, a single row tells the user how to create one instead of leaving the table
    // empty.
    if (s.rows.empty()) s.rows.push_back(RRow({"No budgets. Create one: Alt+G > Create Master > Budget", "", ""}));
    t.sections.push_back(std::move(s));
    return t;
}
