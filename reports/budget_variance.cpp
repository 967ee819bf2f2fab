// Budget Variance: each line of one budget against the actual figure of the period, with
// the variance and the actual as a share of the budget. Nett-transaction budgets are
// pro-rated to the part of the budget's period that the request covers.
#include "reports/builders.h"
#include "reports/drill.h"

#include "core/balances.h"
#include "util/dates.h"
#include "util/money.h"

#include <algorithm>
#include <cstdio>

// Compares each line of one stored budget with what the books show for the requested period and
// returns a single table section. The budget's own dates are read first, since their overlap with
// the request gives the share applied to transaction budgets. Ledger totals are then gathered
// once, and each budget line, whether for a group or a ledger, draws its actual from them. An
// unknown budget id gives a table with a message and no section.
RTable budget_variance(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Budget Variance";

    std::string name;
    int32_t b_from = 0;
    int32_t b_to = 0;
    {
        Stmt st(books.db, "SELECT name, from_d, to_d FROM budgets WHERE id=?");
        st.bind_int(q.id);
        if (!st.step()) {
            t.company = "Budget not found";
            return t;
        }
        name = st.column_text(0);
        b_from = static_cast<int32_t>(st.column_int(1));
        b_to = static_cast<int32_t>(st.column_int(2));
    }
    t.company = name + "   " + fmt_date(q.from) + " to " + fmt_date(q.to);

    // Stays zero when the two periods do not meet or a date is invalid, so transaction budgets
    // then come out as zero.
    double factor = 0;
    // Both ends count as days: a budget for 1 April to 30 June (91 days) asked for April alone
    // gives 30/91, so 9,100.00 becomes 3,000.00.
    const int32_t o_from = std::max(b_from, q.from);
    const int32_t o_to = std::min(b_to, q.to);
    // A budget without a valid period of its own has nothing to pro-rate against.
    if (o_from <= o_to && is_valid_date(o_from) && is_valid_date(o_to) && is_valid_date(b_from) &&
        is_valid_date(b_to) && b_from <= b_to)
        factor = static_cast<double>(days_from_date(o_to) - days_from_date(o_from) + 1) /
                 static_cast<double>(days_from_date(b_to) - days_from_date(b_from) + 1);

    const std::map<int64_t, LedgerTotals> totals = all_ledger_totals(books, q.from, q.to);
    RSection s({"Particulars", "Type", "Budget", "Actual", "Variance", "%"}, {5, 2, 2, 2, 2, 1}, "llrrrr");
    Stmt st(books.db, "SELECT kind, ref, cc, btype, amount FROM budget_lines WHERE budget=? ORDER BY id");
    st.bind_int(q.id);
    while (st.step()) {
        const bool group = st.column_text(0) == "group";
        const int64_t ref = st.column_int(1);
        const bool closing = st.column_text(3) == "On Closing Balance";
        const int64_t amount = st.column_int(4);

        LedgerTotals lt;
        if (group) lt = group_totals(books, ref, totals);
        else if (const auto at = totals.find(ref); at != totals.end()) lt = at->second;

        // A closing line takes in the opening balance and is held against the full budget amount;
        // the other kind counts only the period's movement.
        int64_t actual = closing ? lt.opening + lt.debit - lt.credit : lt.debit - lt.credit;
        const int64_t budget = closing ? amount : to_paise(static_cast<double>(amount) / 100.0 * factor);
        char nature = 'A';
        std::string label;
        if (group) {
            const Group* top = books.group_by_id(books.primary_group(ref));
            if (top) nature = top->nature;
            if (const Group* g = books.group_by_id(ref)) label = g->name;
        } else {
            nature = books.ledger_nature(ref);
            label = books.ledger_name(ref);
        }
        // Actuals are debit less credit, so these natures are negated to make a credit figure
        // positive: credits of 500.00 alone give -500.00, shown as 500.00.
        if (nature == 'L' || nature == 'I') actual = -actual;

        std::string pct = "-";
        // A zero budget keeps the dash, as there is nothing to divide by.
        if (budget != 0) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%.2f%%", static_cast<double>(actual) * 100.0 / static_cast<double>(budget));
            pct = buf;
        }
        s.rows.emplace_back(std::vector<std::string>{label, closing ? "Closing" : "Nett Trans.",
                                                     fmt_amount(budget, true), fmt_amount(actual, true),
                                                     fmt_amount(actual - budget, true), pct},
                            0, false, drill_key(group ? "group" : "ledger", ref));
    }
    t.sections.push_back(std::move(s));
    return t;
}
