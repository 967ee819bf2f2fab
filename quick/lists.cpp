/*
 * Computes the party list, the item list, the dashboard summary and the asset register straight
 * from the books. Ledger totals feed the balances, stock figures feed the items, and SQL over
 * posted vouchers gives the turnover. compute_summary builds on the same party and item rows that
 * the lists show, so both agree, and home_summary keeps its last result until the books' stamp,
 * the date or the working date changes.
 */
#include "quick/lists.h"

#include "core/balances.h"
#include "core/books.h"
#include "core/books_stamp.h"
#include "core/stock.h"
#include "core/stock_months.h"
#include "quick/extras.h"
#include "quick/foundations.h"
#include "util/dates.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_map>

namespace quick {

namespace {

// Debit positive: an opening of 50000 with debits of 20000 and credits of 30000 gives 40000. A
// ledger absent from the totals stands at its opening balance.
int64_t balance_of(const Ledger& l, const std::map<int64_t, LedgerTotals>& totals)
{
    auto at = totals.find(l.id);
    return at == totals.end() ? l.opening : at->second.opening + at->second.debit - at->second.credit;
}

std::vector<PartyRow> parties_from(Books& books, const std::map<int64_t, LedgerTotals>& totals)
{
    std::vector<PartyRow> rows;
    for (const Ledger& l : books.ledgers) {
        // walkin_ledger makes this ledger under Sundry Debtors, so the group test below would let
        // it in; it has to be left out by name.
        if (l.name == "Walk-in Customer") continue;
        if (!books.ledger_is_under(l.id, "Sundry Debtors") && !books.ledger_is_under(l.id, "Sundry Creditors"))
            continue;
        rows.push_back({l.id, l.name, l.phone, l.email, l.gstin, l.state, l.address, balance_of(l, totals)});
    }
    // name_less holds names that differ only in case to be equal, and the stable sort keeps those
    // in the books' order.
    std::stable_sort(rows.begin(), rows.end(), [](const PartyRow& a, const PartyRow& b) { return name_less(a, b); });
    return rows;
}

int64_t turnover(Books& books, int32_t from, int32_t to, const std::string& base, bool expenses_only)
{
    // Only the party's own line of a voucher is summed, so a bill counts at what the party owes or
    // is owed, not once per entry. Sales and purchases put that line on opposite sides, hence ABS.
    std::string sql = "SELECT COALESCE(SUM(ABS(e.amount)),0) FROM entries e JOIN vouchers v ON v.id=e.voucher "
                      "JOIN vtypes t ON t.id=v.vtype WHERE t.base=?1 AND e.ledger=v.party AND v.date BETWEEN ?2 AND ?3 "
                      "AND " + posted_sql("v", 4);
    if (expenses_only) sql += " AND EXISTS (SELECT 1 FROM meta m WHERE m.k='qexp.'||v.id AND m.v<>'')";
    Stmt st(books.db, sql);
    st.bind_text(base).bind_int(from).bind_int(to).bind_int(books.today);
    return st.step() ? st.column_int(0) : 0;
}


Summary compute_summary(Books& books, int32_t date)
{
    Summary s;
    // Dates are yyyymmdd integers: 20240517 becomes 202405 and then 20240501, the first of the
    // month.
    const int32_t month_start = date / 100 * 100 + 1;
    const std::map<int64_t, LedgerTotals> totals = all_ledger_totals(books, books.info.books_from, date);

    for (const PartyRow& p : parties_from(books, totals)) {
        // The sign decides, not the group: 5000 adds 5000 to receivable and -3000 adds 3000 to
        // payable, so a creditor with a debit balance counts as receivable.
        if (p.balance > 0) s.receivable += p.balance;
        else s.payable -= p.balance;
    }
    s.sales = turnover(books, month_start, date, "Sales", false) - turnover(books, month_start, date, "Credit Note", false);
    // The last term takes out the purchases marked by a qexp. entry in meta, which would otherwise
    // count as goods bought.
    s.purchases = turnover(books, month_start, date, "Purchase", false) -
                  turnover(books, month_start, date, "Debit Note", false) -
                  turnover(books, month_start, date, "Purchase", true);
    {
        // Debits to the ledgers under Indirect Expenses that are no tax ledgers, read through
        // the month's vouchers.
        Stmt st(books.db,
                "WITH RECURSIVE g(id) AS (SELECT ?1 UNION SELECT c.id FROM groups c JOIN g ON c.parent=g.id) "
                "SELECT COALESCE(SUM(e.amount),0) FROM vouchers v CROSS JOIN entries e ON e.voucher=v.id "
                "WHERE v.date BETWEEN ?2 AND ?3 AND e.amount>0 AND " + posted_sql("v", 4) + " AND e.ledger IN "
                "(SELECT l.id FROM ledgers l JOIN g ON g.id=l.grp WHERE COALESCE(l.duty_head,'')='')");
        // When the group is missing, the walk down the groups starts from -1 instead of an id, and
        // COALESCE turns an empty sum into 0.
        const Group* ie = books.group_by_name("Indirect Expenses");
        st.bind_int(ie ? ie->id : -1).bind_int(month_start).bind_int(date).bind_int(books.today);
        if (st.step()) s.expenses = st.column_int(0);
    }
    for (const Ledger& l : books.ledgers) {
        if (books.ledger_is_under(l.id, "Cash-in-Hand")) s.cash += balance_of(l, totals);
        else if (books.ledger_is_under(l.id, "Bank Accounts")) s.bank += balance_of(l, totals);
    }
    for (const ItemRow& r : item_list(books, date)) {
        if (r.services) continue;
        s.stock_value += r.closing_value;
        // A reorder level of 0 switches the warning off. Reaching the level is enough: with a
        // level of 5, an item with 5 left counts, one with 6 does not.
        if (r.reorder > 0 && r.reorder >= r.closing_qty) ++s.low_stock;
    }
    // Steps back five months to the chart's first: from March 2024 the month runs 2, 1, 12, 11, 10
    // and the year drops to 2023 on passing January.
    int32_t year = date / 10000, month = date / 100 % 100;
    for (int k = 0; k < 5; ++k)
        if (--month == 0) month = 12, --year;
    // The six months' sales less credit notes, grouped by month in one statement.
    const int32_t first = year * 10000 + month * 100 + 1, last = month_end(date);
    std::map<int32_t, int64_t> by_month;
    {
        Stmt st(books.db, "SELECT v.date/100, SUM(CASE WHEN t.base='Sales' THEN ABS(e.amount) ELSE -ABS(e.amount) END) "
                          "FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype "
                          "WHERE t.base IN ('Sales','Credit Note') AND e.ledger=v.party AND v.date BETWEEN ?1 AND ?2 "
                          "AND " + posted_sql("v", 3) + " GROUP BY 1");
        st.bind_int(first).bind_int(last).bind_int(books.today);
        while (st.step()) by_month[static_cast<int32_t>(st.column_int(0))] = st.column_int(1);
    }
    for (int k = 0; k < 6; ++k) {
        // A month without vouchers has no row; indexing the map gives it 0, so the chart still
        // gets its six entries.
        s.monthly_sales.emplace_back(std::string(month_abbr(month)), by_month[year * 100 + month]);
        if (++month == 13) month = 1, ++year;
    }
    return s;
}

// The last figures handed out and what they were computed from.
struct KeptSummary {
    BooksStamp stamp{};
    int32_t date = 0;
    // The working date decides which postdated vouchers count as posted, so the figures can change
    // with it while the books stay the same.
    int32_t today = 0;
    Summary summary;
};

}

std::vector<PartyRow> party_list(Books& books, int32_t date)
{
    return parties_from(books, all_ledger_totals(books, books.info.books_from, date));
}

std::vector<ItemRow> item_list(Books& books, int32_t date)
{
    // In the order of the item list.
    const std::vector<StockValue> stock = all_stock_figures(books, books.info.books_from, date);
    const std::unordered_map<int64_t, double> sale = item_prices(books, PriceKind::Sale);
    const std::unordered_map<int64_t, double> buy = item_prices(books, PriceKind::Purchase);
    std::vector<ItemRow> rows;
    rows.reserve(books.items.size());
    for (const ::Item& it : books.items) {
        ItemRow r;
        r.id = it.id;
        r.name = it.name;
        const Unit* u = books.unit_by_id(it.unit);
        r.unit = u ? u->symbol : "";
        r.hsn = it.hsn;
        r.gst_rate = it.gst_rate;
        auto sp = sale.find(it.id);
        r.sale_price = sp == sale.end() ? 0 : sp->second;
        auto pp = buy.find(it.id);
        // A missing or zero purchase price falls back to the item's standard rate; a missing sale
        // price stays 0.
        r.purchase_price = pp == buy.end() || pp->second == 0 ? it.std_rate : pp->second;
        r.reorder = it.reorder;
        r.services = it.kind == "Services";
        // The stock figures have no id to match on, so the item's place in books.items is worked
        // out from its address. This needs the loop to run over references, not copies, and has to
        // happen before the rows are sorted.
        const size_t at = static_cast<size_t>(&it - books.items.data());
        if (!r.services && at < stock.size()) {
            r.closing_qty = stock[at].close_qty;
            r.closing_value = stock[at].close_value;
        }
        rows.push_back(std::move(r));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ItemRow& a, const ItemRow& b) { return name_less(a, b); });
    return rows;
}

int64_t party_turnover(Books& books, int32_t from, int32_t to, const std::string& base)
{
    return turnover(books, from, to, base, false);
}

Summary home_summary(Books& books, int32_t date)
{
    // Window thread only, like every quick-entry function.
    static KeptSummary kept;
    const BooksStamp stamp = books_stamp(books);
    // The kept date starts at 0, which matches no real date, so the first call computes.
    if (kept.stamp == stamp && kept.date == date && kept.today == books.today) return kept.summary;
    Summary s = compute_summary(books, date);
    kept = {stamp, date, books.today, s};
    return s;
}

std::vector<AssetRow> asset_register(Books& books, int32_t from, int32_t to)
{
    // When the books begin on or after the period's first day there are no earlier days to total,
    // and the ledger's own opening balance is used.
    const bool earlier = books.info.books_from < from;
    std::map<int64_t, LedgerTotals> before;
    if (earlier) before = all_ledger_totals(books, books.info.books_from, add_days(from, -1));
    std::vector<AssetRow> out;
    // Prepared once and bound again for each asset ledger. The order by date makes the first debit
    // met below the earliest addition.
    Stmt st(books.db, "SELECT v.date, e.amount FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE e.ledger=?1 AND "
                      "v.date BETWEEN ?2 AND ?3 AND " + posted_sql("v", 4) + " ORDER BY v.date");
    for (const Ledger& l : books.ledgers) {
        if (!books.ledger_is_under(l.id, "Fixed Assets")) continue;
        AssetRow r;
        r.id = l.id;
        r.name = l.name;
        auto at = before.find(l.id);
        r.opening = earlier && at != before.end() ? at->second.opening + at->second.debit - at->second.credit : l.opening;
        st.bind_int(l.id).bind_int(from).bind_int(to).bind_int(books.today);
        while (st.step()) {
            const int64_t amount = st.column_int(1);
            // Debits are positive and raise the asset's value; credits go to reductions without
            // their sign.
            if (amount >= 1) {
                r.additions += amount;
                if (r.addition_count++ == 0) r.first_addition = static_cast<int32_t>(st.column_int(0));
            } else {
                r.reductions += std::llabs(amount);
            }
        }
        // The statement has to be reset before the next ledger can bind and run it again.
        st.reset();
        // An opening of 100000 with additions of 25000 and reductions of 5000 closes at 120000.
        r.closing = r.opening + r.additions - r.reductions;
        // A rate stored on a ledger whose depreciation is off is shown as 0.
        r.dep_rate = l.dep_on ? l.dep_rate : 0;
        r.dep_method = l.dep_method;
        // An asset with no opening and no movement is dropped, but one sold off within the period
        // stays, though it closes at 0.
        if (r.opening == 0 && r.additions == 0 && r.reductions == 0) continue;
        out.push_back(std::move(r));
    }
    return out;
}

}
