#include "quick/home_figures.h"

#include "core/balances.h"
#include "core/books.h"
#include "core/month_totals.h"
#include "reports/day_figures.h"
#include "quick/foundations.h"
#include "util/dates.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <vector>

namespace quick {

namespace {

int64_t balance_of(const Ledger& l, const std::map<int64_t, LedgerTotals>& totals)
{
    auto at = totals.find(l.id);
    return at == totals.end() ? l.opening : at->second.opening + at->second.debit - at->second.credit;
}


// Vouchers above id `after` only, when not 0.
Turnover turnovers(Books& books, int32_t from, int32_t to, int32_t date, int64_t after = 0)
{
    Turnover out;
    // A few new vouchers are found by their ids (the date kept off its index), a whole month
    // through the type and date index.
    const std::string source = after != 0 ? "vouchers v CROSS JOIN vtypes t ON t.id=v.vtype"
                                          : "vtypes t CROSS JOIN vouchers v ON v.vtype=t.id";
    Stmt st(books.db, "SELECT t.base, v.date<=?3, EXISTS (SELECT 1 FROM meta m WHERE m.k='qexp.'||v.id AND m.v<>''), "
                      "SUM(ABS(e.amount)) FROM " + source + " CROSS JOIN entries e "
                      "ON e.voucher=v.id AND e.ledger=v.party WHERE t.base IN ('Sales','Credit Note','Purchase','Debit Note') "
                      "AND " + std::string(after != 0 ? "+" : "") + "v.date BETWEEN ?1 AND ?2 AND " + posted_sql("v", 4) +
                      " AND v.id>?5 GROUP BY 1, 2, 3");
    st.bind_int(from).bind_int(to).bind_int(date).bind_int(books.today).bind_int(after);
    while (st.step()) {
        const std::string base = st.column_text(0);
        const int64_t sum = st.column_int(3);
        out.whole[base] += sum;
        if (st.column_int(1) == 0) continue;
        out.upto[base] += sum;
        if (st.column_int(2) != 0) out.upto_expense[base] += sum;
    }
    return out;
}

// Sales less credit notes per month (yyyymm) of the span.
std::map<int32_t, int64_t> month_sales(Books& books, int32_t from, int32_t to)
{
    std::map<int32_t, int64_t> out;
    Stmt st(books.db, "SELECT v.date/100, SUM(CASE WHEN t.base='Sales' THEN ABS(e.amount) ELSE -ABS(e.amount) END) "
                      "FROM vtypes t CROSS JOIN vouchers v ON v.vtype=t.id CROSS JOIN entries e ON e.voucher=v.id "
                      "AND e.ledger=v.party WHERE t.base IN ('Sales','Credit Note') AND v.date BETWEEN ?1 AND ?2 AND " +
                          posted_sql("v", 3) + " GROUP BY 1");
    st.bind_int(from).bind_int(to).bind_int(books.today);
    while (st.step()) out[static_cast<int32_t>(st.column_int(0))] = st.column_int(1);
    return out;
}

// What each month's bar rests on: the month's kept totals over every ledger (a voucher
// altered, cancelled or made optional moves them), and the Day Book's kept figures of its
// sales and credit notes (a voucher of another type made one of them moves those).
std::map<int32_t, std::string> month_prints(Books& books, int32_t first_month, int32_t last_month)
{
    std::map<int32_t, std::string> out;
    {
        Stmt st(books.db, "SELECT month, SUM(debit), SUM(credit), SUM(lines), SUM(ledger*(debit-credit)), "
                          "SUM(ledger*lines) FROM month_totals WHERE month BETWEEN ?1 AND ?2 GROUP BY month");
        st.bind_int(first_month).bind_int(last_month);
        while (st.step()) {
            std::string& p = out[static_cast<int32_t>(st.column_int(0))];
            for (int c = 1; c <= 5; ++c) p += std::to_string(st.column_int(c)) + ",";
        }
    }
    // The Day Book's kept figures of the sales and credit-note types, by month.
    std::unordered_set<int64_t> types;
    for (const VoucherType& t : books.vtypes)
        if (t.base == "Sales" || t.base == "Credit Note") types.insert(t.id);
    std::map<int32_t, std::array<int64_t, 5>> days;
    for (const DayTotal& d : day_figures(books, first_month * 100 + 1, last_month * 100 + 31)) {
        if (!types.contains(d.vtype)) continue;
        std::array<int64_t, 5>& a = days[static_cast<int32_t>(d.date / 100)];
        a[0] += d.debit;
        a[1] += d.credit;
        a[2] += d.vouchers;
        a[3] += d.counted;
        a[4] += d.vtype * (d.debit - d.credit + d.vouchers);
    }
    for (const auto& [m, a] : days) {
        std::string& p = out[m];
        p += '|';
        for (int64_t x : a) {
            p += std::to_string(x);
            p += ',';
        }
    }
    return out;
}


void add(std::map<std::string, int64_t>& to, const std::map<std::string, int64_t>& more)
{
    for (const auto& [k, v] : more) to[k] += v;
}

// The month's kept totals over every ledger and which documents of the four bases it
// holds, of every voucher (after 0) or of those above id `after`, each line as the kept
// totals count it.
HomePrint month_print(Books& books, int32_t month, int64_t after)
{
    HomePrint p;
    const int32_t first = month * 100 + 1, last = month * 100 + 31;
    if (after == 0) {
        Stmt st(books.db, "SELECT COALESCE(SUM(debit),0), COALESCE(SUM(credit),0), COALESCE(SUM(lines),0), "
                          "COALESCE(SUM(ledger*(debit-credit)),0), COALESCE(SUM(ledger*lines),0) FROM month_totals "
                          "WHERE month=?");
        st.bind_int(month);
        if (st.step()) p = {st.column_int(0), st.column_int(1), st.column_int(2), st.column_int(3), st.column_int(4), 0, 0};
    } else {
        Stmt st(books.db, "SELECT e.ledger, e.amount FROM vouchers v CROSS JOIN entries e ON e.voucher=v.id WHERE v.id>? "
                          "AND +v.date BETWEEN ? AND ? AND " + kept_voucher_sql("v."));
        st.bind_int(after).bind_int(first).bind_int(last);
        while (st.step()) {
            const int64_t ledger = st.column_int(0), amount = st.column_int(1);
            (amount > 0 ? p.debit : p.credit) += amount > 0 ? amount : -amount;
            ++p.lines;
            p.by_ledger += ledger * amount;
            p.ledger_lines += ledger;
        }
    }
    Stmt st(books.db, std::string("SELECT COUNT(*), COALESCE(SUM(v.id),0) FROM ") +
                          (after != 0 ? "vouchers v CROSS JOIN vtypes t ON t.id=v.vtype"
                                      : "vtypes t CROSS JOIN vouchers v ON v.vtype=t.id") +
                          " WHERE t.base IN ('Sales','Credit Note','Purchase','Debit Note') AND " +
                          (after != 0 ? "+" : "") + "v.date BETWEEN ? AND ? AND v.id>?");
    st.bind_int(first).bind_int(last).bind_int(after);
    if (st.step()) {
        p.documents = st.column_int(0);
        p.document_ids = st.column_int(1);
    }
    return p;
}

}

Summary home_figures(Books& books, int32_t date, HomeKeep& keep)
{
    const BooksStamp stamp = books_stamp(books);
    const bool same_reading = keep.valid && keep.date == date && keep.today == books.today &&
                              keep.books_from == books.info.books_from && keep.stamp.serial == stamp.serial;
    if (same_reading && keep.stamp == stamp) return keep.summary;
    if (!same_reading) keep.months.clear();

    Summary s;
    const int32_t month_start = date / 100 * 100 + 1;
    const std::map<int64_t, LedgerTotals> totals = all_ledger_totals(books, books.info.books_from, date);
    const std::map<int64_t, LedgerTotals> month = all_ledger_totals(books, month_start, date);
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

    // The month: when only new vouchers changed it, their lines are added to what was read.
    const int32_t last = month_end(date);
    const int64_t top_id = books.db.scalar_int("SELECT COALESCE(MAX(id),0) FROM vouchers");
    const HomePrint print = month_print(books, date / 100, 0);
    Turnover t;
    if (same_reading && keep.top_id <= top_id && keep.print + month_print(books, date / 100, keep.top_id) == print) {
        t = keep.turnover;
        const Turnover more = turnovers(books, month_start, last, date, keep.top_id);
        add(t.upto, more.upto);
        add(t.upto_expense, more.upto_expense);
        add(t.whole, more.whole);
    } else {
        t = turnovers(books, month_start, last, date);
    }
    auto of = [](const std::map<std::string, int64_t>& m, const char* base) {
        auto at = m.find(base);
        return at == m.end() ? int64_t{0} : at->second;
    };
    s.sales = of(t.upto, "Sales") - of(t.upto, "Credit Note");
    s.purchases = of(t.upto, "Purchase") - of(t.upto, "Debit Note") - of(t.upto_expense, "Purchase");

    for (const ItemRow& r : item_list(books, date)) {
        if (r.services) continue;
        s.stock_value += r.closing_value;
        if (r.reorder > 0 && r.reorder >= r.closing_qty) ++s.low_stock;
    }

    // The chart: this month from the pass above, each earlier one kept while what it rests
    // on is unchanged.
    int32_t year = date / 10000, mon = date / 100 % 100;
    for (int k = 0; k < 5; ++k)
        if (--mon == 0) mon = 12, --year;
    const int32_t first_month = year * 100 + mon;
    const int32_t this_month = date / 100;
    const int32_t before_month = add_days(month_start, -1) / 100;
    std::map<int32_t, std::string> prints = month_prints(books, first_month, before_month);
    std::vector<int32_t> stale;
    for (int32_t m = first_month; m < this_month; m = m % 100 == 12 ? m + 89 : m + 1) {
        auto kept = keep.months.find(m);
        if (kept == keep.months.end() || kept->second.first != prints[m]) stale.push_back(m);
    }
    if (!stale.empty()) {
        const std::map<int32_t, int64_t> fresh = month_sales(books, stale.front() * 100 + 1, month_end(stale.back() * 100 + 1));
        for (int32_t m : stale) {
            auto at = fresh.find(m);
            keep.months[m] = {prints[m], at == fresh.end() ? 0 : at->second};
        }
    }
    for (int k = 0; k < 6; ++k) {
        const int32_t m = year * 100 + mon;
        const int64_t v = m == this_month ? of(t.whole, "Sales") - of(t.whole, "Credit Note") : keep.months[m].second;
        s.monthly_sales.emplace_back(std::string(month_abbr(mon)), v);
        if (++mon == 13) mon = 1, ++year;
    }
    for (auto it = keep.months.begin(); it != keep.months.end();)
        it = it->first < first_month || it->first >= this_month ? keep.months.erase(it) : std::next(it);

    keep.stamp = stamp;
    keep.date = date;
    keep.today = books.today;
    keep.books_from = books.info.books_from;
    keep.valid = true;
    keep.summary = s;
    keep.top_id = top_id;
    keep.print = print;
    keep.turnover = std::move(t);
    return s;
}

}
