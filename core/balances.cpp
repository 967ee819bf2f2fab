// Posting condition and ledger balances. Every balance the system shows comes from here:
// one query for one ledger, or one grouped query for every ledger at once. Amounts are
// paise, debit positive; income and expense ledgers restart each financial year.
#include "core/balances.h"

#include "core/books.h"

std::string posting_filter(const Books& b, const std::string& a) {
    return a + ".posting=1 AND " + a + ".optional=0 AND " + a + ".cancelled=0 AND (" + a +
           ".postdated=0 OR " + a + ".date<=" + std::to_string(b.today) + ")";
}

int32_t fy_start(const Books& b, int32_t date) {
    const int32_t month_day = b.info.fy_from % 10000;
    int32_t year = date / 10000;
    if (date % 10000 < month_day) --year;
    return year * 10000 + month_day;
}

namespace {

bool restarts_yearly(const Books& b, int64_t ledger_id) {
    const char nature = b.ledger_nature(ledger_id);
    return nature == 'I' || nature == 'E';
}

// The ledger's own opening balance as it stands at `from`: an income or expense ledger's
// counts only in the year the books began.
int64_t master_opening(const Books& b, const Ledger& ledger, bool yearly, int32_t from) {
    if (yearly && b.info.books_from < fy_start(b, from)) return 0;
    return ledger.opening;
}

} // namespace

LedgerTotals ledger_totals(Books& b, int64_t ledger_id, int32_t from, int32_t to) {
    LedgerTotals t;
    const Ledger* ledger = b.ledger_by_id(ledger_id);
    const bool yearly = ledger && restarts_yearly(b, ledger_id);
    if (ledger) t.opening = master_opening(b, *ledger, yearly, from);
    Stmt q(b.db, "SELECT SUM(CASE WHEN v.date<? AND v.date>=? THEN e.amount ELSE 0 END), "
                 "SUM(CASE WHEN v.date>=? AND e.amount>0 THEN e.amount ELSE 0 END), "
                 "SUM(CASE WHEN v.date>=? AND e.amount<0 THEN -e.amount ELSE 0 END) "
                 "FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE e.ledger=? AND v.date<=? AND " +
                     posting_filter(b, "v"));
    q.bind_int(from).bind_int(yearly ? fy_start(b, from) : 0).bind_int(from).bind_int(from);
    q.bind_int(ledger_id).bind_int(to);
    if (q.step()) {
        t.opening += q.column_int(0);
        t.debit = q.column_int(1);
        t.credit = q.column_int(2);
    }
    return t;
}

std::map<int64_t, LedgerTotals> all_ledger_totals(Books& b, int32_t from, int32_t to) {
    std::map<int64_t, LedgerTotals> totals;
    std::map<int64_t, bool> yearly;
    for (const Ledger& ledger : b.ledgers) {
        const bool y = restarts_yearly(b, ledger.id);
        yearly[ledger.id] = y;
        totals[ledger.id].opening = master_opening(b, ledger, y, from);
    }
    // Vouchers first, each with its entries by the voucher index: the books are read in the
    // order they lie on disk, instead of one voucher lookup per entry in ledger order.
    Stmt q(b.db, "SELECT e.ledger, SUM(CASE WHEN v.date<? THEN e.amount ELSE 0 END), "
                 "SUM(CASE WHEN v.date<? AND v.date>=? THEN e.amount ELSE 0 END), "
                 "SUM(CASE WHEN v.date>=? AND e.amount>0 THEN e.amount ELSE 0 END), "
                 "SUM(CASE WHEN v.date>=? AND e.amount<0 THEN -e.amount ELSE 0 END) "
                 "FROM vouchers v CROSS JOIN entries e ON e.voucher=v.id WHERE v.date<=? AND " +
                     posting_filter(b, "v") + " GROUP BY e.ledger");
    q.bind_int(from).bind_int(from).bind_int(fy_start(b, from)).bind_int(from).bind_int(from).bind_int(to);
    while (q.step()) {
        const int64_t id = q.column_int(0);
        LedgerTotals& t = totals[id];
        auto y = yearly.find(id);
        t.opening += (y != yearly.end() && y->second) ? q.column_int(2) : q.column_int(1);
        t.debit += q.column_int(3);
        t.credit += q.column_int(4);
    }
    return totals;
}

LedgerTotals group_totals(const Books& b, int64_t group_id, const std::map<int64_t, LedgerTotals>& totals) {
    LedgerTotals sum;
    for (int64_t id : b.ledgers_under(group_id)) {
        auto at = totals.find(id);
        if (at == totals.end()) continue;
        sum.opening += at->second.opening;
        sum.debit += at->second.debit;
        sum.credit += at->second.credit;
    }
    return sum;
}
