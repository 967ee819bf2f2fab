// Cost Centre Summary and Breakup: the debit and credit allocations of posted vouchers,
// per cost centre (and employee), or for one centre per ledger.
#include "reports/builders.h"
#include "reports/drill.h"

#include "core/balances.h"
#include "util/dates.h"
#include "util/money.h"

#include <map>
#include <utility>

namespace {

using Sums = std::pair<int64_t, int64_t>; // debit, credit (positive)

// The four cells must stay in the order of the section's headers. The balance is debit less
// credit: sums of 500 and 200 pass 300 to fmt_dr_cr, and swapping them passes -300.
std::vector<std::string> cells(const std::string& name, const Sums& s)
{
    return {name, fmt_amount(s.first, true), fmt_amount(s.second, true), fmt_dr_cr(s.first - s.second)};
}

}

// One query fills sums per centre and per ledger, and the mode decides which of the two becomes
// rows.
RTable cost_centre_summary(Books& books, const RQuery& q)
{
    const bool summary = q.id == 0;
    RTable t;
    t.title = summary ? "Cost Centre Summary" : "Cost Centre Breakup";
    // Null both in the summary and for an unknown id, so later tests need `summary` as well. An
    // unknown id still yields a table, with a note and no name in its heading.
    const CostCentre* centre = summary ? nullptr : books.cost_centre_by_id(q.id);
    const std::string name = summary ? books.info.name : centre ? centre->name : std::string();
    t.company = name + "  " + fmt_date(q.from) + " to " + fmt_date(q.to);
    if (!summary && !centre) t.notes.push_back("Cost centre not found");

    std::map<int64_t, Sums> by_centre;
    std::map<int64_t, Sums> by_ledger;
    {
        // Read from the allocations, never more than the entries, not from every voucher
        // of the period.
        Stmt st(books.db, "SELECT a.cc, e.ledger, SUM(CASE WHEN a.amount>0 THEN a.amount ELSE 0 END), "
                          "SUM(CASE WHEN a.amount<0 THEN -a.amount ELSE 0 END) FROM cc_allocs a "
                          "CROSS JOIN entries e ON e.id=a.entry CROSS JOIN vouchers v ON v.id=e.voucher "
                          "WHERE v.date BETWEEN ? AND ? AND " +
                              posting_filter(books, "v") + (summary ? "" : " AND a.cc=?") +
                              " GROUP BY a.cc, e.ledger");
        // Bound in the order of the question marks: the two dates, then the centre, whose
        // condition is in the text only for a breakup.
        st.bind_int(q.from).bind_int(q.to);
        if (!summary) st.bind_int(q.id);
        // Each row is one centre and ledger pair, so a centre gathers several ledgers here. Debits
        // and credits are summed apart: allocations of 500 and -200 add 500 and 200, not a net
        // 300. A key's first use starts from zero sums.
        while (st.step()) {
            const int64_t dr = st.column_int(2);
            const int64_t cr = st.column_int(3);
            Sums& c = by_centre[st.column_int(0)];
            c.first += dr;
            c.second += cr;
            Sums& l = by_ledger[st.column_int(1)];
            l.first += dr;
            l.second += cr;
        }
    }

    RSection s({"Particulars", "Debit", "Credit", "Closing Balance"}, {6, 2, 2, 2}, "lrrr");
    Sums total{0, 0};
    if (summary) {
        for (const CostCentre& c : books.cost_centres) {
            const auto at = by_centre.find(c.id);
            // A centre without allocations in the period is listed only in the detailed view. One
            // whose debits and credits cancel out has an entry and is listed in both.
            if (at == by_centre.end() && !q.detailed) continue;
            const Sums sums = at == by_centre.end() ? Sums{0, 0} : at->second;
            s.rows.emplace_back(cells(c.name + (c.employee ? "  (Employee)" : ""), sums), 0, false,
                                drill_key("cc", c.id));
            // Only listed rows are added, so the grand total agrees with the lines above it.
            total.first += sums.first;
            total.second += sums.second;
        }
    } else {
        // The query was already limited to the one centre, so these sums are its own. The map
        // gives the ledgers in ascending id order, not by name.
        for (const auto& [ledger, sums] : by_ledger) {
            s.rows.emplace_back(cells(books.ledger_name(ledger), sums), 0, false, drill_key("ledger", ledger));
            total.first += sums.first;
            total.second += sums.second;
        }
    }
    s.set_total(cells("Grand Total", total));
    t.sections.push_back(std::move(s));
    return t;
}
