#include "quick/home_figures.h"

#include "core/balances.h"
#include "core/books.h"
#include "core/month_totals.h"
#include "core/stock_months.h"
#include "quick/foundations.h"
#include "util/dates.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace quick {

namespace {

struct PartyDay {
    std::string base;
    int32_t date = 0;
    int64_t amount = 0;
};

int64_t balance_of(const Ledger& l, const std::map<int64_t, LedgerTotals>& totals)
{
    auto at = totals.find(l.id);
    return at == totals.end() ? l.opening : at->second.opening + at->second.debit - at->second.credit;
}


// The party lines of the four document bases per base and date over the period, of the
// posted vouchers: the kept vouchers from the kept party lines, those the kept totals leave
// out from their lines.
std::vector<PartyDay> party_days_of(Books& books, int32_t from, int32_t to)
{
    std::vector<PartyDay> out;
    const char* const bases = "t.base IN ('Sales','Credit Note','Purchase','Debit Note')";
    Stmt kept(books.db, std::string("SELECT t.base, p.date, SUM(p.amount) FROM vtypes t CROSS JOIN party_days p "
                                    "ON p.vtype=t.id WHERE ") + bases + " AND p.date BETWEEN ?1 AND ?2 GROUP BY 1, 2");
    kept.bind_int(from).bind_int(to);
    while (kept.step())
        out.push_back({kept.column_text(0), static_cast<int32_t>(kept.column_int(1)), kept.column_int(2)});
    Stmt left(books.db, "SELECT t.base, v.date, SUM(ABS(e.amount)) FROM vouchers v CROSS JOIN vtypes t ON t.id=v.vtype "
                        "CROSS JOIN entries e ON e.voucher=v.id AND e.ledger=v.party WHERE v.date BETWEEN ?1 AND ?2 AND " +
                            left_out_voucher_sql("v.") + " AND " + bases + " AND " + posted_sql("v", 3) +
                            " GROUP BY 1, 2");
    left.bind_int(from).bind_int(to).bind_int(books.today);
    while (left.step())
        out.push_back({left.column_text(0), static_cast<int32_t>(left.column_int(1)), left.column_int(2)});
    return out;
}

// The party lines of the posted purchases saved as expenses, over the period.
int64_t expense_purchases(Books& books, int32_t from, int32_t to)
{
    Stmt st(books.db, "SELECT COALESCE(SUM(ABS(e.amount)),0) FROM meta m CROSS JOIN vouchers v "
                      "ON v.id=CAST(substr(m.k,6) AS INTEGER) CROSS JOIN vtypes t ON t.id=v.vtype CROSS JOIN entries e "
                      "ON e.voucher=v.id AND e.ledger=v.party WHERE m.k>='qexp.' AND m.k<'qexp/' AND m.v<>'' AND "
                      "m.k='qexp.'||v.id AND t.base='Purchase' AND v.date BETWEEN ?1 AND ?2 AND " +
                          posted_sql("v", 3));
    st.bind_int(from).bind_int(to).bind_int(books.today);
    return st.step() ? st.column_int(0) : 0;
}

}

Summary home_figures(Books& books, int32_t date, HomeKeep& keep)
{
    const BooksStamp stamp = books_stamp(books);
    if (keep.valid && keep.date == date && keep.today == books.today && keep.books_from == books.info.books_from &&
        keep.stamp == stamp)
        return keep.summary;

    Summary s;
    const int32_t month_start = date / 100 * 100 + 1;
    // One read gives both: the month's debits, and with the balance before it, the balances
    // of the ledgers shown (none of them restarts with the year).
    const std::map<int64_t, LedgerTotals> month = all_ledger_totals(books, month_start, date);
    const std::map<int64_t, LedgerTotals>& totals = month;
    for (const Ledger& l : books.ledgers) {
        if (l.name != "Walk-in Customer" &&
            (books.ledger_is_under(l.id, "Sundry Debtors") || books.ledger_is_under(l.id, "Sundry Creditors"))) {
            const int64_t b = balance_of(l, totals);
            if (b > 0) s.receivable += b;
            else s.payable -= b;
        }
        if (books.ledger_is_under(l.id, "Cash-in-Hand")) s.cash += balance_of(l, totals);
        else if (books.ledger_is_under(l.id, "Bank Accounts")) s.bank += balance_of(l, totals);
        // Debits to the indirect expenses that are no tax ledgers.
        if (l.duty_head.empty() && books.ledger_is_under(l.id, "Indirect Expenses"))
            if (auto at = month.find(l.id); at != month.end()) s.expenses += at->second.debit;
    }

    // The goods' closing stock, as the item list gives it (in the order of the books' items).
    const std::vector<StockValue> stock = all_stock_figures(books, books.info.books_from, date);
    for (size_t at = 0; at < books.items.size() && at < stock.size(); ++at) {
        const ::Item& it = books.items[at];
        if (it.kind == "Services") continue;
        s.stock_value += stock[at].close_value;
        if (it.reorder > 0 && it.reorder >= stock[at].close_qty) ++s.low_stock;
    }

    // The month's figures and the chart's six months (this one whole), from the party lines.
    int32_t year = date / 10000, mon = date / 100 % 100;
    for (int k = 0; k < 5; ++k)
        if (--mon == 0) mon = 12, --year;
    std::map<int32_t, int64_t> net_sales; // yyyymm: sales less credit notes
    std::map<std::string, int64_t> upto;
    for (const PartyDay& d : party_days_of(books, year * 10000 + mon * 100 + 1, month_end(date))) {
        if (d.base == "Sales") net_sales[d.date / 100] += d.amount;
        else if (d.base == "Credit Note") net_sales[d.date / 100] -= d.amount;
        if (d.date >= month_start && d.date <= date) upto[d.base] += d.amount;
    }
    s.sales = upto["Sales"] - upto["Credit Note"];
    s.purchases = upto["Purchase"] - upto["Debit Note"] - expense_purchases(books, month_start, date);
    for (int k = 0; k < 6; ++k) {
        s.monthly_sales.emplace_back(std::string(month_abbr(mon)), net_sales[year * 100 + mon]);
        if (++mon == 13) mon = 1, ++year;
    }

    keep.stamp = stamp;
    keep.date = date;
    keep.today = books.today;
    keep.books_from = books.info.books_from;
    keep.valid = true;
    keep.summary = s;
    return s;
}

}
