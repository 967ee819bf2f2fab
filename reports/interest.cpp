// Interest Calculation: simple interest on one ledger's balance, a line for every stretch
// of days over which the balance stayed the same; and the list of ledgers that calculate
// interest, which leads to it.
#include "reports/builders.h"
#include "reports/drill.h"
#include "reports/lines.h"

#include "core/balances.h"
#include "util/dates.h"
#include "util/money.h"

#include <map>

RTable interest_calculation(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Interest Calculation";
    const Ledger* l = books.ledger_by_id(q.id);
    t.company = "Ledger: " + (l ? l->name : std::string()) + "   " + fmt_date(q.from) + " to " + fmt_date(q.to);

    RSection s({"From", "To", "Balance", "Days", "Rate %", "Interest"}, {2, 2, 3, 1, 1, 2}, "llrrrr");
    InterestContext ctx{l ? l->opening : 0, l ? l->int_rate : 0.0, 0.0, s};

    // Net movement per day; the days before the period only set the starting balance.
    std::map<int32_t, int64_t> moves;
    {
        Stmt st(books.db, "SELECT v.date, SUM(e.amount) FROM entries e JOIN vouchers v ON v.id=e.voucher "
                          "WHERE e.ledger=? AND v.date<=? AND " +
                              posting_filter(books, "v") + " GROUP BY v.date ORDER BY v.date");
        st.bind_int(q.id).bind_int(q.to);
        while (st.step()) {
            const int32_t date = static_cast<int32_t>(st.column_int(0));
            if (date < q.from) ctx.balance += st.column_int(1);
            else moves[date] += st.column_int(1);
        }
    }

    // The day of a movement still earns on the old balance; the new one counts from the next day.
    int32_t start = q.from;
    for (const auto& [date, amount] : moves) {
        interest_row(ctx, start, date);
        ctx.balance += amount;
        start = add_days(date, 1);
    }
    interest_row(ctx, start, q.to);

    s.set_total({"", "", "", "", "Total", fmt_dr_cr(to_paise(ctx.total))});
    t.sections.push_back(std::move(s));
    if (l && !l->interest)
        t.notes.push_back("Interest calculation is not activated on this ledger (rate used: " + fmt_qty(l->int_rate) +
                          "%).");
    return t;
}

RTable interest_ledger_list(Books& books)
{
    RTable t;
    t.title = "Interest Calculation - Ledgers";
    t.company = books.info.name;
    RSection s({"Ledger", "Rate %"}, {6, 2}, "lr");
    for (const Ledger& l : books.ledgers)
        if (l.interest) s.rows.emplace_back(std::vector<std::string>{l.name, fmt_qty(l.int_rate)}, 0, false,
                                            drill_key("interest", l.id));
    if (s.rows.empty())
        s.rows.emplace_back(std::vector<std::string>{"No ledger has 'Activate interest calculation' = Yes", ""});
    t.sections.push_back(std::move(s));
    return t;
}
