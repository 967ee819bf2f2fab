// Ledger Monthly Summary: one ledger's debits and credits month by month between its
// opening and closing balance; each month opens the ledger's vouchers of that month.
#include "reports/builders.h"

#include "core/balances.h"
#include "util/dates.h"
#include "util/money.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace {

// Indexed from zero, so a month number must have one taken off before the lookup: April, month 4,
// is at index 3.
constexpr std::array<const char*, 12> kMonths{"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};

}

RTable ledger_monthly(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Ledger Monthly Summary";
    const Ledger* l = books.ledger_by_id(q.id);
    t.company = "Ledger: " + (l ? l->name : std::string()) + "   " + fmt_date(q.from) + " to " + fmt_date(q.to);
    t.kind = "lmonth";
    t.id = q.id;
    t.from = q.from;
    t.to = q.to;

    // The balance brought forward into the period; the loop below adds each month's debits less
    // credits to it, so after the last month it is the closing balance.
    int64_t balance = ledger_totals(books, q.id, q.from, q.to).opening;
    std::map<int32_t, std::pair<int64_t, int64_t>> months; // yyyymm -> debit, credit
    {
        // Dates are whole numbers in yyyymmdd form, so dividing by 100 drops the day: 20240415
        // becomes 202404. Credits are stored as negative amounts and are negated here, so both
        // sums come out positive or zero.
        Stmt st(books.db, "SELECT v.date / 100, SUM(CASE WHEN e.amount > 0 THEN e.amount ELSE 0 END), "
                          "SUM(CASE WHEN e.amount < 0 THEN -e.amount ELSE 0 END) FROM entries e "
                          "JOIN vouchers v ON v.id=e.voucher WHERE e.ledger=? AND v.date BETWEEN ? AND ? AND " +
                              posting_filter(books, "v") + " GROUP BY v.date / 100");
        st.bind_int(q.id).bind_int(q.from).bind_int(q.to);
        while (st.step()) months[static_cast<int32_t>(st.column_int(0))] = {st.column_int(1), st.column_int(2)};
    }

    RSection s({"Particulars", "Debit", "Credit", "Closing Balance"}, {4, 2, 2, 3}, "lrrr");
    s.lead.emplace_back(std::vector<std::string>{"Opening Balance", "", "", fmt_dr_cr(balance)}, 0, true);
    int64_t debits = 0;
    int64_t credits = 0;
    // Walks the calendar rather than the query's result, so a month without postings still gets a
    // row with the balance carried over. The first and last months may be partial: from 20240415
    // to 20240610 gives 15 to 30 April, all of May, and 1 to 10 June. An invalid start date gives
    // no month rows.
    for (int32_t m = q.from; is_valid_date(m) && m <= q.to;) {
        const int32_t end = std::min(month_end(m), q.to);
        const auto at = months.find(m / 100);
        const int64_t dr = at == months.end() ? 0 : at->second.first;
        const int64_t cr = at == months.end() ? 0 : at->second.second;
        debits += dr;
        credits += cr;
        balance += dr - cr;
        const std::string label = std::string(kMonths[static_cast<size_t>(m / 100 % 100 - 1)]) + " " +
                                  std::to_string(m / 10000);
        s.rows.emplace_back(std::vector<std::string>{label, fmt_amount(dr, true), fmt_amount(cr, true),
                                                     fmt_dr_cr(balance)},
                            0, false,
                            "ledgerv:" + std::to_string(q.id) + ":" + std::to_string(m) + ":" + std::to_string(end));
        // The day after a month's end is the first of the next, across a year's end too; after the
        // final segment it passes q.to and ends the loop.
        m = add_days(end, 1);
    }
    s.set_total({"Total", fmt_amount(debits, true), fmt_amount(credits, true), ""});
    s.closing.emplace_back(std::vector<std::string>{"Closing Balance", "", "", fmt_dr_cr(balance)}, 0, true);
    t.sections.push_back(std::move(s));
    return t;
}
